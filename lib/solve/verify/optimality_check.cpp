// Optimality of a point with its duals, on the stored form (minimise c.x
// over a.x + s = b, s in [0, range], x in [low, up]) unscaled. With the row
// multipliers pi (the caller's duals in the stored sign) every column has
// the reduced cost d_j = c_j - sum_i pi_i a_ij and every slack -pi_i:
//
// - dual feasibility: a reduced cost may be positive only where the
//   variable has a finite lower bound, negative only where it has a finite
//   upper one; one within kDualRelative of its terms (|c_j| + sum |pi_i
//   a_ij|) counts as zero, and so does a row's dual whose share in every
//   column's reduced cost it touches is that small;
// - complementary slackness: each variable with a reduced cost lies at the
//   bound it points to; what it lies away from, d_j (x_j - bound), summed
//   over all variables, is the duality gap, which must be within
//   kGapRelative of the terms of the primal and the dual objective.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> pi_buf, share_buf;

struct Gap {
  Real gap = 0;    // sum of d (x - bound)
  Real scale = 0;  // terms of both objectives
  bool feasible = true;
  // A variable at x in [low, up] with reduced cost d and tolerance tol.
  void add(Real d, Real tol, Real x, Real low, Real up) {
    if (d > tol) {
      if (!(low > -Infinite)) feasible = false;
      else {
        gap += d * (x - low);
        scale += std::fabs(d * low);
      }
    } else if (d < -tol) {
      if (!(up < Infinite)) feasible = false;
      else {
        gap += d * (x - up);
        scale += std::fabs(d * up);
      }
    }
  }
};

}  // namespace

bool verify_optimum(const Real* sol, const Real* duals, const Real* upbo, const Real* lowbo) {
  stored::RowSums rows;
  if (!stored::primal_feasible(sol, upbo, lowbo, IntegerRule::ignore, &rows)) return false;
  const Real* s = stored::scale();
  Real* pi = stored::scratch(pi_buf, Rows + 1);
  Real* share = stored::scratch(share_buf, Rows + 1);  // max_j |a_ij| / T_j
  const short* negated = Lp->row_negated.data();
  // A row's share in the columns' reduced costs is needed only where its
  // dual has a sign its range does not allow (pi > 0 without a lower side).
  bool shares_needed = false;
  for (int i = 1; i <= Rows; i++) {
    pi[i] = negated[i] == negated[0] ? duals[i] : -duals[i];
    if (!stored::finite(pi[i])) return false;
    if (pi[i] > 0 && !(stored::range(i, s) < Infinite)) shares_needed = true;
  }
  Real largest_cost = 0;
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr == 0)
        largest_cost = std::max(largest_cost, std::fabs(stored::entry(k, 0, Rows + j, s)));
  const Real floor = kDualFloor * std::min<Real>(1, largest_cost);
  Gap g;
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real x = sol[v];
    Real d = 0, size = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      const Real a = stored::entry(k, i, v, s);
      if (i == 0) {
        d += a;
        size += std::fabs(a);
        g.scale += std::fabs(a * x);
        continue;
      }
      d -= pi[i] * a;
      size += std::fabs(pi[i] * a);
    }
    if (shares_needed && size > 0) {
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
        const int i = Mat[k].row_nr;
        if (i != 0) share[i] = std::max(share[i], std::fabs(stored::entry(k, i, v, s)) / size);
      }
    }
    g.add(d, kDualRelative * size + floor, x, stored::column_low(v, lowbo, s),
          stored::column_up(v, upbo, s));
    if (!g.feasible) return false;
  }
  for (int i = 1; i <= Rows; i++) {
    const Real b = stored::rhs(i, s);
    const Real slack = std::max<Real>(0, b - rows.activity[i]);
    const Real tol = (share[i] > 0 ? kDualRelative / share[i] : 0) + floor;
    g.add(-pi[i], tol, slack, 0, stored::range(i, s));
    if (!g.feasible) return false;
    g.scale += std::fabs(pi[i]) * (rows.terms[i] + std::fabs(b));
  }
  return g.gap <= kGapRelative * g.scale;
}
