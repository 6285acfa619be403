/* as milp_unbounded_relaxation_without_integer_point, by the depth-first search:
   the relaxation is unbounded and the model infeasible */
max: x + y;
c1: 2x - 2z = 1;
int x, z;
