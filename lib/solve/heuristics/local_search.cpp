// A local search around the incumbent: where the incumbent and the root
// LP point agree on an integer column, the column is fixed there (the
// relaxation and the best point known both vouch for that value), and the
// small MILP over the other columns is searched depth first, near child
// first, for a point better than the incumbent, within a node limit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "heuristics.h"

namespace {

// Fewer fixed integer columns than this share leave a sub-MILP hardly
// smaller than the whole: not worth a search with a node limit.
constexpr double kLeastFixedShare = 0.3;

struct Change {
  int col;
  double lo, up;
};

// The column to branch on: the most fractional integer column.
int most_fractional(const MilpView& view, const std::vector<double>& x) {
  int best = -1;
  double best_distance = kIntegralityTolerance;
  for (int j = 0; j < view.lp.cols; j++) {
    if (!view.integer[j]) continue;
    const double f = x[j] - std::floor(x[j]);
    const double distance = std::min(f, 1 - f);
    if (distance > best_distance) {
      best_distance = distance;
      best = j;
    }
  }
  return best;
}

}  // namespace

FoundPoint local_search(const MilpView& view, DualSimplex& engine, const std::vector<double>& x,
                        const std::vector<double>& incumbent, int nodes, HeuristicBudget& budget) {
  const LpData& lp = view.lp;
  std::vector<double> lo = lp.col_lower, up = lp.col_upper;
  int integers = 0, fixed = 0;
  for (int j = 0; j < lp.cols; j++) {
    if (!view.integer[j]) continue;
    integers++;
    if (std::fabs(x[j] - incumbent[j]) <= kIntegralityTolerance) {
      lo[j] = up[j] = std::round(incumbent[j]);
      fixed++;
    }
  }
  if (integers == 0 || fixed < kLeastFixedShare * integers) return FoundPoint{};
  for (int j = 0; j < lp.cols; j++)
    if (lo[j] != lp.col_lower[j] || up[j] != lp.col_upper[j]) engine.set_col_bounds(j, lo[j], up[j]);

  FoundPoint best;
  std::vector<std::vector<Change>> stack(1);
  std::vector<Change> applied;
  for (int solved = 0; !stack.empty() && solved < nodes && budget.iterations > 0; solved++) {
    std::vector<Change> node = std::move(stack.back());
    stack.pop_back();
    for (const Change& c : applied) engine.set_col_bounds(c.col, lo[c.col], up[c.col]);
    for (const Change& c : node) engine.set_col_bounds(c.col, c.lo, c.up);
    applied = node;
    if (solve_within(engine, budget) != DualStatus::optimal) continue;
    const std::vector<double>& y = engine.result().col_value;
    if (!(objective_of(view, y) < budget.cutoff)) continue;
    const int v = most_fractional(view, y);
    if (v < 0) {
      std::vector<double> point = y;
      round_integers(view, point);
      if (!point_is_feasible(view, point)) continue;
      best = FoundPoint{true, point, objective_of(view, point)};
      budget.cutoff = best.objective;
      continue;
    }
    double node_lo = lo[v], node_up = up[v];
    for (const Change& c : node)
      if (c.col == v) {
        node_lo = c.lo;
        node_up = c.up;
      }
    const double down = std::floor(y[v]);
    std::vector<Change> below = node, above = node;
    below.push_back(Change{v, node_lo, down});
    above.push_back(Change{v, down + 1, node_up});
    const bool up_first = y[v] - down >= 0.5;
    stack.push_back(up_first ? std::move(below) : std::move(above));
    stack.push_back(up_first ? std::move(above) : std::move(below));
  }
  for (int j = 0; j < lp.cols; j++) engine.set_col_bounds(j, lp.col_lower[j], lp.col_upper[j]);
  return best;
}
