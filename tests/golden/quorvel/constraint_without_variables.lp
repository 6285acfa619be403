min: x + y;
c1: 3 >= 2;
c2: x + y >= 1;
