min: x + y;
c1: x + y >= 1;
x >= 4;
x <= 3;
