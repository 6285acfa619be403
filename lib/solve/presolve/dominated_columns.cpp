// Dominated binary columns. Column j dominates column k (both binary) when
// it costs no more and every row takes j at least as well as k: in a row
// with only an upper side a_ij <= a_ik, with only a lower side a_ij >= a_ik
// (an entry missing counts as 0), and neither has an entry in a row with
// two sides. Then a point with x_k = 1 has a twin with x_k = 0 that costs no
// more: with x_j = 0 it takes x_j = 1 instead (every row moves towards its
// side), with x_j = 1 already it just drops x_k, which is safe where x_j = 1
// alone holds each row that k helped (a_ik < 0 below an upper side, a_ik >
// 0 above a lower side) whatever the other columns do. Set covering models
// are full of such columns (fast0507: more than half): k is fixed at 0.
//
// Ties (equal costs, the same entries) are broken by index, so that of two
// equal columns one stays; every column fixed has an unfixed dominator by
// transitivity, and the twins of an optimum can be formed one after another.
#include <algorithm>
#include <vector>

#include "presolve.h"

namespace {

// Columns looked at as dominators of one column, at most: the pass stays
// near linear on rows with very many entries.
constexpr int kMaxCandidates = 1000;
// The fixings are kept only when they take at least this share of the
// binary columns: a handful hardly shrinks the LPs but still turns the
// search onto another path (lseu: 3 of 89 columns fixed, three times the
// nodes), while on set covering models the pass removes half the columns.
constexpr double kLeastShare = 0.1;

enum class Side { upper, lower, both };

struct RowFacts {
  Side side = Side::both;
  Real most = 0, least = 0;  // greatest and least activity over the bounds
  bool bounded = false;      // both finite
  int length = 0;            // live entries
};

bool is_binary(const WorkingProblem& p, int j) {
  return p.col_alive[j] && p.integer[j] && p.col_low[j] == 0 && p.col_up[j] == 1;
}

std::vector<RowFacts> row_facts(const WorkingProblem& p) {
  std::vector<RowFacts> facts(p.rows + 1);
  for (int i = 1; i <= p.rows; i++) {
    if (!p.row_alive[i]) continue;
    RowFacts& f = facts[i];
    const bool low = !is_unbounded(p.row_low[i]), up = !is_unbounded(p.row_up[i]);
    f.side = low && up ? Side::both : up ? Side::upper : Side::lower;
    bool finite = true;
    for (const Entry& e : p.row_entries[i]) {
      if (!p.col_alive[e.index]) continue;
      f.length++;
      const Real lo = p.col_low[e.index], hi = p.col_up[e.index];
      const Real at_most = e.value > 0 ? hi : lo, at_least = e.value > 0 ? lo : hi;
      if (is_unbounded(at_most) || is_unbounded(at_least)) {
        finite = false;
        continue;
      }
      f.most += e.value * at_most;
      f.least += e.value * at_least;
    }
    f.bounded = finite;
  }
  return facts;
}

// x_j = 1 holds row i alone, with x_k = 0 and the others anywhere.
bool holds_alone(const WorkingProblem& p, const RowFacts& f, int i, Real aj, Real ak) {
  if (!f.bounded) return false;
  if (f.side == Side::upper) {
    const Real rest = f.most - std::max<Real>(aj, 0) - std::max<Real>(ak, 0);
    return aj + rest <= p.row_up[i];
  }
  const Real rest = f.least - std::min<Real>(aj, 0) - std::min<Real>(ak, 0);
  return aj + rest >= p.row_low[i];
}

// Row i takes a_ij at least as well as a_ik, and, where k helped it, x_j = 1
// holds it alone.
bool row_allows(const WorkingProblem& p, const RowFacts& f, int i, Real aj, Real ak) {
  if (f.side == Side::both) return false;
  const bool better = f.side == Side::upper ? aj <= ak : aj >= ak;
  if (!better) return false;
  const bool helped = f.side == Side::upper ? ak < 0 : ak > 0;
  return !helped || holds_alone(p, f, i, aj, ak);
}

// j before k in the order of costs, then indices: only such a column may
// dominate k.
bool before(const WorkingProblem& p, int j, int k) {
  return p.cost[j] != p.cost[k] ? p.cost[j] < p.cost[k] : j < k;
}

}  // namespace

int fix_dominated_columns(WorkingProblem& p) {
  const std::vector<RowFacts> facts = row_facts(p);
  std::vector<Real> in_k(p.rows + 1, 0);   // k's entries, by row
  std::vector<char> k_row(p.rows + 1, 0);  // the rows k has an entry in
  std::vector<char> fixed(p.columns + 1, 0);
  std::vector<int> fixed_list;
  int binaries = 0;
  for (int k = 1; k <= p.columns; k++) {
    if (!is_binary(p, k)) continue;
    binaries++;
    // The rows k helps, which a dominator must be in; the shortest of them
    // gives the candidates.
    int shortest = 0, helped = 0, live = 0;
    bool two_sided = false;
    for (const Entry& e : p.col_entries[k]) {
      const int i = e.index;
      if (!p.row_alive[i]) continue;
      live++;
      const RowFacts& f = facts[i];
      if (f.side == Side::both) two_sided = true;
      const bool helps = f.side == Side::upper ? e.value < 0 : e.value > 0;
      if (!helps) continue;
      helped++;
      if (shortest == 0 || f.length < facts[shortest].length) shortest = i;
    }
    if (two_sided || helped == 0) continue;
    for (const Entry& e : p.col_entries[k])
      if (p.row_alive[e.index]) {
        in_k[e.index] = e.value;
        k_row[e.index] = 1;
      }
    int looked = 0;
    bool dominated = false;
    for (const Entry& c : p.row_entries[shortest]) {
      const int j = c.index;
      if (j == k || fixed[j] || !is_binary(p, j) || !before(p, j, k)) continue;
      if (++looked > kMaxCandidates) break;
      bool ok = true;
      int shared = 0;
      for (const Entry& e : p.col_entries[j]) {
        const int i = e.index;
        if (!p.row_alive[i]) continue;
        const Real ak = k_row[i] ? in_k[i] : 0;
        shared += k_row[i];
        ok = row_allows(p, facts[i], i, e.value, ak);
        if (!ok) break;
      }
      if (!ok) continue;
      // k's rows without j: a_ij = 0 there.
      if (shared < live) {
        for (const Entry& e : p.col_entries[k]) {
          const int i = e.index;
          if (!p.row_alive[i]) continue;
          bool in_j = false;
          for (const Entry& g : p.col_entries[j])
            if (g.index == i) {
              in_j = true;
              break;
            }
          if (!in_j && !row_allows(p, facts[i], i, 0, e.value)) {
            ok = false;
            break;
          }
        }
      }
      if (ok) {
        dominated = true;
        break;
      }
    }
    for (const Entry& e : p.col_entries[k]) k_row[e.index] = 0;
    if (!dominated) continue;
    p.col_up[k] = 0;  // taken out with the fixed columns
    fixed[k] = 1;
    fixed_list.push_back(k);
  }
  if (fixed_list.size() < kLeastShare * binaries) {
    for (const int k : fixed_list) p.col_up[k] = 1;
    return 0;
  }
  return static_cast<int>(fixed_list.size());
}
