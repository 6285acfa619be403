/* Integer costs: values at integer points lie 1 apart. A cutoff of 5.5
   lies between them, and the optimum 5 is better than it. */
min: 7 C2 + 5 C3;
R1: C1 - 2 C3 <= 15;
R2: -3 C1 - 8 C2 - 4 C3 <= -13;
C1 <= 3;
C2 <= 2;
C3 <= 4;
int C1, C2, C3;
