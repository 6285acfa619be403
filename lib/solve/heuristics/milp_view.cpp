// What the heuristics share: the feasibility check of a point, rounding, and
// the LP that completes an integer assignment with the continuous columns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "heuristics.h"

namespace {

// A row or bound may be missed by this share of the magnitudes it sums,
// and never by more than kAbsoluteFloor where those are small.
constexpr double kRelativeTolerance = 1e-7;
constexpr double kAbsoluteFloor = 1e-9;
// A column without a bound the way its cost falls moves at most this far in
// one shift (a row must stop it first, or the LP was unbounded).
constexpr double kLongestShift = 1e9;
constexpr double kNoBound = std::numeric_limits<double>::infinity();
// What a solve costs beyond its iterations, in passes over the matrix: the
// reduced costs and the basic values at its start and end, and the
// perturbation's.
constexpr double kPassesPerSolve = 4;

double tolerance(double magnitude) {
  return std::max(kAbsoluteFloor, kRelativeTolerance * magnitude);
}

}  // namespace

bool is_integral(const MilpView& view, const std::vector<double>& x) {
  for (int j = 0; j < view.lp.cols; j++)
    if (view.integer[j] && std::fabs(x[j] - std::round(x[j])) > kIntegralityTolerance) return false;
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

void fix_by_root_reduced_costs(const MilpView& view, const HeuristicBudget& budget,
                               std::vector<double>& lo, std::vector<double>& hi,
                               std::vector<int>& changed) {
  // Slack before flooring the admissible move: rounding in the reduced
  // costs may keep a point, never cut one off.
  constexpr double kMoveSlack = 1e-6;
  const DualResult* root = budget.root;
  const LpData& lp = view.lp;
  const double room = budget.cutoff - budget.root_objective;
  if (root == nullptr || !(room >= 0) || room == kNoBound ||
      static_cast<int>(root->reduced_cost.size()) != lp.cols ||
      static_cast<int>(root->basis.size()) < lp.cols)
    return;
  for (int j = 0; j < lp.cols; j++) {
    if (!view.integer[j]) continue;
    const double d = root->reduced_cost[j];
    const VarStatus st = root->basis[j];
    const bool from_lower = st == VarStatus::at_lower && d > 0 && lp.col_lower[j] > -kNoBound;
    const bool from_upper = st == VarStatus::at_upper && d < 0 && lp.col_upper[j] < kNoBound;
    if (!from_lower && !from_upper) continue;
    const double move = std::floor(room / std::fabs(d) + kMoveSlack);
    if (from_lower && lp.col_lower[j] + move < hi[j]) {
      hi[j] = std::max(lo[j], lp.col_lower[j] + move);
      changed.push_back(j);
    } else if (from_upper && lp.col_upper[j] - move > lo[j]) {
      lo[j] = std::min(hi[j], lp.col_upper[j] - move);
      changed.push_back(j);
    }
  }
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
  if (budget.iterations <= 0 || budget.passes < 1) return DualStatus::limit;
  DualOptions options;
  options.iteration_limit = budget.iterations;
  if (budget.passes < static_cast<double>(budget.iterations))
    options.iteration_limit = std::max<long>(1, static_cast<long>(budget.passes));
  options.break_off = budget.break_off;
  options.skip_fixed_columns = true;  // dives and local searches fix columns by the thousand
  const DualStatus status = engine.solve(options);
  budget.iterations -= std::max<long>(1, engine.result().iterations);
  budget.passes -= static_cast<double>(engine.result().iterations) + kPassesPerSolve;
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

Locks count_locks(const LpData& lp) {
  Locks locks{std::vector<int>(lp.cols, 0), std::vector<int>(lp.cols, 0)};
  for (int j = 0; j < lp.cols; j++)
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++) {
      const int i = lp.row_index[k];
      const bool has_upper = std::isfinite(lp.row_upper[i]);
      const bool has_lower = std::isfinite(lp.row_lower[i]);
      if (lp.value[k] > 0) {
        locks.up[j] += has_upper;
        locks.down[j] += has_lower;
      } else if (lp.value[k] < 0) {
        locks.up[j] += has_lower;
        locks.down[j] += has_upper;
      }
    }
  return locks;
}

bool round_by_locks(const MilpView& view, const Locks& locks, std::vector<double>& x) {
  std::vector<double> rounded = x;
  for (int j = 0; j < view.lp.cols; j++) {
    if (!view.integer[j]) continue;
    const double r = std::round(rounded[j]);
    if (std::fabs(rounded[j] - r) <= kIntegralityTolerance) {
      rounded[j] = r;
      continue;
    }
    if (locks.down[j] == 0)
      rounded[j] = std::floor(rounded[j]);
    else if (locks.up[j] == 0)
      rounded[j] = std::ceil(rounded[j]);
    else
      return false;
    rounded[j] = std::clamp(rounded[j], view.lp.col_lower[j], view.lp.col_upper[j]);
  }
  x = std::move(rounded);
  return true;
}

std::vector<int> shift_order(const MilpView& view) {
  const LpData& lp = view.lp;
  std::vector<int> order;
  for (int j = 0; j < lp.cols; j++)
    if (view.integer[j] && lp.cost[j] != 0) order.push_back(j);
  std::sort(order.begin(), order.end(), [&lp](int a, int b) {
    const double ca = std::fabs(lp.cost[a]), cb = std::fabs(lp.cost[b]);
    return ca != cb ? ca > cb : a < b;
  });
  return order;
}

void shift_to_cheaper(const MilpView& view, const std::vector<int>& order, std::vector<double>& x) {
  const LpData& lp = view.lp;
  std::vector<double> activity(lp.rows, 0);
  for (int j = 0; j < lp.cols; j++)
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      activity[lp.row_index[k]] += lp.value[k] * x[j];
  for (const int j : order) {
    const double dir = lp.cost[j] > 0 ? -1 : 1;
    const double bound = dir < 0 ? lp.col_lower[j] : lp.col_upper[j];
    double step = std::isfinite(bound) ? std::fabs(bound - x[j]) : kLongestShift;
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1] && step >= 1; k++) {
      const int i = lp.row_index[k];
      const double move = dir * lp.value[k];  // activity change per unit
      const double side = move > 0 ? lp.row_upper[i] : lp.row_lower[i];
      if (move == 0 || !std::isfinite(side)) continue;
      const double slack = (side - activity[i]) / move;  // units until the side
      // The unit steps must leave the row no worse than the check allows.
      step = std::min(step, slack + tolerance(std::fabs(side)) / std::fabs(move));
    }
    step = std::floor(step);
    if (step < 1) continue;
    x[j] += dir * step;
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      activity[lp.row_index[k]] += lp.value[k] * dir * step;
  }
}
