/* both rows tight and x at its upper bound: a degenerate vertex */
max: 3x + 2y;
c1: x + y <= 4;
c2: x + 3y <= 6;
x <= 3;
