max: 3x + 2;
c1: x + y <= 4;
