// Infeasibility of an LP from a Farkas certificate: multipliers y on the
// rows (a.x + s = b in the stored form) give one combined equation
// sum_j g_j x_j + sum_i y_i s_i = y.b with g_j = sum_i y_i a_ij. Over the
// box of the column bounds and the slacks' ranges its left side lies in
// [L, U]; when y.b lies outside by more than kCertificateRelative of the
// terms involved, no point satisfies the rows, and the LP is infeasible.
// A g_j within kCertificateRelative of its terms (sum_i |y_i a_ij|) is
// taken for the zero it would be without rounding where the bound it
// needs is infinite.
//
// A second, finer reading proves what lies outside by less: the margin
// kFarkasFineMargin of the terms is still a thousand times the rounding
// of the check's own sums in Real, but no g_j at an infinite bound passes
// as a zero there. (A g_j of 4e-20 of its terms is the rounding of a zero,
// yet its column need move only a finite way to close a gap of 1e-11 of
// the terms: a random LP that is unbounded in rational arithmetic was
// called infeasible that way.) Random models whose rows
// contradict each other by 1e-11 of their terms (the rounding of their
// twelve-digit numbers) are infeasible in rational arithmetic, and only
// the finer reading proves it.
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> y_buf;

// One side of the combined equation's range over the box: its value (may
// be infinite) and the size of its terms.
struct Side {
  Real zero;  // a c within this share of its terms counts as 0 at an infinite bound
  Real value = 0, size = 0;
  bool infinite = false;
  explicit Side(Real zero_share) : zero(zero_share) {}
  // The extreme of c t over t in [low, up] towards this side (+1: the
  // largest, -1: the smallest); c_size the size of c's terms.
  void add(Real c, Real c_size, Real low, Real up, int toward) {
    if (c == 0) return;
    const Real t = (c > 0) == (toward > 0) ? up : low;
    if (!(std::fabs(t) < Infinite)) {
      if (std::fabs(c) <= zero * c_size) return;
      infinite = true;
      return;
    }
    value += c * t;
    size += c_size * std::fabs(t);
  }
};

}  // namespace

bool verify_infeasibility(const Real* y_caller, const Real* upbo, const Real* lowbo) {
  const Real* s = stored::scale();
  Real* y = stored::scratch(y_buf, Rows + 1);
  Real beta = 0, beta_size = 0;
  for (int i = 1; i <= Rows; i++) {
    y[i] = stored::stored_sign(i) * y_caller[i];
    if (!stored::finite(y[i])) return false;
    const Real b = stored::rhs(i, s);
    beta += y[i] * b;
    beta_size += std::fabs(y[i] * b);
  }
  // The coarse reading (kCertificateRelative) and the fine one, side by side.
  Side low(kCertificateRelative), high(kCertificateRelative);
  Side fine_low(0), fine_high(0);
  auto add = [&](Real c, Real c_size, Real l, Real u) {
    low.add(c, c_size, l, u, -1);
    high.add(c, c_size, l, u, +1);
    fine_low.add(c, c_size, l, u, -1);
    fine_high.add(c, c_size, l, u, +1);
  };
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real l = stored::column_low(v, lowbo, s), u = stored::column_up(v, upbo, s);
    // A column fixed at 0 adds nothing to either side (most of a MILP node's).
    if (l == 0 && u == 0) continue;
    Real g = 0, size = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real t = y[i] * stored::entry(k, i, v, s);
      g += t;
      size += std::fabs(t);
    }
    add(g, size, l, u);
  }
  for (int i = 1; i <= Rows; i++) add(y[i], std::fabs(y[i]), 0, stored::range(i, s));
  auto outside = [beta, beta_size](const Side& below, const Side& above, Real margin) {
    if (!below.infinite && beta < below.value - margin * (below.size + beta_size)) return true;
    return !above.infinite && beta > above.value + margin * (above.size + beta_size);
  };
  return outside(low, high, kCertificateRelative) ||
         outside(fine_low, fine_high, kFarkasFineMargin);
}
