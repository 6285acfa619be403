// The feasibility pump: two sequences of points that chase each other, LP
// points x (within the rows) and their roundings xr (integral). Each round
// solves the LP whose objective is the L1 distance to xr over the integer
// columns (linear wherever xr lies at a bound, as for binaries; a general
// column inside its range takes the side x lies on), then rounds its point.
// When the rounding repeats, the columns that moved most are flipped
// against the cycle; a longer cycle gets a random perturbation. A rounding
// that the continuous columns can complete (the LP with the integer columns
// fixed, in the true objective) ends the pump with a vertex of a good
// objective.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "heuristics.h"

namespace {

// Flips against a cycle of length one: between these many columns.
constexpr int kFewestFlips = 10;
constexpr int kMostFlips = 30;
// Roundings remembered to see longer cycles.
constexpr int kHistory = 3;

void set_costs(DualSimplex& engine, const std::vector<double>& cost) {
  for (int j = 0; j < static_cast<int>(cost.size()); j++) engine.set_cost(j, cost[j]);
}

// The distance objective to xr, seen from x.
void distance_costs(const MilpView& view, const std::vector<double>& x,
                    const std::vector<double>& xr, std::vector<double>& cost) {
  for (int j = 0; j < view.lp.cols; j++) {
    cost[j] = 0;
    if (!view.integer[j]) continue;
    if (xr[j] <= view.lp.col_lower[j])
      cost[j] = 1;
    else if (xr[j] >= view.lp.col_upper[j])
      cost[j] = -1;
    else
      cost[j] = x[j] > xr[j] ? 1 : -1;
  }
}

// Moves xr[j] one step towards x[j] for the `count` columns where they lie
// furthest apart.
void flip(const MilpView& view, const std::vector<double>& x, std::vector<double>& xr,
          int count) {
  std::vector<int> order;
  for (int j = 0; j < view.lp.cols; j++)
    if (view.integer[j] && std::fabs(x[j] - xr[j]) > kIntegralityTolerance) order.push_back(j);
  count = std::min<int>(count, static_cast<int>(order.size()));
  std::partial_sort(order.begin(), order.begin() + count, order.end(), [&](int a, int b) {
    const double da = std::fabs(x[a] - xr[a]), db = std::fabs(x[b] - xr[b]);
    return da != db ? da > db : a < b;
  });
  for (int t = 0; t < count; t++) {
    const int j = order[t];
    const double moved = xr[j] + (x[j] > xr[j] ? 1 : -1);
    xr[j] = std::clamp(moved, view.lp.col_lower[j], view.lp.col_upper[j]);
  }
}

// Against a longer cycle: each column rounds the other way when its
// distance plus a random share passes one half.
void perturb(const MilpView& view, const std::vector<double>& x, std::vector<double>& xr,
             std::mt19937& random) {
  std::uniform_real_distribution<double> share(-0.3, 0.7);
  for (int j = 0; j < view.lp.cols; j++) {
    if (!view.integer[j]) continue;
    const double d = std::fabs(x[j] - xr[j]);
    if (d + std::max(0.0, share(random)) > 0.5) {
      const double moved = xr[j] + (x[j] >= xr[j] ? 1 : -1);
      xr[j] = std::clamp(moved, view.lp.col_lower[j], view.lp.col_upper[j]);
    }
  }
}

bool same_integers(const MilpView& view, const std::vector<double>& a,
                   const std::vector<double>& b) {
  for (int j = 0; j < view.lp.cols; j++)
    if (view.integer[j] && a[j] != b[j]) return false;
  return true;
}

}  // namespace

FoundPoint feasibility_pump(const MilpView& view, DualSimplex& engine, const std::vector<double>& x0,
                            int rounds, HeuristicBudget& budget) {
  std::mt19937 random(20270102);  // fixed: the same model gives the same run
  std::uniform_int_distribution<int> flips(kFewestFlips, kMostFlips);
  std::vector<double> x = x0, xr = x0, cost(view.lp.cols, 0);
  round_integers(view, xr);
  std::vector<std::vector<double>> history;
  bool completed = false;
  for (int round = 0; round < rounds && budget.iterations > 0; round++) {
    std::vector<double> trial = x;
    for (int j = 0; j < view.lp.cols; j++)
      if (view.integer[j]) trial[j] = xr[j];
    if (is_integral(view, x) || point_is_feasible(view, trial)) {
      completed = true;
      break;
    }
    distance_costs(view, x, xr, cost);
    set_costs(engine, cost);
    if (solve_within(engine, budget) != DualStatus::optimal) break;
    x = engine.result().col_value;
    std::vector<double> next = x;
    round_integers(view, next);
    if (is_integral(view, x)) {  // at distance 0 from its own rounding
      xr = std::move(next);
      completed = true;
      break;
    }
    if (same_integers(view, next, xr)) {
      flip(view, x, next, flips(random));
    } else {
      for (const std::vector<double>& seen : history)
        if (same_integers(view, next, seen)) {
          perturb(view, x, next, random);
          break;
        }
    }
    history.push_back(xr);
    if (static_cast<int>(history.size()) > kHistory) history.erase(history.begin());
    xr = std::move(next);
  }
  set_costs(engine, view.lp.cost);
  if (!completed) return FoundPoint{};
  FoundPoint found = finish_with_fixed_integers(view, engine, xr, budget);
  if (found.found && !(found.objective < budget.cutoff)) return FoundPoint{};
  return found;
}
