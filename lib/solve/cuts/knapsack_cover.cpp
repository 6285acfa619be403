// Row sides of the current model, the measures of a cut, and lifted
// knapsack covers.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cuts.h"

namespace {

// Columns counted as binary: integer with bounds 0 and 1.
bool is_binary(int j) {
  const int v = Rows + j;
  return Must_be_int[v] && Orig_lowbo[v] == 0 && Orig_upbo[v] == 1;
}

// A cover must be violated by at least this much to be written.
constexpr Real kCoverViolation = 1e-6;
// A set of items covers the knapsack only if its weight passes the capacity
// by more than this (relative): weights that merely add up to it in
// rounding, as a cut row's often do, are no cover.
constexpr Real kCoverExcess = 1e-7;
// A cover item whose value at the point is this close to 1 is at one.
constexpr Real kAtOne = 1e-9;
// The largest table of left-hand sides a lifting keeps (the sum of the
// coefficients, plus one); a cover whose down-lifting would need more is
// lifted up only.
constexpr int kLargestReach = 4096;
// Nor is a cover lifted down where the items to lift times the longest
// table they could make pass this: on nw04's rows of 2,400 columns (an
// equality's >= side is a cover of every column, all but a few at one) the
// rounds took six times as long, for a cut no stronger than the row.
constexpr long kLiftingWork = 200000;

// An item of a knapsack over y_j in [0, 1] (y_j = x_j, or 1 - x_j for a
// negative coefficient).
struct Item {
  int column;
  Real weight;
  bool complemented;
  Real value;  // y_j at the point
};

// Adds a * y_j to the cut (in x: -a x_j and a less on the right for a
// complemented item).
void add_term(Cut& cut, const Item& it, int a) {
  cut.terms.push_back(CutTerm{it.column, it.complemented ? Real(-a) : Real(a)});
  if (it.complemented) cut.rhs -= a;
}

// The least weight with which the inequality's items reach each left-hand
// side p (least[p]), kept exact as items join it, for every p whose least
// weight is at most `limit`, the largest room ever asked about: the others
// (never the answer to reach) are left out, so a row of thousands of
// columns keeps a short table.
struct ReachTable {
  std::vector<Real> least;
  Real limit;
  // The largest left-hand side the items reach within `room`.
  int reach(Real room) const {
    int p = 0;
    while (p + 1 < static_cast<int>(least.size()) && least[p + 1] <= room) p++;
    return p;
  }
  void add(int a, Real weight) {
    const int top = static_cast<int>(least.size()) - 1;
    least.resize(top + a + 1, std::numeric_limits<Real>::infinity());
    for (int p = top + a; p >= 1; p--)
      least[p] = std::min(least[p], least[std::max(0, p - a)] + weight);
    while (least.size() > 1 && least.back() > limit) least.pop_back();
  }
};

// The lifted cover inequality of `cover` (sum y_j <= |cover| - 1) on the
// knapsack with the items of `fixed` at one (the room they leave): the
// items outside, those the point values most first, lifted up into it with
// the fixed items still at one, then the fixed items, heaviest first,
// lifted down, and last the items outside that had no room beside them
// (sequential lifting, each coefficient the exact one the table gives: up,
// r - the most the others reach with the item at 1; down, the most they
// reach with its weight freed, less r, r rising by as much).
// Counted as fitting with the excess given, so an up coefficient is never
// larger and a down coefficient never smaller than the item allows. FALSE
// when the table would grow past kLargestReach.
bool lift_cover(const std::vector<Item>& cover, std::vector<Item> fixed,
                const std::vector<Item>& outside, Real capacity, Real excess, Cut& cut) {
  cut = Cut{};
  Real room = capacity;
  for (const Item& it : fixed) room -= it.weight;
  const int r = static_cast<int>(cover.size());
  ReachTable table;
  table.limit = capacity + excess;
  std::vector<Real> weights;
  for (const Item& it : cover) weights.push_back(it.weight);
  std::sort(weights.begin(), weights.end());
  table.least.assign(r + 1, 0);
  for (int p = 1; p <= r; p++) table.least[p] = table.least[p - 1] + weights[p - 1];
  int rhs = r - 1;
  for (const Item& it : cover) add_term(cut, it, 1);
  // Without fixed items no left-hand side past |cover| is ever asked for.
  const bool whole = !fixed.empty();
  std::vector<Item> later;  // too heavy beside the fixed items
  for (const Item& it : outside) {
    const Real left = room - it.weight + excess;
    if (left < 0) {  // the item cannot be 1 (while the fixed items are)
      if (whole) later.push_back(it);
      continue;
    }
    const int a = rhs - table.reach(left);
    if (a <= 0) continue;
    add_term(cut, it, a);
    if (whole) {
      if (static_cast<int>(table.least.size()) + a > kLargestReach) return false;
      table.add(a, it.weight);
    } else {
      for (int p = r; p >= 1; p--)
        table.least[p] = std::min(table.least[p], table.least[std::max(0, p - a)] + it.weight);
    }
  }
  std::sort(fixed.begin(), fixed.end(),
            [](const Item& a, const Item& b) { return a.weight > b.weight; });
  for (const Item& it : fixed) {
    room += it.weight;
    const int a = table.reach(room + excess) - rhs;
    if (a <= 0) continue;
    if (static_cast<int>(table.least.size()) + a > kLargestReach) return false;
    add_term(cut, it, a);
    rhs += a;
    table.add(a, it.weight);
  }
  // The items that had no room beside the fixed ones, lifted up last on
  // the whole capacity.
  for (const Item& it : later) {
    const Real left = room - it.weight + excess;
    if (left < 0) continue;  // the item can never be 1
    const int a = rhs - table.reach(left);
    if (a <= 0) continue;
    if (static_cast<int>(table.least.size()) + a > kLargestReach) return false;
    add_term(cut, it, a);
    table.add(a, it.weight);
  }
  cut.rhs += rhs;
  return true;
}

}  // namespace

std::vector<RowSide> row_sides_of_current_model(int count) {
  const int last = count < 0 || count > Rows ? Rows : count;
  std::vector<std::vector<CutTerm>> rows(Rows + 1);
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr != 0 && Mat[k].value != 0) rows[Mat[k].row_nr].push_back(CutTerm{j, own_entry(k)});
  std::vector<RowSide> sides;
  for (int i = 1; i <= last; i++) {
    const Real rhs = own_rhs(i);
    if (Orig_rh[i] < Infinite) sides.push_back(RowSide{rows[i], rhs});
    if (Orig_upbo[i] < Infinite) {
      RowSide other{rows[i], -(rhs - own_range(i))};
      for (CutTerm& t : other.terms) t.coef = -t.coef;
      sides.push_back(std::move(other));
    }
  }
  return sides;
}

bool columns_unscaled() {
  if (!Lp->scaling_active) return true;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Lp->scale[v] != 1) return false;
  return true;
}

Real violation(const Cut& cut, const std::vector<Real>& x) {
  Real lhs = 0;
  for (const CutTerm& t : cut.terms) lhs += t.coef * x[t.column];
  return lhs - cut.rhs;
}

Real cut_norm(const Cut& cut) {
  Real n = 0;
  for (const CutTerm& t : cut.terms) n += t.coef * t.coef;
  return std::sqrt(static_cast<double>(n));
}

Real efficacy(const Cut& cut, const std::vector<Real>& x) {
  const Real norm = cut_norm(cut);
  if (norm == 0) return 0;
  return violation(cut, x) / norm;
}

Real cut_cosine(const Cut& a, Real norm_a, const Cut& b, Real norm_b) {
  const std::vector<CutTerm>& s = a.terms;
  const std::vector<CutTerm>& t = b.terms;
  Real dot = 0;
  std::size_t p = 0, q = 0;
  while (p < s.size() && q < t.size()) {
    if (s[p].column == t[q].column)
      dot += s[p++].coef * t[q++].coef;
    else if (s[p].column < t[q].column)
      p++;
    else
      q++;
  }
  return dot / (norm_a * norm_b);
}

void separate_knapsack_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  for (const RowSide& side : row_sides_of_current_model(rows)) {
    if (side.terms.size() < 2) continue;
    bool binary = true;
    for (const CutTerm& t : side.terms) binary = binary && is_binary(t.column);
    if (!binary) continue;
    // y_j = x_j for a positive coefficient, 1 - x_j for a negative one.
    Real capacity = side.rhs;
    std::vector<Item> items;
    Real total = 0;
    for (const CutTerm& t : side.terms) {
      const bool neg = t.coef < 0;
      if (neg) capacity -= t.coef;
      const Real w = std::fabs(t.coef);
      items.push_back(Item{t.column, w, neg, neg ? 1 - x[t.column] : x[t.column]});
      total += w;
    }
    const Real excess = kCoverExcess * (1 + std::fabs(capacity));
    if (!(total > capacity + excess) || capacity < 0) continue;
    // Greedy cover: items that the point has nearest 1 first (per weight).
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return (1 - a.value) / a.weight < (1 - b.value) / b.weight;
    });
    std::vector<Item> cover;
    Real weight = 0;
    std::vector<char> in_cover(Columns + 1, 0);
    for (const Item& it : items) {
      if (weight > capacity + excess) break;
      cover.push_back(it);
      weight += it.weight;
      in_cover[it.column] = 1;
    }
    if (!(weight > capacity + excess)) continue;
    // A minimal cover: the items the point values least leave while the
    // others still cover the knapsack.
    std::sort(cover.begin(), cover.end(), [](const Item& a, const Item& b) { return a.value < b.value; });
    std::vector<Item> minimal;
    for (std::size_t k = 0; k < cover.size(); k++) {
      if (weight - cover[k].weight > capacity + excess) {
        weight -= cover[k].weight;
        in_cover[cover[k].column] = 0;
      } else {
        minimal.push_back(cover[k]);
      }
    }
    std::vector<Item> outside;
    for (const Item& it : items)
      if (!in_cover[it.column]) outside.push_back(it);
    std::sort(outside.begin(), outside.end(), [](const Item& a, const Item& b) {
      return a.value != b.value ? a.value > b.value : a.weight > b.weight;
    });
    // Items of the cover at one at the point are fixed there first, when
    // the rest still covers what they leave (it does: the cover is one).
    std::vector<Item> fixed, free_items;
    for (const Item& it : minimal) (it.value >= 1 - kAtOne ? fixed : free_items).push_back(it);
    const long work = static_cast<long>(fixed.size() + outside.size()) *
                      std::min<long>(kLargestReach, static_cast<long>(items.size()) + 1);
    Cut cut;
    if (fixed.empty() || free_items.empty() || work > kLiftingWork ||
        !lift_cover(free_items, fixed, outside, capacity, excess, cut))
      lift_cover(minimal, {}, outside, capacity, excess, cut);
    if (violation(cut, x) > kCoverViolation) out.push_back(std::move(cut));
  }
}
