// Diving: from the LP point, bound one fractional integer column at a time
// to a rounding of its value and solve again from the last basis, until the
// LP point is integral (a point for the search) or the LP turns infeasible
// (the last bound is turned round once) or can no longer beat the cutoff.
//
// Fractional diving bounds the column closest to an integer, towards that
// integer: the least disturbing step. Coefficient diving bounds the column
// that the fewest rows lock in some direction, in that direction, so the
// dive keeps the most rows satisfiable.
//
// On the way (every few steps) the point is also rounded the ways no row
// objects to: on covering or packing rows that is a point at once, and the
// dive goes on only while its LP can still beat it. Every point found is
// made cheaper by shifting columns its rows do not need.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "heuristics.h"

namespace {

// A dive rounds its point by locks every this many steps: each try costs a
// pass over the matrix, and the points of neighbouring steps differ little.
constexpr int kLockRoundingSteps = 10;
constexpr double kNoCutoff = std::numeric_limits<double>::infinity();

struct Choice {
  int col = -1;
  bool up = false;
};

Choice choose(const MilpView& view, const std::vector<double>& x, DiveRule rule,
              const Locks& locks) {
  Choice best;
  double best_score = 0;
  for (int j = 0; j < view.lp.cols; j++) {
    if (!view.integer[j]) continue;
    const double f = x[j] - std::floor(x[j]);
    if (f <= kIntegralityTolerance || f >= 1 - kIntegralityTolerance) continue;
    Choice c{j, f >= 0.5};
    double score = std::min(f, 1 - f);  // smaller is better
    if (rule == DiveRule::coefficient) {
      const int up = locks.up[j], down = locks.down[j];
      c.up = up != down ? up < down : f >= 0.5;
      // Locks first, the distance to the rounding second.
      score = std::min(up, down) + (c.up ? 1 - f : f);
    }
    if (best.col < 0 || score < best_score) {
      best = c;
      best_score = score;
    }
  }
  return best;
}

// The engine's column bounds during a dive, with what to restore.
class DiveBounds {
 public:
  DiveBounds(const LpData& lp, DualSimplex& engine) : lp_(lp), engine_(engine) {}
  ~DiveBounds() {
    for (const int j : touched_) engine_.set_col_bounds(j, lp_.col_lower[j], lp_.col_upper[j]);
  }
  // Bounds column j to x rounded up (or down); false when that leaves no
  // integer in its range.
  bool round(int j, double value, bool up, const std::vector<double>& lo,
             const std::vector<double>& hi, std::vector<double>* new_lo,
             std::vector<double>* new_hi) {
    double l = lo[j], u = hi[j];
    if (up)
      l = std::ceil(value);
    else
      u = std::floor(value);
    if (l > u) return false;
    (*new_lo)[j] = l;
    (*new_hi)[j] = u;
    engine_.set_col_bounds(j, l, u);
    touched_.push_back(j);
    return true;
  }
  void set(int j, double l, double u) {
    engine_.set_col_bounds(j, l, u);
    touched_.push_back(j);
  }

 private:
  const LpData& lp_;
  DualSimplex& engine_;
  std::vector<int> touched_;
};

// The bounds the root LP's reduced costs allow under the budget's cutoff,
// put into the engine (restored with the dive's own).
void fix_for_cutoff(const MilpView& view, const HeuristicBudget& budget, DiveBounds& bounds,
                    std::vector<double>& lo, std::vector<double>& hi) {
  std::vector<int> changed;
  fix_by_root_reduced_costs(view, budget, lo, hi, changed);
  for (const int j : changed) bounds.set(j, lo[j], hi[j]);
}

void keep_better(FoundPoint&& candidate, FoundPoint& best, HeuristicBudget& budget) {
  if (!candidate.found || !(candidate.objective < budget.cutoff)) return;
  budget.cutoff = candidate.objective;
  best = std::move(candidate);
}

// A feasible integral point, shifted to be cheaper where that keeps it
// feasible.
FoundPoint cheapened(const MilpView& view, const std::vector<int>& order, std::vector<double> x) {
  std::vector<double> shifted = x;
  shift_to_cheaper(view, order, shifted);
  if (point_is_feasible(view, shifted)) x = std::move(shifted);
  const double objective = objective_of(view, x);
  return FoundPoint{true, std::move(x), objective};
}

// One dive from x; `first` forces the direction of the first step when set.
FoundPoint one_dive(const MilpView& view, DualSimplex& engine, std::vector<double> x, DiveRule rule,
                    const Locks& locks, const std::vector<int>& order, const Choice* first,
                    HeuristicBudget& budget, Choice* first_taken) {
  DiveBounds bounds(view.lp, engine);
  std::vector<double> lo = view.lp.col_lower, hi = view.lp.col_upper;
  FoundPoint best;  // from rounding by locks on the way
  bool turned = false;
  // Every point found lowers the cutoff, and with it the columns the rest
  // of the dive needs to price (on a wide model most of them).
  double fixed_for = kNoCutoff;
  for (int step = 0; step < view.lp.cols + 1; step++) {
    if (!(objective_of(view, x) < budget.cutoff)) break;
    if (budget.cutoff < fixed_for) {
      fixed_for = budget.cutoff;
      fix_for_cutoff(view, budget, bounds, lo, hi);
    }
    std::vector<double> rounded = x;
    round_integers(view, rounded);
    if (point_is_feasible(view, rounded)) {
      keep_better(cheapened(view, order, std::move(rounded)), best, budget);
      break;
    }
    if (is_integral(view, x)) {
      keep_better(finish_with_fixed_integers(view, engine, rounded, budget), best, budget);
      break;
    }
    // Rounded the ways no row objects to: on covering or packing rows a
    // point at once, which the rest of the dive may still better.
    std::vector<double> unlocked = x;
    if (step % kLockRoundingSteps == 0 && round_by_locks(view, locks, unlocked) &&
        point_is_feasible(view, unlocked)) {
      keep_better(cheapened(view, order, std::move(unlocked)), best, budget);
      if (!(objective_of(view, x) < budget.cutoff)) break;
    }
    Choice c = choose(view, x, rule, locks);
    if (c.col < 0) break;
    if (step == 0 && first != nullptr) c = *first;
    if (step == 0 && first_taken != nullptr) *first_taken = c;
    const double before_lo = lo[c.col], before_hi = hi[c.col];
    if (!bounds.round(c.col, x[c.col], c.up, lo, hi, &lo, &hi)) break;
    DualStatus status = solve_within(engine, budget);
    if (status == DualStatus::infeasible && !turned) {
      turned = true;
      lo[c.col] = before_lo;
      hi[c.col] = before_hi;
      bounds.set(c.col, before_lo, before_hi);
      if (!bounds.round(c.col, x[c.col], !c.up, lo, hi, &lo, &hi)) break;
      status = solve_within(engine, budget);
    }
    if (status != DualStatus::optimal) break;
    x = engine.result().col_value;
  }
  return best;
}

}  // namespace

FoundPoint dive(const MilpView& view, DualSimplex& engine, const std::vector<double>& x,
                DiveRule rule, int dives, HeuristicBudget& budget) {
  const Locks locks = count_locks(view.lp);
  const std::vector<int> order = shift_order(view);
  FoundPoint best;
  Choice first;
  // A second dive takes the other rounding of the first column; beyond that
  // the dives would repeat.
  for (int d = 0; d < std::min(dives, 2) && budget.iterations > 0; d++) {
    Choice turned = first;
    turned.up = !first.up;
    FoundPoint found = one_dive(view, engine, x, rule, locks, order, d == 0 ? nullptr : &turned,
                                budget, d == 0 ? &first : nullptr);
    // The dive lowered the cutoff to its own point already.
    if (found.found && (!best.found || found.objective < best.objective)) best = std::move(found);
    if (first.col < 0) break;  // x was integral or the dive could not start
  }
  return best;
}
