min: x + y;
b1: x <= 3;
c2: x + y <= 4;
last: y <= 2;
