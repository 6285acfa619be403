max: 3x+2y;
c1: x + y <= 4;
c2: x + y >= 5;
