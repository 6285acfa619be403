// Unboundedness of an LP: a feasible point and a ray, a direction r of the
// columns with c.r < 0 (the stored objective, minimised) that no row and no
// bound stops. Along r a row's slack moves by -(a.r): a row with a finite
// range (an equality, a ranged row) needs a.r = 0, a <= row a.r <= 0; a
// column may increase only without an upper bound, decrease only without a
// lower one. A row's tolerance is kCertificateRelative of what the ray's
// largest entry would move it by (sum_j |a_ij| max_j |r_j|): the rounding
// of the basic columns' entries, which should be 0 where their rows hold
// them, is of that size. The objective must fall by more than its own such
// tolerance, and by more than kRayObjective of its own terms |c_j r_j|: a
// fall that is the rounding of terms that cancel (the two halves of a free
// column moving together) proves nothing. An entry within kRayNegligible
// of the ray's largest that points at a finite bound is the rounding of a
// zero (a basic column that stays put), read two ways:
// - as a zero: the ray without such entries is checked as above, a proof
//   of its own;
// - as the factor formed it: the rows are checked on the ray with it
//   (where a row that the tiny entry balanced is missed without it), and
//   then the objective must fall by Infinite before the first such column
//   reaches its bound: a ray that some bound stops short of that proves an
//   optimum far out (-1e7 on a random model whose rays all carried such
//   entries), not an unbounded LP.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> move_buf, stopped_buf, terms_buf;

// The rows hold along the ray whose row moves are move[] (terms[] the
// sizes of their entries, largest the ray's largest entry).
bool rows_hold(const Real* move, const Real* terms, Real largest, const Real* s) {
  for (int i = 1; i <= Rows; i++) {
    const Real tol = kCertificateRelative * terms[i] * largest;
    if (move[i] > tol) return false;
    if (stored::range(i, s) < Infinite && move[i] < -tol) return false;
  }
  return true;
}

bool objective_falls(Real fall, Real terms, Real largest, Real cost_terms) {
  return fall < -kCertificateRelative * terms * largest && fall < -kRayObjective * cost_terms;
}

}  // namespace

bool verify_unboundedness(const Real* sol, const Real* ray, const Real* upbo, const Real* lowbo) {
  if (!verify_point(sol, upbo, lowbo, IntegerRule::ignore)) return false;
  const Real* s = stored::scale();
  Real* move = stored::scratch(move_buf, Rows + 1);        // without the negligible entries
  Real* stopped = stored::scratch(stopped_buf, Rows + 1);  // theirs alone
  Real* terms = stored::scratch(terms_buf, Rows + 1);
  Real largest = 0;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!stored::finite(ray[v])) return false;
    largest = std::max(largest, std::fabs(ray[v]));
  }
  if (largest == 0) return false;
  const Real negligible = kRayNegligible * largest;
  Real cost_terms = 0;    // sum of |c_j r_j|
  bool blocked_any = false;
  Real reach = Infinite;  // how far along the ray the first negligible entry's bound lies
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real r = ray[v];
    if (r == 0) continue;
    const bool blocked = r > 0 ? stored::column_up(v, upbo, s) < Infinite
                               : stored::column_low(v, lowbo, s) > -Infinite;
    if (blocked && std::fabs(r) > negligible) return false;
    if (blocked) {
      const Real room = r > 0 ? stored::column_up(v, upbo, s) - sol[v]
                              : sol[v] - stored::column_low(v, lowbo, s);
      reach = std::min(reach, std::max<Real>(room, 0) / std::fabs(r));
      blocked_any = true;
    }
    Real* into = blocked ? stopped : move;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      const Real t = stored::entry(k, i, v, s) * r;
      if (i == 0 && !blocked) cost_terms += std::fabs(t);
      into[i] += t;
      if (!blocked) terms[i] += std::fabs(stored::entry(k, i, v, s));
    }
  }
  if (rows_hold(move, terms, largest, s) && objective_falls(move[0], terms[0], largest, cost_terms))
    return true;
  if (!blocked_any) return false;
  for (int i = 0; i <= Rows; i++) move[i] += stopped[i];
  return rows_hold(move, terms, largest, s) &&
         objective_falls(move[0], terms[0], largest, cost_terms) && !(-move[0] * reach < Infinite);
}
