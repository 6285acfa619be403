// Mixed-integer rounding on aggregated rows. A row whose continuous column
// lies strictly inside its bounds at the point gives a weak rounding (the
// column's distance from its bound stays in the cut); adding another row
// that holds the column, scaled to cancel it, moves the rounding onto the
// integer columns of both. Only row sides tight at the point are added
// (a slack one would only loosen the sum), each with a positive multiplier
// so the sum is implied by the rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cuts.h"

namespace {

// Rows added to one start, at most, and the rows a round starts from.
constexpr int kMaxAggregations = 4;
constexpr int kMaxStarts = 200;
// A continuous column this far inside both its bounds is cancelled.
constexpr Real kInside = 1e-6;
// A row side this close to its bound (relative to its right-hand side) is tight.
constexpr Real kTightSlack = 1e-6;
// Multipliers outside [1 / kLargestMultiplier, kLargestMultiplier] are not used.
constexpr Real kLargestMultiplier = 1e6;

// How far column j lies inside its bounds at x (infinite bounds count as far).
Real inside(int j, const std::vector<Real>& x) {
  const int v = Rows + j;
  Real d = Infinite;
  if (Orig_lowbo[v] > -Infinite) d = std::min(d, x[j] - Orig_lowbo[v]);
  if (Orig_upbo[v] < Infinite) d = std::min(d, Orig_upbo[v] - x[j]);
  return d;
}

bool tight(const RowSide& side, const std::vector<Real>& x) {
  Real a = 0;
  for (const CutTerm& t : side.terms) a += t.coef * x[t.column];
  return side.rhs - a <= kTightSlack * std::max<Real>(1, std::fabs(side.rhs));
}

// The sum being built: dense coefficients with the list of columns touched.
struct Aggregate {
  std::vector<Real> coef;
  std::vector<int> touched;
  Real rhs = 0;
  void add(const RowSide& side, Real multiplier) {
    for (const CutTerm& t : side.terms) {
      if (coef[t.column] == 0) touched.push_back(t.column);
      coef[t.column] += multiplier * t.coef;
      if (coef[t.column] == 0) coef[t.column] = 1e-300;  // stays listed
    }
    rhs += multiplier * side.rhs;
  }
  RowSide side() const {
    RowSide s{{}, rhs};
    for (const int j : touched)
      if (std::fabs(coef[j]) > 1e-290) s.terms.push_back(CutTerm{j, coef[j]});
    return s;
  }
  void clear() {
    for (const int j : touched) coef[j] = 0;
    touched.clear();
    rhs = 0;
  }
};

// The continuous column of the sum that lies deepest inside its bounds, or 0.
int deepest_continuous(const Aggregate& agg, const std::vector<Real>& x) {
  int best = 0;
  Real depth = kInside;
  for (const int j : agg.touched) {
    if (Must_be_int[Rows + j] || std::fabs(agg.coef[j]) <= 1e-290) continue;
    const Real d = inside(j, x);
    if (d > depth) {
      depth = d;
      best = j;
    }
  }
  return best;
}

}  // namespace

void separate_aggregated_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  const std::vector<RowSide> sides = row_sides_of_current_model(rows);
  std::vector<char> is_tight(sides.size(), 0);
  std::vector<std::vector<int>> holding(Columns + 1);  // tight sides per continuous column
  for (std::size_t k = 0; k < sides.size(); k++) {
    is_tight[k] = tight(sides[k], x);
    if (!is_tight[k]) continue;
    for (const CutTerm& t : sides[k].terms)
      if (!Must_be_int[Rows + t.column]) holding[t.column].push_back(static_cast<int>(k));
  }
  Aggregate agg;
  agg.coef.assign(Columns + 1, 0);
  int starts = 0;
  for (std::size_t k = 0; k < sides.size() && starts < kMaxStarts; k++) {
    if (!is_tight[k]) continue;
    agg.clear();
    agg.add(sides[k], 1);
    if (deepest_continuous(agg, x) == 0) continue;
    starts++;
    std::vector<int> used = {static_cast<int>(k)};
    Cut best;
    Real best_efficacy = 0;
    for (int step = 0; step < kMaxAggregations; step++) {
      const int c = deepest_continuous(agg, x);
      if (c == 0) break;
      int partner = -1;
      Real multiplier = 0;
      for (const int s : holding[c]) {
        if (std::find(used.begin(), used.end(), s) != used.end()) continue;
        for (const CutTerm& t : sides[s].terms) {
          if (t.column != c) continue;
          const Real m = -agg.coef[c] / t.coef;
          if (m > 1 / kLargestMultiplier && m < kLargestMultiplier) {
            partner = s;
            multiplier = m;
          }
        }
        if (partner >= 0) break;
      }
      if (partner < 0) break;
      agg.add(sides[partner], multiplier);
      agg.coef[c] = 1e-300;  // cancelled (what is left is rounding)
      used.push_back(partner);
      Cut cut;
      if (mir_of_side(agg.side(), x, cut)) {
        const Real e = efficacy(cut, x);
        if (e > best_efficacy) {
          best_efficacy = e;
          best = std::move(cut);
        }
      }
    }
    if (best_efficacy > 0) out.push_back(std::move(best));
  }
}
