/* Costs near 1e9 with a continuous costed column: no objective step. The
   optimum 999999992 is half a unit better than the cutoff, one part in
   2e9, and a point that much better is still better. */
min: 999999992 C1 + 1000000003 C2 + 1000000009 C3;
R1: -6 C1 - C2 <= -1;
C1 <= 3;
C2 <= 3;
C3 <= 2;
int C1, C2;
