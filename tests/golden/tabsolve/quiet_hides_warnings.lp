/* the constraint without variables is dropped with a warning */
max: x + y;
c1: x + 2y <= 6;
c3: 3 >= 1;
x <= 4;
