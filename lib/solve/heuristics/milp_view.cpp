// What the heuristics share: the feasibility check of a point, rounding, and
// the LP that completes an integer assignment with the continuous columns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "heuristics.h"

namespace {

// A row or bound may be missed by this share of the magnitudes it sums,
// and never by more than kAbsoluteFloor where those are small.
constexpr double kRelativeTolerance = 1e-7;
constexpr double kAbsoluteFloor = 1e-9;

double tolerance(double magnitude) {
  return std::max(kAbsoluteFloor, kRelativeTolerance * magnitude);
}

}  // namespace

bool is_integral(const MilpView& view, const std::vector<double>& x) {
  for (int j = 0; j < view.lp.cols; j++)
    if (view.integer[j] && std::fabs(x[j] - std::round(x[j])) > kIntegralityTolerance)
      return false;
  return true;
}

bool point_is_feasible(const MilpView& view, const std::vector<double>& x) {
  const LpData& lp = view.lp;
  if (static_cast<int>(x.size()) != lp.cols) return false;
  for (int j = 0; j < lp.cols; j++) {
    if (!std::isfinite(x[j])) return false;
    if (x[j] < lp.col_lower[j] - tolerance(std::fabs(lp.col_lower[j]))) return false;
    if (x[j] > lp.col_upper[j] + tolerance(std::fabs(lp.col_upper[j]))) return false;
  }
  if (!is_integral(view, x)) return false;
  std::vector<double> activity(lp.rows, 0), size(lp.rows, 0);
  for (int j = 0; j < lp.cols; j++)
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++) {
      const double term = lp.value[k] * x[j];
      activity[lp.row_index[k]] += term;
      size[lp.row_index[k]] = std::max(size[lp.row_index[k]], std::fabs(term));
    }
  for (int i = 0; i < lp.rows; i++) {
    const double lo = lp.row_lower[i], up = lp.row_upper[i];
    if (!std::isfinite(activity[i])) return false;
    if (activity[i] < lo - tolerance(std::max(size[i], std::fabs(lo)))) return false;
    if (activity[i] > up + tolerance(std::max(size[i], std::fabs(up)))) return false;
  }
  return true;
}

double objective_of(const MilpView& view, const std::vector<double>& x) {
  double sum = 0;
  for (int j = 0; j < view.lp.cols; j++) sum += view.lp.cost[j] * x[j];
  return sum;
}

void round_integers(const MilpView& view, std::vector<double>& x) {
  for (int j = 0; j < view.lp.cols; j++) {
    if (!view.integer[j]) continue;
    double r = std::round(x[j]);
    // Integer bounds may carry noise: stay inside them.
    if (r > view.lp.col_upper[j]) r = std::floor(view.lp.col_upper[j] + kIntegralityTolerance);
    if (r < view.lp.col_lower[j]) r = std::ceil(view.lp.col_lower[j] - kIntegralityTolerance);
    x[j] = r;
  }
}

DualStatus solve_within(DualSimplex& engine, HeuristicBudget& budget) {
  if (budget.iterations <= 0) return DualStatus::limit;
  DualOptions options;
  options.iteration_limit = budget.iterations;
  options.break_off = budget.break_off;
  const DualStatus status = engine.solve(options);
  budget.iterations -= std::max<long>(1, engine.result().iterations);
  return status;
}

FoundPoint finish_with_fixed_integers(const MilpView& view, DualSimplex& engine,
                                      const std::vector<double>& x, HeuristicBudget& budget) {
  const LpData& lp = view.lp;
  for (int j = 0; j < lp.cols; j++)
    if (view.integer[j]) engine.set_col_bounds(j, x[j], x[j]);
  FoundPoint found;
  if (solve_within(engine, budget) == DualStatus::optimal) {
    std::vector<double> point = engine.result().col_value;
    for (int j = 0; j < lp.cols; j++)
      if (view.integer[j]) point[j] = x[j];  // exactly the integers fixed
    if (point_is_feasible(view, point)) {
      found.found = true;
      found.objective = objective_of(view, point);
      found.x = std::move(point);
    }
  }
  for (int j = 0; j < lp.cols; j++)
    if (view.integer[j]) engine.set_col_bounds(j, lp.col_lower[j], lp.col_upper[j]);
  return found;
}
