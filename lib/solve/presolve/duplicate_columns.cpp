// Duplicate columns: two columns with the same entries in every live row
// (set partitioning and covering models list the same subset many times at
// different costs). Their values only ever appear as the sum s = x_j + x_k,
// so a point with x_k above its lower bound l has a twin with x_k = l and
// x_j raised by x_k - l, which costs no more when c_j <= c_k, provided x_j
// can take that much: its upper bound is unbounded or no feasible point has
// s above u_j + l (some row's activity range bounds the sum). Then x_k is
// fixed at l and the optimum loses nothing; both columns must be integer or
// both continuous, so the twin is a point of the same kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "presolve.h"

namespace {

// Columns compared with one kept column of a hash group, at most: a group
// of near-collisions must not make the pass quadratic.
constexpr int kMaxGroupCompare = 64;
// An integer sum within this of an integer rounds to it.
constexpr Real kSumSlack = 1e-9;

// Least and greatest activities of a row over the column bounds, with the
// count of unbounded contributions to each.
struct RowRange {
  Real low = 0, up = 0;
  int low_infinite = 0, up_infinite = 0;
};

std::vector<RowRange> row_ranges(const WorkingProblem& p) {
  std::vector<RowRange> range(p.rows + 1);
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    RowRange& r = range[i];
    for (const Entry& e : p.row_entries[i]) {
      if (!p.col_alive[e.index]) continue;
      const Real lo = p.col_low[e.index], hi = p.col_up[e.index];
      const Real at_low = e.value > 0 ? lo : hi, at_up = e.value > 0 ? hi : lo;
      if (is_unbounded(at_low))
        r.low_infinite++;
      else
        r.low += e.value * at_low;
      if (is_unbounded(at_up))
        r.up_infinite++;
      else
        r.up += e.value * at_up;
    }
  }
  return range;
}

std::size_t column_hash(const std::vector<Entry>& entries, const std::vector<char>& row_alive) {
  std::size_t h = 0;
  for (const Entry& e : entries) {
    if (!row_alive[e.index]) continue;
    std::uint64_t bits;
    const double v = static_cast<double>(e.value);
    std::memcpy(&bits, &v, sizeof bits);
    h = (h * 1000003u) ^ static_cast<std::size_t>(e.index);
    h = (h * 1000003u) ^ static_cast<std::size_t>(bits ^ (bits >> 29));
  }
  return h;
}

bool same_entries(const WorkingProblem& p, int j, int k) {
  const std::vector<Entry>& a = p.col_entries[j];
  const std::vector<Entry>& b = p.col_entries[k];
  std::size_t s = 0, t = 0;
  while (true) {
    while (s < a.size() && !p.row_alive[a[s].index]) s++;
    while (t < b.size() && !p.row_alive[b[t].index]) t++;
    if (s == a.size() || t == b.size()) return s == a.size() && t == b.size();
    if (a[s].index != b[t].index || a[s].value != b[t].value) return false;
    s++;
    t++;
  }
}

// The least upper bound that some row puts on x_j + x_k (columns with the
// same entries and the same lower bound), or kUnbounded.
Real sum_bound(const WorkingProblem& p, const std::vector<RowRange>& range, int j, int k) {
  Real best = kUnbounded;
  for (const Entry& e : p.col_entries[j]) {
    const int i = e.index;
    if (!p.row_alive[i]) continue;
    const Real a = e.value;
    const RowRange& r = range[i];
    // a s <= row_up - (least activity of the others), for a > 0;
    // a s >= row_low - (greatest activity of the others), for a < 0.
    const Real side = a > 0 ? p.row_up[i] : p.row_low[i];
    if (is_unbounded(side)) continue;
    // Both columns sit at their lower bounds in the side of the range that
    // bounds the sum (least activity for a > 0, greatest for a < 0): that
    // part is finite, and the rest must be too.
    if ((a > 0 ? r.low_infinite : r.up_infinite) > 0) continue;
    const Real rest = (a > 0 ? r.low : r.up) - a * (p.col_low[j] + p.col_low[k]);
    const Real bound = (side - rest) / a;
    best = std::min(best, bound);
  }
  return best;
}

// x_k may be fixed at its lower bound, its excess going to x_j.
bool absorbs(const WorkingProblem& p, const std::vector<RowRange>& range, int j, int k) {
  if (p.integer[j] != p.integer[k] || p.col_low[j] != p.col_low[k]) return false;
  if (is_unbounded(p.col_low[k]) || p.col_up[k] == p.col_low[k]) return false;
  if (p.cost[j] > p.cost[k]) return false;
  if (is_unbounded(p.col_up[j])) return true;
  Real s = sum_bound(p, range, j, k);
  if (is_unbounded(s)) return false;
  if (p.integer[j]) s = std::floor(static_cast<double>(s + kSumSlack));
  const Real room = p.col_up[j] + p.col_low[k];
  return s <= room;  // no slack: the twin must stay inside x_j's bounds
}

}  // namespace

int fix_duplicate_columns(WorkingProblem& p) {
  struct Keyed {
    std::size_t hash;
    int column;
  };
  std::vector<Keyed> keyed;
  for (int j = 1; j <= p.columns; j++) {
    if (!p.col_alive[j] || p.col_low[j] == p.col_up[j]) continue;
    keyed.push_back(Keyed{column_hash(p.col_entries[j], p.row_alive), j});
  }
  // Within a hash group the cheapest columns come first: they absorb.
  std::sort(keyed.begin(), keyed.end(), [&p](const Keyed& a, const Keyed& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (p.cost[a.column] != p.cost[b.column]) return p.cost[a.column] < p.cost[b.column];
    return a.column < b.column;
  });
  const std::vector<RowRange> range = row_ranges(p);
  int changes = 0;
  std::vector<int> kept;
  for (std::size_t start = 0; start < keyed.size();) {
    std::size_t end = start;
    while (end < keyed.size() && keyed[end].hash == keyed[start].hash) end++;
    kept.clear();
    for (std::size_t t = start; t < end; t++) {
      const int k = keyed[t].column;
      bool fixed = false;
      const int compare = std::min<int>(static_cast<int>(kept.size()), kMaxGroupCompare);
      for (int r = 0; r < compare && !fixed; r++) {
        const int j = kept[r];
        if (!same_entries(p, j, k) || !absorbs(p, range, j, k)) continue;
        p.col_up[k] = p.col_low[k];  // taken out with the fixed columns
        fixed = true;
        changes++;
      }
      if (!fixed) kept.push_back(k);
    }
    start = end;
  }
  return changes;
}
