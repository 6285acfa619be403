/* The best-bound search's presolve takes x out (its bounds fix it), drops
   c3 (it can never bind) and tightens c4 (binaries: at most one of u, v);
   the answer is still that of every column and row as written. */
max: 3x + 2y + 4z + 5u + 6v;
c1: x + y + z <= 5.5;
c2: y + 2z <= 4.2;
c3: y + z + u + v >= -1;
c4: 3u + 5v <= 6;
x >= 2;
x <= 2;
u <= 1;
v <= 1;
int x, y, z, u, v;
