min: x + y;
c1: x + y >= 1;
x<y>=3;
c2: x<y;
