min: x + y;
c1: x + y >= 1;
x >= 0;

/* comment
 */

c2: x + y <= 4;
3 >= 1;


-
x + 2 y >= 2;
