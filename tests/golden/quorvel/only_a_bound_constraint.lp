min: x;
c1: x >= 1;
