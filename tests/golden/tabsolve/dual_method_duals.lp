/* two columns, one of them integer */
min: 2x + 3y;
c1: x + y >= 2;
c2: x - y <= 4;
x <= 10;
y >= 1;

int y;
