// The relaxation of one branch-and-bound node, from its bounds and starting
// basis to a checked point or a status.
//
// The node shifts every nonzero lower bound out (x = lowbo + x', so the
// simplex sees bounds [0, upbo - lowbo] and right-hand sides Rh - A lowbo),
// rebuilds the factor and runs the specified simplex. Only where that fails
// (a singular basis, a zero pivot right after an inversion, a stall, or an
// optimum whose point misses a row or a bound) does the recovery path solve
// the relaxation again, from the basis the failure left: the dual method
// first, then the careful simplex where that has no verdict; a verbose
// model is told so in one line. With the dual method chosen, and on every
// node of the best-bound search, the dual method solves the node, and the
// careful simplex stands behind it, and the specified simplex from the
// slack basis behind both. Every verdict, of any method, passes
// its check (verify/) before it is returned: an optimum with its duals, an
// infeasible or unbounded LP with its certificate. A verdict nothing can
// prove is a failure, never an answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dual_node.h"
#include "solver.h"
#include "tabmodel.h"
#include "verify.h"

namespace {

// Perturbations are drawn as (rand() mod kPerturbSteps) * kPerturbUnit.
constexpr int kPerturbSteps = 100;
constexpr Real kPerturbUnit = 0.00001;

template <class T>
void copy_array(T* dst, const T* src, int count) {
  if (dst != src) std::memmove(dst, src, sizeof(T) * count);
}

// Working bounds, basis and right-hand sides from the node's arguments.
void load_node(const Real* upbo, const Real* lowbo, const short* basis, const short* lower,
               const int* bas) {
  copy_array(Upbo, upbo, Sum + 1);
  copy_array(Lowbo, lowbo, Sum + 1);
  copy_array(Basis, basis, Sum + 1);
  copy_array(Lower, lower, Sum + 1);
  copy_array(Bas, bas, Rows + 1);
  copy_array(Rh, Orig_rh, Rows + 1);
}

// Random widening of every column's bounds by less than 0.001.
void perturb_column_bounds() {
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    Real e = (std::rand() % kPerturbSteps) * kPerturbUnit;
    if (e > Epsb) Lowbo[v] -= e;
    e = (std::rand() % kPerturbSteps) * kPerturbUnit;
    if (e > Epsb) Upbo[v] += e;
  }
  Lp->eta_ok = FALSE;
}

// x = lowbo + x': the simplex works with bounds [0, upbo - lowbo].
void shift_lower_bounds() {
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real low = Lowbo[v];
    if (low == 0) continue;
    if (Upbo[v] < Infinite) Upbo[v] -= low;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) Rh[Mat[k].row_nr] -= Mat[k].value * low;
  }
}

void prepare_and_invert() {
  shift_lower_bounds();
  invert();
  Lp->eta_ok = TRUE;
}

// What set the recovery path going, as the verbose line names it.
const char* trouble_name(Trouble trouble) {
  switch (trouble) {
    case Trouble::singular_basis:
      return "singular basis";
    case Trouble::zero_pivot:
      return "zero pivot after inversion";
    case Trouble::stall:
      return "stall";
    case Trouble::failed_check:
      return "optimum fails the check";
    case Trouble::unproven_verdict:
      return "no certificate proves the verdict";
    case Trouble::no_dual_verdict:
      return "no verdict of the dual method";
    case Trouble::none:
      break;
  }
  return "failure";
}

// Where the dual method and the careful simplex behind it both fail, the
// specified simplex, not yet tried on this relaxation, from the slack
// basis: its own certificates prove verdicts at the rounding of the data
// that the other two leave unproven (a Farkas row of its inverse, a ray
// from its final basis), and where it fails too, the careful simplex
// starts once more from the basis it ended with.
int specified_last(const Real* upbo, const Real* lowbo) {
  copy_array(Upbo, upbo, Sum + 1);
  copy_array(Lowbo, lowbo, Sum + 1);
  copy_array(Rh, Orig_rh, Rows + 1);
  for (int r = 0; r <= Rows; r++) Bas[r] = r;
  for (int v = 0; v <= Sum; v++) {
    Basis[v] = v <= Rows ? TRUE : FALSE;
    Lower[v] = TRUE;
  }
  Solve_trouble = Trouble::none;
  prepare_and_invert();
  int result = solvelp();
  if (result == STAT_BROKEN_OFF) return result;
  if (Solve_trouble == Trouble::none && node_verdict_proven(result, upbo, lowbo)) return result;
  // The careful simplex once more, from where this one ended.
  Solve_trouble = Trouble::none;
  result = recover_lp();
  if (result == STAT_BROKEN_OFF || node_verdict_proven(result, upbo, lowbo)) return result;
  return STAT_FAILED;
}

// The dual method first (unless it is the one that just failed), from the
// basis the failure left; the careful simplex where it has no verdict.
int recover(const Real* upbo, const Real* lowbo, bool dual_first) {
  Lp->recoveries++;
  if (Lp->verbose)
    std::fprintf(stderr, "recovery: %s at level %d, solving the relaxation again carefully\n",
                 trouble_name(Solve_trouble), Level);
  Solve_trouble = Trouble::none;
  if (dual_first) {
    const int before = Lp->iterations_total;
    const int result = solve_by_dual_method(upbo, lowbo);
    Lp->recovery_iterations += Lp->iterations_total - before;
    if (result != STAT_FAILED) return result;
  }
  int result = recover_lp();
  if (result == STAT_UNBOUNDED && !node_verdict_proven(result, upbo, lowbo)) {
    // A ray that some row stops after all: a pivot too small for the ratio
    // test lay on it. Once more, taking such pivots.
    Lp->recoveries++;
    result = recover_lp(true);
  }
  if (result != STAT_BROKEN_OFF && !node_verdict_proven(result, upbo, lowbo)) result = STAT_FAILED;
  if (result == STAT_FAILED && !dual_first) result = specified_last(upbo, lowbo);
  if (result == STAT_FAILED) Lp->recovery_failures++;
  return result;
}

// With the dual method chosen it solves the node (bounds shifted as for the
// specified simplex, so its answer reads the same); the careful path takes
// what it cannot answer.
int dual_method_node(const Real* upbo, const Real* lowbo) {
  shift_lower_bounds();
  const int result = solve_by_dual_method(upbo, lowbo);
  if (result != STAT_FAILED) return result;
  Solve_trouble = Trouble::no_dual_verdict;
  return recover(upbo, lowbo, false);
}

}  // namespace

int solve_node_lp(const Real* upbo, const Real* lowbo, const short* basis, const short* lower,
                  const int* bas) {
  Solve_trouble = Trouble::none;
  forget_dual_method_answer();
  load_node(upbo, lowbo, basis, lower, bas);
  if (Lp->lp_method == LP_METHOD_DUAL || Lp->search == SEARCH_BEST_BOUND)
    return dual_method_node(upbo, lowbo);
  if (Lp->perturb_bounds) perturb_column_bounds();
  if (!Lp->eta_ok) prepare_and_invert();
  int result = solvelp();
  if (Lp->perturb_bounds) {
    copy_array(Upbo, upbo, Sum + 1);
    copy_array(Lowbo, lowbo, Sum + 1);
    copy_array(Rh, Orig_rh, Rows + 1);
    Solve_trouble = Trouble::none;
    prepare_and_invert();
    result = solvelp();
  }
  if (result == STAT_BROKEN_OFF) return result;
  if (Solve_trouble == Trouble::none) {
    if (node_verdict_proven(result, upbo, lowbo)) return result;
    Solve_trouble = result == STAT_OPTIMUM ? Trouble::failed_check : Trouble::unproven_verdict;
  }
  return recover(upbo, lowbo, true);
}
