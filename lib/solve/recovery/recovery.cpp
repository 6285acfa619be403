// The recovery path: a careful primal simplex for a relaxation on which the
// specified method failed numerically. It works on the same working state
// and eta file (variables 1..Rows slacks, Rows + j columns, bounds [0, Upbo],
// a variable at its upper bound represented by its negated column), so the
// solution and the duals come out of construct_solution and calculate_duals
// exactly as on the specified path. What it does differently:
//
// - The factor is built by careful_invert (a sparse LU factor with
//   threshold pivoting; a dependent column leaves the basis for a slack)
//   and rebuilt every kRefactorPeriod pivots (later for a factor far denser
//   than the matrix, see factor_aged), before a small pivot on an aged
//   factor, and before any verdict.
// - Where the starting basis is dual feasible (boxed variables moved to the
//   bound their reduced cost asks for), as the specified dual phase leaves
//   it, a careful dual simplex (dual_run) works the infeasibilities off
//   first, and the primal method below carries on from where it ends.
// - One composite method for both phases: while some basic value lies
//   outside its bounds by more than kFeasibilityTolerance, the prices are
//   those of the sum of infeasibilities, h B^-1 with h_i = +1 below 0 and -1
//   above Upbo, and a step stops where the first infeasible variable on the
//   way reaches its bound; otherwise they are those of the objective row,
//   e_0 B^-1. The entering variable maximises d^2 / w_j over reference
//   weights w_j that estimate the steepest edges: 1 + |a_j|^2 at the start,
//   raised after each pivot from the pivot row (one more btran and product).
// - A two-pass ratio test: the first pass finds the longest step that keeps
//   every feasible basic variable within its bounds widened by the
//   tolerance, the second takes, among the rows that limit the step within
//   that length, the largest |pivot|; pivots below kPivotTolerance never
//   qualify. A pivot is judged on its columns' own scale (variable_unit),
//   and a basic slack's feasibility in its row's units, so that rows and
//   columns of tiny or huge coefficients are neither locked out nor let in
//   on rounding noise.
// - Against stalling: after kStallSteps steps without progress every bound
//   is widened by small random amounts (at most kMaxPerturbations times),
//   which takes the degenerate vertex apart without making any point of the
//   true relaxation infeasible; once the perturbed relaxation is solved the
//   true bounds come back and the method carries on from that basis. A run that exhausts its step
//   budget starts once more from the slack basis, perturbed from the start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "matrix_copies.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// Basic values: a column's in its own units; a slack's in those of its row,
// kFeasibilityTolerance times the row's largest |a_ij| (at most 1), so that
// a row of tiny coefficients is not satisfied by any point at all.
constexpr Real kFeasibilityTolerance = 1e-9;
constexpr Real kOptimalityTolerance = 1e-9;  // reduced costs
constexpr Real kPivotTolerance = 1e-9;       // smallest |pivot| of the ratio test
constexpr Real kFinePivotTolerance = 1e-13;  // the same for a second, finer run
constexpr Real kDualPivotTolerance = 1e-7;   // smallest |pivot| of the dual ratio test
constexpr Real kSmallPivot = 1e-5;           // an aged factor is rebuilt before such a pivot
constexpr int kRefactorPeriod = 50;
// A factor with more than kDenseFactor entries per entry of the matrix costs
// far more to rebuild than the pivots that age it: it is rebuilt once the
// pivots have added half its size, or after kLongRefactorPeriod pivots.
constexpr long kDenseFactor = 20;
constexpr int kLongRefactorPeriod = 1000;
constexpr long kStallSteps = 2000;
constexpr int kMaxPerturbations = 4;
constexpr int kMaxVerdictRefactors = 3;
constexpr Real kPerturbation = 1e-7;  // size of a bound's widening, relative to 1 + min(bound, 1)
constexpr long kBudgetSteps = 50000;  // steps per attempt: this plus kBudgetPerVariable * Sum
constexpr long kBudgetPerVariable = 20;

// [0..Sum] the feasibility tolerance of each variable's basic value.
std::vector<Real> feasibility_tolerance;
inline Real feasibility_tol(int v) { return feasibility_tolerance[v]; }
// [0..Sum] each variable's unit in the ratio test: a column's largest |a_ij|
// over the rows, 1 for a slack. A pivot alpha of basic variable b on
// entering q is judged as alpha unit_b / unit_q, the pivot of the model with
// every column divided by its largest entry, so that a column of tiny (or
// huge) coefficients is neither locked out of the basis nor let in on noise.
std::vector<Real> variable_unit;
// [0..Sum] each variable's share of kOptimalityTolerance: a column's whole
// of it, a slack's divided by its row's largest |a_ij| (when above 1). A
// slack's reduced cost is its row's price, and a row of coefficients near
// 1e6 prices in units a millionth of its columns': a price of 4e-11 there
// is a rate of 3e-5 on the row divided through, and an optimum that leaves
// it aside can lie a hundred units off the true one.
std::vector<Real> optimality_share;
// The smallest scaled pivot the ratio test takes in this run.
Real pivot_tolerance = kPivotTolerance;
inline Real scaled_pivot(Real alpha, int basic, int entering) {
  return std::fabs(alpha) * variable_unit[basic] / variable_unit[entering];
}

void set_feasibility_tolerances() {
  resize_or_die(feasibility_tolerance, Sum + 1);
  std::fill(feasibility_tolerance.begin(), feasibility_tolerance.end(), Real(0));
  resize_or_die(variable_unit, Sum + 1);
  std::fill(variable_unit.begin(), variable_unit.end(), Real(1));
  for (int j = 1; j <= Columns; j++) {
    Real largest = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real a = std::fabs(Mat[k].value);
      feasibility_tolerance[i] = std::max(feasibility_tolerance[i], a);
      largest = std::max(largest, a);
    }
    if (largest > 0 && largest < Infinite) variable_unit[Rows + j] = largest;
  }
  resize_or_die(optimality_share, Sum + 1);
  for (int v = 0; v <= Sum; v++)
    optimality_share[v] = v > Rows ? Real(1) : 1 / std::max<Real>(1, feasibility_tolerance[v]);
  for (int v = 0; v <= Sum; v++)
    feasibility_tolerance[v] =
        kFeasibilityTolerance * (v > Rows ? Real(1) : std::min<Real>(1, feasibility_tolerance[v]));
}

struct Work {
  std::vector<Real> y;       // [0..Rows] prices
  std::vector<Real> alpha;   // [0..Rows] transformed entering column
  std::vector<Real> row;     // [0..Rows] the pivot row of B^-1
  std::vector<Real> weight;  // [0..Sum] reference weights of the pricing
  // [0..Sum] the squared norms of the rows of B^-1 (dual steepest edge),
  // held by the basic variable, as a new factor may place it in another row
  std::vector<Real> row_weight;
  std::vector<Real> tau;          // [0..Rows] B^-1 times the pivot row, for their update
  std::vector<Real> column_cost;  // [0..Columns] the dual's reduced costs y a_j, kept up to date
  std::vector<char> skip;         // [0..Sum] refused as entering until the next pivot
  std::vector<Real> true_rh;      // [0..Rows] right-hand sides while perturbed
  std::vector<Real> true_upbo;    // [0..Sum] upper bounds while perturbed
  bool perturbed = false;
  int perturbations = 0;
  int verdict_refactors = 0;  // factors rebuilt for a verdict
  int pivots_since_invert = 0;
  long factor_builds = 0;
  long factor_entries = 0;  // eta entries right after the last inversion
  long steps = 0;
  unsigned random_state = 1;
};

// A small generator of its own, so that the caller's rand() sequence (used
// by random branching and bound perturbation) stays as it was.
Real next_random(Work& w) {
  w.random_state = w.random_state * 1103515245u + 12345u;
  return static_cast<Real>((w.random_state >> 8) & 0xffff) / 65536;
}

}  // namespace

// Products with the eta file as ftran and btran form them, without the
// rounding to zero of values below the tolerances: the recovery path keeps
// every digit (values below kNegligible, far under any tolerance, excepted).
void careful_ftran(Real* vec) {
  for (int j = 1; j <= Eta_size; j++) {
    const int begin = Eta_col_end[j - 1];
    const int pivot = Eta_col_end[j] - 1;
    const int r = Eta_row_nr[pivot];
    const Real x = vec[r];
    if (x != 0) {
      for (int k = begin; k < pivot; k++) vec[Eta_row_nr[k]] += x * Eta_value[k];
    }
    vec[r] *= Eta_value[pivot];
  }
  for (int i = 0; i <= Rows; i++)
    if (std::fabs(vec[i]) < kNegligible) vec[i] = 0;
}

void careful_btran(Real* vec) {
  for (int j = Eta_size; j >= 1; j--) {
    const int begin = Eta_col_end[j - 1];
    const int end = Eta_col_end[j];
    Real s = 0;
    for (int k = begin; k < end; k++) s += vec[Eta_row_nr[k]] * Eta_value[k];
    vec[Eta_row_nr[end - 1]] = std::fabs(s) < kNegligible ? 0 : s;
  }
}

void careful_setpivcol(short lower, int varin, Real* vec) {
  const Real f = lower ? 1 : -1;
  for (int i = 0; i <= Rows; i++) vec[i] = 0;
  if (varin > Rows) {
    const int j = varin - Rows;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) vec[Mat[k].row_nr] = f * Mat[k].value;
    vec[0] -= f * Extrad;
  } else {
    vec[varin] = f;
  }
  careful_ftran(vec);
}

namespace {

void refactor(Work& w) {
  careful_invert();
  w.factor_builds++;
  w.pivots_since_invert = 0;
  w.factor_entries = Eta_col_end[Eta_size];
}

bool factor_aged(const Work& w) {
  if (w.pivots_since_invert < kRefactorPeriod) return false;
  const long size = w.factor_entries;
  if (size <= kDenseFactor * (static_cast<long>(Lp->non_zeros) + Rows)) return true;
  return Eta_col_end[Eta_size] - size >= size / 2 || w.pivots_since_invert >= kLongRefactorPeriod;
}

// Basic variables must be at their lower bound in the Lower sense, and a
// variable without an upper bound cannot sit at it.
void sanitise_flags() {
  for (int v = 1; v <= Sum; v++)
    if (Basis[v] || Upbo[v] >= Infinite) Lower[v] = TRUE;
}

void install_slack_basis() {
  for (int r = 0; r <= Rows; r++) Bas[r] = r;
  for (int v = 0; v <= Sum; v++) {
    Basis[v] = v <= Rows ? TRUE : FALSE;
    Lower[v] = TRUE;
  }
}

// Widens every bound by a small random amount: variable v's lower bound
// moves to -delta (folded into the right-hand sides, Rh += a_v delta, so the
// variable still starts at 0) and its upper bound up by delta and another
// such amount. Unlike a shift of the right-hand sides alone, widening keeps
// every point of the true relaxation feasible, so dependent equality rows
// cannot make the perturbed one infeasible.
void perturb_bounds(Work& w) {
  if (!w.perturbed) {
    w.true_rh.assign(Rh, Rh + Rows + 1);
    w.true_upbo.assign(Upbo, Upbo + Sum + 1);
    w.perturbed = true;
  }
  w.perturbations++;
  std::copy(w.true_rh.begin(), w.true_rh.end(), Rh);
  for (int v = 1; v <= Sum; v++) {
    const Real u = w.true_upbo[v];
    if (v > Rows && u <= 0) continue;  // a fixed column stays fixed
    const Real size = 1 + (u < Infinite ? std::min(u, Real(1)) : 1);
    const Real low = kPerturbation * (1 + next_random(w)) * size;
    const Real high = kPerturbation * (1 + next_random(w)) * size;
    if (u < Infinite) Upbo[v] = u + low + high;
    if (v <= Rows) {
      Rh[v] += low;
    } else {
      const int j = v - Rows;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) Rh[Mat[k].row_nr] += Mat[k].value * low;
    }
  }
  refactor(w);
}

void restore_bounds(Work& w) {
  if (!w.perturbed) return;
  std::copy(w.true_rh.begin(), w.true_rh.end(), Rh);
  std::copy(w.true_upbo.begin(), w.true_upbo.end(), Upbo);
  w.perturbed = false;
  sanitise_flags();
  refactor(w);
}

// Phase signs of the basic variables: +1 below 0, -1 above Upbo, else 0.
// Returns the sum of infeasibilities.
Real infeasibility(Real* h) {
  Real sum = 0;
  h[0] = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real x = Rhs[i], u = Upbo[Bas[i]], tol = feasibility_tol(Bas[i]);
    if (x < -tol) {
      h[i] = 1;
      sum -= x;
    } else if (x > u + tol) {
      h[i] = -1;
      sum += x - u;
    } else {
      h[i] = 0;
    }
  }
  return sum;
}

// acc[j] := y a_j for the nonbasic columns (with skip_fixed those that can
// move), through the compact copies of the matrix.
void multiply(const Real* y, Real* acc, bool skip_fixed) {
  if (matrix_copies_current()) {
    multiply_nonbasic(y, acc, skip_fixed);
    return;
  }
  for (int j = 1; j <= Columns; j++) {
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    acc[j] = Basis[Rows + j] || (skip_fixed && Upbo[Rows + j] <= 0) ? 0 : d;
  }
}

// The scratch array back to +0, as the matrix copies expect it.
void clear_products(Real* acc) {
  for (int j = 1; j <= Columns; j++) set_plus_zero(acc[j]);
}

// The entering variable for the prices in y, or 0.
int choose_entering(const Work& w) {
  const Real* y = w.y.data();
  Real* column_price = matrix_copy_scratch(0);
  multiply(y, column_price, true);
  int best_v = 0;
  Real best = 0;
  for (int v = 1; v <= Sum; v++) {
    if (Basis[v] || Upbo[v] <= 0 || w.skip[v]) continue;
    Real d = v <= Rows ? y[v] : column_price[v - Rows];
    if (!Lower[v]) d = -d;
    if (d >= -kOptimalityTolerance * optimality_share[v]) continue;
    const Real score = d * d / w.weight[v];
    if (score > best) {
      best = score;
      best_v = v;
    }
  }
  clear_products(column_price);
  return best_v;
}

// The reference weights after v enters in row r (alpha its transformed
// column): every nonbasic weight grows to what the pivot row says of it,
// w_j >= (alpha_rj / alpha_r)^2 w_v, and the leaving variable gets
// max(w_v / alpha_r^2, 1). The weights only estimate the steepest edges,
// so their rounding matters little.
// The pivot row of B^-1 for row r in w.row, its products with the
// nonbasic columns in matrix_copy_scratch(1).
Real* compute_pivot_row(Work& w, int r) {
  std::fill(w.row.begin(), w.row.end(), 0);
  w.row[r] = 1;
  careful_btran(w.row.data());
  Real* pivot_row = matrix_copy_scratch(1);
  multiply(w.row.data(), pivot_row, true);
  return pivot_row;
}

void update_weights(Work& w, int v, int r, bool row_ready) {
  const Real* row = w.row.data();
  Real* pivot_row = row_ready ? matrix_copy_scratch(1) : compute_pivot_row(w, r);
  const Real alpha_r = w.alpha[r];
  const Real ratio = w.weight[v] / (alpha_r * alpha_r);
  for (int u = 1; u <= Sum; u++) {
    if (Basis[u] || u == v) continue;
    const Real a = u <= Rows ? row[u] : pivot_row[u - Rows];
    if (a == 0) continue;
    w.weight[u] = std::max(w.weight[u], a * a * ratio);
  }
  clear_products(pivot_row);
  w.weight[Bas[r]] = std::max(ratio, Real(1));
}

struct Ratio {
  int row = 0;             // 0: no row limits the step
  Real theta = 0;          // step length
  bool leaves_low = true;  // the leaving variable ends at 0 (else at Upbo)
};

// The bound a basic variable moves to along -alpha, and whether it limits
// the step: returns false when it moves away from every bound it can reach.
bool limiting_bound(Real x, Real u, Real a, Real tol, Real* distance, Real* slack, bool* low) {
  if (a > 0) {  // decreasing
    if (x < -tol) return false;
    if (x > u + tol) {
      *distance = x - u;  // becomes feasible at its upper bound
      *slack = 0;
      *low = false;
    } else {
      *distance = x;
      *slack = tol;
      *low = true;
    }
    return true;
  }
  if (x > u + tol) return false;  // increasing
  if (x < -tol) {
    *distance = -x;  // becomes feasible at 0
    *slack = 0;
    *low = true;
    return true;
  }
  if (u >= Infinite) return false;
  *distance = u - x;
  *slack = tol;
  *low = false;
  return true;
}

Ratio ratio_test(const Real* alpha, int entering) {
  Real longest = Infinite;
  for (int i = 1; i <= Rows; i++) {
    const Real a = alpha[i];
    if (scaled_pivot(a, Bas[i], entering) < pivot_tolerance) continue;
    Real distance, slack;
    bool low;
    if (!limiting_bound(Rhs[i], Upbo[Bas[i]], a, feasibility_tol(Bas[i]), &distance, &slack, &low))
      continue;
    longest = std::min(longest, (distance + slack) / std::fabs(a));
  }
  Ratio best;
  if (longest >= Infinite) return best;
  Real best_pivot = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real a = alpha[i];
    const Real pivot = scaled_pivot(a, Bas[i], entering);
    if (pivot < pivot_tolerance) continue;
    Real distance, slack;
    bool low;
    if (!limiting_bound(Rhs[i], Upbo[Bas[i]], a, feasibility_tol(Bas[i]), &distance, &slack, &low))
      continue;
    const Real q = distance / std::fabs(a);
    if (q <= longest && pivot > best_pivot) {
      best_pivot = pivot;
      best.row = i;
      best.theta = std::max(q, Real(0));
      best.leaves_low = low;
    }
  }
  return best;
}

// The entering variable moves to its other bound; the basis stays.
void flip(int v, const Real* alpha) {
  const Real u = Upbo[v];
  for (int i = 0; i <= Rows; i++)
    if (alpha[i] != 0) Rhs[i] -= u * alpha[i];
  Lower[v] = !Lower[v];
}

// v enters in row r with step theta; the leaving variable ends at 0 or at
// its upper bound.
void pivot(Work& w, int v, const Ratio& ratio, bool row_ready = false) {
  const int r = ratio.row;
  update_weights(w, v, r, row_ready);
  condensecol(r, w.alpha.data());
  const int begin = Eta_col_end[Eta_size];
  const int end = Eta_col_end[Eta_size + 1];
  for (int k = begin; k < end; k++) Rhs[Eta_row_nr[k]] -= ratio.theta * Eta_value[k];
  Rhs[r] = ratio.theta;
  const int leaving = Bas[r];
  Basis[leaving] = FALSE;
  Lower[leaving] = ratio.leaves_low || Upbo[leaving] <= 0 ? TRUE : FALSE;
  Bas[r] = v;
  Basis[v] = TRUE;
  if (!Lower[v]) {  // entered from its upper bound: expressed in its own direction
    Rhs[r] = Upbo[v] - Rhs[r];
    for (int k = begin; k < end; k++) Eta_value[k] = -Eta_value[k];
    Lower[v] = TRUE;
  }
  addetacol();
  w.pivots_since_invert++;
  std::fill(w.skip.begin(), w.skip.end(), 0);
}

// Progress of the composite objective: the infeasibility while there is
// some, else the objective row's value (which grows as the objective falls).
struct Progress {
  bool feasible = false;
  Real best = 0;
  long idle = 0;
  void reset() { idle = 0, feasible = false, best = Infinite; }
  void record(Real infeasible_sum) {
    if (infeasible_sum > 0) {
      if (feasible || infeasible_sum < best - 1e-12 * (1 + best)) {
        feasible = false;
        best = infeasible_sum;
        idle = 0;
        return;
      }
    } else {
      const Real value = -Rhs[0];
      if (!feasible || value < best - 1e-12 * (1 + std::fabs(best))) {
        feasible = true;
        best = value;
        idle = 0;
        return;
      }
    }
    idle++;
  }
};

// The careful dual simplex, for a basis whose prices are dual feasible, as
// the specified method's dual phase leaves it: each step takes out the basic
// variable farthest outside its bounds relative to the norm of its row of
// B^-1 (the norms start exact and are updated), and the entering variable by a
// two-pass ratio test on the reduced costs (the longest step that keeps
// every one above -kOptimalityTolerance, then the largest |pivot| within
// it), so the prices stay feasible while the infeasibility is worked off.
// It ends when no basic value lies outside its bounds, and gives up (to the
// primal method, which decides every verdict) when no variable can enter, a
// pivot disagrees with its column, or the objective stalls.

// Reduced costs of the nonbasic variables in the direction they can move,
// for the objective row's prices in w.y; the column ones in
// matrix_copy_scratch(0) (cleared by the caller).
Real* objective_prices(Work& w) {
  std::fill(w.y.begin(), w.y.end(), 0);
  w.y[0] = 1;
  careful_btran(w.y.data());
  Real* d = matrix_copy_scratch(0);
  multiply(w.y.data(), d, true);
  return d;
}

inline Real reduced_cost(const Work& w, const Real* d, int v) {
  const Real c = v <= Rows ? w.y[v] : d[v - Rows];
  return Lower[v] ? c : -c;
}

// Moves every boxed nonbasic variable with a negative reduced cost to its
// other bound; false (nothing changed) when some variable without an upper
// bound has one, so the basis is not dual feasible.
bool make_dual_feasible(Work& w) {
  Real* d = objective_prices(w);
  std::vector<int> flips;
  bool feasible = true;
  for (int v = 1; v <= Sum && feasible; v++) {
    if (Basis[v] || Upbo[v] <= 0 || reduced_cost(w, d, v) >= -kOptimalityTolerance) continue;
    if (Upbo[v] >= Infinite)
      feasible = false;
    else
      flips.push_back(v);
  }
  clear_products(d);
  if (!feasible) return false;
  for (int v : flips) Lower[v] = !Lower[v];
  if (!flips.empty()) refactor(w);  // the values follow the new bounds
  return true;
}

// The basic variable farthest outside its bounds relative to the norm of
// its row of B^-1, or 0 when every one lies within them.
int leaving_row(const Work& w) {
  int r = 0;
  Real worst = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real x = Rhs[i], u = Upbo[Bas[i]];
    const Real outside = x < 0 ? -x : (x > u ? x - u : 0);
    if (outside <= feasibility_tol(Bas[i])) continue;
    const Real score = outside * outside / w.row_weight[Bas[i]];
    if (score > worst) {
      worst = score;
      r = i;
    }
  }
  return r;
}

// The squared norm of every row of B^-1, the dual's starting weights.
void exact_row_weights(Work& w) {
  for (int i = 1; i <= Rows; i++) {
    std::fill(w.row.begin(), w.row.end(), 0);
    w.row[i] = 1;
    careful_btran(w.row.data());
    Real norm = 0;
    for (int k = 1; k <= Rows; k++) norm += w.row[k] * w.row[k];
    w.row_weight[Bas[i]] = norm;
  }
}

// The weights after v enters in row r on the column alpha, as the squared
// norms of the rows of B^-1 change (rho row r of B^-1 in w.row, tau =
// B^-1 rho): w_i += (alpha_i / alpha_r)^2 w_r - 2 (alpha_i / alpha_r) tau_i,
// at least (alpha_i / alpha_r)^2, and v's w_r / alpha_r^2.
void update_row_weights(Work& w, int v, int r) {
  std::copy(w.row.begin(), w.row.end(), w.tau.begin());
  careful_ftran(w.tau.data());
  const Real alpha_r = w.alpha[r];
  const Real weight_r = w.row_weight[Bas[r]];
  for (int i = 1; i <= Rows; i++) {
    const Real a = w.alpha[i];
    if (i == r || a == 0) continue;
    const Real ratio = a / alpha_r;
    Real& weight = w.row_weight[Bas[i]];
    weight = std::max(weight + ratio * (ratio * weight_r - 2 * w.tau[i]), ratio * ratio);
  }
  w.row_weight[v] = std::max(weight_r / (alpha_r * alpha_r), kNegligible);
}

// The entering variable for leaving row r (its value below 0 when below),
// with d the reduced costs and a the pivot row's products; 0 when none.
int dual_ratio_test(const Work& w, const Real* d, const Real* a, bool below) {
  Real longest = Infinite;
  for (int pass = 0; pass < 2; pass++) {
    int best_v = 0;
    Real best_pivot = 0;
    for (int v = 1; v <= Sum; v++) {
      if (Basis[v] || Upbo[v] <= 0) continue;
      Real alpha = v <= Rows ? w.row[v] : a[v - Rows];
      if (!Lower[v]) alpha = -alpha;
      const Real s = below ? -alpha : alpha;  // the rate at which its reduced cost falls
      if (s < kDualPivotTolerance) continue;
      const Real dv = std::max(reduced_cost(w, d, v), Real(0));
      if (pass == 0) {
        longest = std::min(longest, (dv + kOptimalityTolerance) / s);
      } else if (dv / s <= longest && s > best_pivot) {
        best_pivot = s;
        best_v = v;
      }
    }
    if (pass == 1) return best_v;
    if (longest >= Infinite) return 0;
  }
  return 0;
}

// The prices and the columns' reduced costs of the fresh factor.
void start_prices(Work& w) {
  Real* d = objective_prices(w);
  w.column_cost.assign(d, d + Columns + 1);
  clear_products(d);
}

// After a pivot of v in row r, y := y - t rho with t = d_v / alpha_rv (the
// values as they stand, not in the direction of the move): the reduced
// costs follow from the pivot row, the leaving variable's becomes -t.
void update_prices(Work& w, int v, int r, const Real* a) {
  Real* d = w.column_cost.data();
  const Real alpha = v <= Rows ? w.row[v] : a[v - Rows];
  const Real t = (v <= Rows ? w.y[v] : d[v - Rows]) / alpha;
  for (int i = 0; i <= Rows; i++)
    if (w.row[i] != 0) w.y[i] -= t * w.row[i];
  for (int j = 1; j <= Columns; j++)
    if (a[j] != 0) d[j] -= t * a[j];
  if (v > Rows) d[v - Rows] = 0;
  if (Bas[r] > Rows) d[Bas[r] - Rows] = -t;
}

void dual_run(Work& w, long budget) {
  exact_row_weights(w);
  long idle = 0;
  Real best = -Infinite;
  long prices_of = -1;  // the factor the prices belong to
  for (long step = 0; step < budget && idle <= kStallSteps; step++) {
    if (Lp->break_off != nullptr && break_off_requested()) return;
    if (factor_aged(w)) refactor(w);
    if (prices_of != w.factor_builds) {
      start_prices(w);
      prices_of = w.factor_builds;
    }
    const int r = leaving_row(w);
    if (r == 0) return;
    const bool below = Rhs[r] < 0;
    const Real* d = w.column_cost.data();
    Real* a = compute_pivot_row(w, r);
    const int v = dual_ratio_test(w, d, a, below);
    if (v == 0) {
      clear_products(a);
      return;
    }
    careful_setpivcol(Lower[v], v, w.alpha.data());
    const Real expected = (v <= Rows ? w.row[v] : a[v - Rows]) * (Lower[v] ? 1 : -1);
    const Real pivot_value = w.alpha[r];
    if (std::fabs(pivot_value - expected) > 1e-7 * (1 + std::fabs(expected)) ||
        (below ? pivot_value >= 0 : pivot_value <= 0)) {
      clear_products(a);
      if (w.pivots_since_invert == 0) return;
      refactor(w);
      continue;
    }
    Ratio ratio;
    ratio.row = r;
    ratio.leaves_low = below;
    const Real target = below ? 0 : Upbo[Bas[r]];
    ratio.theta = std::max((Rhs[r] - target) / pivot_value, Real(0));
    w.steps++;
    update_row_weights(w, v, r);
    update_prices(w, v, r, a);
    pivot(w, v, ratio, true);
    clear_products(a);
    const Real value = -Rhs[0];  // the objective: it rises towards the optimum
    if (value > best + 1e-12 * (1 + std::fabs(best))) {
      best = value;
      idle = 0;
    } else {
      idle++;
    }
  }
}

// One run of the careful method from the basis in the working state.
int careful_run(Work& w, long budget) {
  sanitise_flags();
  Extrad = 0;
  refactor(w);
  Progress progress;
  progress.reset();
  Real* h = w.alpha.data();  // the phase signs are consumed before alpha is built
  for (long step = 0;; step++) {
    if (Lp->break_off != nullptr && break_off_requested()) return STAT_BROKEN_OFF;
    if (step >= budget) return STAT_FAILED;
    if (factor_aged(w)) refactor(w);

    const Real infeasible_sum = infeasibility(h);
    progress.record(infeasible_sum);
    if (progress.idle > kStallSteps && w.perturbations < kMaxPerturbations) {
      perturb_bounds(w);
      progress.reset();
      continue;
    }
    if (infeasible_sum > 0) {
      std::copy(h, h + Rows + 1, w.y.begin());
    } else {
      std::fill(w.y.begin(), w.y.end(), 0);
      w.y[0] = 1;
    }
    careful_btran(w.y.data());
    const int v = choose_entering(w);
    if (v == 0) {
      // A verdict is given on a fresh factor, and on the true model. (But
      // see below: a fresh factor that leaves columns out as dependent
      // starts the same pivots over again; after a few such rounds the
      // verdict stands on the factor as it is, and its check decides.)
      if (w.pivots_since_invert > 0 && w.verdict_refactors++ < kMaxVerdictRefactors) {
        refactor(w);
        continue;
      }
      if (w.perturbed) {
        restore_bounds(w);
        progress.reset();
        continue;
      }
      return infeasible_sum > 0 ? STAT_INFEASIBLE : STAT_OPTIMUM;
    }
    careful_setpivcol(Lower[v], v, w.alpha.data());
    const Ratio ratio = ratio_test(w.alpha.data(), v);
    w.steps++;
    if (Upbo[v] < Infinite && (ratio.row == 0 || Upbo[v] <= ratio.theta)) {
      flip(v, w.alpha.data());
      continue;
    }
    if (ratio.row == 0) {
      // An unbounded direction is looked at again on a fresh factor, but
      // only a few times: on a basis whose values run to 1e12 and more the
      // fresh factor can find the point outside its bounds by more than the
      // tolerance, and the two phases would hand the same basis back and
      // forth until the budget ran out. The verdict's ray and point are
      // checked by the caller either way.
      if (w.pivots_since_invert > 0 &&
          (infeasible_sum > 0 || w.verdict_refactors++ < kMaxVerdictRefactors)) {
        refactor(w);
        continue;
      }
      if (infeasible_sum == 0) {
        Verdict_variable = v;
        return STAT_UNBOUNDED;
      }
      w.skip[v] = 1;  // only negligible pivots lead towards feasibility
      continue;
    }
    if (std::fabs(w.alpha[ratio.row]) < kSmallPivot && w.pivots_since_invert > 0) {
      refactor(w);
      continue;
    }
    pivot(w, v, ratio);
  }
}

Work make_work() {
  set_feasibility_tolerances();
  Work w;
  // The factor's two triangles and the pivots on top before it is rebuilt.
  ensure_eta_columns(2 * Rows + kLongRefactorPeriod + 1);
  w.y = cleared_vector<Real>(Rows + 1);
  w.alpha = cleared_vector<Real>(Rows + 1);
  w.row = cleared_vector<Real>(Rows + 1);
  w.tau = cleared_vector<Real>(Rows + 1);
  w.skip = cleared_vector<char>(Sum + 1);
  w.weight = cleared_vector<Real>(Sum + 1);
  w.row_weight.assign(Sum + 1, 1);
  for (int v = 1; v <= Sum; v++) {
    Real norm = 1;
    if (v > Rows) {
      const int j = v - Rows;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
        if (Mat[k].row_nr != 0) norm += Mat[k].value * Mat[k].value;
    }
    w.weight[v] = norm;
  }
  return w;
}

int run_recovery() {
  Work w = make_work();
  const long budget = kBudgetSteps + kBudgetPerVariable * static_cast<long>(Sum);
  sanitise_flags();
  Extrad = 0;
  refactor(w);
  if (make_dual_feasible(w)) dual_run(w, budget);
  int result = careful_run(w, budget);
  if (result == STAT_FAILED) {
    restore_bounds(w);
    install_slack_basis();
    w.perturbations = 0;
    perturb_bounds(w);
    result = careful_run(w, budget);
  }
  if (w.perturbed) {
    std::copy(w.true_rh.begin(), w.true_rh.end(), Rh);
    std::copy(w.true_upbo.begin(), w.true_upbo.end(), Upbo);
    if (result == STAT_OPTIMUM || result == STAT_INFEASIBLE) result = STAT_FAILED;
  }
  Lp->iterations_total += static_cast<int>(w.steps);
  Lp->recovery_iterations += static_cast<int>(w.steps);
  Lp->eta_ok = TRUE;
  return result;
}

}  // namespace

// Every allocation of the recovery path (its work vectors, the careful
// factor's lists) goes through the helpers: a failed one ends the process
// with the helpers' message instead of escaping as an exception.
int recover_lp(bool fine_pivots) {
  pivot_tolerance = fine_pivots ? kFinePivotTolerance : kPivotTolerance;
  return allocate_or_die([] { return run_recovery(); });
}
