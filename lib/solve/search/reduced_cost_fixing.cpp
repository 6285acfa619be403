// Reduced-cost fixing. At an optimal node with key z, row 0 of the basis
// inverse (y = e_0 B^-1) prices every column: d_j = y a_j, the rise of the
// stored objective per unit that a nonbasic column moves up from its lower
// bound (and -d_j per unit down from its upper bound). Every point of the
// node's region with the column t units away from its bound therefore has a
// key of at least z + |d_j| t / s_0 (s_0 the objective row's scale factor).
// A point is only worth finding when its key is at most `limit`, so an
// integer column can move at most floor((limit - z) s_0 / |d_j|) units: its
// far bound is pulled in to that. The cut holds for the node's whole
// subtree; at the root it holds for the whole search, and the root's
// reduced costs, kept, fix more with every better incumbent.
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

std::vector<ReducedCost> nonbasic_reduced_costs(const Real* upbo, const Real* lowbo) {
  std::vector<ReducedCost> out;
  if (Lp->cols_scaled) return out;  // moves would be in scaled units
  std::vector<Real> y(Rows + 1, 0);
  // The dual method keeps its own factor: the eta file is not the node's.
  if (!dual_method_row_prices(y.data())) {
    y[0] = 1;
    btran(y.data());
  }
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (!Must_be_int[v] || Basis[v] || lowbo[v] == upbo[v]) continue;
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    const bool at_lower = Lower[v] != 0;
    const Real rate = at_lower ? d : -d;
    if (rate > 0) out.push_back(ReducedCost{v, rate, at_lower});
  }
  return out;
}

void fix_by_reduced_costs(Real z, Real limit, const std::vector<ReducedCost>& costs,
                          const Real* upbo, const Real* lowbo, std::vector<BoundChange>& fixes) {
  const Real room = (limit - z) * (Lp->scaling_active ? Lp->scale[0] : 1);
  if (!(room >= 0)) return;
  for (const ReducedCost& r : costs) {
    const int v = r.v;
    const Real move = std::floor(static_cast<double>(room / r.rate + kMoveSlack));
    if (!(move < upbo[v] - lowbo[v])) continue;
    BoundChange c{v, static_cast<double>(lowbo[v]), static_cast<double>(upbo[v])};
    if (r.at_lower)
      c.upbo = static_cast<double>(lowbo[v] + move);
    else
      c.lowbo = static_cast<double>(upbo[v] - move);
    fixes.push_back(c);
  }
}

void fix_by_reduced_costs(Real z, Real limit, const Real* upbo, const Real* lowbo,
                          std::vector<BoundChange>& fixes) {
  if (!(limit - z >= 0)) return;
  fix_by_reduced_costs(z, limit, nonbasic_reduced_costs(upbo, lowbo), upbo, lowbo, fixes);
}
