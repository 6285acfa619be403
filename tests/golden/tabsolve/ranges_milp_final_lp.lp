/* the ranges of the final LP: x fixed at its integer value 2 */
max: 3x + 2y;
c1: x + y <= 4.5;
c2: 2x + 0.1y <= 5.25;
int x;
