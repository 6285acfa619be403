// The compact copies of the matrix. Row copy: row i's entries are
// positions row_start[i] .. row_start[i + 1] - 1, with their columns in
// row_col, rows 0..Rows, within a row by column and, for one column, in
// storage order. Column copy: column j's entries are Col_end[j - 1] ..
// Col_end[j] - 1 as in the model, with their rows in col_row. Values are
// held as double when every one is exactly a double, else as Real.
#include "matrix_copies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc.h"
#include "solver.h"

namespace {

struct MatrixCopies {
  const lp_model* lp = nullptr;  // the model mirrored
  int rows = -1, columns = -1, non_zeros = -1;
  bool as_double = false;                    // values held in the *_d arrays
  bool row_walk_ok = false;                  // finite values, every column in row order
  std::vector<int> row_start;                // [0..rows + 1]
  std::vector<int> row_col;                  // [0..non_zeros - 1]
  std::vector<int> col_row;                  // [0..non_zeros - 1]
  std::vector<double> row_val_d, col_val_d;  // [0..non_zeros - 1]
  std::vector<Real> row_val_l, col_val_l;    // [0..non_zeros - 1]
  std::vector<Real> scratch[2];              // [0..columns], +0 between uses
  std::vector<double> y_hi, y_lo;            // [0..rows] y split for the column walk
  std::vector<double> y2_hi, y2_lo;          // [0..rows] a second y, for the paired walk
};
MatrixCopies mc;
long generation = 0;

template <class V>
void fill(const lp_model* lp, std::vector<V>& row_val, std::vector<V>& col_val) {
  const int nz = lp->non_zeros;
  resize_or_die(col_val, nz);
  for (int k = 0; k < nz; k++) {
    mc.col_row[k] = lp->mat[k].row_nr;
    col_val[k] = static_cast<V>(lp->mat[k].value);
  }
  if (!mc.row_walk_ok) return;
  resize_or_die(row_val, nz);
  mc.row_start.assign(lp->rows + 2, 0);
  for (int k = 0; k < nz; k++) mc.row_start[lp->mat[k].row_nr + 1]++;
  for (int i = 0; i <= lp->rows; i++) mc.row_start[i + 1] += mc.row_start[i];
  std::vector<int> next(mc.row_start.begin(), mc.row_start.end() - 1);
  for (int j = 1; j <= lp->columns; j++) {
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const int p = next[lp->mat[k].row_nr]++;
      mc.row_col[p] = j;
      row_val[p] = static_cast<V>(lp->mat[k].value);
    }
  }
}

// Rows whose y is nonzero hold fewer than a third of the entries: the row
// walk's scattered updates cost about three times a column walk's entry.
bool row_walk_pays(const Real* y) {
  if (!mc.row_walk_ok) return false;
  long long touched = 0;
  const long long limit = mc.non_zeros / 3;
  for (int i = 0; i <= mc.rows; i++)
    if (!is_zero(y[i]) && (touched += mc.row_start[i + 1] - mc.row_start[i]) >= limit) return false;
  return true;
}

template <class V>
void walk_rows(const V* value, const Real* y, Real* acc, bool skip_fixed) {
  const int* start = mc.row_start.data();
  const int* col = mc.row_col.data();
  for (int i = 0; i <= mc.rows; i++) {
    if (is_zero(y[i])) continue;
    const Real yi = y[i];
    for (int k = start[i]; k < start[i + 1]; k++) acc[col[k]] += yi * static_cast<Real>(value[k]);
  }
  for (int j = 1; j <= mc.columns; j++) {
    const int v = mc.rows + j;
    if (Basis[v] || (skip_fixed && Upbo[v] <= 0)) set_plus_zero(acc[j]);
  }
}

// y_i held as the pair of doubles hi + lo that sums to it exactly: two
// 64-bit loads and an addition cost less than one 80-bit load.
struct SplitY {
  const double* hi;
  const double* lo;
  Real operator[](int i) const { return static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]); }
};

template <class V, class Y>
Real column_product(const V* value, const int* row, const Y& y, int begin, int end) {
  Real d = 0;
  for (int k = begin; k < end; k++) d += y[row[k]] * static_cast<Real>(value[k]);
  return d;
}

// Four columns' products at once: each sum is a chain of dependent
// additions, and four independent chains keep the floating-point unit
// busy. Every column still adds its own terms in its own order.
template <class V, class Y>
void four_column_products(const V* value, const int* row, const Y& y, const int* cols, Real* acc) {
  int k0 = Col_end[cols[0] - 1], k1 = Col_end[cols[1] - 1];
  int k2 = Col_end[cols[2] - 1], k3 = Col_end[cols[3] - 1];
  const int e0 = Col_end[cols[0]], e1 = Col_end[cols[1]];
  const int e2 = Col_end[cols[2]], e3 = Col_end[cols[3]];
  const int common = std::min(std::min(e0 - k0, e1 - k1), std::min(e2 - k2, e3 - k3));
  Real d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  for (int t = 0; t < common; t++) {
    d0 += y[row[k0 + t]] * static_cast<Real>(value[k0 + t]);
    d1 += y[row[k1 + t]] * static_cast<Real>(value[k1 + t]);
    d2 += y[row[k2 + t]] * static_cast<Real>(value[k2 + t]);
    d3 += y[row[k3 + t]] * static_cast<Real>(value[k3 + t]);
  }
  k0 += common, k1 += common, k2 += common, k3 += common;
  for (; k0 < e0; k0++) d0 += y[row[k0]] * static_cast<Real>(value[k0]);
  for (; k1 < e1; k1++) d1 += y[row[k1]] * static_cast<Real>(value[k1]);
  for (; k2 < e2; k2++) d2 += y[row[k2]] * static_cast<Real>(value[k2]);
  for (; k3 < e3; k3++) d3 += y[row[k3]] * static_cast<Real>(value[k3]);
  acc[cols[0]] = d0;
  acc[cols[1]] = d1;
  acc[cols[2]] = d2;
  acc[cols[3]] = d3;
}

template <class V, class Y>
void walk_columns(const V* value, const Y& y, Real* acc, bool skip_fixed) {
  const int* row = mc.col_row.data();
  int cols[4];
  int pending = 0;
  for (int j = 1; j <= mc.columns; j++) {
    const int v = mc.rows + j;
    if (Basis[v] || (skip_fixed && Upbo[v] <= 0)) continue;
    cols[pending++] = j;
    if (pending == 4) {
      four_column_products(value, row, y, cols, acc);
      pending = 0;
    }
  }
  for (int p = 0; p < pending; p++)
    acc[cols[p]] = column_product(value, row, y, Col_end[cols[p] - 1], Col_end[cols[p]]);
}

// Two vectors' products with the same columns in one walk: each column's
// entries are read once for both sums, two columns at a time (four
// independent chains of additions), and each sum still adds its own terms
// in its own order, as two separate walks would.
// Adds the terms of entries k..end - 1 to both sums, in entry order.
template <class V, class Y1, class Y2>
void add_terms_pair(const V* value, const int* row, const Y1& y1, const Y2& y2, int k, int end,
                    Real& d1, Real& d2) {
  for (; k < end; k++) {
    const Real a = static_cast<Real>(value[k]);
    d1 += y1[row[k]] * a;
    d2 += y2[row[k]] * a;
  }
}

template <class V, class Y1, class Y2>
void column_products_pair(const V* value, const int* row, const Y1& y1, const Y2& y2, int j,
                          Real* acc1, Real* acc2) {
  Real d1 = 0, d2 = 0;
  add_terms_pair(value, row, y1, y2, Col_end[j - 1], Col_end[j], d1, d2);
  acc1[j] = d1;
  acc2[j] = d2;
}

template <class V, class Y1, class Y2>
void two_columns_products_pair(const V* value, const int* row, const Y1& y1, const Y2& y2, int j0,
                               int j1, Real* acc1, Real* acc2) {
  const int k0 = Col_end[j0 - 1], k1 = Col_end[j1 - 1];
  const int e0 = Col_end[j0], e1 = Col_end[j1];
  const int common = std::min(e0 - k0, e1 - k1);
  Real a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  for (int t = 0; t < common; t++) {
    const Real v0 = static_cast<Real>(value[k0 + t]), v1 = static_cast<Real>(value[k1 + t]);
    const int r0 = row[k0 + t], r1 = row[k1 + t];
    a0 += y1[r0] * v0;
    b0 += y2[r0] * v0;
    a1 += y1[r1] * v1;
    b1 += y2[r1] * v1;
  }
  add_terms_pair(value, row, y1, y2, k0 + common, e0, a0, b0);
  add_terms_pair(value, row, y1, y2, k1 + common, e1, a1, b1);
  acc1[j0] = a0;
  acc2[j0] = b0;
  acc1[j1] = a1;
  acc2[j1] = b1;
}

template <class V, class Y1, class Y2>
void walk_columns_pair(const V* value, const Y1& y1, const Y2& y2, Real* acc1, Real* acc2) {
  const int* row = mc.col_row.data();
  int pending = 0;
  for (int j = 1; j <= mc.columns; j++) {
    if (Basis[mc.rows + j]) continue;
    if (pending == 0) {
      pending = j;
      continue;
    }
    two_columns_products_pair(value, row, y1, y2, pending, j, acc1, acc2);
    pending = 0;
  }
  if (pending != 0) column_products_pair(value, row, y1, y2, pending, acc1, acc2);
}

// Splits y into mc.y_hi + mc.y_lo; FALSE when some y_i is not such a sum
// (infinite, NaN, or beyond the range of doubles), and then nothing is
// used. A zero may lose its sign: a sum that starts from +0 ends the same
// for a term of either zero.
bool split_y(const Real* y, std::vector<double>& y_hi, std::vector<double>& y_lo) {
  y_hi.resize(mc.rows + 1);
  y_lo.resize(mc.rows + 1);
  for (int i = 0; i <= mc.rows; i++) {
    const double hi = static_cast<double>(y[i]);
    const double lo = static_cast<double>(y[i] - static_cast<Real>(hi));
    if (!(static_cast<Real>(hi) + static_cast<Real>(lo) == y[i])) return false;
    y_hi[i] = hi;
    y_lo[i] = lo;
  }
  return true;
}
bool split_y(const Real* y) { return split_y(y, mc.y_hi, mc.y_lo); }

bool all_exact_doubles(const lp_model* lp) {
  for (int k = 0; k < lp->non_zeros; k++) {
    const Real x = lp->mat[k].value;
    if (static_cast<Real>(static_cast<double>(x)) != x) return false;
  }
  return true;
}

bool in_row_order_and_finite(const lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++) {
    int last = 0;
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const mat_entry& e = lp->mat[k];
      if (e.row_nr < last || e.row_nr > lp->rows || !std::isfinite(e.value)) return false;
      last = e.row_nr;
    }
  }
  return true;
}

}  // namespace

void build_matrix_copies(const lp_model* lp) {
  generation++;
  mc.lp = lp;
  mc.rows = lp->rows;
  mc.columns = lp->columns;
  mc.non_zeros = lp->non_zeros;
  mc.row_walk_ok = in_row_order_and_finite(lp);
  mc.as_double = all_exact_doubles(lp);
  const int nz = lp->non_zeros;
  resize_or_die(mc.col_row, nz);
  if (mc.row_walk_ok) resize_or_die(mc.row_col, nz);
  if (mc.as_double)
    fill(lp, mc.row_val_d, mc.col_val_d);
  else
    fill(lp, mc.row_val_l, mc.col_val_l);
  for (std::vector<Real>& s : mc.scratch) s.assign(lp->columns + 1, Real(0));
}

bool matrix_copies_current() {
  return mc.lp == Lp && mc.rows == Rows && mc.columns == Columns && mc.non_zeros == Non_zeros;
}

void multiply_nonbasic(const Real* y, Real* acc, bool skip_fixed) {
  if (row_walk_pays(y)) {
    if (mc.as_double)
      walk_rows(mc.row_val_d.data(), y, acc, skip_fixed);
    else
      walk_rows(mc.row_val_l.data(), y, acc, skip_fixed);
  } else if (mc.as_double && split_y(y)) {
    walk_columns(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()}, acc, skip_fixed);
  } else if (mc.as_double) {
    walk_columns(mc.col_val_d.data(), y, acc, skip_fixed);
  } else {
    walk_columns(mc.col_val_l.data(), y, acc, skip_fixed);
  }
}

long matrix_copies_generation() { return generation; }

void multiply_nonbasic_pair(const Real* y1, Real* acc1, const Real* y2, Real* acc2) {
  if (row_walk_pays(y1) || row_walk_pays(y2)) {
    multiply_nonbasic(y1, acc1, false);
    multiply_nonbasic(y2, acc2, false);
  } else if (mc.as_double && split_y(y1) && split_y(y2, mc.y2_hi, mc.y2_lo)) {
    walk_columns_pair(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()},
                      SplitY{mc.y2_hi.data(), mc.y2_lo.data()}, acc1, acc2);
  } else if (mc.as_double) {
    walk_columns_pair(mc.col_val_d.data(), y1, y2, acc1, acc2);
  } else {
    walk_columns_pair(mc.col_val_l.data(), y1, y2, acc1, acc2);
  }
}

Real* matrix_copy_scratch(int which) { return mc.scratch[which].data(); }

namespace {

template <class V>
void subtract_row_by_row(const V* value, Real* rhs) {
  const int* start = mc.row_start.data();
  const int* col = mc.row_col.data();
  for (int i = 0; i <= mc.rows; i++) {
    int k = start[i];
    const int end = start[i + 1];
    while (k < end && Lower[mc.rows + col[k]]) k++;
    if (k == end) continue;  // untouched, as the column walk leaves it
    Real r = rhs[i];
    for (; k < end; k++) {
      const int v = mc.rows + col[k];
      if (!Lower[v]) r -= Upbo[v] * static_cast<Real>(value[k]);
    }
    rhs[i] = r;
  }
}

}  // namespace

bool subtract_upper_bound_terms(Real* rhs) {
  if (!matrix_copies_current() || !mc.row_walk_ok) return false;
  // The row walk reads every entry; the column walk only those of the
  // columns at their upper bound, but stores every term.
  long long at_upper = 0;
  for (int j = 1; j <= mc.columns; j++)
    if (!Lower[mc.rows + j]) at_upper += Col_end[j] - Col_end[j - 1];
  if (8 * at_upper < mc.non_zeros) return false;
  if (mc.as_double)
    subtract_row_by_row(mc.row_val_d.data(), rhs);
  else
    subtract_row_by_row(mc.row_val_l.data(), rhs);
  return true;
}
