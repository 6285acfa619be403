// The check that every optimum passes before it is reported: the point
// against the model as the caller built it, unscaled, in the stored sign
// (>= rows negated, so every row reads a.x <= b, with a range of Upbo above
// for ranged rows and 0 for equalities).
//
// A row's tolerance is relative to its size: kRowTolerance times
// 1 + |b| + max_j |a_ij| * max_j |x_j| over the row's entries, which allows
// for the rounding a point of that magnitude carries but not for a point
// that misses the row (an ill-conditioned final basis). A column's
// tolerance is kBoundTolerance times 1 + |bound|, in the units the solver
// works in; an integer column must lie within Epsilon of an integer unless
// its bounds fix it (the search reports and accepts such a column).
#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc.h"
#include "matrix_copies.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

constexpr Real kRowTolerance = 5e-7;
constexpr Real kBoundTolerance = 1e-6;

std::vector<Real> activity, row_value;

// Each row's largest |a_ij|, in the units the check works in, depends on the
// matrix and its scale factors only, which stay as they are for the whole of
// a solve: it is formed once per solve (per rebuild of the matrix copies)
// instead of at every node.
struct RowSizes {
  long generation = -1;
  const lp_model* lp = nullptr;
  bool scaled = false;
  bool finite = true;  // every a_ij finite, so a zero x adds nothing to any row
  std::vector<Real> size;
};
RowSizes sizes;

// Entry k (row i, variable v) in the model's own units: the scale factors
// taken out again where the model is scaled (scale is null where not).
inline Real entry_as_read(int k, int i, int v, const Real* scale) {
  return scale ? Mat[k].value / (scale[i] * scale[v]) : Mat[k].value;
}

void update_row_sizes(bool scaled, const Real* scale) {
  const long generation = matrix_copies_generation();
  if (sizes.generation == generation && sizes.lp == Lp && sizes.scaled == scaled) return;
  sizes.generation = generation;
  sizes.lp = Lp;
  sizes.scaled = scaled;
  sizes.finite = true;
  if (static_cast<int>(sizes.size.size()) < Rows + 1) resize_or_die(sizes.size, Rows + 1);
  std::fill(sizes.size.begin(), sizes.size.begin() + Rows + 1, 0);
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real a = entry_as_read(k, i, v, scale);
      sizes.size[i] = std::max(sizes.size[i], std::fabs(a));
      if (!std::isfinite(static_cast<double>(a))) sizes.finite = false;
    }
  }
}

bool within_bounds(Real x, Real low, Real up, Real unit) {
  if (x < low - kBoundTolerance * unit * (1 + std::fabs(low))) return false;
  return up >= Infinite || x <= up + kBoundTolerance * unit * (1 + std::fabs(up));
}

}  // namespace

bool point_satisfies_model(const Real* sol, const Real* upbo, const Real* lowbo, bool integers) {
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  update_row_sizes(scaled, scale);
  const Real* row_size = sizes.size.data();
  if (static_cast<int>(activity.size()) < Rows + 1) {
    resize_or_die(activity, Rows + 1);
    resize_or_die(row_value, Rows + 1);
  }
  std::fill(activity.begin(), activity.begin() + Rows + 1, 0);
  std::fill(row_value.begin(), row_value.begin() + Rows + 1, 0);

  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real x = sol[v];
    if (!std::isfinite(static_cast<double>(x))) return false;
    const Real unit = scaled ? std::max(Real(1), scale[v]) : 1;
    Real low = lowbo[v], up = upbo[v];
    if (scaled) {
      low *= scale[v];
      if (up < Infinite) up *= scale[v];
    }
    if (!within_bounds(x, low, up, unit)) return false;
    if (integers && Must_be_int[v] && lowbo[v] != upbo[v] && !is_int(x)) return false;
    // With finite entries a zero x adds a zero term (+0 or -0) to each
    // activity, which changes no sum that starts at +0, and a magnitude of 0
    // to a maximum that starts at 0: most columns of a MILP node.
    if (x == 0 && sizes.finite) continue;
    const Real magnitude = std::fabs(x);
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0) continue;
      const Real a = entry_as_read(k, i, v, scale);
      activity[i] += a * x;
      row_value[i] = std::max(row_value[i], magnitude);
    }
  }
  for (int i = 1; i <= Rows; i++) {
    const Real b = scaled ? Orig_rh[i] / scale[i] : Orig_rh[i];
    Real range = Orig_upbo[i];
    if (scaled && range < Infinite) range /= scale[i];
    const Real tol = kRowTolerance * (1 + std::fabs(b) + row_size[i] * row_value[i]);
    const Real slack = b - activity[i];
    if (!std::isfinite(static_cast<double>(slack))) return false;
    if (slack < -tol) return false;
    if (range < Infinite && slack > range + tol) return false;
  }
  return true;
}
