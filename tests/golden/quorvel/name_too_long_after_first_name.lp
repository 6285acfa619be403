min: x + y;
int abcdefghijklmnopqrstuvwxyz;
