// Row sides of the current model, the measures of a cut, and lifted
// knapsack covers.
#include <algorithm>
#include <cmath>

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

Real efficacy(const Cut& cut, const std::vector<Real>& x) {
  Real norm = 0;
  for (const CutTerm& t : cut.terms) norm += t.coef * t.coef;
  if (norm == 0) return 0;
  return violation(cut, x) / std::sqrt(static_cast<double>(norm));
}

void separate_knapsack_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  for (const RowSide& side : row_sides_of_current_model(rows)) {
    if (side.terms.size() < 2) continue;
    bool binary = true;
    for (const CutTerm& t : side.terms) binary = binary && is_binary(t.column);
    if (!binary) continue;
    // y_j = x_j for a positive coefficient, 1 - x_j for a negative one.
    Real capacity = side.rhs;
    struct Item {
      int column;
      Real weight;
      bool complemented;
      Real value;  // y_j at the point
    };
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
    const int r = static_cast<int>(minimal.size());
    // Sequential lifting: each item outside the cover, those the point
    // values most first, gets the coefficient r - 1 - (the most that the
    // inequality so far can reach with that item at 1). least[p] is the
    // least weight with which the inequality's items reach p (p = 0..r).
    std::vector<Real> least(r + 1, 0);
    std::vector<Real> weights;
    for (const Item& it : minimal) weights.push_back(it.weight);
    std::sort(weights.begin(), weights.end());
    for (int p = 1; p <= r; p++) least[p] = least[p - 1] + weights[p - 1];
    std::vector<Item> outside;
    for (const Item& it : items)
      if (!in_cover[it.column]) outside.push_back(it);
    std::sort(outside.begin(), outside.end(), [](const Item& a, const Item& b) {
      return a.value != b.value ? a.value > b.value : a.weight > b.weight;
    });
    Cut cut;
    cut.rhs = static_cast<Real>(r) - 1;
    // y = 1 - x: coefficient -a on x and a moves to the right.
    auto add_term = [&cut](const Item& it, int a) {
      cut.terms.push_back(CutTerm{it.column, it.complemented ? Real(-a) : Real(a)});
      if (it.complemented) cut.rhs -= a;
    };
    for (const Item& it : minimal) add_term(it, 1);
    for (const Item& it : outside) {
      // Counted as fitting with the excess given, so a coefficient is
      // never larger than the item allows.
      const Real room = capacity - it.weight + excess;
      if (room < 0) continue;  // the item can never be 1
      int reach = 0;
      while (reach < r && least[reach + 1] <= room) reach++;
      const int a = r - 1 - reach;
      if (a <= 0) continue;
      add_term(it, a);
      for (int p = r; p >= 1; p--)
        least[p] = std::min(least[p], least[std::max(0, p - a)] + it.weight);
    }
    if (violation(cut, x) > kCoverViolation) out.push_back(std::move(cut));
  }
}
