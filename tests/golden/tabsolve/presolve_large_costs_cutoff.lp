/* Presolve settles every column (C1 at its lower bound 1, C2 at 0). The
   point's value 999999992 beats the cutoff by half a unit, one part in
   2e9, and so is better. */
min: 999999992 C1 + 1000000009 C2;
R1: C1 >= 1;
C1 <= 3;
C2 <= 2;
int C1;
