/* y grows without end, but 2x - 2z = 1 holds at no integer x and z:
   the relaxation is unbounded and the model infeasible */
max: x + y;
c1: 2x - 2z = 1;
int x, z;
