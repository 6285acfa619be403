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

bool has_integer_columns(const lp_model* lp) {
  for (int v = lp->rows + 1; v <= lp->sum; v++)
    if (lp->must_be_int[v]) return true;
  return false;
}

// The searches see an unbounded relaxation and stop there. With integer
// columns that proves nothing yet: the model is unbounded only if it has an
// integer point (its data being rational, the relaxation's ray then scales
// to integer steps from that point), and infeasible if it has none. A
// search for any integer point of a copy without objective decides it.
int settle_unbounded_milp(lp_model* lp) {
  lp_model* copy = copy_lp(lp);
  for (int j = 1; j <= copy->columns; j++) set_mat(copy, 0, j, 0);
  copy->cutoff = copy->infinite;  // no cutoff in either sense
  copy->search = SEARCH_BEST_BOUND;
  copy->verbose = 0;
  copy->debug = FALSE;
  copy->show_improved = FALSE;
  copy->stop_at_value = FALSE;
  copy->basis_ok = FALSE;
  const int found = solve(copy);
  lp->broken_off = copy->broken_off;
  delete_lp(copy);
  set_globals(lp);
  if (found == STAT_OPTIMUM) return STAT_UNBOUNDED;
  if (found == STAT_INFEASIBLE) return STAT_INFEASIBLE;
  return lp->broken_off ? STAT_UNBOUNDED : STAT_FAILED;  // a break-off reports its limit below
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
  if (result == STAT_UNBOUNDED && !lp->broken_off && has_integer_columns(lp))
    result = settle_unbounded_milp(lp);
  // A break-off unwinds the search; a root result of 0 means an incumbent
  // was found before it.
  if (lp->broken_off) return result == STAT_OPTIMUM ? STAT_LIMIT_FEASIBLE : STAT_LIMIT_NONE;
  return result;
}

void set_lp_method(lp_model* lp, short method) {
  if (method != LP_METHOD_SPECIFIED && method != LP_METHOD_DUAL) error("Unknown LP method %d", method);
  lp->lp_method = method;
}
