// The Lagrangean solve: the Lagrangean constraints g_j(x) = a_j x - b_j
// (<= 0, or = 0) are moved into the objective with multipliers lambda_j,
//
//   minimising: L(lambda) = min c x + sum_j lambda_j (a_j x - b_j),
//   maximising: L(lambda) = max c x - sum_j lambda_j (a_j x - b_j),
//
// and every L(lambda) is a bound on the optimum (a lower bound when
// minimising, an upper one when maximising). The multipliers follow
// subgradient steps lambda += Step * g(x) with
//
//   Step = pie (1.05 Zub - Zlb) / |g(x)|^2,
//
// pie shrinking by 0.95 whenever the relaxation's basis changes; the
// multipliers of inequalities stay at 0 or above. Zub and Zlb close in from
// both sides: the relaxation gives one bound, every relaxed solution that
// satisfies the Lagrangean constraints gives the other. When g(x) is all
// zero there is no direction to step in, and the multipliers stay as they
// are.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "tabmodel.h"

namespace {

// The bounds meet when they are closer than this.
constexpr Real kBoundsMeet = 0.001;
// No bound known yet.
constexpr Real kNoBound = 1e24;
constexpr Real kStartPie = 2;
// pie shrinks by this factor whenever the relaxation's basis changes.
constexpr Real kPieShrink = 0.95;
// Step aims this far beyond the upper bound.
constexpr Real kStepOvershoot = 1.05;
// The model is small enough to print in full at every step.
constexpr int kPrintableSum = 20;

// Coefficient of column i in Lagrangean constraint j; a column added after
// the constraint has none.
Real lag_coefficient(const lp_model* lp, int j, int i) {
  const std::vector<Real>& coef = lp->lag_coef[j];
  return static_cast<std::size_t>(i) < coef.size() ? coef[i] : 0;
}

// The work arrays of one Lagrangean solve.
struct LagWork {
  std::vector<Real> entered;       // [1..columns] the objective as the caller gave it
  std::vector<Real> modified;      // [1..columns] the objective of the relaxation
  std::vector<Real> sub_grad;      // [0..lag_count-1]
  std::vector<Real> best;          // [0..sum] the best point satisfying the constraints
  std::vector<int> saved_bas;      // [0..rows] the basis of the last relaxation
  std::vector<short> saved_lower;  // [0..sum]
};

LagWork allocate_work(lp_model* lp) {
  LagWork w;
  w.entered = cleared_vector<Real>(lp->columns + 1);
  w.modified = cleared_vector<Real>(lp->columns + 1);
  w.sub_grad = cleared_vector<Real>(lp->lag_count);
  w.best = cleared_vector<Real>(lp->sum + 1);
  w.saved_bas = allocate_or_die(
      [&] { return std::vector<int>(lp->bas.begin(), lp->bas.begin() + lp->rows + 1); });
  w.saved_lower = allocate_or_die(
      [&] { return std::vector<short>(lp->lower.begin(), lp->lower.begin() + lp->sum + 1); });
  get_row(lp, 0, w.entered.data());
  return w;
}

// Puts the multipliers into the objective; returns the constant term that
// the relaxation's objective value lacks.
Real set_modified_objective(lp_model* lp, LagWork& w) {
  const Real sense = lp->maximise ? -1 : 1;
  for (int i = 1; i <= lp->columns; i++) {
    Real shift = 0;
    for (int j = 0; j < lp->lag_count; j++) shift += lag_coefficient(lp, j, i) * lp->lambda[j];
    w.modified[i] = w.entered[i] + sense * shift;
    set_mat(lp, 0, i, w.modified[i]);
  }
  Real constant = 0;
  for (int j = 0; j < lp->lag_count; j++) constant += lp->lambda[j] * lp->lag_rh[j];
  return -sense * constant;
}

void print_progress(const lp_model* lp, const LagWork& w, Real zub, Real zlb, Real step, Real pie,
                    short feas) {
  std::fprintf(stderr, "Zub: %10f Zlb: %10f Step: %10f pie: %10f Feas %d\n",
               static_cast<double>(zub), static_cast<double>(zlb), static_cast<double>(step),
               static_cast<double>(pie), feas);
  for (int j = 0; j < lp->lag_count; j++)
    std::fprintf(stderr, "%3d SubGrad %10f lambda %10f\n", j, static_cast<double>(w.sub_grad[j]),
                 static_cast<double>(lp->lambda[j]));
}

// TRUE when the relaxation ended in the basis of the previous one; the new
// basis is saved either way.
short same_basis(const lp_model* lp, LagWork& w) {
  short same = TRUE;
  for (int i = 1; i <= lp->rows; i++)
    if (lp->bas[i] != w.saved_bas[i]) same = FALSE;
  for (int i = 1; i <= lp->sum; i++)
    if (lp->lower[i] != w.saved_lower[i]) same = FALSE;
  if (!same) {
    for (int i = 0; i <= lp->rows; i++) w.saved_bas[i] = lp->bas[i];
    for (int i = 0; i <= lp->sum; i++) w.saved_lower[i] = lp->lower[i];
  }
  return same;
}

[[noreturn]] void unbounded_relaxation(const lp_model* lp, const LagWork& w) {
  for (int i = 1; i <= lp->columns; i++)
    std::fprintf(stderr, "%5f ", static_cast<double>(w.modified[i]));
  terminate_process(-1);
}

// g(x) of every Lagrangean constraint at the relaxation's solution; returns
// |g(x)|^2.
Real subgradient(const lp_model* lp, LagWork& w) {
  Real squares = 0;
  for (int j = 0; j < lp->lag_count; j++) {
    Real g = -lp->lag_rh[j];
    for (int i = 1; i <= lp->columns; i++)
      g += lag_coefficient(lp, j, i) * lp->best_solution[lp->rows + i];
    w.sub_grad[j] = g;
    squares += g * g;
  }
  return squares;
}

// The relaxation's solution satisfies every Lagrangean constraint within epsb.
short satisfies_lagrangean(const lp_model* lp, const LagWork& w) {
  for (int j = 0; j < lp->lag_count; j++) {
    const Real g = w.sub_grad[j];
    if (lp->lag_equal[j] ? std::fabs(g) > lp->epsb : g > lp->epsb) return FALSE;
  }
  return TRUE;
}

}  // namespace

short lag_solve(lp_model* lp, Real start_bound, int max_iter, short show_progress) {
  LagWork w = allocate_work(lp);
  Real zub = lp->maximise ? kNoBound : start_bound;
  Real zlb = lp->maximise ? start_bound : -kNoBound;
  Real pie = kStartPie;
  Real step = 1;
  short feas = FALSE;
  bool found_feasible = false;
  int iteration = 0;
  for (int j = 0; j < lp->lag_count; j++) lp->lambda[j] = 0;
  short status = STAT_RUNNING;
  const bool print_model = show_progress && lp->sum < kPrintableSum;
  // Each solve resets the recovery counters; the caller sees their sums.
  int recoveries = 0, recovery_failures = 0, recovery_iterations = 0;

  while (status == STAT_RUNNING) {
    iteration++;
    const Real constant = set_modified_objective(lp, w);
    if (show_progress) {
      print_progress(lp, w, zub, zlb, step, pie, feas);
      if (print_model) print_lp(lp);
    }

    const int result = solve(lp);
    recoveries += lp->recoveries;
    recovery_failures += lp->recovery_failures;
    recovery_iterations += lp->recovery_iterations;
    if (print_model) print_solution(lp);
    const short same = same_basis(lp, w);
    if (!same) pie *= kPieShrink;
    if (show_progress) std::fprintf(stderr, "result: %d  same basis: %d\n", result, same);
    if (result == STAT_UNBOUNDED) unbounded_relaxation(lp, w);
    if (result == STAT_FAILED) status = STAT_FAILED;
    if (result == STAT_INFEASIBLE) status = STAT_INFEASIBLE;

    const Real squares = subgradient(lp, w);
    feas = satisfies_lagrangean(lp, w);
    if (feas) {
      found_feasible = true;
      Real value = 0;
      for (int i = 1; i <= lp->columns; i++)
        value += w.entered[i] * lp->best_solution[lp->rows + i];
      const bool improves = lp->maximise ? value > zlb : value < zub;
      if (improves) {
        if (lp->maximise)
          zlb = value;
        else
          zub = value;
        for (int i = 0; i <= lp->sum; i++) w.best[i] = lp->best_solution[i];
        w.best[0] = value;
        if (show_progress)
          std::fprintf(stderr, "Best feasible solution: %f\n", static_cast<double>(value));
      }
    }

    const Real bound = lp->best_solution[0] + constant;
    if (lp->maximise)
      zub = std::min(zub, bound);
    else
      zlb = std::max(zlb, bound);
    if (std::fabs(zub - zlb) < kBoundsMeet) status = STAT_OPTIMUM;

    // An all-zero subgradient gives no direction: the multipliers stay.
    if (squares != 0) {
      step = pie * (kStepOvershoot * zub - zlb) / squares;
      for (int j = 0; j < lp->lag_count; j++) {
        lp->lambda[j] += w.sub_grad[j] * step;
        if (!lp->lag_equal[j] && lp->lambda[j] < 0) lp->lambda[j] = 0;
      }
    } else {
      step = 0;
    }

    if (iteration == max_iter && status == STAT_RUNNING)
      status = found_feasible ? STAT_LIMIT_FEASIBLE : STAT_LIMIT_NONE;
  }

  for (int i = 0; i <= lp->sum; i++) lp->best_solution[i] = w.best[i];
  for (int i = 1; i <= lp->columns; i++) set_mat(lp, 0, i, w.entered[i]);
  lp->lag_bound = lp->maximise ? zub : zlb;
  lp->recoveries = recoveries;
  lp->recovery_failures = recovery_failures;
  lp->recovery_iterations = recovery_iterations;
  return status;
}
