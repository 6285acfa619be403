// Optimality of a point with its duals, on the stored form (minimise c.x
// over a.x + s = b, s in [0, range], x in [low, up]) unscaled. With the row
// multipliers pi (the caller's duals in the stored sign) every column has
// the reduced cost d_j = c_j - sum_i pi_i a_ij and every slack -pi_i:
//
// - dual feasibility: a reduced cost may be positive only where the
//   variable has a finite lower bound, negative only where it has a finite
//   upper one; one of the other sign passes as the rounding of a zero only
//   within kDualRelative of its terms (|c_j| + sum |pi_i a_ij|, plus a
//   floor), and so does a row's dual whose share in every column's reduced
//   cost it touches is that small;
// - complementary slackness: each variable with a reduced cost lies at the
//   bound it points to; what it lies away from, d_j (x_j - bound), summed
//   over all variables, is the duality gap, which must be within
//   kGapRelative of the terms of the primal and the dual objective;
// - the effect on the objective: what every reduced cost could still move
//   it by (|d_j| times the distance to the bound it points at, a row's
//   slack included, or where that bound is infinite times how far the
//   variable must go to change a row it enters by that row's own size) is
//   within kObjectiveEffect of the
//   objective's terms |c_j x_j|. The checks above judge each number against
//   its own terms; this one judges what they add up to where it matters: a
//   row's dual of 4e-11 with the wrong sign is a rounding to its row's
//   terms, but its slack has room to run to 3e12 and lower the objective
//   by a hundred, and duals of 150 on rows a point misses by 1e-6 of their
//   terms make a point look better than the optimum by 1e-5.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> pi_buf, share_buf, reduced_buf;

// The duality gap, summed as it goes: a variable at x in [low, up] with
// reduced cost d adds d (x - low) for d > 0, d (x - up) for d < 0, and the
// size of its term in the dual objective to the scale. A sign that points
// at an infinite bound adds nothing; the caller judges it (FALSE).
struct Gap {
  Real gap = 0;
  Real scale = 0;       // terms of both objectives
  Real dual = 0;        // the dual objective, pi.b and the bounds' terms
  Real dual_terms = 0;  // the sizes of its terms
  bool add(Real d, Real x, Real low, Real up) {
    if (d > 0) {
      if (!(low > -Infinite)) return false;
      gap += d * (x - low);
      term(d * low);
    } else if (d < 0) {
      if (!(up < Infinite)) return false;
      gap += d * (x - up);
      term(d * up);
    }
    return true;
  }
  void term(Real t) {
    dual += t;
    dual_terms += std::fabs(t);
    scale += std::fabs(t);
  }
};

// The floor of the dual tolerance: kDualFloor, shrunk with the largest cost.
Real floor_of(Real largest_cost) { return kDualFloor * std::min<Real>(1, largest_cost); }

// The same from the costs themselves, for a check that needs it before its
// pass over the columns has seen them all.
Real dual_floor(const Real* s) {
  Real largest = 0;
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr == 0)
        largest = std::max(largest, std::fabs(stored::entry(k, 0, Rows + j, s)));
  return floor_of(largest);
}

// Column j's reduced-cost terms |c_j| + sum_i |pi_i a_ij|.
Real column_size(int j, const Real* pi, const Real* s) {
  const int v = Rows + j;
  Real size = 0;
  for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
    const int i = Mat[k].row_nr;
    const Real a = stored::entry(k, i, v, s);
    size += std::fabs(i == 0 ? a : pi[i] * a);
  }
  return size;
}

// How far a reduced cost d could still move the objective from the point x
// in [low, up]: |d| times the distance to the bound its sign points at, or,
// where that bound is infinite, times `room`, the size of the numbers the
// variable moves with (how far it would have to go before its rounding is
// all the check can see).
Real reach(Real d, Real x, Real low, Real up, Real room) {
  if (d == 0) return 0;
  const Real bound = d > 0 ? low : up;
  const Real distance = std::fabs(bound) < Infinite ? std::fabs(x - bound) : room;
  return std::fabs(d) * distance;
}

// How far column j at x must move to change some row it enters by that
// row's own size (its terms and |b|), or |x| where that is farther: the
// distance a reduced cost pointing at an infinite bound is weighed by, as
// a slack's is by its row's size.
Real column_room(int j, Real x, const stored::RowSums& rows, const Real* s) {
  const int v = Rows + j;
  Real room = Infinite;
  for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
    const int i = Mat[k].row_nr;
    if (i == 0) continue;
    const Real a = std::fabs(stored::entry(k, i, v, s));
    if (a > 0) room = std::min(room, (rows.terms[i] + std::fabs(stored::rhs(i, s))) / a);
  }
  return room < Infinite ? std::max(room, std::fabs(x)) : std::fabs(x);
}

// Each row's largest share in the reduced-cost terms of the columns it
// touches, max_j |a_ij| / size_j.
void row_shares(const Real* pi, const Real* s, Real* share) {
  for (int j = 1; j <= Columns; j++) {
    const Real size = column_size(j, pi, s);
    if (!(size > 0)) continue;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0) share[i] = std::max(share[i], std::fabs(stored::entry(k, i, Rows + j, s)) / size);
    }
  }
}

}  // namespace

bool verify_optimum(const Real* sol, const Real* duals, const Real* upbo, const Real* lowbo) {
  return verify_optimum(sol, duals, upbo, lowbo, nullptr);
}

bool verify_optimum(const Real* sol, const Real* duals, const Real* upbo, const Real* lowbo,
                    Real* activity) {
  stored::RowSums rows;
  if (!stored::primal_feasible(sol, upbo, lowbo, IntegerRule::ignore, &rows)) return false;
  if (activity != nullptr) std::copy(rows.activity + 1, rows.activity + Rows + 1, activity + 1);
  const Real* s = stored::scale();
  Real* pi = stored::scratch(pi_buf, Rows + 1);
  const short* negated = Lp->row_negated.data();
  for (int i = 1; i <= Rows; i++) {
    pi[i] = negated[i] == negated[0] ? duals[i] : -duals[i];
    if (!stored::finite(pi[i])) return false;
  }
  // A reduced cost whose sign points at an infinite bound passes only as
  // the rounding of a zero; its tolerance needs the column's terms and the
  // floor, formed only then (rarely).
  Real floor = -1;
  Real largest_cost = 0;  // what dual_floor finds, gathered by the pass below
  Real primal = 0;  // c.x
  Real cost_terms = 0;  // sum of |c_j x_j|
  Real effect = 0;      // what the reduced costs could still move the objective by
  Gap g;
  // The reduced costs first, in a pass of their own: the pass below keeps
  // a dozen sums in Real, more than the registers hold.
  Real* reduced = stored::scratch(reduced_buf, Columns + 1);
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    // A column fixed at 0 and standing there adds nothing to any sum below,
    // whatever its reduced cost (most of a MILP node's columns).
    if (sol[v] == 0 && lowbo[v] == 0 && upbo[v] == 0) {
      reduced[j] = 0;
      continue;
    }
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      const Real a = stored::entry(k, i, v, s);
      if (i == 0)
        d += a;
      else
        d -= pi[i] * a;
    }
    reduced[j] = d;
  }
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real x = sol[v];
    const Real d = reduced[j];
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      if (Mat[k].row_nr != 0) continue;
      const Real a = stored::entry(k, 0, v, s);
      largest_cost = std::max(largest_cost, std::fabs(a));
      primal += a * x;
      g.scale += std::fabs(a * x);
      cost_terms += std::fabs(a * x);
    }
    const Real low = stored::column_low(v, lowbo, s), up = stored::column_up(v, upbo, s);
    const bool open = d != 0 && !(std::fabs(d > 0 ? low : up) < Infinite);
    effect += reach(d, x, low, up, open ? column_room(j, x, rows, s) : 0);
    if (g.add(d, x, low, up)) continue;
    if (floor < 0) floor = dual_floor(s);
    if (std::fabs(d) > kDualRelative * column_size(j, pi, s) + floor) return false;
  }
  Real* share = nullptr;
  for (int i = 1; i <= Rows; i++) {
    const Real b = stored::rhs(i, s);
    const Real slack = std::max<Real>(0, b - rows.activity[i]);
    effect += reach(-pi[i], b - rows.activity[i], 0, stored::range(i, s), rows.terms[i] + std::fabs(b));
    g.scale += std::fabs(pi[i]) * rows.terms[i];
    g.term(pi[i] * b);
    if (g.add(-pi[i], slack, 0, stored::range(i, s))) continue;
    // A row's dual of the wrong sign: negligible only where its share in
    // every column's reduced cost it touches is.
    if (share == nullptr) {
      share = stored::scratch(share_buf, Rows + 1);
      row_shares(pi, s, share);
      if (floor < 0) floor = floor_of(largest_cost);
    }
    const Real tol = (share[i] > 0 ? kDualRelative / share[i] : 0) + floor;
    if (std::fabs(pi[i]) > tol) return false;
  }
  // The two objectives agree, to kObjectiveAgreement of their size and the
  // rounding of the dual's own terms (not of the point's, which a point
  // whose columns run off in opposite directions would inflate at will).
  if (!(std::fabs(primal - g.dual) <=
        kObjectiveAgreement * std::max(std::fabs(primal), std::fabs(g.dual)) +
            kGapRelative * g.dual_terms))
    return false;
  // Both with the floor of the dual check: an objective of 1e-4 whose
  // columns lie at 0 has terms of that size, and a gap of 1e-11 is the
  // rounding of costs of 1e4 there, not a better point.
  if (floor < 0) floor = floor_of(largest_cost);
  if (!(effect <= kObjectiveEffect * cost_terms + kEffectRounding * g.scale + floor)) return false;
  return g.gap <= kGapRelative * g.scale + floor;
}
