// Scaling: one factor per row r(i) and per column c(j), chosen so that the
// stored magnitudes lie near 1. While scaling_active is TRUE an entry is
// stored as a(i,j) r(i) c(j), a right-hand side as b(i) r(i), a column bound
// as l(j) / c(j) (0 and an infinite upper bound unchanged), and a row's range
// as R(i) r(i), in the units of its scaled row: left unscaled, a range would
// stand for R(i) / r(i) of the model's own, and a scaled model would solve a
// different problem. A column value x' of the scaled model stands for
// x' c(j).
//
// Each factor is the reciprocal of the geometric mean of the smallest and
// largest magnitude in its row or column; one sweep, rows before columns,
// and no column pass at all when some column is integer.
#include <cmath>

#include "alloc.h"
#include "tabmodel.h"

namespace {

// Smallest and largest nonzero magnitude per row, over all stored entries.
void row_magnitudes(const lp_model* lp, std::vector<Real>& smallest, std::vector<Real>& largest) {
  for (int i = 0; i <= lp->rows; i++) {
    smallest[i] = lp->infinite;
    largest[i] = 0;
  }
  for (int k = 0; k < lp->non_zeros; k++) {
    const Real a = std::fabs(lp->mat[k].value);
    if (a == 0) continue;
    const int i = lp->mat[k].row_nr;
    if (a < smallest[i]) smallest[i] = a;
    if (a > largest[i]) largest[i] = a;
  }
}

// Multiplies every column's bounds back by (or divides them by) its factor.
void scale_column_bounds(lp_model* lp, const Real* factor_of_column, bool divide) {
  for (int j = 1; j <= lp->columns; j++) {
    const int v = lp->rows + j;
    const Real f = factor_of_column[j];
    if (lp->orig_lowbo[v] != 0)
      lp->orig_lowbo[v] = divide ? lp->orig_lowbo[v] / f : lp->orig_lowbo[v] * f;
    if (lp->orig_upbo[v] != lp->infinite)
      lp->orig_upbo[v] = divide ? lp->orig_upbo[v] / f : lp->orig_upbo[v] * f;
  }
}

void divide_entries_by_column_factors(lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++) {
    const Real f = lp->scale[lp->rows + j];
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) lp->mat[k].value /= f;
  }
}

}  // namespace

Real minmax_to_scale(Real min, Real max) {
  if (min == 0 || max == 0) return 1;
  // The logarithms and the power in double precision, the rest in Real.
  const Real half = (static_cast<Real>(std::log10(static_cast<double>(min))) +
                     static_cast<Real>(std::log10(static_cast<double>(max)))) /
                    2;
  return 1 / static_cast<Real>(std::pow(10.0, static_cast<double>(half)));
}

void auto_scale(lp_model* lp) {
  if (!lp->scaling_active) {
    allocate_or_die([&] {
      lp->scale.assign(lp->sum_alloc + 1, 0);
      return 0;
    });
    for (int i = 0; i <= lp->sum; i++) lp->scale[i] = 1;
  }

  std::vector<Real> smallest = allocate_or_die([&] { return std::vector<Real>(lp->rows + 1); });
  std::vector<Real> largest = allocate_or_die([&] { return std::vector<Real>(lp->rows + 1); });
  std::vector<Real> change = allocate_or_die([&] { return std::vector<Real>(lp->sum + 1); });

  // Row pass.
  row_magnitudes(lp, smallest, largest);
  for (int i = 0; i <= lp->rows; i++) {
    change[i] = minmax_to_scale(smallest[i], largest[i]);
    lp->scale[i] *= change[i];
    lp->orig_rh[i] *= change[i];
    if (i > 0 && lp->orig_upbo[i] != lp->infinite) lp->orig_upbo[i] *= change[i];
  }
  for (int k = 0; k < lp->non_zeros; k++) lp->mat[k].value *= change[lp->mat[k].row_nr];

  bool has_integer = false;
  for (int j = 1; j <= lp->columns; j++)
    if (lp->must_be_int[lp->rows + j]) has_integer = true;
  if (has_integer) {
    lp->scaling_active = TRUE;
    lp->eta_ok = FALSE;
    return;
  }

  // Column pass, on the row-scaled values.
  Real* column_change = change.data() + lp->rows;  // [1..columns]
  for (int j = 1; j <= lp->columns; j++) {
    Real lo = lp->infinite;
    Real hi = 0;
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const Real a = std::fabs(lp->mat[k].value);
      if (a == 0) continue;
      if (a < lo) lo = a;
      if (a > hi) hi = a;
    }
    column_change[j] = minmax_to_scale(lo, hi);
    lp->scale[lp->rows + j] *= column_change[j];
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) lp->mat[k].value *= column_change[j];
  }
  scale_column_bounds(lp, column_change, true);

  lp->cols_scaled = TRUE;
  lp->scaling_active = TRUE;
  lp->eta_ok = FALSE;
}

// A model that was never scaled has no column factors to undo.
void unscale_columns(lp_model* lp) {
  if (!lp->scaling_active) return;
  divide_entries_by_column_factors(lp);
  scale_column_bounds(lp, lp->scale.data() + lp->rows, false);
  for (int v = lp->rows + 1; v <= lp->sum; v++) lp->scale[v] = 1;
  lp->cols_scaled = FALSE;
  lp->eta_ok = FALSE;
}

void unscale(lp_model* lp) {
  if (!lp->scaling_active) return;
  divide_entries_by_column_factors(lp);
  scale_column_bounds(lp, lp->scale.data() + lp->rows, false);
  for (int k = 0; k < lp->non_zeros; k++) lp->mat[k].value /= lp->scale[lp->mat[k].row_nr];
  for (int i = 0; i <= lp->rows; i++) {
    lp->orig_rh[i] /= lp->scale[i];
    if (i > 0 && lp->orig_upbo[i] != lp->infinite) lp->orig_upbo[i] /= lp->scale[i];
  }
  lp->scale.clear();
  lp->scale.shrink_to_fit();
  lp->scaling_active = FALSE;
  lp->cols_scaled = FALSE;
  lp->eta_ok = FALSE;
}
