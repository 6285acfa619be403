min: x + y;
c1: x + y >= 1;
/* never closed
c2: x + y <= 5;
