/* nothing stops x - y from growing */
max: x - y;
c1: x - 2y <= 4;
c2: x + y >= 1;
