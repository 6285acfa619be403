// The inside of the basis factor, shared by its build, solve and update
// files.
//
// After factorize, F B = U where F is the product of the column etas of L
// (in the order of elimination) and then the row etas of the updates, and U
// is triangular under the pivot order. Row i and basis position p are paired
// for good at factorisation (row_of_pos / pos_of_row); U's diagonal entry of
// the pair is diag[p], its other entries sit in a row-wise and a
// column-wise copy. The pivot order is a list of slots: an update moves its
// position to a new last slot and leaves the old one empty.
#ifndef TABMODEL_FACTOR_IMPL_H
#define TABMODEL_FACTOR_IMPL_H

#include <vector>

#include "basis_factor.h"
#include "line_store.h"

namespace factor_tol {
// Smallest pivot accepted in the factorisation and after an update.
constexpr double kAbsolutePivot = 1e-11;
// A nucleus pivot is at least this fraction of the largest entry of its row.
constexpr double kThreshold = 0.1;
// Values at most this small are dropped as cancelled.
constexpr double kDrop = 1e-14;
// Relative disagreement between the updated diagonal and the one the
// entering column predicts, beyond which the update is refused.
constexpr double kUpdateMismatch = 1e-8;
// Below this fraction of nonzeros a solve follows the nonzero pattern (and
// only while the recent results of the same stage stayed below it too).
constexpr double kHyperDensity = 0.10;
// Weight of the newest result in the running density of a stage's results.
constexpr double kDensityWeight = 0.1;
}  // namespace factor_tol

// The kinds of solve, each with its own record of how dense its results
// come out: entering columns, other ftrans, the vector solved beside an
// entering column, btrans.
enum class SolveKind { entering, ftran, paired, btran };
constexpr int kSolveKinds = 4;

// Lines of the active submatrix ordered by count: doubly linked lists.
struct CountLists {
  std::vector<int> head, next, prev, count;  // count -1: not listed

  void reset(int lines, int max_count) {
    head.assign(max_count + 1, -1);
    next.assign(lines, -1);
    prev.assign(lines, -1);
    count.assign(lines, -1);
  }
  void insert(int l, int c) {
    count[l] = c;
    prev[l] = -1;
    next[l] = head[c];
    if (head[c] >= 0) prev[head[c]] = l;
    head[c] = l;
  }
  void remove(int l) {
    if (count[l] < 0) return;
    if (prev[l] >= 0) next[prev[l]] = next[l]; else head[count[l]] = next[l];
    if (next[l] >= 0) prev[next[l]] = prev[l];
    count[l] = -1;
  }
  void move(int l, int c) {
    if (count[l] == c) return;
    remove(l);
    insert(l, c);
  }
};

// The work space of the factorisation, kept between calls.
struct LuBuild {
  // B by positions, and its pattern by rows (t_entry: the entry in b_*).
  std::vector<int> b_start, b_row;
  std::vector<double> b_val;
  std::vector<int> t_start, t_pos, t_entry;
  LineStore rows;           // active rows: positions and values
  LineStore cols;           // active columns: rows only
  CountLists row_lists, col_lists;
  std::vector<int> row_step, col_step;  // elimination step, -1 while active
  std::vector<double> wval;             // pivot row scattered, by position
  std::vector<char> wmark;              // 1 in the pivot row, 2 also seen in the row at hand
  std::vector<int> pivot_row_list, pivot_col_list;
  // U's rows as they come out of the elimination, by step.
  std::vector<int> u_start, u_pos;
  std::vector<double> u_val;
  std::vector<int> step_row, step_pos;
  // Each active row's largest |entry|, or -1 until it is asked for since
  // the row last changed.
  std::vector<double> row_big;
  // Scratch of the build (line lengths, the positions that lost their
  // column), kept to save their allocation at every factorisation.
  std::vector<int> row_len, col_len;
  std::vector<char> replaced;
};

struct BasisFactor::Impl {
  int m = 0, n = 0;
  std::vector<int> a_start, a_index;
  std::vector<double> a_value;
  // No column holds a row twice or a row out of range: a column of B is
  // then its entries as they stand, less the negligible ones.
  bool a_plain = false;
  bool ready = false;  // factorize has run

  std::vector<int> row_of_pos, pos_of_row;
  std::vector<double> diag;      // by position
  std::vector<double> inv_diag;  // 1 / diag: the solves multiply
  std::vector<int> slot_of_pos, pos_at_slot;  // pos_at_slot -1: an emptied slot
  std::vector<int> u_col_slots;  // in order, the slots whose column of U had entries

  // L: column etas, pivot row l_row[k], entries l_start[k]..l_start[k+1]-1.
  std::vector<int> l_row, l_start, l_index;
  std::vector<double> l_value;
  std::vector<int> l_eta_of_row;  // -1 for rows without an eta
  // L by rows: row i's entries name the pivot rows whose etas hold i.
  std::vector<int> lr_start, lr_index;
  std::vector<double> lr_value;

  LineStore u_col;  // by position: rows
  LineStore u_row;  // by row: positions
  long u_nonzeros = 0;

  // Row etas of the updates: x[r_row[e]] -= sum of r_value * x[r_index].
  std::vector<int> r_row, r_start, r_index;
  std::vector<double> r_value;

  // The entering column after F, before U (by row), for update().
  std::vector<int> spike_index;
  std::vector<double> spike_value;
  bool spike_valid = false;

  int updates = 0;
  long fresh_nonzeros = 0;
  LuBuild build;

  // Work space of the solves, zero (or clear) between calls: one factor
  // serves one solve at a time, const or not.
  mutable std::vector<double> work;
  mutable std::vector<char> mark;
  mutable std::vector<int> topo, stack, stack_next;
  // Running share of nonzeros after the first and the second stage of
  // each kind of solve (kept across factorisations: the bases change little).
  mutable double density[kSolveKinds][2] = {};

  // x := U^-1 F x, and the same for *second when given; with `spike` x is
  // the entering column and its vector after F is kept for update().
  void solve_forward(SparseVector& x, SparseVector* second, bool spike);
  // y := F^T U^-T y.
  void solve_backward(SparseVector& y) const;
  void resize_work();

  // Parts of the solves (lu_solve.cpp).
  bool go_sparse(const SparseVector& x, SolveKind kind, int stage) const;
  void note_density(const SparseVector& x, SolveKind kind, int stage) const;
  void l_forward_sparse(SparseVector& x) const;
  template <int N>
  void l_forward_dense(double* const* v) const;
  void r_forward(SparseVector& x, bool listed) const;
  template <int N>
  void r_forward_dense(double* const* v) const;
  void u_forward_sparse(SparseVector& x) const;
  template <int N>
  void u_forward_dense(double* const* v) const;
  void u_backward_sparse(SparseVector& y) const;
  void u_backward_dense(SparseVector& y) const;
  void r_backward(SparseVector& y, bool listed) const;
  void l_backward_sparse(SparseVector& y) const;
  void l_backward_dense(SparseVector& y) const;

  // Parts of factorize.
  void gather(const std::vector<int>& basic);
  int singletons();
  void load_nucleus(int steps);
  void eliminate(int r, int c, int step);
  void store_u(const std::vector<char>& replaced);
  void store_l_rows();
};

#endif  // TABMODEL_FACTOR_IMPL_H
