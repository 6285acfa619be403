/* w has a bound only, v only a coefficient that sums to 0 */
min: x + y;
c1: x + y + v - v >= 1;
c2: x - y <= 3;
w <= 4;
