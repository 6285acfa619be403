// The basis inverse in product form, and everything that maintains it.
//
// B^-1 = E_k ... E_2 E_1, each E_j the identity with the column of its
// pivot row r replaced by eta column j. An eta column made for pivot row r
// from a transformed column a (a[r] = p) holds (i, -a[i]/p) for every other
// row with a[i] != 0 and, as its LAST entry, the pivot (r, 1/p); so the
// pivot row of a column is always the row of its last entry. Exact zeros
// are never stored.
//
// ftran (B^-1 a) walks the file forwards, E_1 first; btran (y B^-1) walks it
// backwards, E_k first, taking each column's inner product with the row.
// A newly condensed column lies beyond Eta_col_end[Eta_size], still holding
// the untransformed values, until addetacol turns it into an eta column.
//
// invert rebuilds the file from scratch for the basis in Bas: row
// singletons first (no transformation at all), then the columns that are
// neither, each transformed by the file built so far, and finally the column
// singletons found after the row singletons, last found first. A basic
// column with no usable pivot is left out (its row keeps its slack) and the
// trouble is reported in Solve_trouble. The recovery path's careful_invert
// writes a sparse LU factor into the same file instead (careful_factor.cpp). The driver
// reinverts every num_inv_limit pivots, when the dual phase ends and after a
// zero pivot; every branch-and-bound node starts with an inversion.
//
// Variables: 0 the objective row's own basic variable, 1..Rows the slacks,
// Rows + j column j. A nonbasic variable at its upper bound (Lower FALSE) is
// represented by its negated column, so every step moves "up" from 0.
#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "matrix_copies.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// Work arrays of invert, kept between calls so that a reinversion does not
// allocate once the largest model seen so far fits.
struct InvertWork {
  std::vector<short> row_open;   // [0..Rows]
  std::vector<int> row_count;    // [0..Rows] basic columns still to place
  std::vector<short> col_place;  // [0..Columns] basic column still to place
  std::vector<int> col_count;    // [0..Columns] open rows it has entries in
  std::vector<Real> column;      // [0..Rows] dense work column
  std::vector<int> queue_col;    // column singletons found, in order
  std::vector<int> queue_row;    // and their rows
  // The columns to place that have an entry in open row r, one per entry:
  // to_place[to_place_start[r] .. to_place_start[r + 1] - 1]. Rows can be
  // far longer than the basic columns' share of them.
  std::vector<int> to_place_start;  // [0..Rows + 1]
  std::vector<int> to_place_next;   // [0..Rows] filling to_place
  std::vector<int> to_place;
};
InvertWork work;

// An eta column must fit with this many free entries to spare.
inline void ensure_eta_room() {
  while (Eta_alloc - Eta_col_end[Eta_size] < Rows + 2) resize_eta();
}

void report_close_value(Real magnitude, Real tol) {
  Warn_count++;
  std::fprintf(stderr, "Warning Value close to epsilon V: %e E: %e\n",
               static_cast<double>(magnitude), static_cast<double>(tol));
  if (Warn_count == kMaxRoundingWarnings)
    std::fprintf(stderr, "*** Surpressing further rounding warnings\n");
}

}  // namespace

// ---------------------------------------------------------------------------
// Rounding

Real round_near_tolerance(Real value, Real tol) {
  const Real magnitude = std::fabs(value);
  if (Warn_count < kMaxRoundingWarnings && magnitude > 0.5 * tol && magnitude < 2 * tol)
    report_close_value(magnitude, tol);
  return magnitude < tol ? Real(0) : value;
}

void round_vector(Real* vec, int first, int last, Real tol) {
  if (tol > 0) {
    for (int i = first; i <= last; i++)
      if (!is_plus_zero(vec[i])) round_in_place(vec[i], tol);
  } else {
    for (int i = first; i <= last; i++) round_in_place(vec[i], tol);
  }
}

// ---------------------------------------------------------------------------
// Applying the file

namespace {

// Every eta value is also held as a pair of doubles, hi + lo, that sums
// to it exactly, where there is such a pair (not for infinities, NaN, -0
// or values beyond the range of doubles): two 64-bit loads and an
// addition cost less than one load of the 80-bit format, and give the same
// Real. Columns are split when first applied after they were counted;
// invert starts the file, and the split copy, afresh.
//
// A column that covers most rows is also held dense, its pair for row i at
// i of its own stretch (0 for rows it lacks and for its pivot row), so that
// ftran can apply a run of such columns in one pass over the rows (see
// apply_dense_run) and btran can visit only its vector's nonzero entries.
// Each stretch is allocated on its own and kept for the next file: one
// array of them all would, growing, hold the old and the new copy at once.
struct EtaSplit {
  const lp_model* lp = nullptr;
  int columns = 0;                   // eta columns 1..columns are split
  std::vector<double> hi, lo;        // by position, as Eta_value
  std::vector<unsigned char> exact;  // [1..columns]: the column's every value is hi + lo
  std::vector<int> dense;            // [1..columns]: its stretch, or -1
  int dense_count = 0;               // stretches in use
  int dense_rows = 0;                // Rows + 1 when the stretches in use were filled
  std::vector<std::vector<double>> stretches;  // hi[0..Rows], then lo[0..Rows]

  const double* dense_hi(int j) const { return stretches[dense[j]].data(); }
  const double* dense_lo(int j) const { return stretches[dense[j]].data() + dense_rows; }
};
EtaSplit split;

void forget_split_columns() {
  split.columns = 0;
  split.dense_count = 0;
}

// Stores t as hi := its double, lo := the double of what is left. The high
// part is read back from where it was stored: kept in a local, it would
// pass from the floating-point stack to a vector register through a spill
// slot, and that reload waits on the store.
inline void store_split(Real t, double* hi, double* lo) {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  asm("fstl %0" : "=m"(*hi) : "t"(t));
#else
  *hi = static_cast<double>(t);
#endif
  *lo = static_cast<double>(t - static_cast<Real>(*hi));
}

// Splits x into hi + lo; FALSE when the pair does not give x again (an
// infinity, NaN, or a value beyond the range of doubles). The sign of a
// zero may be lost: btran's sums start from +0 and add zero terms of
// either sign to the same end.
inline bool split_value(Real x, double* hi, double* lo) {
  store_split(x, hi, lo);
  return static_cast<Real>(*hi) + static_cast<Real>(*lo) == x;
}

// hi + lo gives x back bit for bit. For a finite x in its one canonical
// encoding, -0 aside (every value arithmetic makes but -0), equal values
// have equal bits, so the values are compared: the sum then stays on the
// floating-point stack instead of being stored to compare its bytes.
inline bool split_gives_back(const Real& x, double hi, double lo) {
  const auto sum = [hi, lo] { return static_cast<Real>(hi) + static_cast<Real>(lo); };
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  std::uint64_t m;
  std::uint16_t se;
  real_bits(x, &m, &se);
  const unsigned exponent = se & 0x7fff;
  const bool canonical = exponent == 0 ? (m >> 63) == 0 : (m >> 63) != 0;
  const bool minus_zero = se == 0x8000 && m == 0;
  if (exponent != 0x7fff && canonical && !minus_zero) return sum() == x;
#endif
  return same_bits(sum(), x);
}

// Dense copies pay where a column has at least this share of the rows and
// there are enough rows for a pass over them to matter.
constexpr int kDenseMinRows = 256;
inline bool wants_dense_copy(int entries) {
  return Rows + 1 >= kDenseMinRows && 4LL * entries >= 3LL * (Rows + 1);
}

// Only a column whose rows strictly ascend (as in every column condensed
// from a dense one) is held dense: the dense copy keeps one value a row,
// and btran's products visit the rows in ascending order, the column's own.
bool rows_ascend(int j) {
  const int pivot = Eta_col_end[j] - 1;
  for (int k = Eta_col_end[j - 1] + 1; k < pivot; k++)
    if (Eta_row_nr[k - 1] >= Eta_row_nr[k]) return false;
  return true;
}

void copy_dense(int j) {
  if (!rows_ascend(j)) return;
  const std::size_t stride = Rows + 1;
  if (split.dense_count == static_cast<int>(split.stretches.size()))
    resize_or_die(split.stretches, split.stretches.size() + 1);
  std::vector<double>& stretch = split.stretches[split.dense_count];
  if (stretch.size() < 2 * stride) resize_or_die(stretch, 2 * stride);
  double* hi = stretch.data();
  double* lo = hi + stride;
  std::fill(hi, hi + 2 * stride, 0.0);
  const int pivot = Eta_col_end[j] - 1;
  for (int k = Eta_col_end[j - 1]; k < pivot; k++) {
    hi[Eta_row_nr[k]] = split.hi[k];
    lo[Eta_row_nr[k]] = split.lo[k];
  }
  split.dense[j] = split.dense_count++;
}

void split_new_columns() {
  if (split.lp != Lp || split.columns > Eta_size || split.dense_rows != Rows + 1) {
    split.lp = Lp;
    forget_split_columns();
    split.dense_rows = Rows + 1;
  }
  if (split.columns == Eta_size) return;
  const std::size_t entries = Eta_col_end[Eta_size];
  if (split.hi.size() < entries) {
    const std::size_t size = 2 * entries;  // room to grow, without touching all of Eta_alloc
    resize_or_die(split.hi, size);
    resize_or_die(split.lo, size);
  }
  if (split.exact.size() < static_cast<std::size_t>(Eta_size) + 1) {
    resize_or_die(split.exact, 2 * static_cast<std::size_t>(Eta_size) + 1);
    resize_or_die(split.dense, 2 * static_cast<std::size_t>(Eta_size) + 1);
  }
  for (int j = split.columns + 1; j <= Eta_size; j++) {
    bool exact = true;
    for (int k = Eta_col_end[j - 1]; k < Eta_col_end[j]; k++) {
      store_split(Eta_value[k], &split.hi[k], &split.lo[k]);
      exact = exact && split_gives_back(Eta_value[k], split.hi[k], split.lo[k]);
    }
    split.exact[j] = exact;
    split.dense[j] = -1;
    if (exact && wants_dense_copy(Eta_col_end[j] - 1 - Eta_col_end[j - 1])) copy_dense(j);
  }
  split.columns = Eta_size;
}

// Column j's values can be read from the split copy (a column beyond the
// split ones, which the solver never applies, is read as 80-bit values).
inline bool column_is_split(int j) { return j <= split.columns && split.exact[j]; }

// The readers of a vector or of the eta values: a Real array as it is, or
// a split copy whose pairs give the same Reals.
struct RealArray {
  const Real* p;
  Real operator[](int i) const { return p[i]; }
};
struct SplitArray {
  const double* hi;
  const double* lo;
  Real operator[](int i) const { return static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]); }
};

// A vector of btran held split beside the Real one, which stays the
// reference: each entry btran writes is split again, and when one does not
// split the Real entries are read from then on. btran also keeps a bit per
// entry that is not zero, so that a long column's product can visit only
// those.
struct SplitVector {
  std::vector<double> hi, lo;
  std::vector<std::uint64_t> nonzero;  // bit i % 64 of word i / 64
  bool active = false;

  void start(const Real* vec) {
    if (hi.size() < static_cast<std::size_t>(Rows) + 1) {
      resize_or_die(hi, Rows + 1);
      resize_or_die(lo, Rows + 1);
      resize_or_die(nonzero, Rows / 64 + 1);
    }
    std::fill(nonzero.begin(), nonzero.begin() + Rows / 64 + 1, 0);
    active = true;
    for (int i = 0; i <= Rows && active; i++) {
      if (is_plus_zero(vec[i])) {  // the common entry, split without arithmetic
        hi[i] = lo[i] = 0;
        continue;
      }
      active = split_value(vec[i], &hi[i], &lo[i]);
      mark(i);
    }
  }
  // x by reference: btran passes the entry it stored, whose bits the zero
  // test reads where they are.
  void update(int r, const Real& x) {
    if (!active) return;
    if (is_plus_zero(x))  // most of what btran writes, split without arithmetic
      hi[r] = lo[r] = 0;
    else
      active = split_value(x, &hi[r], &lo[r]);
    mark(r);
  }
  // hi is 0 exactly for the zeros of a vector that splits.
  void mark(int i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (hi[i] != 0)
      nonzero[i / 64] |= bit;
    else
      nonzero[i / 64] &= ~bit;
  }
  SplitArray reader() const { return SplitArray{hi.data(), lo.data()}; }
};
SplitVector split_vec[2];

// Entries ftran's last call applied.
long long ftran_entries_applied = 0;

// ftran's column by column updates, on vec itself.
template <class E>
void apply_column(const E& eta, int begin, int pivot, Real x, Real* vec) {
  for (int k = begin; k < pivot; k++) vec[Eta_row_nr[k]] += x * eta[k];
}

// Returns the last column applied: last, or the first column after which
// the entries applied reach switch_at.
int ftran_on_reals(int first, int last, Real* vec, long long switch_at) {
  const bool zeros_end_as_plus_zero = Epsel > 0;
  for (int j = first; j <= last; j++) {
    if (ftran_entries_applied >= switch_at) return j - 1;
    const int begin = Eta_col_end[j - 1];
    const int pivot = Eta_col_end[j] - 1;
    const int r = Eta_row_nr[pivot];
    if (is_zero(vec[r])) {
      if (!zeros_end_as_plus_zero || !is_finite_bits(Eta_value[pivot])) vec[r] *= Eta_value[pivot];
      continue;
    }
    const Real x = vec[r];
    ftran_entries_applied += pivot - begin;
    if (column_is_split(j))
      apply_column(SplitArray{split.hi.data(), split.lo.data()}, begin, pivot, x, vec);
    else
      apply_column(RealArray{Eta_value}, begin, pivot, x, vec);
    vec[r] *= Eta_value[pivot];
  }
  return last;
}

// The same updates on a split copy of vec: each sum is formed in 80 bits
// as before and stored as hi := its double, lo := the double of what is
// left, which gives it back exactly unless it lies beyond the range of
// doubles. Such a value raises the underflow or overflow flag when stored
// (an infinity the invalid flag), and then nothing is kept and the caller
// runs the updates on the Reals. Only with a positive tolerance, where the
// closing rounding makes every zero +0, so the signs of zeros, which the
// split may change, do not matter.
template <class E>
void apply_column_split(const E& eta, int begin, int pivot, Real x, double* hi, double* lo) {
  for (int k = begin; k < pivot; k++) {
    const int i = Eta_row_nr[k];
    store_split((static_cast<Real>(hi[i]) + static_cast<Real>(lo[i])) + x * eta[k], &hi[i], &lo[i]);
  }
}

// A run of consecutive dense columns is applied row by row rather than
// column by column: each row's value stays in a register through all the
// run's updates, in the run's order, and is stored once. Every update is
// the same 80-bit operation as before (a row a column lacks adds x * 0,
// which leaves a nonzero value as it is and a zero a zero, whose sign the
// closing rounding drops); only the split stores in between are saved.
// The run's multipliers are found first: the value of each column's pivot
// row after the run's earlier columns, taken row by row the same way.
constexpr int kRunMax = 6;
struct DenseRun {
  int n = 0;  // columns applied (those whose multiplier is zero apply nothing)
  int pivot_row[kRunMax];
  Real x[kRunMax], pivot[kRunMax];
  const double* hi[kRunMax];
  const double* lo[kRunMax];
};

// Row i's value v after the run's first m columns.
inline Real row_after(const DenseRun& run, int m, int i, Real v) {
  for (int k = 0; k < m; k++) {
    if (i == run.pivot_row[k])
      v = run.x[k] * run.pivot[k];
    else
      v += run.x[k] * (static_cast<Real>(run.hi[k][i]) + static_cast<Real>(run.lo[k][i]));
  }
  return v;
}

template <int N>
void apply_run_to_rows(const DenseRun& run, double* hi, double* lo) {
  Real x[N];
  const double* eh[N];
  const double* el[N];
  for (int k = 0; k < N; k++) {
    x[k] = run.x[k];
    eh[k] = run.hi[k];
    el[k] = run.lo[k];
  }
  const int rows = Rows;
  for (int i = 0; i <= rows; i++) {
    Real v = static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]);
    for (int k = 0; k < N; k++)
      v += x[k] * (static_cast<Real>(eh[k][i]) + static_cast<Real>(el[k][i]));
    store_split(v, &hi[i], &lo[i]);
  }
}

// Applies the dense columns from j on (j's pivot row holds nonzero) until
// kRunMax have applied or the run of dense columns ends; returns the last
// column taken, or 0 when a pivot is not finite (the Reals must be used).
int apply_dense_run(int j, int last, double* hi, double* lo) {
  DenseRun run;
  double saved_hi[kRunMax], saved_lo[kRunMax];
  int taken = j - 1;
  for (int c = j; c <= last && run.n < kRunMax && column_is_split(c) && split.dense[c] >= 0; c++) {
    const int pivot = Eta_col_end[c] - 1;
    if (!is_finite_bits(Eta_value[pivot])) return 0;
    taken = c;
    const int r = Eta_row_nr[pivot];
    const Real x = row_after(run, run.n, r, static_cast<Real>(hi[r]) + static_cast<Real>(lo[r]));
    if (x == 0) continue;
    ftran_entries_applied += pivot - Eta_col_end[c - 1];
    const int k = run.n++;
    run.pivot_row[k] = r;
    run.x[k] = x;
    run.pivot[k] = Eta_value[pivot];
    run.hi[k] = split.dense_hi(c);
    run.lo[k] = split.dense_lo(c);
    saved_hi[k] = hi[r];
    saved_lo[k] = lo[r];
  }
  // One pass for each length, the multipliers held on the stack throughout.
  using Pass = void (*)(const DenseRun&, double*, double*);
  static constexpr Pass kPass[kRunMax + 1] = {
      nullptr,
      apply_run_to_rows<1>,
      apply_run_to_rows<2>,
      apply_run_to_rows<3>,
      apply_run_to_rows<4>,
      apply_run_to_rows<5>,
      apply_run_to_rows<6>,
  };
  if (run.n > 0) kPass[run.n](run, hi, lo);
  // The pass took the pivot rows as any other; they are taken again from
  // their starting values, saved before the pass, with the pivots in place.
  for (int k = 0; k < run.n; k++) {
    const int r = run.pivot_row[k];
    const Real start = static_cast<Real>(saved_hi[k]) + static_cast<Real>(saved_lo[k]);
    store_split(row_after(run, run.n, r, start), &hi[r], &lo[r]);
  }
  return taken;
}

bool ftran_on_split(int first, int last, Real* vec) {
  SplitVector& sv = split_vec[0];
  sv.start(vec);
  if (!sv.active) return false;
  double* hi = sv.hi.data();
  double* lo = sv.lo.data();
  constexpr int kRangeFlags = FE_UNDERFLOW | FE_OVERFLOW | FE_INVALID;
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(kRangeFlags);
  bool kept = true;
  for (int j = first; j <= last && kept; j++) {
    const int begin = Eta_col_end[j - 1];
    const int pivot = Eta_col_end[j] - 1;
    const int r = Eta_row_nr[pivot];
    if (!is_finite_bits(Eta_value[pivot])) {  // the Reals make even a zero entry NaN
      kept = false;
      break;
    }
    if (hi[r] == 0) continue;  // the value is 0 (a tiny one raised the underflow flag)
    if (column_is_split(j) && split.dense[j] >= 0) {
      const int taken = apply_dense_run(j, last, hi, lo);
      if (taken == 0) {
        kept = false;
        break;
      }
      j = taken;
      continue;
    }
    const Real x = static_cast<Real>(hi[r]) + static_cast<Real>(lo[r]);
    ftran_entries_applied += pivot - begin;
    if (column_is_split(j))
      apply_column_split(SplitArray{split.hi.data(), split.lo.data()}, begin, pivot, x, hi, lo);
    else
      apply_column_split(RealArray{Eta_value}, begin, pivot, x, hi, lo);
    store_split(x * Eta_value[pivot], &hi[r], &lo[r]);
  }
  kept = kept && !std::fetestexcept(kRangeFlags);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  if (!kept) return false;
  // Copied back and rounded in one pass, in index order as round_vector
  // would (a zero of either sign rounds to +0 with the positive tolerance).
  // A value whose high part is at least 4 tol (in doubles, rounded either
  // way) is at least 2 tol, which the rule keeps without a word.
  const Real tol = Epsel;
  const double silent = static_cast<double>(4 * tol);
  const int rows = Rows;
  for (int i = 0; i <= rows; i++) {
    if (hi[i] == 0)
      set_plus_zero(vec[i]);
    else if (std::fabs(hi[i]) >= silent)
      vec[i] = static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]);
    else
      vec[i] = round_to_zero(static_cast<Real>(hi[i]) + static_cast<Real>(lo[i]), tol);
  }
  return true;
}

}  // namespace

// A zero entry times a finite pivot stays zero; only the sign of that zero
// could differ, and the closing rounding turns every zero into +0 when the
// tolerance is positive. So those products are skipped then.
// The split copy costs two passes over the rows; it pays for itself once
// a few times that many entries are applied. When the previous call's
// count says so the split copy is used from the start; otherwise the Reals
// are, until this call has applied that many entries, and the split copy
// takes the remaining columns (both ways give the same numbers, from any
// vector).
void ftran(int first, int last, Real* vec) {
  split_new_columns();
  const long long pays = Rows + 1LL;
  const bool split_pays = ftran_entries_applied >= pays;
  ftran_entries_applied = 0;
  if (Epsel > 0 && split_pays && ftran_on_split(first, last, vec)) return;  // rounded there
  const bool may_switch = Epsel > 0 && !split_pays;
  const int done = ftran_on_reals(first, last, vec, may_switch ? pays : LLONG_MAX);
  if (done < last) {
    if (ftran_on_split(done + 1, last, vec)) return;
    ftran_on_reals(done + 1, last, vec, LLONG_MAX);
  }
  round_vector(vec, 0, Rows, Epsel);
}

// An eta column whose rows all hold zero in vec, its values finite, has
// the product +0 (the sum of zero terms from +0, rounded, is +0 for any
// tolerance): btran then only sets the pivot entry to +0. (A split column's
// values are all finite.)
namespace {

// Zero tests on a vector's entries: the Real bits, or the high part of a
// split copy (in a copy that gives the Reals back exactly, the high part is
// 0 only for a zero; it is half the bytes to read).
struct RealZeros {
  const Real* vec;
  bool operator()(int i) const { return is_zero(vec[i]); }
};
struct SplitZeros {
  const double* hi;
  bool operator()(int i) const { return hi[i] == 0; }
};

template <class Z>
bool rows_hold_zeros(const Z& zero, int begin, int end) {
  for (int k = begin; k < end; k++)
    if (!zero(Eta_row_nr[k])) return false;
  return true;
}

bool values_are_finite(int j, int begin, int end) {
  if (column_is_split(j)) return true;
  for (int k = begin; k < end; k++)
    if (!is_finite_bits(Eta_value[k])) return false;
  return true;
}

bool column_meets_only_zeros(int j, int begin, int end, const Real* vec, const SplitVector& sv) {
  const bool zeros = sv.active ? rows_hold_zeros(SplitZeros{sv.hi.data()}, begin, end)
                               : rows_hold_zeros(RealZeros{vec}, begin, end);
  return zeros && values_are_finite(j, begin, end);
}

// Both tests in one sweep while both vectors show zeros, then only the
// one still in question.
template <class Z1, class Z2>
void rows_hold_zeros_pair(const Z1& zero1, const Z2& zero2, int begin, int end, bool* all1,
                          bool* all2) {
  int k = begin;
  while (k < end && zero1(Eta_row_nr[k]) && zero2(Eta_row_nr[k])) k++;
  if (k == end) {
    *all1 = *all2 = true;
  } else if (!zero1(Eta_row_nr[k])) {
    *all1 = false;
    *all2 = rows_hold_zeros(zero2, k, end);
  } else {
    *all1 = rows_hold_zeros(zero1, k + 1, end);
    *all2 = false;
  }
}

void columns_meet_only_zeros(int j, int begin, int end, const Real* vec1, const SplitVector& sv1,
                             const Real* vec2, const SplitVector& sv2, bool* zero1, bool* zero2) {
  if (sv1.active && sv2.active)
    rows_hold_zeros_pair(SplitZeros{sv1.hi.data()}, SplitZeros{sv2.hi.data()}, begin, end, zero1,
                         zero2);
  else
    rows_hold_zeros_pair(RealZeros{vec1}, RealZeros{vec2}, begin, end, zero1, zero2);
  if ((*zero1 || *zero2) && !values_are_finite(j, begin, end)) *zero1 = *zero2 = false;
}

// The inner product of eta column begin..end - 1 with a vector, summed in
// order.
template <class V, class E>
Real dot(const V& vec, const E& eta, int begin, int end) {
  Real s = 0;
  for (int k = begin; k < end; k++) s += vec[Eta_row_nr[k]] * eta[k];
  return s;
}

template <class V>
Real column_product(int j, int begin, int end, const V& vec) {
  if (column_is_split(j)) return dot(vec, SplitArray{split.hi.data(), split.lo.data()}, begin, end);
  return dot(vec, RealArray{Eta_value}, begin, end);
}

Real column_product(int j, int begin, int end, const Real* vec, const SplitVector& sv) {
  if (sv.active) return column_product(j, begin, end, sv.reader());
  return column_product(j, begin, end, RealArray{vec});
}

// Both inner products in one sweep over the column.
template <class V1, class V2, class E>
void dot_pair(const V1& vec1, const V2& vec2, const E& eta, int begin, int end, Real* s1,
              Real* s2) {
  Real a = 0, b = 0;
  for (int k = begin; k < end; k++) {
    const Real e = eta[k];
    a += vec1[Eta_row_nr[k]] * e;
    b += vec2[Eta_row_nr[k]] * e;
  }
  *s1 = a;
  *s2 = b;
}

// The inner product of a column held dense with a split vector: the same
// terms in the same order, but only those of the vector's nonzero entries.
// Every other term is an exact zero (a finite value times zero), and adding
// one leaves any sum from +0 as it is. The pivot's term comes last, as in
// the column's order.
Real dense_column_product(int j, const SplitVector& sv) {
  const double* eh = split.dense_hi(j);
  const double* el = split.dense_lo(j);
  const double* hi = sv.hi.data();
  const double* lo = sv.lo.data();
  const std::uint64_t* nonzero = sv.nonzero.data();
  const int words = Rows / 64 + 1;
  Real s = 0;
  for (int w = 0; w < words; w++) {
    for (std::uint64_t bits = nonzero[w]; bits != 0; bits &= bits - 1) {
      const int i = 64 * w + std::countr_zero(bits);
      s += (static_cast<Real>(hi[i]) + static_cast<Real>(lo[i])) *
           (static_cast<Real>(eh[i]) + static_cast<Real>(el[i]));
    }
  }
  const int pivot = Eta_col_end[j] - 1;
  const int r = Eta_row_nr[pivot];
  return s + (static_cast<Real>(hi[r]) + static_cast<Real>(lo[r])) * Eta_value[pivot];
}

inline bool dense_product_pays(int j, const SplitVector& sv) {
  return sv.active && column_is_split(j) && split.dense[j] >= 0;
}

template <class E>
void column_products(const E& eta, int begin, int end, const Real* vec1, const Real* vec2, Real* s1,
                     Real* s2) {
  const SplitVector &sv1 = split_vec[0], &sv2 = split_vec[1];
  if (sv1.active && sv2.active)
    dot_pair(sv1.reader(), sv2.reader(), eta, begin, end, s1, s2);
  else
    dot_pair(RealArray{vec1}, RealArray{vec2}, eta, begin, end, s1, s2);
}

}  // namespace

void btran(Real* vec) {
  split_new_columns();
  SplitVector& sv = split_vec[0];
  sv.start(vec);
  for (int j = Eta_size; j >= 1; j--) {
    const int begin = Eta_col_end[j - 1];
    const int end = Eta_col_end[j];
    const int r = Eta_row_nr[end - 1];
    if (dense_product_pays(j, sv)) {
      vec[r] = round_to_zero(dense_column_product(j, sv), Epsel);
      sv.update(r, vec[r]);
      continue;
    }
    if (column_meets_only_zeros(j, begin, end, vec, sv)) {
      set_plus_zero(vec[r]);
      sv.update(r, 0);
      continue;
    }
    vec[r] = round_to_zero(column_product(j, begin, end, vec, sv), Epsel);
    sv.update(r, vec[r]);
  }
}

void btran_pair(Real* vec1, Real* vec2) {
  split_new_columns();
  SplitVector &sv1 = split_vec[0], &sv2 = split_vec[1];
  sv1.start(vec1);
  sv2.start(vec2);
  for (int j = Eta_size; j >= 1; j--) {
    const int begin = Eta_col_end[j - 1];
    const int end = Eta_col_end[j];
    const int r = Eta_row_nr[end - 1];
    if (dense_product_pays(j, sv1) && dense_product_pays(j, sv2)) {
      // Where the vectors meet only zeros this gives +0, as the test below would.
      vec1[r] = round_to_zero(dense_column_product(j, sv1), Epsel);
      vec2[r] = round_to_zero(dense_column_product(j, sv2), Epsel);
      sv1.update(r, vec1[r]);
      sv2.update(r, vec2[r]);
      continue;
    }
    bool zero1, zero2;
    columns_meet_only_zeros(j, begin, end, vec1, sv1, vec2, sv2, &zero1, &zero2);
    if (zero1 && zero2) {
      set_plus_zero(vec1[r]);
      set_plus_zero(vec2[r]);
    } else if (zero1) {
      set_plus_zero(vec1[r]);
      vec2[r] = round_to_zero(column_product(j, begin, end, vec2, sv2), Epsel);
    } else if (zero2) {
      vec1[r] = round_to_zero(column_product(j, begin, end, vec1, sv1), Epsel);
      set_plus_zero(vec2[r]);
    } else {
      Real s1, s2;
      if (column_is_split(j))
        column_products(SplitArray{split.hi.data(), split.lo.data()}, begin, end, vec1, vec2, &s1,
                        &s2);
      else
        column_products(RealArray{Eta_value}, begin, end, vec1, vec2, &s1, &s2);
      vec1[r] = round_to_zero(s1, Epsel);
      vec2[r] = round_to_zero(s2, Epsel);
    }
    sv1.update(r, vec1[r]);
    sv2.update(r, vec2[r]);
  }
}

// ---------------------------------------------------------------------------
// Growing the file

void resize_eta() {
  const long long wanted = 2LL * Eta_alloc;
  if (wanted > 0x7fffffffLL) alloc_failed("realloc");
  Eta_alloc = static_cast<int>(wanted);
  resize_or_die(Lp->eta_value, Eta_alloc);
  resize_or_die(Lp->eta_row_nr, Eta_alloc);
  Eta_value = Lp->eta_value.data();
  Eta_row_nr = Lp->eta_row_nr.data();
}

void condensecol(int row_nr, Real* vec) {
  ensure_eta_room();
  // Values are copied by their bits: a load and store through the
  // floating-point stack costs several times more for the 80-bit format.
  int k = Eta_col_end[Eta_size];
  for (int r = 0; r <= Rows; r++) {
    if (r != row_nr && !is_zero(vec[r])) {
      Eta_row_nr[k] = r;
      std::memcpy(&Eta_value[k++], &vec[r], sizeof(Real));
    }
  }
  Eta_row_nr[k] = row_nr;
  std::memcpy(&Eta_value[k++], &vec[row_nr], sizeof(Real));
  Eta_col_end[Eta_size + 1] = k;
}

void addetacol() {
  Eta_size++;
  const int begin = Eta_col_end[Eta_size - 1];
  const int pivot = Eta_col_end[Eta_size] - 1;
  const Real p = Eta_value[pivot];
  const Real factor = -1 / p;
  for (int k = begin; k < pivot; k++) Eta_value[k] *= factor;
  Eta_value[pivot] = 1 / p;
  JustInverted = FALSE;
}

void setpivcol(short lower, int varin, Real* vec) {
  const Real f = lower ? 1 : -1;
  std::memset(vec, 0, sizeof(Real) * (Rows + 1));  // +0 by its bits
  if (varin > Rows) {
    const int j = varin - Rows;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) vec[Mat[k].row_nr] = f * Mat[k].value;
    vec[0] -= f * Extrad;
  } else {
    vec[varin] = f;
  }
  ftran(1, Eta_size, vec);
}

// ---------------------------------------------------------------------------
// The pivots of invert

void minoriteration(int colnr, int row_nr) {
  ensure_eta_room();
  const int begin = Eta_col_end[Eta_size];
  Eta_size++;
  int k = begin;
  if (Extrad != 0) {
    Eta_row_nr[k] = 0;
    Eta_value[k++] = -Extrad;
  }
  Real p = 0;
  for (int e = Col_end[colnr - 1]; e < Col_end[colnr]; e++) {
    const int i = Mat[e].row_nr;
    const Real x = Mat[e].value;
    if (i == 0 && Extrad != 0) {
      Eta_value[begin] += x;
    } else if (i == row_nr) {
      p = x;
    } else {
      Eta_row_nr[k] = i;
      Eta_value[k++] = x;
    }
  }
  const int pivot = k;
  Eta_row_nr[pivot] = row_nr;
  Eta_value[pivot] = 1 / p;

  Rhs[row_nr] /= p;
  for (int e = begin; e < pivot; e++) Rhs[Eta_row_nr[e]] -= Eta_value[e] * Rhs[row_nr];

  const int v = Rows + colnr;
  Basis[Bas[row_nr]] = FALSE;
  Bas[row_nr] = v;
  Basis[v] = TRUE;

  for (int e = begin; e < pivot; e++) Eta_value[e] /= -p;
  Eta_col_end[Eta_size] = pivot + 1;
}

// The step and the tolerance are read once, into locals: the rounding may
// call out to warn, after which every global would be loaded again for
// every entry, and an 80-bit load costs several plain ones.
void subtract_condensed_column(Real theta) {
  const Real tol = Epsb;
  const int* row = Eta_row_nr;
  const Real* value = Eta_value;
  Real* rhs = Rhs;
  const int end = Eta_col_end[Eta_size + 1];
  for (int k = Eta_col_end[Eta_size]; k < end; k++) {
    const int i = row[k];
    rhs[i] = round_to_zero(rhs[i] - theta * value[k], tol);
  }
}

void negate_condensed_column() {
  const int end = Eta_col_end[Eta_size + 1];
  for (int k = Eta_col_end[Eta_size]; k < end; k++) Eta_value[k] = -Eta_value[k];
}

void rhsmincol(Real theta, int row_nr, int varin) {
  if (row_nr > Rows) {
    std::fprintf(stderr, "Error: rhsmincol called with row_nr: %d, rows: %d\n", row_nr, Rows);
    std::fprintf(stderr, "This indicates numerical instability\n");
    terminate_process(1);
  }
  subtract_condensed_column(theta);
  Rhs[row_nr] = theta;
  Basis[Bas[row_nr]] = FALSE;
  Bas[row_nr] = varin;
  Basis[varin] = TRUE;
}

// ---------------------------------------------------------------------------
// invert, step by step

namespace {

template <class T>
void clear_to(std::vector<T>& v, int n) {
  if (static_cast<int>(v.size()) < n) resize_or_die(v, n);
  std::fill(v.begin(), v.begin() + n, T{});
}

// visit(j, i) for every entry of a basic column j still to place that lies
// in an open row i (the objective row is never open).
template <class Visit>
void for_each_entry_to_place(const Visit& visit) {
  for (int j = 1; j <= Columns; j++) {
    if (!work.col_place[j]) continue;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0 && work.row_open[i]) visit(j, i);
    }
  }
}

// Marks the basic columns to place, closes the rows of basic slacks and
// counts, per open row and per column to place, their common entries.
void count_basic_entries() {
  clear_to(work.row_open, Rows + 1);
  clear_to(work.row_count, Rows + 1);
  clear_to(work.col_place, Columns + 1);
  clear_to(work.col_count, Columns + 1);
  clear_to(work.column, Rows + 1);
  clear_to(work.queue_col, Rows + 1);
  clear_to(work.queue_row, Rows + 1);
  for (int r = 0; r <= Rows; r++) work.row_open[r] = TRUE;
  for (int r = 0; r <= Rows; r++) {
    if (Bas[r] > Rows)
      work.col_place[Bas[r] - Rows] = TRUE;
    else
      work.row_open[Bas[r]] = FALSE;
  }
  // Counted from the basic columns' entries, which are far fewer than the
  // open rows' entries when rows are long.
  for_each_entry_to_place([](int j, int i) {
    work.col_count[j]++;
    work.row_count[i]++;
  });
  if (static_cast<int>(work.to_place_start.size()) < Rows + 2) {
    resize_or_die(work.to_place_start, Rows + 2);
    resize_or_die(work.to_place_next, Rows + 1);
  }
  int* start = work.to_place_start.data();
  start[0] = 0;
  for (int r = 0; r <= Rows; r++) start[r + 1] = start[r] + work.row_count[r];
  if (static_cast<int>(work.to_place.size()) < start[Rows + 1])
    resize_or_die(work.to_place, start[Rows + 1]);
  int* next = work.to_place_next.data();
  std::copy(start, start + Rows + 1, next);
  for_each_entry_to_place([next](int j, int i) { work.to_place[next[i]++] = j; });
}

// The slack basis, with Rhs = Rh less what the variables at their upper
// bound contribute.
void start_from_slack_basis() {
  for (int r = 1; r <= Rows; r++) {
    Bas[r] = r;
    Basis[r] = TRUE;
  }
  for (int v = Rows + 1; v <= Sum; v++) Basis[v] = FALSE;
  for (int r = 0; r <= Rows; r++) Rhs[r] = Rh[r];
  if (!subtract_upper_bound_terms(Rhs)) {
    for (int j = 1; j <= Columns; j++) {
      const int v = Rows + j;
      if (Lower[v]) continue;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
        Rhs[Mat[k].row_nr] -= Upbo[v] * Mat[k].value;
    }
  }
  for (int r = 1; r <= Rows; r++)
    if (!Lower[r]) Rhs[r] -= Upbo[r];
  Eta_size = 0;
  forget_split_columns();
  Num_inv = 0;
}

// Rows with exactly one basic column left to place pivot on that column.
// (The scans go round without a division per step: in branch and bound,
// where every node inverts, they are much of a node's cost.)
void place_row_singletons() {
  int idle = 0;
  for (int r = 1; Rows > 0 && idle < Rows; r = r == Rows ? 1 : r + 1) {
    if (!work.row_open[r] || work.row_count[r] != 1) {
      idle++;
      continue;
    }
    int j = 0;
    for (int k = work.to_place_start[r]; k < work.to_place_start[r + 1]; k++) {
      if (work.col_place[work.to_place[k]]) {
        j = work.to_place[k];
        break;
      }
    }
    work.col_place[j] = FALSE;
    work.col_count[j] = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (work.row_open[i]) work.row_count[i]--;
    }
    work.row_open[r] = FALSE;
    minoriteration(j, r);
    idle = 0;
  }
}

// Columns with exactly one open row left are queued for the end.
int find_column_singletons() {
  int queued = 0;
  int idle = 0;
  for (int j = 1; Columns > 0 && idle < Columns; j = j == Columns ? 1 : j + 1) {
    if (!work.col_place[j] || work.col_count[j] != 1) {
      idle++;
      continue;
    }
    int r = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      if (work.row_open[Mat[k].row_nr]) {
        r = Mat[k].row_nr;
        break;
      }
    }
    work.row_open[r] = FALSE;
    work.row_count[r] = 0;
    for (int k = work.to_place_start[r]; k < work.to_place_start[r + 1]; k++)
      if (work.col_place[work.to_place[k]]) work.col_count[work.to_place[k]]--;
    work.col_place[j] = FALSE;
    work.queue_col[queued] = j;
    work.queue_row[queued] = r;
    queued++;
    idle = 0;
  }
  return queued;
}

// The remaining basic columns, transformed by the file built so far, each
// pivoted in the first open row where it is nonzero. A column without one
// becomes nonbasic at 0 and the slack of its row stays basic, so the factor
// is always complete, and the singular basis is reported through
// Solve_trouble.
void place_remaining_columns() {
  Real* col = work.column.data();
  for (int j = 1; j <= Columns; j++) {
    if (!work.col_place[j]) continue;
    work.col_place[j] = FALSE;
    const int v = Rows + j;
    setpivcol(Lower[v], v, col);
    int r = 1;
    while (r <= Rows && !(work.row_open[r] && col[r] != 0)) r++;
    if (r > Rows) {
      Solve_trouble = Trouble::singular_basis;
      continue;
    }
    work.row_open[r] = FALSE;
    condensecol(r, col);
    rhsmincol(Rhs[r] / col[r], r, v);
    addetacol();
  }
}

// Condenses column j, untransformed, for pivot row r straight from its
// entries, as condensecol would from the dense column (rows in increasing
// order, exact zeros left out, the pivot last); returns the pivot value.
// Only for a column whose rows strictly increase.
Real condense_sparse_column(int j, int r) {
  ensure_eta_room();
  int k = Eta_col_end[Eta_size];
  int e = Col_end[j - 1];
  const int end = Col_end[j];
  Real top = 0;  // row 0 of the dense column: the objective entry less Extrad
  if (e < end && Mat[e].row_nr == 0) top = Mat[e++].value;
  top -= Extrad;
  if (!is_zero(top)) {
    Eta_row_nr[k] = 0;
    std::memcpy(&Eta_value[k++], &top, sizeof(Real));
  }
  Real pivot = 0;
  for (; e < end; e++) {
    const mat_entry& m = Mat[e];
    if (m.row_nr == r) {
      pivot = m.value;
    } else if (!is_zero(m.value)) {
      Eta_row_nr[k] = m.row_nr;
      std::memcpy(&Eta_value[k++], &m.value, sizeof(Real));
    }
  }
  Eta_row_nr[k] = r;
  std::memcpy(&Eta_value[k++], &pivot, sizeof(Real));
  Eta_col_end[Eta_size + 1] = k;
  return pivot;
}

bool rows_strictly_increase(int j) {
  for (int k = Col_end[j - 1] + 1; k < Col_end[j]; k++)
    if (Mat[k].row_nr <= Mat[k - 1].row_nr) return false;
  return true;
}

// The column singletons, last found first, untransformed. A column whose
// rows strictly increase is condensed from its entries, without a pass
// over every row.
void place_column_singletons(int queued) {
  Real* col = work.column.data();
  for (int q = queued - 1; q >= 0; q--) {
    const int j = work.queue_col[q];
    const int r = work.queue_row[q];
    Real pivot;
    if (rows_strictly_increase(j)) {
      pivot = condense_sparse_column(j, r);
    } else {
      for (int i = 0; i <= Rows; i++) col[i] = 0;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) col[Mat[k].row_nr] = Mat[k].value;
      col[0] -= Extrad;
      condensecol(r, col);
      pivot = col[r];
    }
    rhsmincol(Rhs[r] / pivot, r, Rows + j);
    addetacol();
  }
}

}  // namespace

namespace {

void build_factor() {
  count_basic_entries();
  start_from_slack_basis();
  place_row_singletons();
  const int queued = find_column_singletons();
  place_remaining_columns();
  place_column_singletons(queued);
  round_vector(Rhs, 1, Rows, Epsb);
  JustInverted = TRUE;
  DoInvert = FALSE;
}

}  // namespace

void invert() {
  if (Lp->show_inversions)
    std::fprintf(stderr, "Start Invert iter %7d eta_size %4d rhs[0] %16.4f \n", Lp->iteration_count,
                 Eta_size, static_cast<double>(-Rhs[0]));
  build_factor();
  if (Lp->show_inversions)
    std::fprintf(stderr, "End Invert                eta_size %4d rhs[0] %16.4f\n", Eta_size,
                 static_cast<double>(-Rhs[0]));
}

void careful_invert() {
  forget_split_columns();
  Num_inv = 0;
  build_careful_factor();
  JustInverted = TRUE;
  DoInvert = FALSE;
}

void ensure_eta_columns(int count) {
  const std::size_t need = static_cast<std::size_t>(count) + 2;
  if (Lp->eta_col_end.size() >= need) return;
  resize_or_die(Lp->eta_col_end, need);
  Eta_col_end = Lp->eta_col_end.data();
}

// ---------------------------------------------------------------------------
// Validity check

short Isvalid(lp_model* lp) {
  if (!lp->row_end_ok) {
    std::vector<int>& row_end = lp->row_end;
    std::fill(row_end.begin(), row_end.begin() + lp->rows + 1, 0);
    for (int k = 0; k < lp->non_zeros; k++)
      if (lp->mat[k].row_nr != 0) row_end[lp->mat[k].row_nr]++;
    for (int r = 1; r <= lp->rows; r++) row_end[r] += row_end[r - 1];
    // Fill each row from its first position; next[i] is row i's next free one.
    std::vector<int> next = cleared_vector<int>(lp->rows + 1);
    for (int r = 1; r <= lp->rows; r++) next[r] = row_end[r - 1] + 1;
    for (int j = 1; j <= lp->columns; j++) {
      for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
        const int i = lp->mat[k].row_nr;
        if (i != 0) lp->col_no[next[i]++] = j;
      }
    }
    lp->row_end_ok = TRUE;
  }
  if (!lp->empty_cols_reported) {
    for (int j = 1; j <= lp->columns; j++) {
      if (lp->col_end[j] != lp->col_end[j - 1]) continue;
      if (lp->has_names)
        std::fprintf(stderr, "Warning: Variable %s not used in any constraints\n",
                     lp->col_names[j].c_str());
      else
        std::fprintf(stderr, "Warning: Variable %d not used in any constaints\n", j);
    }
    lp->empty_cols_reported = TRUE;
  }
  build_matrix_copies(lp);
  forget_split_columns();
  return TRUE;
}
