// Sensitivity ranges of an optimal basis: how far each objective
// coefficient may move with the basis still optimal, and each right-hand
// side with the basis still feasible.
//
// The mathematics, in the stored form the solver works in (minimise, rows
// less-or-equal or equal, every variable in [0, u] once lower bounds are
// shifted out, x_B = B^-1 (b - N x_N)):
// - Reduced costs d = c - c_B B^-1 A, from row 0 of B^-1 (btran of e_0:
//   the eta file holds the objective as row 0 with its own basic variable).
//   Optimal: d_v >= 0 for v nonbasic at its lower bound, d_v <= 0 at its
//   upper bound; a fixed variable (u = 0) may have either sign.
// - Nonbasic v: its cost c_v moves d_v alone, so c_v may fall by d_v (at
//   the lower bound) or rise by -d_v (at the upper bound); the other side is
//   open. Past the end v enters; the primal ratio test on its column B^-1 a_v
//   says which basic variable leaves (v itself when it reaches its other
//   bound first, none when nothing stops it: the objective is unbounded).
// - Basic v in row r: a change t of c_v changes every nonbasic d_j by
//   -t alpha_rj, alpha_r = e_r B^-1 N (btran of e_r, then a product with
//   each nonbasic column). The smallest |d_j / alpha_rj| over the j whose
//   sign turns wrong first gives each end, and that j enters.
// - Right-hand side of row i: a change t moves x_B by t B^-1 e_i (ftran of
//   e_i). Each end is the nearest basic variable reaching a bound, which
//   leaves; the dual ratio test over its pivot row says which nonbasic
//   variable enters (none: the rows become infeasible past the end).
// Entries of B^-1 columns and pivot rows below the model's epsel take no
// part in a ratio test, as in the solver's own: they are noise of the
// products, and ratios over them would end ranges where no solve sees an
// end.
// Values are then turned into the caller's units and sense: a maximisation
// and a >= row are stored negated, which swaps the ends.
//
// Everything runs on a copy of the model, unscaled (so every number is in
// the caller's units), solved again from the stored basis: the copy's
// working state then holds its bounds, basis and factor, and the model
// itself stays as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix_copies.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// How far (relative to 1 + the magnitude of the bound or cost) a basic
// value may lie outside its bounds, or a reduced cost on the wrong side of
// 0, for the basis still to count as optimal.
constexpr Real kOptimalityTolerance = 1e-6;

Real magnitude(Real x) { return x < 0 ? -x : x; }

// The solver's process-wide state that the copy's solve and the products
// below change, saved and put back so that the caller's model is found as
// it was left.
struct SolverState {
  lp_model* bound = Lp;
  Real extrad = Extrad;
  short just_inverted = JustInverted;
  short do_invert = DoInvert;
  short doiter = Doiter;
  short status = Status;
  int level = Level;
  short break_bb = Break_bb;
  Trouble trouble = Solve_trouble;

  void restore(lp_model* lp) const {
    Extrad = extrad;
    JustInverted = just_inverted;
    DoInvert = do_invert;
    Doiter = doiter;
    Status = status;
    Level = level;
    Break_bb = break_bb;
    Solve_trouble = trouble;
    if (bound == nullptr) return;
    set_globals(bound);
    // The matrix copies and the split eta file follow the current model;
    // build them for it again rather than leave them naming the copy.
    if (bound == lp) Isvalid(lp);
  }
};

// A quiet copy, unscaled, with every integer column fixed at its value in
// best_solution. FALSE when an integer column has no integral value there
// (no incumbent to fix).
bool prepare_copy(lp_model* lp, lp_model* copy) {
  copy->verbose = 0;
  copy->show_duals = FALSE;
  copy->show_improved = FALSE;
  copy->debug = FALSE;
  copy->show_inversions = FALSE;
  copy->trace_pivots = FALSE;
  copy->perturb_bounds = FALSE;
  copy->stop_at_value = FALSE;
  copy->cutoff = lp->infinite;
  copy->break_off = nullptr;
  copy->break_off_data = nullptr;
  copy->empty_cols_reported = TRUE;
  unscale(copy);
  for (int j = 1; j <= copy->columns; j++) {
    const int v = copy->rows + j;
    if (!copy->must_be_int[v]) continue;
    const Real x = lp->best_solution[v];
    if (!(magnitude(x) < lp->infinite)) return false;
    const Real fixed = std::floor(static_cast<double>(x) + 0.5);
    if (!(magnitude(x - fixed) < lp->epsilon)) return false;
    copy->must_be_int[v] = FALSE;
    copy->orig_lowbo[v] = fixed;
    copy->orig_upbo[v] = fixed;
  }
  copy->eta_ok = FALSE;
  return true;
}

// The bound copy's working state as the root node sets it up (lower bounds
// shifted out), with a fresh factor of its final basis: the recovery path's
// careful factor (threshold pivoting), whose products keep every digit
// (the specified ftran and btran set values below epsel to 0, which moves
// the ends of ranges with small pivots by more than the solver's own
// tolerances allow). FALSE when the basis does not invert.
bool load_final_basis() {
  for (int v = 0; v <= Sum; v++) {
    Upbo[v] = Orig_upbo[v];
    Lowbo[v] = Orig_lowbo[v];
  }
  for (int r = 0; r <= Rows; r++) Rh[r] = Orig_rh[r];
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real low = Lowbo[v];
    if (low == 0) continue;
    if (Upbo[v] < Infinite) Upbo[v] -= low;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) Rh[Mat[k].row_nr] -= Mat[k].value * low;
  }
  Extrad = 0;
  const std::vector<short> basic(Basis, Basis + Sum + 1);
  ensure_eta_columns(2 * Rows + 1);
  careful_invert();
  // The careful factor leaves out a column without a usable pivot: the
  // basis it is of is then not the optimal one.
  return std::equal(basic.begin(), basic.end(), Basis);
}

// The products of the bound copy's factor that the ranges need.
class Ranging {
 public:
  Ranging()
      : d_(Sum + 1), col_(Rows + 1), rho_(Rows + 1), alpha_(Sum + 1), products_(Columns + 1) {}

  // Reduced costs of the nonbasic variables; FALSE when the basis is not
  // optimal after all (a basic value outside its bounds, a reduced cost on
  // the wrong side).
  bool price_and_check() {
    std::fill(rho_.begin(), rho_.end(), Real(0));
    rho_[0] = 1;
    careful_btran(rho_.data());
    for (int v = 1; v <= Sum; v++) {
      d_[v] = Basis[v] ? 0 : product(rho_, v, true);
      if (Basis[v] || Upbo[v] == 0) continue;
      const Real slack = kOptimalityTolerance * (1 + magnitude(cost(v)));
      if (Lower[v] ? d_[v] < -slack : d_[v] > slack) return false;
    }
    for (int r = 1; r <= Rows; r++) {
      const Real u = Upbo[Bas[r]];
      if (Rhs[r] < -kOptimalityTolerance) return false;
      if (u < Infinite && Rhs[r] > u + kOptimalityTolerance * (1 + magnitude(u))) return false;
    }
    return true;
  }

  // Range of column j's stored cost, as changes below and above it.
  item_range cost_range(int j) {
    const int v = Rows + j;
    item_range range = open_range();
    if (!Basis[v]) {
      if (Upbo[v] == 0) return range;
      range_end& end = Lower[v] ? range.lower : range.upper;
      end.value = -reduced_cost(v);
      end.entering = v;
      end.leaving = leaving_for(v);
      return range;
    }
    pivot_row(row_of(v));
    Real up = Infinite, down = Infinite, up_pivot = 0, down_pivot = 0;
    for (int w = 1; w <= Sum; w++) {
      if (Basis[w] || Upbo[w] == 0) continue;
      const Real a = alpha_[w];
      if (magnitude(a) <= Epsel) continue;
      // d_w - t a: the sign turns wrong for t > 0 at the lower bound when
      // a > 0, at the upper bound when a < 0.
      const bool rising = Lower[w] ? a > 0 : a < 0;
      const Real ratio = magnitude(reduced_cost(w)) / magnitude(a);
      Real& best = rising ? up : down;
      Real& best_pivot = rising ? up_pivot : down_pivot;
      range_end& end = rising ? range.upper : range.lower;
      if (ratio < best || (ratio == best && magnitude(a) > best_pivot)) {
        best = ratio;
        best_pivot = magnitude(a);
        end.entering = w;
      }
    }
    if (range.upper.entering != 0) {
      range.upper.value = up;
      range.upper.leaving = leaving_for(range.upper.entering);
    }
    if (range.lower.entering != 0) {
      range.lower.value = -down;
      range.lower.leaving = leaving_for(range.lower.entering);
    }
    return range;
  }

  // Range of row i's stored right-hand side, as changes below and above it.
  item_range rhs_range(int i) {
    std::fill(col_.begin(), col_.end(), Real(0));
    col_[i] = 1;
    careful_ftran(col_.data());
    item_range range = open_range();
    Real up = Infinite, down = Infinite, up_pivot = 0, down_pivot = 0;
    int up_row = 0, down_row = 0;
    bool up_below = false, down_below = false;
    for (int r = 1; r <= Rows; r++) {
      const Real b = col_[r];
      if (magnitude(b) <= Epsel) continue;
      const Real u = Upbo[Bas[r]];
      const Real x = basic_value(r);
      // x + t b: with b > 0 a rise meets the upper bound and a fall 0.
      const Real to_zero = x / magnitude(b);
      const Real to_upper = u < Infinite ? (u - x) / magnitude(b) : Infinite;
      const Real rise = b > 0 ? to_upper : to_zero;
      const Real fall = b > 0 ? to_zero : to_upper;
      if (rise < up || (rise == up && rise < Infinite && magnitude(b) > up_pivot)) {
        up = rise;
        up_pivot = magnitude(b);
        up_row = r;
        up_below = b < 0;
      }
      if (fall < down || (fall == down && fall < Infinite && magnitude(b) > down_pivot)) {
        down = fall;
        down_pivot = magnitude(b);
        down_row = r;
        down_below = b > 0;
      }
    }
    if (up_row != 0 && up < Infinite) {
      range.upper.value = up;
      range.upper.leaving = Bas[up_row];
      range.upper.entering = entering_for(up_row, up_below);
    }
    if (down_row != 0 && down < Infinite) {
      range.lower.value = -down;
      range.lower.leaving = Bas[down_row];
      range.lower.entering = entering_for(down_row, down_below);
    }
    return range;
  }

  // The stored cost of variable v (0 for a logical variable).
  static Real cost(int v) {
    if (v <= Rows) return 0;
    const int j = v - Rows;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr == 0) return Mat[k].value;
    return 0;
  }

 private:
  // Both ends open: changes of -infinite and +infinite, nothing enters.
  static item_range open_range() {
    item_range range;
    range.lower.value = -Infinite;
    range.upper.value = Infinite;
    return range;
  }

  static int row_of(int v) {
    for (int r = 1; r <= Rows; r++)
      if (Bas[r] == v) return r;
    return 0;
  }

  // vec . (column of v), the objective entry included when with_cost.
  static Real product(const std::vector<Real>& vec, int v, bool with_cost) {
    if (v <= Rows) return vec[v];
    const int j = v - Rows;
    Real s = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0 || with_cost) s += vec[i] * Mat[k].value;
    }
    return s;
  }

  // d_v with the sign optimality gives it (a slightly wrong sign is 0).
  Real reduced_cost(int v) const {
    return Lower[v] ? std::max(d_[v], Real(0)) : std::min(d_[v], Real(0));
  }

  // The basic value of row r, within its bounds.
  static Real basic_value(int r) {
    const Real u = Upbo[Bas[r]];
    return std::min(std::max(Rhs[r], Real(0)), u);
  }

  // alpha_ := row r of B^-1 N, for every nonbasic variable. The columns'
  // products come from the matrix copies, which walk only the rows where
  // the row of B^-1 is not zero when that pays (its entry 0 is 0: row 0 is
  // never a pivot row).
  void pivot_row(int r) {
    std::fill(rho_.begin(), rho_.end(), Real(0));
    rho_[r] = 1;
    careful_btran(rho_.data());
    for (int v = 1; v <= Rows; v++) alpha_[v] = Basis[v] ? 0 : rho_[v];
    if (!matrix_copies_current()) {
      for (int v = Rows + 1; v <= Sum; v++) alpha_[v] = Basis[v] ? 0 : product(rho_, v, false);
      return;
    }
    multiply_nonbasic(rho_.data(), products_.data(), false);
    for (int j = 1; j <= Columns; j++) {
      alpha_[Rows + j] = products_[j];
      set_plus_zero(products_[j]);
    }
  }

  // The primal ratio test for nonbasic q leaving its bound: the basic
  // variable that reaches a bound first (the larger pivot on a tie), q
  // itself when it reaches its other bound first, 0 when nothing stops it.
  int leaving_for(int q) {
    std::fill(col_.begin(), col_.end(), Real(0));
    if (q <= Rows) {
      col_[q] = 1;
    } else {
      const int j = q - Rows;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) col_[Mat[k].row_nr] = Mat[k].value;
    }
    careful_ftran(col_.data());
    Real best = Upbo[q];
    int leaving = best < Infinite ? q : 0;
    Real best_pivot = 0;
    for (int r = 1; r <= Rows; r++) {
      const Real a = col_[r];
      if (magnitude(a) <= Epsel) continue;
      // x_B moves by -t a while q rises from its lower bound, by +t a while
      // it falls from its upper bound.
      const bool falls = Lower[q] ? a > 0 : a < 0;
      const Real u = Upbo[Bas[r]];
      if (!falls && !(u < Infinite)) continue;
      const Real x = basic_value(r);
      const Real t = (falls ? x : u - x) / magnitude(a);
      if (t < best || (t == best && magnitude(a) > best_pivot)) {
        best = t;
        best_pivot = magnitude(a);
        leaving = Bas[r];
      }
    }
    return leaving;
  }

  // The dual ratio test on row r whose basic variable leaves below 0
  // (below) or above its upper bound: the nonbasic variable that moves it
  // back with the smallest |d / alpha| (the larger pivot on a tie), 0 when
  // none can.
  int entering_for(int r, bool below) {
    pivot_row(r);
    Real best = Infinite, best_pivot = 0;
    int entering = 0;
    for (int v = 1; v <= Sum; v++) {
      if (Basis[v] || Upbo[v] == 0) continue;
      const Real a = alpha_[v];
      if (magnitude(a) <= Epsel) continue;
      // x_Br = ... - a x_v: raising x_Br takes a < 0 at the lower bound or
      // a > 0 at the upper bound.
      const bool raises = Lower[v] ? a < 0 : a > 0;
      if (raises != below) continue;
      const Real ratio = magnitude(reduced_cost(v)) / magnitude(a);
      if (ratio < best || (ratio == best && magnitude(a) > best_pivot)) {
        best = ratio;
        best_pivot = magnitude(a);
        entering = v;
      }
    }
    return entering;
  }

  std::vector<Real> d_;         // [0..Sum] reduced costs of the nonbasic variables
  std::vector<Real> col_;       // [0..Rows] a column of B^-1 or B^-1 a_q
  std::vector<Real> rho_;       // [0..Rows] a row of B^-1
  std::vector<Real> alpha_;     // [0..Sum] a pivot row
  std::vector<Real> products_;  // [0..Columns] +0 between uses (multiply_nonbasic)
};

// A range of changes around the stored value `value`, turned into the
// caller's sense (negated: the ends and their variables swap) with open
// ends at -infinite and +infinite.
item_range in_callers_sense(item_range changes, Real value, bool negated, Real infinite) {
  auto end_value = [&](Real change) {
    if (!(magnitude(change) < Infinite)) return change < 0 ? -infinite : infinite;
    return value + change;
  };
  changes.lower.value = end_value(changes.lower.value);
  changes.upper.value = end_value(changes.upper.value);
  if (!negated) return changes;
  item_range turned;
  turned.lower = changes.upper;
  turned.upper = changes.lower;
  turned.lower.value = -changes.upper.value;
  turned.upper.value = -changes.lower.value;
  return turned;
}

// Fills lp's ranges from the bound copy's final basis; FALSE when the
// basis does not invert or is not optimal.
bool fill_ranges(lp_model* lp) {
  if (!load_final_basis()) return false;
  Ranging ranging;
  if (!ranging.price_and_check()) return false;
  lp->cost_ranges.assign(lp->columns + 1, item_range{});
  lp->rhs_ranges.assign(lp->rows + 1, item_range{});
  const bool max_negated = Lp->row_negated[0];
  for (int j = 1; j <= Columns; j++)
    lp->cost_ranges[j] =
        in_callers_sense(ranging.cost_range(j), Ranging::cost(Rows + j), max_negated, lp->infinite);
  for (int i = 1; i <= Rows; i++)
    lp->rhs_ranges[i] =
        in_callers_sense(ranging.rhs_range(i), Orig_rh[i], Lp->row_negated[i], lp->infinite);
  return true;
}

}  // namespace

int compute_ranges(lp_model* lp) {
  lp->ranges_ok = FALSE;
  lp->cost_ranges.clear();
  lp->rhs_ranges.clear();
  const SolverState saved;
  lp_model* copy = copy_lp(lp);
  int result = STAT_FAILED;
  if (prepare_copy(lp, copy)) {
    result = solve(copy);
    if (result == STAT_OPTIMUM && !fill_ranges(lp)) result = STAT_FAILED;
  }
  if (result != STAT_OPTIMUM) {
    lp->cost_ranges.clear();
    lp->rhs_ranges.clear();
    if (result != STAT_INFEASIBLE && result != STAT_UNBOUNDED) result = STAT_FAILED;
  }
  delete_lp(copy);
  saved.restore(lp);
  lp->ranges_ok = result == STAT_OPTIMUM ? TRUE : FALSE;
  return result;
}
