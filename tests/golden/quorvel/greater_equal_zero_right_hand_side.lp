min: x + y;
c1: x - y >= 0;
c2: 3 x >= 6 - 2 y;
