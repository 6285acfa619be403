// Depth-first branch and bound over the integer columns.
//
// A node is its column bounds [lowbo, upbo] and a starting basis. It shifts
// every nonzero lower bound out (x = lowbo + x', so the simplex sees bounds
// [0, upbo - lowbo] and right-hand sides Rh - A lowbo), rebuilds the factor,
// solves the relaxation and discards itself when the objective is not
// strictly better than the incumbent (Best_solution[0]). Otherwise it
// branches on a fractional integer column v with value s: the floor child
// gets upper bound ceil(s) - 1, the ceiling child lower bound ceil(s), and
// both start from the basis this node ended with. An all-integral solution
// becomes the new incumbent, with its dual values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// Perturbations are drawn as (rand() mod kPerturbSteps) * kPerturbUnit.
constexpr int kPerturbSteps = 100;
constexpr Real kPerturbUnit = 0.00001;

template <class T>
void copy_array(T* dst, const T* src, int count) {
  if (dst != src) std::memmove(dst, src, sizeof(T) * count);
}

bool better(Real value, Real than) { return Maximise ? value > than : value < than; }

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

// The column to branch on (a variable number), or 0 when the solution is
// integral in every integer column.
int choose_branch_column(const Real* upbo, const Real* lowbo) {
  if (Lp->random_branching == 0) {
    for (int v = Rows + 1; v <= Sum; v++) {
      if (!Must_be_int[v] || is_int(Solution[v])) continue;
      if (lowbo[v] == upbo[v]) {
        std::fprintf(stderr,
                     "Warning: integer var %d is already fixed at %d, but has non-integer value "
                     "%g\n",
                     v - Rows, static_cast<int>(lowbo[v]), static_cast<double>(Solution[v]));
        std::fprintf(stderr, "Perhaps the -e option should be used\n");
        continue;
      }
      return v;
    }
    return 0;
  }
  int fractional = 0;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v] && !is_int(Solution[v])) fractional++;
  if (fractional == 0) return 0;
  int k = std::rand() % fractional + 1;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v] && !is_int(Solution[v]) && --k == 0) return v;
  return 0;
}

// The basis this node ended with, which both children start from.
struct SavedBasis {
  std::vector<short> lower, basis;
  std::vector<int> bas;
};

// Solves one child whose bound on v is changed; returns its result or 1
// when the new bound contradicts the other one.
int solve_floor_child(int v, Real c, Real* lowbo, Real* new_upper, SavedBasis& saved,
                      const char* which) {
  if (lowbo[v] > c - 1) {
    debug_print("New upper bound value %g conflicts with old lower bound %g\n",
                static_cast<double>(c - 1), static_cast<double>(lowbo[v]));
    return 1;
  }
  new_upper[v] = c - 1;
  debug_print("%s", which);
  debug_print_bounds(new_upper, lowbo);
  Lp->eta_ok = FALSE;
  const int result =
      milpsolve(new_upper, lowbo, saved.basis.data(), saved.lower.data(), saved.bas.data());
  Lp->eta_ok = FALSE;
  return result;
}

int solve_ceiling_child(int v, Real c, Real* upbo, Real* new_lower, SavedBasis& saved,
                        const char* which) {
  if (upbo[v] < c) {
    debug_print("New lower bound value %g conflicts with old upper bound %g\n",
                static_cast<double>(c), static_cast<double>(upbo[v]));
    return 1;
  }
  new_lower[v] = c;
  debug_print("%s", which);
  debug_print_bounds(upbo, new_lower);
  Lp->eta_ok = FALSE;
  const int result =
      milpsolve(upbo, new_lower, saved.basis.data(), saved.lower.data(), saved.bas.data());
  Lp->eta_ok = FALSE;
  return result;
}

// Branches on v; 0 when either child found a new incumbent, else 2.
int branch(int v, Real* upbo, Real* lowbo) {
  std::vector<Real> new_upper = cleared_vector<Real>(Sum + 1);
  std::vector<Real> new_lower = cleared_vector<Real>(Sum + 1);
  SavedBasis saved{cleared_vector<short>(Sum + 1), cleared_vector<short>(Sum + 1),
                   cleared_vector<int>(Rows + 1)};
  copy_array(new_upper.data(), upbo, Sum + 1);
  copy_array(new_lower.data(), lowbo, Sum + 1);
  copy_array(saved.lower.data(), Lower, Sum + 1);
  copy_array(saved.basis.data(), Basis, Sum + 1);
  copy_array(saved.bas.data(), Bas, Rows + 1);

  if (Lp->has_names)
    debug_print("not enough ints. Selecting var %s, val: %10.3g", Lp->col_names[v - Rows].c_str(),
                static_cast<double>(Solution[v]));
  else
    debug_print("not enough ints. Selecting Var [%5d], val: %10.3g", v,
                static_cast<double>(Solution[v]));
  debug_print("current bounds:\n");
  debug_print_bounds(upbo, lowbo);

  const Real c = std::ceil(static_cast<double>(Solution[v]));
  static const char* const kFirst = "starting first subproblem with bounds:";
  static const char* const kSecond = "starting second subproblem with bounds:";
  int first, second;
  if (Floor_first) {
    first = solve_floor_child(v, c, lowbo, new_upper.data(), saved, kFirst);
    second = solve_ceiling_child(v, c, upbo, new_lower.data(), saved, kSecond);
  } else {
    first = solve_ceiling_child(v, c, upbo, new_lower.data(), saved, kFirst);
    second = solve_floor_child(v, c, lowbo, new_upper.data(), saved, kSecond);
  }
  return first != 0 && second != 0 ? STAT_INFEASIBLE : STAT_OPTIMUM;
}

void record_incumbent() {
  debug_print("--> valid solution found");
  if (!better(Solution[0], Best_solution[0])) return;
  if (Lp->debug || (Lp->verbose && !Lp->show_improved))
    std::fprintf(stderr, "*** new best solution: old: %g, new: %g ***\n",
                 static_cast<double>(Best_solution[0]), static_cast<double>(Solution[0]));
  copy_array(Best_solution, Solution, Sum + 1);
  calculate_duals();
  if (Lp->show_improved) print_solution(Lp);
  if (Lp->stop_at_value) {
    const bool past =
        Maximise ? Best_solution[0] > Lp->stop_value : Best_solution[0] < Lp->stop_value;
    if (past) Break_bb = TRUE;
  }
}

}  // namespace

int milpsolve(Real* upbo, Real* lowbo, short* sbasis, short* slower, int* sbas) {
  if (Break_bb || break_off_requested()) return STAT_BROKEN_OFF;
  Level++;
  Lp->nodes_solved++;
  if (Level > Lp->depth_reached) Lp->depth_reached = Level;
  debug_print("starting solve");

  load_node(upbo, lowbo, sbasis, slower, sbas);
  if (Lp->perturb_bounds) perturb_column_bounds();
  if (!Lp->eta_ok) prepare_and_invert();
  int result = solvelp();
  if (Lp->perturb_bounds) {
    copy_array(Upbo, upbo, Sum + 1);
    copy_array(Lowbo, lowbo, Sum + 1);
    copy_array(Rh, Orig_rh, Rows + 1);
    prepare_and_invert();
    result = solvelp();
  }

  if (result == STAT_BROKEN_OFF) {
    Level--;
    return result;
  }
  if (result != STAT_OPTIMUM) {
    debug_print("this problem has no solution, it is %s",
                result == STAT_UNBOUNDED ? "unbounded" : "infeasible");
    if (result == STAT_INFEASIBLE && Lp->verbose) std::fprintf(stderr, "level%4d INF\n", Level);
    Level--;
    return result;
  }

  construct_solution(Solution);
  debug_print("a solution was found");
  debug_print_solution();

  if (!better(Solution[0], Best_solution[0])) {
    if (Lp->verbose)
      std::fprintf(stderr, "level%4d OPT NOB value %f bound %f\n", Level,
                   static_cast<double>(Solution[0]), static_cast<double>(Best_solution[0]));
    debug_print("but it was worse than the best sofar, discarded");
    Level--;
    return STAT_WORSE;
  }

  const int v = choose_branch_column(upbo, lowbo);
  if (Lp->verbose == 1)
    std::fprintf(stderr, v > 0 ? "level %3d OPT     value %f\n" : "level %3d OPT INT value %f\n",
                 Level, static_cast<double>(Solution[0]));
  if (v > 0) {
    result = branch(v, upbo, lowbo);
    Level--;
    return result;
  }
  record_incumbent();
  Level--;
  return STAT_OPTIMUM;
}
