/* the knapsack again, solved scaled, ceiling branch first, with a tighter
   integer tolerance */
max: 10a + 13b + 7c + 8d;
weight: 4a + 6b + 3c + 5d <= 11;
a <= 1; b <= 1; c <= 1; d <= 1;
int a, b, c, d;
