// The current model as the checks read it: the stored form (every row
// a.x + s = b with its slack s in [0, range], >= rows and a maximised
// objective negated, so the objective is minimised) with the scale factors
// taken out, in Real. Internal to the checks.
#ifndef TABMODEL_STORED_MODEL_H
#define TABMODEL_STORED_MODEL_H

#include <cmath>
#include <vector>

#include "alloc.h"
#include "tabmodel.h"
#include "verify.h"

namespace stored {

inline const Real* scale() { return Lp->scaling_active ? Lp->scale.data() : nullptr; }

// Entry k of the matrix (row i, variable v) unscaled.
inline Real entry(int k, int i, int v, const Real* s) {
  return s ? Mat[k].value / (s[i] * s[v]) : Mat[k].value;
}
inline Real rhs(int i, const Real* s) { return s ? Orig_rh[i] / s[i] : Orig_rh[i]; }
// The slack's upper bound: Infinite for a <= row, 0 for an equality.
inline Real range(int i, const Real* s) {
  const Real r = Orig_upbo[i];
  return s && r < Infinite ? r / s[i] : r;
}
inline Real column_low(int v, const Real* lowbo, const Real* s) {
  const Real l = lowbo[v];
  return s && l > -Infinite ? l * s[v] : l;
}
inline Real column_up(int v, const Real* upbo, const Real* s) {
  const Real u = upbo[v];
  return s && u < Infinite ? u * s[v] : u;
}
// A row of the caller's layout in the stored sign.
inline Real stored_sign(int i) { return Lp->row_negated[i] ? -1 : 1; }

inline bool finite(Real x) { return std::isfinite(static_cast<double>(x)); }

// Scratch vectors of the checks, grown through the allocation helpers.
inline Real* scratch(std::vector<Real>& v, int n) {
  if (static_cast<int>(v.size()) < n) resize_or_die(v, n);
  std::fill(v.begin(), v.begin() + n, Real(0));
  return v.data();
}

// The rows' activities a.x and the sums of their terms |a_ij x_j|, as the
// primal check formed them ([0..Rows], valid until the next check).
struct RowSums {
  const Real* activity;
  const Real* terms;
};

// verify_point, leaving the rows' sums in *sums (when not null) for a check
// that goes on from the point.
bool primal_feasible(const Real* sol, const Real* upbo, const Real* lowbo, IntegerRule rule,
                     RowSums* sums);

}  // namespace stored

#endif  // TABMODEL_STORED_MODEL_H
