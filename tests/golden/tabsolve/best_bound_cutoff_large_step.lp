/* The objective's step is the costs' common divisor, 1000000002. The
   optimum -8000000016 lies half a unit below the cutoff; a cutoff is no
   point on the step's grid, and a millionth of that step is 1000 units. */
min: 1000000002 C1 - 1000000002 C2;
R1: -9 C1 + 6 C2 >= -9;
C1 <= 3;
C2 <= 8;
int C1, C2;
