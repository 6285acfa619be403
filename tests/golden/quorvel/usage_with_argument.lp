min: x + y;
c1: x + y >= 1;
