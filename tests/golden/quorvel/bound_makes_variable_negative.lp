min: x1 + y;
c1: 3 x1 <= -3;
c2: x1 + y >= 1;
