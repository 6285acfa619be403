// solve: binds the model, sets up the incumbent and the starting basis, and
// runs branch and bound from the model's stored basis. The final basis of
// the last node solved stays in the record, so the next solve of the same
// model starts from it (a warm start). Numerical trouble never ends the
// process: the node solve hands a failing relaxation to the recovery path.
#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"
#include "verify.h"

namespace {

// The eta file's column ends need room for rows + num_inv_limit columns and
// the one being condensed; a caller may have raised num_inv_limit.
void ensure_eta_col_room(lp_model* lp) {
  const std::size_t need = static_cast<std::size_t>(lp->rows_alloc) + lp->num_inv_limit + 2;
  if (lp->eta_col_end.size() < need) {
    resize_or_die(lp->eta_col_end, need);
    Eta_col_end = lp->eta_col_end.data();
  }
}

// The incumbent's value before the search: the cutoff, an infinite one
// in the sense of the optimisation.
Real starting_incumbent() {
  if (Maximise && Lp->cutoff == Infinite) return -Infinite;
  if (!Maximise && Lp->cutoff == -Infinite) return Infinite;
  return Lp->cutoff;
}

// The search's verdict as far as its checks prove it. Every node verdict
// it rests on was checked (solve_node_lp); the incumbent is checked once
// more against the model's own bounds and integer marks. A node whose LP
// nothing could solve leaves its subtree unexplored: the depth-first
// search then proves no verdict about the whole, the best-bound search
// none unless its bound passes that node (it says so itself).
int proven_verdict(int result) {
  const bool best_bound = Lp->search == SEARCH_BEST_BOUND;
  if (result == STAT_OPTIMUM &&
      !verify_point(Best_solution, Orig_upbo, Orig_lowbo,
                    best_bound ? IntegerRule::exact : IntegerRule::within_epsilon)) {
    Best_solution[0] = starting_incumbent();  // nothing found that the model accepts
    return STAT_FAILED;
  }
  // (A search broken off proves nothing either way; it says so itself.)
  const bool unexplored = !best_bound && !Lp->broken_off && Lp->recovery_failures > 0;
  if (unexplored && (result == STAT_OPTIMUM || result == STAT_INFEASIBLE || result == STAT_WORSE))
    return STAT_FAILED;
  return result;
}

}  // namespace

int solve(lp_model* lp) {
  if (!lp->is_loaded) set_globals(lp);
  Solve_serial++;
  lp->iterations_total = 0;
  lp->depth_reached = 1;
  lp->nodes_solved = 0;
  lp->broken_off = FALSE;
  lp->recoveries = 0;
  lp->recovery_failures = 0;
  lp->recovery_iterations = 0;
  if (!Isvalid(lp)) return STAT_FAILED;
  ensure_eta_col_room(lp);

  Best_solution[0] = starting_incumbent();
  Level = 0;

  if (!lp->basis_ok) {
    for (int i = 0; i <= lp->rows; i++) {
      lp->basis[i] = TRUE;
      lp->bas[i] = i;
    }
    for (int i = lp->rows + 1; i <= lp->sum; i++) lp->basis[i] = FALSE;
    for (int i = 0; i <= lp->sum; i++) lp->lower[i] = TRUE;
    lp->basis_ok = TRUE;
  }
  lp->eta_ok = FALSE;
  Break_bb = FALSE;
  int result = Lp->search == SEARCH_BEST_BOUND
                   ? best_bound_search()
                   : milpsolve(Orig_upbo, Orig_lowbo, Basis, Lower, Bas);
  result = proven_verdict(result);
  lp->eta_size = Eta_size;
  lp->eta_alloc = Eta_alloc;
  lp->num_inv = Num_inv;
  // A break-off unwinds the search; a root result of 0 means an incumbent
  // was found before it.
  if (lp->broken_off) return result == STAT_OPTIMUM ? STAT_LIMIT_FEASIBLE : STAT_LIMIT_NONE;
  return result;
}

void set_lp_method(lp_model* lp, short method) {
  if (method != LP_METHOD_SPECIFIED && method != LP_METHOD_DUAL) error("Unknown LP method %d", method);
  lp->lp_method = method;
}
