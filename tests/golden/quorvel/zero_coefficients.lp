min: x + y + 0 z;
c1: 0 x + y >= 1;
c2: x + y - y >= 1;
