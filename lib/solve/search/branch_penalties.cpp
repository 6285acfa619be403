// Branching penalties: lower bounds on the rise of the key in both
// children of a branch, read off the tableau row of the branching variable
// in the final basis of the node's LP before either child is solved.
//
// The row says x_v + sum alpha_w x_w = const over the nonbasic variables w.
// Moving w by t >= 0 away from the bound it lies at (sigma_w = +1 at the
// lower one, -1 at the upper one) changes x_v by -alpha_w sigma_w t and the
// key by |d_w| t (d_w its reduced cost). The down child needs x_v to fall
// by f, its fractional part, which only the w with alpha_w sigma_w > 0 can
// bring about: at a rise of at least f min |d_w| / (alpha_w sigma_w). The
// up child needs x_v to rise by 1 - f, from the w with alpha_w sigma_w < 0.
// Every other row and every far bound dropped, this bounds the child's LP.
// An integer point of the child moves an integer column w by a whole unit
// or not at all, so there the rise is also at least min(the continuous
// variables' rate times the distance, max(the LP's bound, the least |d_w|
// of a helping integer column)): the bound on every integer point below
// the child, which is what a node's key is.
//
// A child whose bound cannot beat the incumbent is never solved.
#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc.h"
#include "best_bound.h"
#include "dual_node.h"
#include "solver.h"

namespace {

// Each rise is shrunk by this share, so that rounding in the duals and the
// row can only weaken a bound, never lift it past what the child can reach.
constexpr Real kRiseShrink = 1e-6;

// What moving x_v in one direction costs, as far as its tableau row tells.
struct Rate {
  Real all = Infinite;         // least rise per unit of x_v
  Real continuous = Infinite;  // the same over the continuous variables
  Real whole_unit = Infinite;  // least rise of one unit of a helping integer column
  // The least rise of an integer point that moves x_v by `distance`: either
  // only continuous variables move it, or some integer column moves at
  // least a whole unit. No helper at all gives no bound (0): the child's
  // own LP says whether it is infeasible.
  Real rise(Real distance) const {
    if (!(all < Infinite)) return 0;
    const Real by_integer = std::max(distance * all, whole_unit);
    return std::min(continuous < Infinite ? distance * continuous : Infinite, by_integer);
  }
};

}  // namespace

bool branch_penalties(int v, Real f, const Real* upbo, const Real* lowbo, Real* down, Real* up) {
  *down = *up = 0;
  // Columns with factors would move x_v in their own units.
  if (Lp->cols_scaled || f <= 0 || f >= 1) return false;
  static std::vector<Real> alpha, y;
  resize_or_die(alpha, Sum + 1);
  resize_or_die(y, Rows + 1);
  if (!dual_method_tableau_row(v, alpha.data()) || !dual_method_row_prices(y.data())) return false;
  // Per direction: the least rise per unit of x_v over all nonbasic
  // variables and over the continuous ones (slacks included), and the least
  // rise of a whole unit's move of an integer column that can help.
  Rate rates[2];
  for (int w = 1; w <= Sum; w++) {
    // Every entry counts, however small: leaving one out could only raise
    // a bound past the truth.
    if (Basis[w] || alpha[w] == 0 || lowbo[w] == upbo[w]) continue;
    if (!std::isfinite(static_cast<double>(alpha[w]))) return false;
    Real d = 0;
    if (w <= Rows) {
      d = y[w];  // the slack's column is e_w
    } else {
      const int j = w - Rows;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    }
    if (!std::isfinite(static_cast<double>(d))) return false;
    const Real sigma = Lower[w] ? 1 : -1;
    const Real rise = std::max<Real>(0, sigma * d);
    const Real push = alpha[w] * sigma;  // x_v falls by push per unit moved
    // A free variable moves either way from where it lies: it helps both
    // children, at the rise of its reduced cost's size.
    const bool free = !(lowbo[w] > -Infinite) && !(upbo[w] < Infinite);
    for (int side = 0; side < 2; side++) {
      if (!free && side != (push > 0 ? 0 : 1)) continue;
      Rate& r = rates[side];
      const Real cost = free ? std::fabs(d) : rise;
      const Real rate = cost / std::fabs(push);
      r.all = std::min(r.all, rate);
      if (w > Rows && Must_be_int[w])
        r.whole_unit = std::min(r.whole_unit, cost);
      else
        r.continuous = std::min(r.continuous, rate);
    }
  }
  const Real down_rise = rates[0].rise(f) * (1 - kRiseShrink);
  const Real up_rise = rates[1].rise(1 - f) * (1 - kRiseShrink);
  if (!std::isfinite(static_cast<double>(down_rise)) || !std::isfinite(static_cast<double>(up_rise)))
    return false;
  // The prices and the row are in stored units: a scaled model's rates
  // are its objective row's factor times the key's.
  const Real unit = Lp->scaling_active ? Lp->scale[0] : 1;
  *down = down_rise / unit;
  *up = up_rise / unit;
  return true;
}
