min: x + y;
c1: x + y >= 1;
int x;
c2: x + y <= 3;
