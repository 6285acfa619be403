min: x + y;
c1: 3 x + 2 >= 4 y - 1;
c2: x + 2 y = 4 + x + 1;
c3: 2 = x + y;
