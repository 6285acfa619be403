// Reduced-cost fixing. At an optimal node with key z, row 0 of the basis
// inverse (y = e_0 B^-1) prices every column: d_j = y a_j, the rise of the
// stored objective per unit that a nonbasic column moves up from its lower
// bound (and -d_j per unit down from its upper bound). Every point of the
// node's region with the column t units away from its bound therefore has a
// key of at least z + |d_j| t / s_0 (s_0 the objective row's scale factor).
// A point is only worth finding when its key is at most `limit`, so an
// integer column can move at most floor((limit - z) s_0 / |d_j|) units: its
// far bound is pulled in to that. The cut holds for the node's whole
// subtree; at the root it holds for the whole search, so the root's prices
// are kept and the root's fixing is done again, for the whole search, each
// time the incumbent (and so the limit) improves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "best_bound.h"
#include "dual_node.h"
#include "solver.h"

namespace {

// Slack added before flooring the admissible move, so rounding in the
// reduced costs can only keep a point, never cut one off.
constexpr Real kMoveSlack = 1e-6;

}  // namespace

namespace {

// The row prices of the node just solved: row 0 of its basis inverse.
std::vector<Real> objective_row_prices() {
  std::vector<Real> y(Rows + 1, 0);
  // The dual method keeps its own factor: the eta file is not the node's.
  if (!dual_method_row_prices(y.data())) {
    y[0] = 1;
    btran(y.data());
  }
  return y;
}

// Calls take(v, rate) for each nonbasic integer column that bounds let move,
// with the key's rise per unit away from its bound (positive only).
template <typename Take>
void for_each_priced_column(const std::vector<Real>& y, const Real* upbo, const Real* lowbo,
                            Take take) {
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (!Must_be_int[v] || Basis[v] || lowbo[v] == upbo[v]) continue;
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    const Real rate = Lower[v] ? d : -d;
    if (rate > 0) take(v, rate);
  }
}

// The room (limit - z) in the stored objective's units, or a negative value.
Real room_of(Real z, Real limit) {
  return (limit - z) * (Lp->scaling_active ? Lp->scale[0] : 1);
}

Real admissible_move(Real room, Real rate) {
  return std::floor(static_cast<double>(room / rate + kMoveSlack));
}

}  // namespace

void fix_by_reduced_costs(Real z, Real limit, const Real* upbo, const Real* lowbo,
                          std::vector<BoundChange>& fixes) {
  if (Lp->cols_scaled) return;  // moves would be in scaled units
  const Real room = room_of(z, limit);
  if (!(room >= 0)) return;
  for_each_priced_column(objective_row_prices(), upbo, lowbo, [&](int v, Real rate) {
    const Real move = admissible_move(room, rate);
    if (!(move < upbo[v] - lowbo[v])) return;
    BoundChange c{v, static_cast<double>(lowbo[v]), static_cast<double>(upbo[v])};
    if (Lower[v])
      c.upbo = static_cast<double>(lowbo[v] + move);
    else
      c.lowbo = static_cast<double>(upbo[v] - move);
    fixes.push_back(c);
  });
}

RootPrices root_prices(Real z, const Real* upbo, const Real* lowbo) {
  RootPrices prices;
  prices.z = z;
  prices.known = !Lp->cols_scaled;
  if (!prices.known) return prices;
  for_each_priced_column(objective_row_prices(), upbo, lowbo, [&](int v, Real rate) {
    const bool from_lower = Lower[v] != 0;
    prices.columns.push_back(PricedColumn{v, from_lower ? lowbo[v] : upbo[v], rate, from_lower});
  });
  return prices;
}

int fix_by_root_prices(const RootPrices& prices, Real limit, Real* upbo, Real* lowbo) {
  if (!prices.known) return 0;
  const Real room = room_of(prices.z, limit);
  if (!(room >= 0)) return 0;
  int tightened = 0;
  for (const PricedColumn& c : prices.columns) {
    const Real move = admissible_move(room, c.rate);
    if (c.from_lower) {
      const Real up = std::max(c.bound + move, lowbo[c.v]);
      if (up < upbo[c.v]) {
        upbo[c.v] = up;
        tightened++;
      }
    } else {
      const Real low = std::min(c.bound - move, upbo[c.v]);
      if (low > lowbo[c.v]) {
        lowbo[c.v] = low;
        tightened++;
      }
    }
  }
  return tightened;
}
