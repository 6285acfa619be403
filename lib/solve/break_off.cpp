// The caller's break-off hook. The solver polls it between simplex
// iterations and at every branch-and-bound node; once it has answered TRUE
// the answer sticks for the rest of the solve, and Break_bb makes every
// node entered afterwards return at once, so the search unwinds.
#include "solver.h"
#include "tabmodel.h"

void set_break_off(lp_model* lp, break_off_func func, void* data) {
  lp->break_off = func;
  lp->break_off_data = data;
}

bool break_off_requested() {
  if (Lp->broken_off) return true;
  if (Lp->break_off == nullptr || !Lp->break_off(Lp, Lp->break_off_data)) return false;
  Lp->broken_off = TRUE;
  Break_bb = TRUE;
  return true;
}
