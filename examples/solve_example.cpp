// Builds a small integer program, solves it, then relaxes one constraint
// into the objective and solves that with the Lagrangean solve.
#include <cstdio>

#include "tabmodel.h"

int main() {
  // maximise 10x + 6y + 4z  subject to  x + y + z <= 2,  x, y, z binary
  lp_model* lp = make_lp(0, 3);
  Real profit[4] = {0, 10, 6, 4}, ones[4] = {0, 1, 1, 1};
  set_obj_fn(lp, profit);
  set_maxim(lp);
  add_constraint(lp, ones, ROW_LE, 2);
  for (int j = 1; j <= 3; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  if (solve(lp) == STAT_OPTIMUM) print_solution(lp);  // 16 with x = y = 1

  // The same knapsack with its row moved beside the matrix.
  lp_model* relaxed = make_lp(0, 3);
  set_obj_fn(relaxed, profit);
  set_maxim(relaxed);
  for (int j = 1; j <= 3; j++) {
    set_upbo(relaxed, j, 1);
    set_int(relaxed, j, TRUE);
  }
  add_lag_con(relaxed, ones, ROW_LE, 2);
  const short status = lag_solve(relaxed, 0, 100, FALSE);
  std::printf("lag_solve status %d, bound %g, best %g\n", status,
              static_cast<double>(relaxed->lag_bound),
              static_cast<double>(relaxed->best_solution[0]));
  delete_lp(relaxed);
  delete_lp(lp);
  return 0;
}
