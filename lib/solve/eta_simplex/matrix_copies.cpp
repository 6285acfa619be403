// The compact copies of the matrix. Row copy: row i's entries are
// positions row_start[i] .. row_start[i + 1] - 1, with their columns in
// row_col, rows 0..Rows, within a row by column and, for one column, in
// storage order. Column copy: column j's entries are Col_end[j - 1] ..
// Col_end[j] - 1 as in the model, with their rows in col_row. Values are
// held as double when every one is exactly a double, else as Real.
#include "matrix_copies.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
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
  // Where few (row, value) pairs make up the matrix, each entry's pair, so
  // that a walk takes each product y_i a_ij once and every entry of that
  // pair reads it: one addition a term instead of a multiplication as well.
  std::vector<int> pair_of;                          // [0..non_zeros - 1]; empty: not used
  std::vector<int> pair_row;                         // [0..pairs - 1]
  std::vector<double> pair_value;                    // [0..pairs - 1]
  std::vector<double> product_hi[2], product_lo[2];  // [0..pairs - 1] products, split
  std::vector<double> y_hi, y_lo;                    // [0..rows] y split for the column walk
  std::vector<double> y2_hi, y2_lo;                  // [0..rows] a second y, for the paired walk
};
MatrixCopies mc;
long generation = 0;

// x <= 0, mostly from the bits: with the sign bit clear only a zero
// qualifies (a positive value, a NaN or an invalid encoding compares
// false); the rest go through the comparison itself.
inline bool at_most_zero(const Real& x) {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  std::uint64_t m;
  std::uint16_t se;
  real_bits(x, &m, &se);
  if (!(se & 0x8000)) return (m | se) == 0;
#endif
  return x <= 0;
}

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
// Returns the entries the row walk would touch, or -1 when it does not pay.
long long row_walk_entries(const Real* y) {
  if (!mc.row_walk_ok) return -1;
  long long touched = 0;
  const long long limit = mc.non_zeros / 3;
  for (int i = 0; i <= mc.rows; i++)
    if (!is_zero(y[i]) && (touched += mc.row_start[i + 1] - mc.row_start[i]) >= limit) return -1;
  return touched;
}
bool row_walk_pays(const Real* y) { return row_walk_entries(y) >= 0; }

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
    if (Basis[v] || (skip_fixed && at_most_zero(Upbo[v]))) set_plus_zero(acc[j]);
  }
}

// y_i held as the pair of doubles hi + lo that sums to it exactly: two
// 64-bit loads and an addition cost less than one 80-bit load.
struct SplitY {
  const double* hi;
  const double* lo;
  Real operator[](int i) const { return static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]); }
};

// The term of entry k of the column copy: y_i a_ij from the matrix...
template <class V, class Y>
struct Term {
  const V* value;
  const int* row;
  Y y;
  Real operator()(int k) const { return y[row[k]] * static_cast<Real>(value[k]); }
};
// ... or the same product, taken once for its (row, value) pair.
struct PairTerm {
  const int* pair_of;
  const double* hi;
  const double* lo;
  Real operator()(int k) const {
    const int p = pair_of[k];
    return static_cast<Real>(hi[p]) + static_cast<Real>(lo[p]);
  }
};

template <class T>
Real column_product(const T& term, int begin, int end) {
  Real d = 0;
  for (int k = begin; k < end; k++) d += term(k);
  return d;
}

// Four columns' products at once: each sum is a chain of dependent
// additions, and four independent chains keep the floating-point unit
// busy. Every column still adds its own terms in its own order.
template <class T>
void four_column_products(const T& term, const int* cols, Real* acc) {
  int k0 = Col_end[cols[0] - 1], k1 = Col_end[cols[1] - 1];
  int k2 = Col_end[cols[2] - 1], k3 = Col_end[cols[3] - 1];
  const int e0 = Col_end[cols[0]], e1 = Col_end[cols[1]];
  const int e2 = Col_end[cols[2]], e3 = Col_end[cols[3]];
  const int common = std::min(std::min(e0 - k0, e1 - k1), std::min(e2 - k2, e3 - k3));
  Real d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  for (int t = 0; t < common; t++) {
    d0 += term(k0 + t);
    d1 += term(k1 + t);
    d2 += term(k2 + t);
    d3 += term(k3 + t);
  }
  k0 += common, k1 += common, k2 += common, k3 += common;
  for (; k0 < e0; k0++) d0 += term(k0);
  for (; k1 < e1; k1++) d1 += term(k1);
  for (; k2 < e2; k2++) d2 += term(k2);
  for (; k3 < e3; k3++) d3 += term(k3);
  acc[cols[0]] = d0;
  acc[cols[1]] = d1;
  acc[cols[2]] = d2;
  acc[cols[3]] = d3;
}

template <class T>
void walk_columns(const T& term, Real* acc, bool skip_fixed) {
  int cols[4];
  int pending = 0;
  for (int j = 1; j <= mc.columns; j++) {
    const int v = mc.rows + j;
    if (Basis[v] || (skip_fixed && at_most_zero(Upbo[v]))) continue;
    cols[pending++] = j;
    if (pending == 4) {
      four_column_products(term, cols, acc);
      pending = 0;
    }
  }
  for (int p = 0; p < pending; p++)
    acc[cols[p]] = column_product(term, Col_end[cols[p] - 1], Col_end[cols[p]]);
}

// Two vectors' products with the same columns in one walk: each column's
// entries are read once for both sums, two columns at a time (four
// independent chains of additions), and each sum still adds its own terms
// in its own order, as two separate walks would.
// Adds the terms of entries k..end - 1 to both sums, in entry order.
template <class T1, class T2>
void add_terms_pair(const T1& t1, const T2& t2, int k, int end, Real& d1, Real& d2) {
  for (; k < end; k++) {
    d1 += t1(k);
    d2 += t2(k);
  }
}

template <class T1, class T2>
void column_products_pair(const T1& t1, const T2& t2, int j, Real* acc1, Real* acc2) {
  Real d1 = 0, d2 = 0;
  add_terms_pair(t1, t2, Col_end[j - 1], Col_end[j], d1, d2);
  acc1[j] = d1;
  acc2[j] = d2;
}

template <class T1, class T2>
void two_columns_products_pair(const T1& t1, const T2& t2, int j0, int j1, Real* acc1, Real* acc2) {
  const int k0 = Col_end[j0 - 1], k1 = Col_end[j1 - 1];
  const int e0 = Col_end[j0], e1 = Col_end[j1];
  const int common = std::min(e0 - k0, e1 - k1);
  Real a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  for (int t = 0; t < common; t++) {
    a0 += t1(k0 + t);
    b0 += t2(k0 + t);
    a1 += t1(k1 + t);
    b1 += t2(k1 + t);
  }
  add_terms_pair(t1, t2, k0 + common, e0, a0, b0);
  add_terms_pair(t1, t2, k1 + common, e1, a1, b1);
  acc1[j0] = a0;
  acc2[j0] = b0;
  acc1[j1] = a1;
  acc2[j1] = b1;
}

template <class T1, class T2>
void walk_columns_pair(const T1& t1, const T2& t2, Real* acc1, Real* acc2) {
  int pending = 0;
  for (int j = 1; j <= mc.columns; j++) {
    if (Basis[mc.rows + j]) continue;
    if (pending == 0) {
      pending = j;
      continue;
    }
    two_columns_products_pair(t1, t2, pending, j, acc1, acc2);
    pending = 0;
  }
  if (pending != 0) column_products_pair(t1, t2, pending, acc1, acc2);
}

// Splits y into mc.y_hi + mc.y_lo; FALSE when some y_i is not such a sum
// (infinite, NaN, or beyond the range of doubles), and then nothing is
// used. A zero may lose its sign: a sum that starts from +0 ends the same
// for a term of either zero.
// t as hi := its double, lo := the double of what is left; FALSE when the
// pair does not sum to t (infinite, NaN, or beyond the range of doubles).
inline bool split_exactly(const Real& t, double* hi, double* lo) {
  *hi = static_cast<double>(t);
  *lo = static_cast<double>(t - static_cast<Real>(*hi));
  return static_cast<Real>(*hi) + static_cast<Real>(*lo) == t;
}

bool split_y(const Real* y, std::vector<double>& y_hi, std::vector<double>& y_lo) {
  y_hi.resize(mc.rows + 1);
  y_lo.resize(mc.rows + 1);
  for (int i = 0; i <= mc.rows; i++)
    if (!split_exactly(y[i], &y_hi[i], &y_lo[i])) return false;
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

// The (row, value) pairs pay where they have at least this many entries
// each: a pair's product and its split cost several terms' savings, and a
// walk may skip the basic columns. (At 8 entries a pair, fit1d was slower.)
constexpr int kEntriesPerPair = 16;

// Numbers the distinct (row, value) pairs of the column copy (values by
// their bits) in mc.pair_of; leaves it empty where they are too many.
void find_pairs(const lp_model* lp) {
  // Released, not just cleared: a model without pairs keeps no memory for them.
  std::vector<int>().swap(mc.pair_of);
  std::vector<int>().swap(mc.pair_row);
  std::vector<double>().swap(mc.pair_value);
  const int nz = lp->non_zeros;
  const int most = nz / kEntriesPerPair;
  if (!mc.as_double || most == 0) return;
  // Open addressing over a power of two at least twice the pairs allowed.
  std::size_t size = 1;
  while (size < 2 * static_cast<std::size_t>(most)) size *= 2;
  std::vector<int> slot, pair_of, pair_row;
  std::vector<std::uint64_t> pair_bits;
  resize_or_die(slot, size, -1);
  resize_or_die(pair_of, nz);
  int pairs = 0;
  for (int k = 0; k < nz; k++) {
    const int row = mc.col_row[k];
    std::uint64_t bits;
    std::memcpy(&bits, &mc.col_val_d[k], sizeof bits);
    const std::uint64_t mixed = bits ^ (static_cast<std::uint64_t>(row) * 0x9e3779b97f4a7c15ULL);
    std::size_t at = ((mixed * 0xff51afd7ed558ccdULL) >> 17) & (size - 1);
    for (;; at = (at + 1) & (size - 1)) {
      const int p = slot[at];
      if (p < 0) {
        if (pairs == most) return;
        slot[at] = pair_of[k] = pairs++;
        allocate_or_die(
            [&] {
              pair_bits.push_back(bits);
              pair_row.push_back(row);
            },
            "realloc");
        break;
      }
      if (pair_bits[p] == bits && pair_row[p] == row) {
        pair_of[k] = p;
        break;
      }
    }
  }
  resize_or_die(mc.pair_value, pairs);
  for (int p = 0; p < pairs; p++) std::memcpy(&mc.pair_value[p], &pair_bits[p], sizeof(double));
  mc.pair_row = std::move(pair_row);
  mc.pair_of = std::move(pair_of);
  for (int which = 0; which < 2; which++) {
    resize_or_die(mc.product_hi[which], pairs);
    resize_or_die(mc.product_lo[which], pairs);
  }
}

// The products y_i a of every pair, each the same 80-bit product a term
// takes, split as hi + lo into table `which`; FALSE when one does not split
// (infinite, NaN or beyond the range of doubles). A zero may lose its sign,
// which a sum that starts from +0 does not see.
template <class Y>
bool split_pair_products(const Y& y, int which) {
  if (mc.pair_of.empty()) return false;
  const int pairs = static_cast<int>(mc.pair_row.size());
  double* hi = mc.product_hi[which].data();
  double* lo = mc.product_lo[which].data();
  for (int p = 0; p < pairs; p++)
    if (!split_exactly(y[mc.pair_row[p]] * static_cast<Real>(mc.pair_value[p]), &hi[p], &lo[p]))
      return false;
  return true;
}

PairTerm pair_term(int which) {
  return PairTerm{mc.pair_of.data(), mc.product_hi[which].data(), mc.product_lo[which].data()};
}

template <class V, class Y>
Term<V, Y> term_of(const V* value, const Y& y) {
  return Term<V, Y>{value, mc.col_row.data(), y};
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
  find_pairs(lp);
}

bool matrix_copies_current() {
  return mc.lp == Lp && mc.rows == Rows && mc.columns == Columns && mc.non_zeros == Non_zeros;
}

namespace {

void multiply_all(const Real* y, Real* acc, bool skip_fixed) {
  if (row_walk_pays(y)) {
    if (mc.as_double)
      walk_rows(mc.row_val_d.data(), y, acc, skip_fixed);
    else
      walk_rows(mc.row_val_l.data(), y, acc, skip_fixed);
  } else if (split_pair_products(y, 0)) {
    walk_columns(pair_term(0), acc, skip_fixed);
  } else if (mc.as_double && split_y(y)) {
    walk_columns(term_of(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()}), acc,
                 skip_fixed);
  } else if (mc.as_double) {
    walk_columns(term_of(mc.col_val_d.data(), y), acc, skip_fixed);
  } else {
    walk_columns(term_of(mc.col_val_l.data(), y), acc, skip_fixed);
  }
}

// by_rows: the row walk pays for y1 or for y2.
void multiply_all_pair(const Real* y1, Real* acc1, const Real* y2, Real* acc2, bool by_rows) {
  if (by_rows) {
    multiply_all(y1, acc1, false);
    multiply_all(y2, acc2, false);
  } else if (split_pair_products(y1, 0) && split_pair_products(y2, 1)) {
    walk_columns_pair(pair_term(0), pair_term(1), acc1, acc2);
  } else if (mc.as_double && split_y(y1) && split_y(y2, mc.y2_hi, mc.y2_lo)) {
    walk_columns_pair(term_of(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()}),
                      term_of(mc.col_val_d.data(), SplitY{mc.y2_hi.data(), mc.y2_lo.data()}), acc1,
                      acc2);
  } else if (mc.as_double) {
    walk_columns_pair(term_of(mc.col_val_d.data(), y1), term_of(mc.col_val_d.data(), y2), acc1,
                      acc2);
  } else {
    walk_columns_pair(term_of(mc.col_val_l.data(), y1), term_of(mc.col_val_l.data(), y2), acc1,
                      acc2);
  }
}

// A store of earlier products: y as of its latest call and, for each
// column marked valid, y a_j summed over the current matrix copies. A row
// whose y changes unmarks every column it holds, so a marked column's rows
// all kept their bits since its sum was taken. Values go in and out by
// memcpy, never through the floating-point stack.
struct Products {
  long generation = -1;              // of the matrix copies the sums were taken over
  std::vector<Real> y;               // [0..rows]
  std::vector<Real> value;           // [1..columns]
  std::vector<unsigned char> valid;  // [1..columns]
  std::vector<int> changed;          // [0..rows] scratch: the rows that changed
  int full_run = 0;                  // calls in a row that reused nothing
};
Products stores[2];

Products& store_of(ProductStore which) {
  return stores[which == ProductStore::primal_prices ? 0 : 1];
}

// Takes in the call's y and unmarks the columns of the rows that changed;
// returns the entries of those rows, or -1 with every mark cleared where
// nothing is reused: new matrix copies, no row copy to find the columns of
// a row, or changed rows holding more than a third of the entries, where
// computing every column costs less than sorting them out.
long long note_changes(Products& c, const Real* y) {
  const int n = mc.rows + 1;
  long long touched = -1;
  int count = 0;
  if (c.generation != generation) {
    c.generation = generation;
    resize_or_die(c.y, n);
    resize_or_die(c.value, mc.columns + 1);
    resize_or_die(c.valid, mc.columns + 1);
    resize_or_die(c.changed, n);
  } else if (mc.row_walk_ok) {
    const int* start = mc.row_start.data();
    const long long limit = mc.non_zeros / 3;
    touched = 0;
    for (int i = 0; i < n; i++) {
      if (same_bits(y[i], c.y[i])) continue;
      c.changed[count++] = i;
      if ((touched += start[i + 1] - start[i]) > limit) {
        touched = -1;
        break;
      }
    }
  }
  if (touched < 0) {
    std::memcpy(c.y.data(), y, sizeof(Real) * n);
    std::memset(c.valid.data(), 0, c.valid.size());
    c.full_run++;
    return -1;
  }
  c.full_run = 0;
  const int* start = mc.row_start.data();
  const int* col = mc.row_col.data();
  unsigned char* valid = c.valid.data();
  for (int t = 0; t < count; t++) {
    const int i = c.changed[t];
    std::memcpy(&c.y[i], &y[i], sizeof(Real));
    for (int k = start[i]; k < start[i + 1]; k++) valid[col[k]] = 0;
  }
  return touched;
}

bool left_out(int j, bool skip_fixed) {
  const int v = mc.rows + j;
  return Basis[v] || (skip_fixed && at_most_zero(Upbo[v]));
}

// Stores the sums just taken for columns cols[0..n - 1].
void keep(Products& c, const int* cols, int n, const Real* acc) {
  for (int t = 0; t < n; t++) {
    std::memcpy(&c.value[cols[t]], &acc[cols[t]], sizeof(Real));
    c.valid[cols[t]] = 1;
  }
}

// After a walk that took every column it covers.
void remember_all(Products& c, const Real* acc, bool skip_fixed) {
  for (int j = 1; j <= mc.columns; j++) {
    if (left_out(j, skip_fixed)) continue;
    std::memcpy(&c.value[j], &acc[j], sizeof(Real));
    c.valid[j] = 1;
  }
}

// walk_columns, copying the marked columns' sums from the store and
// storing the others'.
template <class T>
void walk_kept(const T& term, Products& c, Real* acc, bool skip_fixed) {
  const Real* kept = c.value.data();
  const unsigned char* valid = c.valid.data();
  const int columns = mc.columns;
  int cols[4];
  int pending = 0;
  for (int j = 1; j <= columns; j++) {
    if (left_out(j, skip_fixed)) continue;
    if (valid[j]) {
      std::memcpy(&acc[j], &kept[j], sizeof(Real));
      continue;
    }
    cols[pending++] = j;
    if (pending == 4) {
      four_column_products(term, cols, acc);
      keep(c, cols, 4, acc);
      pending = 0;
    }
  }
  for (int p = 0; p < pending; p++)
    acc[cols[p]] = column_product(term, Col_end[cols[p] - 1], Col_end[cols[p]]);
  keep(c, cols, pending, acc);
}

// walk_columns_pair with the first vector's sums kept in the store: a
// marked column needs only the second product.
template <class T1, class T2>
void walk_kept_pair(const T1& t1, const T2& t2, Products& c, Real* acc1, Real* acc2) {
  const Real* kept = c.value.data();
  const unsigned char* valid = c.valid.data();
  const int columns = mc.columns;
  int single[4];
  int singles = 0, pending = 0;
  for (int j = 1; j <= columns; j++) {
    if (Basis[mc.rows + j]) continue;
    if (valid[j]) {
      std::memcpy(&acc1[j], &kept[j], sizeof(Real));
      single[singles++] = j;
      if (singles == 4) {
        four_column_products(t2, single, acc2);
        singles = 0;
      }
      continue;
    }
    if (pending == 0) {
      pending = j;
      continue;
    }
    two_columns_products_pair(t1, t2, pending, j, acc1, acc2);
    const int both[2] = {pending, j};
    keep(c, both, 2, acc1);
    pending = 0;
  }
  for (int p = 0; p < singles; p++)
    acc2[single[p]] = column_product(t2, Col_end[single[p] - 1], Col_end[single[p]]);
  if (pending != 0) {
    column_products_pair(t1, t2, pending, acc1, acc2);
    keep(c, &pending, 1, acc1);
  }
}

// Splitting y costs a few operations per row; it pays back on the loads of
// a walk over at least as many entries as that. touched < 0: every column.
bool split_pays(long long touched) { return touched < 0 || touched >= 2LL * (mc.rows + 1); }

// The products of the pairs cost a multiplication each; they pay back on
// a walk over a few times as many entries. touched < 0: every column.
bool pairs_pay(long long touched) {
  return !mc.pair_of.empty() &&
         (touched < 0 || touched >= kEntriesPerPair * static_cast<long long>(mc.pair_row.size()));
}

// Where y changes everywhere from call to call, storing the sums costs
// more than the little it saves: after two calls in a row that reused
// nothing the sums are no longer stored (all marks are clear), and are
// again once a call finds few rows changed.
bool storing_pays_not(const Products& c, long long touched) {
  return touched < 0 && c.full_run > 1;
}

// multiply_nonbasic through store c, note_changes having returned touched.
void multiply_noted(Products& c, long long touched, const Real* y, Real* acc, bool skip_fixed) {
  if (storing_pays_not(c, touched)) {
    multiply_all(y, acc, skip_fixed);
    return;
  }
  // The row walk covers every column, the column walk only those of the
  // changed rows (with at least their entries).
  const long long by_rows = row_walk_entries(y);
  if (by_rows >= 0 && (touched < 0 || 3 * by_rows < touched)) {
    multiply_all(y, acc, skip_fixed);
    remember_all(c, acc, skip_fixed);
  } else if (pairs_pay(touched) && split_pair_products(y, 0)) {
    walk_kept(pair_term(0), c, acc, skip_fixed);
  } else if (mc.as_double && split_pays(touched) && split_y(y)) {
    walk_kept(term_of(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()}), c, acc,
              skip_fixed);
  } else if (mc.as_double) {
    walk_kept(term_of(mc.col_val_d.data(), y), c, acc, skip_fixed);
  } else {
    walk_kept(term_of(mc.col_val_l.data(), y), c, acc, skip_fixed);
  }
}

}  // namespace

void multiply_nonbasic(const Real* y, Real* acc, bool skip_fixed, ProductStore store) {
  if (store == ProductStore::none) {
    multiply_all(y, acc, skip_fixed);
    return;
  }
  Products& c = store_of(store);
  multiply_noted(c, note_changes(c, y), y, acc, skip_fixed);
}

long matrix_copies_generation() { return generation; }

namespace {

// multiply_nonbasic_pair, by_rows telling whether the row walk pays for y1
// or for y2.
void multiply_pair(const Real* y1, Real* acc1, const Real* y2, Real* acc2, ProductStore store1,
                   bool by_rows) {
  if (store1 == ProductStore::none) {
    multiply_all_pair(y1, acc1, y2, acc2, by_rows);
    return;
  }
  Products& c = store_of(store1);
  const long long touched = note_changes(c, y1);
  if (storing_pays_not(c, touched)) {
    multiply_all_pair(y1, acc1, y2, acc2, by_rows);
  } else if (by_rows) {
    multiply_noted(c, touched, y1, acc1, false);
    multiply_all(y2, acc2, false);
  } else if (split_pair_products(y1, 0) && split_pair_products(y2, 1)) {
    // The second vector's products take every column, which pays for both tables.
    walk_kept_pair(pair_term(0), pair_term(1), c, acc1, acc2);
  } else if (mc.as_double && split_y(y2, mc.y2_hi, mc.y2_lo)) {
    const auto term2 = term_of(mc.col_val_d.data(), SplitY{mc.y2_hi.data(), mc.y2_lo.data()});
    if (split_pays(touched) && split_y(y1))
      walk_kept_pair(term_of(mc.col_val_d.data(), SplitY{mc.y_hi.data(), mc.y_lo.data()}), term2, c,
                     acc1, acc2);
    else
      walk_kept_pair(term_of(mc.col_val_d.data(), y1), term2, c, acc1, acc2);
  } else if (mc.as_double) {
    walk_kept_pair(term_of(mc.col_val_d.data(), y1), term_of(mc.col_val_d.data(), y2), c, acc1,
                   acc2);
  } else {
    walk_kept_pair(term_of(mc.col_val_l.data(), y1), term_of(mc.col_val_l.data(), y2), c, acc1,
                   acc2);
  }
}

}  // namespace

void multiply_nonbasic_pair(const Real* y1, Real* acc1, const Real* y2, Real* acc2,
                            ProductStore store1) {
  multiply_pair(y1, acc1, y2, acc2, store1, row_walk_pays(y1) || row_walk_pays(y2));
}

bool multiply_nonbasic_pair_by_columns(const Real* y1, Real* acc1, const Real* y2, Real* acc2,
                                       ProductStore store1) {
  if (row_walk_pays(y1) || row_walk_pays(y2)) return false;
  multiply_pair(y1, acc1, y2, acc2, store1, false);
  return true;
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
