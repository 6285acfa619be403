// Primal feasibility of a point: every column within its bounds and every
// row's activity a.x within [b - range, b], each with a tolerance of its
// own. A row's tolerance is kPrimalRelative times the sum of its terms
// |a_ij x_j| and |b| (the size of the numbers whose rounding the activity
// carries), plus a floor of kPrimalFloor times its largest |a_ij| (at most
// 1): a row of tiny coefficients is judged in its own units, never hidden
// under an absolute tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> activity_buf, terms_buf;

// Each row's largest |a_ij| (unscaled) and whether every entry is finite
// depend on the matrix alone, which stays as it is for a whole solve: they
// are formed once per solve (and again should the matrix change size), not
// at every node.
struct RowSizes {
  long solve = -1;
  const lp_model* lp = nullptr;
  const mat_entry* mat = nullptr;
  int rows = -1, non_zeros = -1;
  bool scaled = false;
  bool finite = true;  // every entry finite: a column at 0 adds nothing to any row
  std::vector<Real> largest;
};
RowSizes sizes;

void update_row_sizes(const Real* s) {
  const bool scaled = s != nullptr;
  if (sizes.solve == Solve_serial && sizes.lp == Lp && sizes.mat == Mat && sizes.rows == Rows &&
      sizes.non_zeros == Non_zeros && sizes.scaled == scaled)
    return;
  sizes.solve = Solve_serial;
  sizes.lp = Lp;
  sizes.mat = Mat;
  sizes.rows = Rows;
  sizes.non_zeros = Non_zeros;
  sizes.scaled = scaled;
  sizes.finite = true;
  Real* largest = stored::scratch(sizes.largest, Rows + 1);
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real a = std::fabs(stored::entry(k, i, Rows + j, s));
      largest[i] = std::max(largest[i], a);
      if (!stored::finite(a)) sizes.finite = false;
    }
}

bool within(Real x, Real low, Real up) {
  if (low > -Infinite && x < low - (kPrimalRelative * std::fabs(low) + kPrimalFloor)) return false;
  return !(up < Infinite && x > up + (kPrimalRelative * std::fabs(up) + kPrimalFloor));
}

bool integral(Real x, Real low, Real up, IntegerRule rule) {
  switch (rule) {
    case IntegerRule::ignore:
      return true;
    case IntegerRule::within_epsilon:
      return low == up || is_int(x);
    case IntegerRule::exact: {
      const Real nearest = std::round(static_cast<double>(x));
      return std::fabs(x - nearest) <= kIntegralTolerance * std::max<Real>(1, std::fabs(x));
    }
  }
  return false;
}

}  // namespace

bool verify_point(const Real* sol, const Real* upbo, const Real* lowbo, IntegerRule rule) {
  return stored::primal_feasible(sol, upbo, lowbo, rule, nullptr);
}

bool stored::primal_feasible(const Real* sol, const Real* upbo, const Real* lowbo, IntegerRule rule,
                             RowSums* sums) {
  const Real* s = stored::scale();
  Real* activity = stored::scratch(activity_buf, Rows + 1);
  Real* terms = stored::scratch(terms_buf, Rows + 1);
  update_row_sizes(s);
  const Real* largest = sizes.largest.data();
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real x = sol[v];
    if (!stored::finite(x)) return false;
    const Real low = stored::column_low(v, lowbo, s), up = stored::column_up(v, upbo, s);
    if (!within(x, low, up)) return false;
    if (Must_be_int[v] && !integral(x, lowbo[v], upbo[v], rule)) return false;
    if (x == 0 && sizes.finite) continue;  // most columns of a MILP node
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real a = stored::entry(k, i, v, s);
      activity[i] += a * x;
      terms[i] += std::fabs(a * x);
    }
  }
  for (int i = 1; i <= Rows; i++) {
    const Real b = stored::rhs(i, s), range = stored::range(i, s);
    const Real tol =
        kPrimalRelative * (terms[i] + std::fabs(b)) + kPrimalFloor * std::min<Real>(1, largest[i]);
    const Real slack = b - activity[i];  // the row's slack, in [0, range]
    if (!stored::finite(slack)) return false;
    if (slack < -tol) return false;
    if (range < Infinite && slack > range + tol + kPrimalRelative * range) return false;
  }
  if (sums != nullptr) *sums = RowSums{activity, terms};
  return true;
}
