max: 3x + 2y;
c1: x + y <= 4;
x + 3y <= 6;
x <= 3;
int x, y;
