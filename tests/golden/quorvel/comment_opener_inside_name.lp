min: x/*c*/ + y;
c1: x + y >= 1;
