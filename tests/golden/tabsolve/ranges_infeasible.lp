/* no optimum, no ranges */
min: x + y;
c1: x + y >= 5;
c2: x + y <= 3;
