/* x = 0.99975 lies within the default integer tolerance of 1 */
max: x;
c1: 2000 x <= 1999.5;
int x;
