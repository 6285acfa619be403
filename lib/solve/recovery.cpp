// The recovery path: a careful primal simplex for a relaxation on which the
// specified method failed numerically. It works on the same working state
// and eta file (variables 1..Rows slacks, Rows + j columns, bounds [0, Upbo],
// a variable at its upper bound represented by its negated column), so the
// solution and the duals come out of construct_solution and calculate_duals
// exactly as on the specified path. What it does differently:
//
// - The factor is built by careful_invert (threshold pivoting; a dependent
//   column leaves the basis for a slack) and rebuilt every kRefactorPeriod
//   pivots, before a small pivot on an aged factor, and before any verdict.
// - One composite method for both phases: while some basic value lies
//   outside its bounds by more than kFeasibilityTolerance, the prices are
//   those of the sum of infeasibilities, h B^-1 with h_i = +1 below 0 and -1
//   above Upbo, and a step stops where the first infeasible variable on the
//   way reaches its bound; otherwise they are those of the objective row,
//   e_0 B^-1. The entering variable maximises d^2 / (1 + |a_j|^2).
// - A two-pass ratio test: the first pass finds the longest step that keeps
//   every feasible basic variable within its bounds widened by the
//   tolerance, the second takes, among the rows that limit the step within
//   that length, the largest |pivot|; pivots below kPivotTolerance never
//   qualify.
// - Against stalling: after kStallSteps steps without progress the
//   right-hand sides are perturbed by small random amounts (at most
//   kMaxPerturbations times); once the perturbed relaxation is solved the
//   true right-hand sides come back and the method carries on from that
//   basis. A run that exhausts its step budget starts once more from the
//   slack basis, perturbed from the start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

constexpr Real kFeasibilityTolerance = 1e-9;  // basic values, absolute
constexpr Real kOptimalityTolerance = 1e-9;   // reduced costs
constexpr Real kPivotTolerance = 1e-9;        // smallest |pivot| of the ratio test
constexpr Real kSmallPivot = 1e-5;            // an aged factor is rebuilt before such a pivot
constexpr int kRefactorPeriod = 50;
constexpr long kStallSteps = 2000;
constexpr int kMaxPerturbations = 4;
constexpr Real kPerturbation = 1e-7;  // relative size of a right-hand side's perturbation
constexpr long kBudgetSteps = 50000;  // steps per attempt: this plus kBudgetPerVariable * Sum
constexpr long kBudgetPerVariable = 20;

struct Work {
  std::vector<Real> y;        // [0..Rows] prices
  std::vector<Real> alpha;    // [0..Rows] transformed entering column
  std::vector<Real> weight;   // [0..Sum] 1 + squared norm of the column
  std::vector<char> skip;     // [0..Sum] refused as entering until the next pivot
  std::vector<Real> true_rh;  // [0..Rows] right-hand sides while perturbed
  bool perturbed = false;
  int perturbations = 0;
  int pivots_since_invert = 0;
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
  w.pivots_since_invert = 0;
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

void perturb_rhs(Work& w) {
  if (!w.perturbed) {
    w.true_rh.assign(Rh, Rh + Rows + 1);
    w.perturbed = true;
  }
  w.perturbations++;
  for (int i = 1; i <= Rows; i++)
    Rh[i] = w.true_rh[i] + kPerturbation * (1 + next_random(w)) * (1 + std::fabs(w.true_rh[i]));
  refactor(w);
}

void restore_rhs(Work& w) {
  if (!w.perturbed) return;
  std::copy(w.true_rh.begin(), w.true_rh.end(), Rh);
  w.perturbed = false;
  refactor(w);
}

// Phase signs of the basic variables: +1 below 0, -1 above Upbo, else 0.
// Returns the sum of infeasibilities.
Real infeasibility(Real* h) {
  Real sum = 0;
  h[0] = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real x = Rhs[i], u = Upbo[Bas[i]];
    if (x < -kFeasibilityTolerance) {
      h[i] = 1;
      sum -= x;
    } else if (x > u + kFeasibilityTolerance) {
      h[i] = -1;
      sum += x - u;
    } else {
      h[i] = 0;
    }
  }
  return sum;
}

// The entering variable for the prices in y, or 0.
int choose_entering(const Work& w) {
  const Real* y = w.y.data();
  int best_v = 0;
  Real best = 0;
  for (int v = 1; v <= Sum; v++) {
    if (Basis[v] || Upbo[v] <= 0 || w.skip[v]) continue;
    Real d;
    if (v <= Rows) {
      d = y[v];
    } else {
      const int j = v - Rows;
      d = 0;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    }
    if (!Lower[v]) d = -d;
    if (d >= -kOptimalityTolerance) continue;
    const Real score = d * d / w.weight[v];
    if (score > best) {
      best = score;
      best_v = v;
    }
  }
  return best_v;
}

struct Ratio {
  int row = 0;             // 0: no row limits the step
  Real theta = 0;          // step length
  bool leaves_low = true;  // the leaving variable ends at 0 (else at Upbo)
};

// The bound a basic variable moves to along -alpha, and whether it limits
// the step: returns false when it moves away from every bound it can reach.
bool limiting_bound(Real x, Real u, Real a, Real* distance, Real* slack, bool* low) {
  if (a > 0) {  // decreasing
    if (x < -kFeasibilityTolerance) return false;
    if (x > u + kFeasibilityTolerance) {
      *distance = x - u;  // becomes feasible at its upper bound
      *slack = 0;
      *low = false;
    } else {
      *distance = x;
      *slack = kFeasibilityTolerance;
      *low = true;
    }
    return true;
  }
  if (x > u + kFeasibilityTolerance) return false;  // increasing
  if (x < -kFeasibilityTolerance) {
    *distance = -x;  // becomes feasible at 0
    *slack = 0;
    *low = true;
    return true;
  }
  if (u >= Infinite) return false;
  *distance = u - x;
  *slack = kFeasibilityTolerance;
  *low = false;
  return true;
}

Ratio ratio_test(const Real* alpha) {
  Real longest = Infinite;
  for (int i = 1; i <= Rows; i++) {
    const Real a = alpha[i];
    if (std::fabs(a) < kPivotTolerance) continue;
    Real distance, slack;
    bool low;
    if (!limiting_bound(Rhs[i], Upbo[Bas[i]], a, &distance, &slack, &low)) continue;
    longest = std::min(longest, (distance + slack) / std::fabs(a));
  }
  Ratio best;
  if (longest >= Infinite) return best;
  Real best_pivot = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real a = alpha[i];
    if (std::fabs(a) < kPivotTolerance) continue;
    Real distance, slack;
    bool low;
    if (!limiting_bound(Rhs[i], Upbo[Bas[i]], a, &distance, &slack, &low)) continue;
    const Real q = distance / std::fabs(a);
    if (q <= longest && std::fabs(a) > best_pivot) {
      best_pivot = std::fabs(a);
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
void pivot(Work& w, int v, const Ratio& ratio) {
  const int r = ratio.row;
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
    if (w.pivots_since_invert >= kRefactorPeriod) refactor(w);

    const Real infeasible_sum = infeasibility(h);
    progress.record(infeasible_sum);
    if (progress.idle > kStallSteps && w.perturbations < kMaxPerturbations) {
      perturb_rhs(w);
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
      // A verdict is given on a fresh factor only, and on the true model.
      if (w.pivots_since_invert > 0) {
        refactor(w);
        continue;
      }
      if (w.perturbed) {
        restore_rhs(w);
        progress.reset();
        continue;
      }
      return infeasible_sum > 0 ? STAT_INFEASIBLE : STAT_OPTIMUM;
    }
    careful_setpivcol(Lower[v], v, w.alpha.data());
    const Ratio ratio = ratio_test(w.alpha.data());
    w.steps++;
    if (Upbo[v] < Infinite && (ratio.row == 0 || Upbo[v] <= ratio.theta)) {
      flip(v, w.alpha.data());
      continue;
    }
    if (ratio.row == 0) {
      if (w.pivots_since_invert > 0) {
        refactor(w);
        continue;
      }
      if (infeasible_sum == 0) return STAT_UNBOUNDED;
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
  Work w;
  w.y = cleared_vector<Real>(Rows + 1);
  w.alpha = cleared_vector<Real>(Rows + 1);
  w.skip = cleared_vector<char>(Sum + 1);
  w.weight = cleared_vector<Real>(Sum + 1);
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

}  // namespace

int recover_lp() {
  Work w = make_work();
  const long budget = kBudgetSteps + kBudgetPerVariable * static_cast<long>(Sum);
  int result = careful_run(w, budget);
  if (result == STAT_FAILED) {
    restore_rhs(w);
    install_slack_basis();
    w.perturbations = 0;
    perturb_rhs(w);
    result = careful_run(w, budget);
  }
  if (w.perturbed) {
    std::copy(w.true_rh.begin(), w.true_rh.end(), Rh);
    if (result == STAT_OPTIMUM || result == STAT_INFEASIBLE) result = STAT_FAILED;
  }
  Lp->iterations_total += static_cast<int>(w.steps);
  Lp->recovery_iterations += static_cast<int>(w.steps);
  Lp->eta_ok = TRUE;
  return result;
}
