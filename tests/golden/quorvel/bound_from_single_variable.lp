min: x + y + z;
c1: x + y + z >= 1;
3 x >= 2 x + 1;
-y >= -10;
2 z = 3;
