// The presolve's reductions on the working problem. Every one keeps the set
// of optimal integer points (mapped by the postsolve stack); none relies on
// the cutoff, so a problem found infeasible here has no feasible point at
// all. Entries whose partner is dead are skipped everywhere (the driver
// compacts the lists between rounds).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "presolve.h"

namespace {

// A side is violated, for an infeasibility proof, only by more than this
// (relative to 1 + |side|): far beyond the solver's own rounding.
constexpr Real kFeasibilityTolerance = 1e-6;
// A row counts as never binding only if its activity range stays this close
// (relative) inside its sides; the point that the search returns then misses
// the original row by no more than the solution check allows.
constexpr Real kRedundancyTolerance = 1e-9;
// Bounds closer than this (relative) fix the column.
constexpr Real kFixedTolerance = 1e-10;
// An integer bound within this of an integer rounds to it.
constexpr Real kIntegerSlack = 1e-6;
// Implied bounds beyond this magnitude, or from entries below kTinyEntry,
// are not used: they carry more rounding than information.
constexpr Real kLargestImpliedBound = 1e9;
constexpr Real kTinyEntry = 1e-7;
// Coefficient tightening only for a gain of at least this (relative).
constexpr Real kCoefficientGain = 1e-6;
// Two rows are parallel when their normalised entries agree to this.
constexpr Real kParallelTolerance = 1e-12;
// Rows compared pairwise within one support bucket, at most.
constexpr int kMaxBucketCompare = 64;

Real relative(Real tol, Real side) { return tol * (1 + std::fabs(side)); }

Real round_up_integer(Real bound) {
  return is_unbounded(bound) ? bound : std::ceil(static_cast<double>(bound - kIntegerSlack));
}
Real round_down_integer(Real bound) {
  return is_unbounded(bound) ? bound : std::floor(static_cast<double>(bound + kIntegerSlack));
}

// The range of a row's activity over the column bounds: finite parts and
// the number of infinite contributions on each side.
struct Activity {
  Real low = 0, up = 0;
  int low_infinite = 0, up_infinite = 0;
};

Activity activity_of(const WorkingProblem& p, int i) {
  Activity a;
  for (const Entry& e : p.row_entries[i]) {
    if (!p.col_alive[e.index]) continue;
    const Real lo = p.col_low[e.index], hi = p.col_up[e.index];
    const Real at_low = e.value > 0 ? lo : hi;  // the bound that gives the least activity
    const Real at_up = e.value > 0 ? hi : lo;
    if (is_unbounded(at_low))
      a.low_infinite++;
    else
      a.low += e.value * at_low;
    if (is_unbounded(at_up))
      a.up_infinite++;
    else
      a.up += e.value * at_up;
  }
  return a;
}

// Narrows column j to [low, up] (either may be unbounded, meaning no
// change on that side); integer columns are rounded inward. Bounds that
// cross by less than the feasibility tolerance meet; more is infeasible.
// Returns whether a bound moved.
bool narrow(WorkingProblem& p, int j, Real low, Real up) {
  if (p.integer[j]) {
    low = round_up_integer(low);
    up = round_down_integer(up);
  }
  bool moved = false;
  if (!is_unbounded(low) && low > p.col_low[j]) {
    if (low > p.col_up[j]) {
      if (low > p.col_up[j] + relative(kFeasibilityTolerance, p.col_up[j])) {
        p.infeasible = true;
        return false;
      }
      low = p.col_up[j];
    }
    moved = moved || low > p.col_low[j];
    p.col_low[j] = low;
  }
  if (!is_unbounded(up) && up < p.col_up[j]) {
    if (up < p.col_low[j]) {
      if (up < p.col_low[j] - relative(kFeasibilityTolerance, p.col_low[j])) {
        p.infeasible = true;
        return false;
      }
      up = p.col_low[j];
    }
    moved = moved || up < p.col_up[j];
    p.col_up[j] = up;
  }
  return moved;
}

// Implied bounds narrow integer columns only (rounded, so each move is a
// whole unit). Tightened continuous bounds change no integer point, but they
// leave the LPs more degenerate and, measured on the shared models, the
// search slower.
bool worth_moving(const WorkingProblem& p, int j, Real to) {
  return p.integer[j] && std::fabs(to) <= kLargestImpliedBound;
}

void take_out_column(WorkingProblem& p, PostsolveStack& post, int j, Real value) {
  for (const Entry& e : p.col_entries[j]) {
    if (!p.row_alive[e.index]) continue;
    p.row_low[e.index] -= e.value * value;  // an unbounded side stays unbounded
    p.row_up[e.index] -= e.value * value;
  }
  p.offset += p.cost[j] * value;
  post.fix(j, value);
  p.remove_column(j);
}

// The entries of a list whose partner is alive; `only` is left at the last.
int live_count(const std::vector<Entry>& list, const std::vector<char>& alive, const Entry** only) {
  int count = 0;
  for (const Entry& e : list)
    if (alive[e.index]) {
      count++;
      *only = &e;
    }
  return count;
}

}  // namespace

int remove_fixed_columns(WorkingProblem& p, PostsolveStack& post) {
  int changes = 0;
  for (int j = 1; j <= p.columns; j++) {
    if (!p.col_alive[j]) continue;
    const Real lo = p.col_low[j], hi = p.col_up[j];
    if (is_unbounded(lo) || is_unbounded(hi)) continue;
    if (hi - lo > relative(kFixedTolerance, lo)) continue;
    take_out_column(p, post, j, p.integer[j] ? std::round(static_cast<double>(lo)) : lo);
    changes++;
  }
  return changes;
}

int remove_empty_columns(WorkingProblem& p, PostsolveStack& post) {
  int changes = 0;
  for (int j = 1; j <= p.columns; j++) {
    if (!p.col_alive[j]) continue;
    const Entry* only = nullptr;
    if (live_count(p.col_entries[j], p.row_alive, &only) > 0) continue;
    const Real lo = p.col_low[j], hi = p.col_up[j], c = p.cost[j];
    Real value;
    if (c > 0 || (c == 0 && !is_unbounded(lo)))
      value = lo;
    else if (c < 0 || !is_unbounded(hi))
      value = hi;
    else
      value = 0;
    if (is_unbounded(value)) continue;  // unbounded: the search will say so
    take_out_column(p, post, j, value);
    changes++;
  }
  return changes;
}

int remove_empty_rows(WorkingProblem& p) {
  int changes = 0;
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    const Entry* only = nullptr;
    if (live_count(p.row_entries[i], p.col_alive, &only) > 0) continue;
    if (p.row_low[i] > relative(kFeasibilityTolerance, p.row_low[i]) ||
        p.row_up[i] < -relative(kFeasibilityTolerance, p.row_up[i])) {
      p.infeasible = true;
      return changes;
    }
    p.remove_row(i);
    changes++;
  }
  return changes;
}

int singleton_rows_to_bounds(WorkingProblem& p) {
  int changes = 0;
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    const Entry* only = nullptr;
    if (live_count(p.row_entries[i], p.col_alive, &only) != 1) continue;
    const int j = only->index;
    const Real a = only->value;
    const Real lo = a > 0 ? p.row_low[i] / a : p.row_up[i] / a;
    const Real hi = a > 0 ? p.row_up[i] / a : p.row_low[i] / a;
    narrow(p, j, lo, hi);
    if (p.infeasible) return changes;
    p.remove_row(i);
    changes++;
  }
  return changes;
}

int tighten_bounds(WorkingProblem& p) {
  int changes = 0;
  for (int j = 1; j <= p.columns; j++) {
    if (!p.col_alive[j] || !p.integer[j]) continue;
    changes += narrow(p, j, p.col_low[j], p.col_up[j]);
    if (p.infeasible) return changes;
  }
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    const Activity act = activity_of(p, i);
    const Real low = p.row_low[i], up = p.row_up[i];
    if ((act.low_infinite == 0 && act.low > up + relative(kFeasibilityTolerance, up)) ||
        (act.up_infinite == 0 && act.up < low - relative(kFeasibilityTolerance, low))) {
      p.infeasible = true;
      return changes;
    }
    const bool low_holds = is_unbounded(low) ||
                           (act.low_infinite == 0 && act.low >= low - relative(kRedundancyTolerance, low));
    const bool up_holds = is_unbounded(up) ||
                          (act.up_infinite == 0 && act.up <= up + relative(kRedundancyTolerance, up));
    if (low_holds && up_holds) {  // dominated by its activity range: never binds
      p.remove_row(i);
      changes++;
      continue;
    }
    // A row whose least activity reaches its upper side (or greatest its
    // lower side) holds only with every column at the bound that gives it.
    const bool forced_low = act.low_infinite == 0 && act.low >= up - relative(kRedundancyTolerance, up);
    const bool forced_up = act.up_infinite == 0 && act.up <= low + relative(kRedundancyTolerance, low);
    if (forced_low || forced_up) {
      for (const Entry& e : p.row_entries[i]) {
        if (!p.col_alive[e.index]) continue;
        const bool at_low = (e.value > 0) == forced_low;
        const Real value = at_low ? p.col_low[e.index] : p.col_up[e.index];
        p.col_low[e.index] = p.col_up[e.index] = value;
      }
      changes++;
      continue;
    }
    for (const Entry& e : p.row_entries[i]) {
      const int j = e.index;
      const Real a = e.value;
      if (!p.col_alive[j] || std::fabs(a) < kTinyEntry) continue;
      const Real own_low = a > 0 ? p.col_low[j] : p.col_up[j];
      const Real own_up = a > 0 ? p.col_up[j] : p.col_low[j];
      Real new_low = -kUnbounded, new_up = kUnbounded;
      // a x_j <= up - (least activity of the others)
      if (!is_unbounded(up)) {
        Real rest;
        bool known = true;
        if (act.low_infinite == 0)
          rest = act.low - a * own_low;
        else if (act.low_infinite == 1 && is_unbounded(own_low))
          rest = act.low;
        else
          known = false;
        if (known) (a > 0 ? new_up : new_low) = (up - rest) / a;
      }
      // a x_j >= low - (greatest activity of the others)
      if (!is_unbounded(low)) {
        Real rest;
        bool known = true;
        if (act.up_infinite == 0)
          rest = act.up - a * own_up;
        else if (act.up_infinite == 1 && is_unbounded(own_up))
          rest = act.up;
        else
          known = false;
        if (known) (a > 0 ? new_low : new_up) = (low - rest) / a;
      }
      if (!is_unbounded(new_low) && !worth_moving(p, j, new_low)) new_low = -kUnbounded;
      if (!is_unbounded(new_up) && !worth_moving(p, j, new_up)) new_up = kUnbounded;
      changes += narrow(p, j, new_low, new_up);
      if (p.infeasible) return changes;
    }
  }
  return changes;
}

// On a row a.x <= up (its lower side unbounded) with a finite greatest
// activity M above up: a binary column whose one value leaves the row
// unable to bind takes a smaller coefficient, so the LP relaxation shrinks
// while no 0-1 point changes sides. For a_j > 0 with M - a_j < up, d = up -
// (M - a_j): a_j -= d and up -= d; for a_j < 0 with M + a_j < up, d = up -
// (M + a_j): a_j += d. Rows with an unbounded upper side are handled as
// -a.x <= -low.
int tighten_binary_coefficients(WorkingProblem& p) {
  int changes = 0;
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    const bool low_free = is_unbounded(p.row_low[i]), up_free = is_unbounded(p.row_up[i]);
    if (low_free == up_free) continue;  // equality, ranged or free
    const Real sign = low_free ? 1 : -1;
    const Activity act = activity_of(p, i);
    if ((low_free ? act.up_infinite : act.low_infinite) != 0) continue;
    Real up = sign * (low_free ? p.row_up[i] : p.row_low[i]);
    Real most = sign * (low_free ? act.up : act.low);
    if (!(most > up + relative(kRedundancyTolerance, up))) continue;  // never binds
    const std::vector<Entry> entries = p.row_entries[i];
    for (const Entry& e : entries) {
      const int j = e.index;
      if (!p.col_alive[j] || !p.integer[j] || p.col_low[j] != 0 || p.col_up[j] != 1) continue;
      const Real a = sign * e.value;
      const Real gap = a > 0 ? up - (most - a) : up - (most + a);
      if (!(gap > relative(kCoefficientGain, up))) continue;
      if (a > 0) {
        p.set_coefficient(i, j, sign * (a - gap));
        up -= gap;
        most -= gap;
      } else {
        p.set_coefficient(i, j, sign * (a + gap));
      }
      changes++;
    }
    if (low_free)
      p.row_up[i] = up;
    else
      p.row_low[i] = -up;
  }
  return changes;
}

int merge_parallel_rows(WorkingProblem& p) {
  // Buckets of rows by their support.
  std::unordered_map<std::size_t, std::vector<int>> buckets;
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i] || p.row_entries[i].size() < 2) continue;
    std::size_t h = p.row_entries[i].size();
    for (const Entry& e : p.row_entries[i]) h = h * 1000003u ^ static_cast<std::size_t>(e.index);
    buckets[h].push_back(i);
  }
  int changes = 0;
  for (auto& [hash, rows] : buckets) {
    (void)hash;
    const int count = std::min<int>(static_cast<int>(rows.size()), kMaxBucketCompare);
    for (int x = 0; x < count; x++) {
      const int i = rows[x];
      if (!p.row_alive[i]) continue;
      const std::vector<Entry>& ri = p.row_entries[i];
      for (int y = x + 1; y < count; y++) {
        const int k = rows[y];
        if (!p.row_alive[k]) continue;
        const std::vector<Entry>& rk = p.row_entries[k];
        if (rk.size() != ri.size()) continue;
        const Real s = rk[0].value / ri[0].value;  // row k = s * row i
        bool parallel = true;
        for (std::size_t t = 0; t < ri.size() && parallel; t++)
          parallel = rk[t].index == ri[t].index &&
                     std::fabs(rk[t].value - s * ri[t].value) <=
                         kParallelTolerance * std::fabs(rk[t].value);
        if (!parallel) continue;
        Real lo = s > 0 ? p.row_low[k] / s : p.row_up[k] / s;
        Real hi = s > 0 ? p.row_up[k] / s : p.row_low[k] / s;
        lo = std::max(lo, p.row_low[i]);
        hi = std::min(hi, p.row_up[i]);
        if (lo > hi) {
          if (lo > hi + relative(kFeasibilityTolerance, hi)) {
            p.infeasible = true;
            return changes;
          }
          lo = hi;
        }
        p.row_low[i] = lo;
        p.row_up[i] = hi;
        p.remove_row(k);
        changes++;
      }
    }
  }
  return changes;
}

// A continuous column with no bounds and one entry (row i, coefficient a)
// can take any value the row needs. In an equality it is solved for and
// substituted into the objective (the others' costs absorb c_j a_ik / a);
// in an inequality with no cost it just takes up the row's slack, so the
// row goes; with a cost, the optimum presses the row against the side the
// cost pushes towards, which makes it that equality.
int remove_free_column_singletons(WorkingProblem& p, PostsolveStack& post) {
  int changes = 0;
  for (int j = 1; j <= p.columns; j++) {
    if (!p.col_alive[j] || p.integer[j]) continue;
    if (!is_unbounded(p.col_low[j]) || !is_unbounded(p.col_up[j])) continue;
    const Entry* only = nullptr;
    if (live_count(p.col_entries[j], p.row_alive, &only) != 1) continue;
    const int i = only->index;
    const Real a = only->value;
    if (std::fabs(a) < kTinyEntry) continue;
    std::vector<Entry> others;
    for (const Entry& e : p.row_entries[i])
      if (p.col_alive[e.index] && e.index != j) others.push_back(e);
    const Real c = p.cost[j];
    Real side;
    if (p.row_low[i] == p.row_up[i]) {
      side = p.row_up[i];
    } else if (c == 0) {
      post.take_slack(j, a, p.row_low[i], p.row_up[i], std::move(others));
      p.remove_row(i);
      p.remove_column(j);
      changes++;
      continue;
    } else {
      // Lowering the cost moves x_j against c; the activity moves by a per unit.
      side = (c > 0) == (a > 0) ? p.row_low[i] : p.row_up[i];
      if (is_unbounded(side)) continue;  // unbounded: the search will say so
    }
    for (const Entry& e : others) p.cost[e.index] -= c * e.value / a;
    p.offset += c * side / a;
    post.substitute(j, a, side, std::move(others));
    p.remove_row(i);
    p.remove_column(j);
    changes++;
  }
  return changes;
}
