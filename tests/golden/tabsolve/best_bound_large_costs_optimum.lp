/* Integer costs near 1e9: values at integer points lie one unit apart, so
   open nodes within a relative 1e-9 of the first point found may still
   hold better ones (the optimum is -6999999976). */
min: -999999996 C1 - 999999996 C2 + 999999992 C3;
R1: -8 C1 - C2 + 3 C3 >= -19;
C1 <= 4;
C2 <= 6;
C3 <= 2;
int C1, C2, C3;
