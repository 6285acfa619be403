min: x + x + y;
c1: x + y + x + y + y = 1;
c2: y - x + 2 x <= 3;
