// The pivot row of the dual method, alpha^_k = rho . a_k over the nonbasic
// variables, and with it the breakpoints of the dual ratio test.
//
// The row is formed by rows (the row copy: one scattered add per entry of
// the rows rho touches) where rho is sparse, and by columns (a dot product
// per nonbasic column) where it is not, whichever touches fewer entries.
// Either way pivot_list[0..pivot_count) ends holding only nonbasic variables, and the row
// of the last iteration is cleared over its own list, not over the arrays.
//
// The breakpoints of the dual ratio test are the variables of the row whose
// reduced cost moves toward its wrong side as the dual step grows; they
// are collected with their ratios and the first Harris bound, so that the
// ratio test walks a short packed list.
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

namespace {
// The pivot row is formed row-wise while the rows rho touches hold fewer
// entries than this share of the matrix (a scattered add costs more than a
// product term).
constexpr double kRowWiseShare = 0.2;
// Below this share of basic columns the pivot row runs over the columns
// in order.
constexpr double kFewBasicColumns = 0.1;
// A breakpoint is pruned only when its ratio lies this clearly beyond the
// bound (the test multiplies where the ratio divides).
constexpr double kPruneMargin = 1 + 1e-9;

// rho . column over the entries begin..end-1; with kUnit, r holds rho
// times each row's one value, and the matrix values are not read.
template <bool kUnit>
inline double column_product(const int* index, const double* entry, const double* r, int begin,
                             int end) {
  double s = 0;
  for (int e = begin; e < end; e++) s += kUnit ? r[index[e]] : entry[e] * r[index[e]];
  return s;
}
}  // namespace

// The breakpoints of direction * alpha^ over pivot_list. With `prune`, a
// breakpoint whose ratio lies beyond the Harris bound of those before it
// is left out (it can matter only once a whole group has flipped, and then
// the ratio test collects again without pruning).
void DualSimplex::Engine::collect_breakpoints(double direction, bool prune) {
  breakpoints.clear();
  breakpoints_pruned = false;
  if (!screened_ready) screen_breakpoints(direction);
  const bool check_rejected = !rejected_list.empty();
  const double* dk_of = d.data();
  const int* side = screened.data();
  const double* side_alpha = screened_alpha.data();
  double bound = kInf;
  for (int c = 0; c < screened_count; c++) {
    const bool at_zero = side[c] < 0;
    const int k = at_zero ? ~side[c] : side[c];
    const double alpha = side_alpha[c];
    const double size = std::fabs(alpha);
    const double dk = at_zero ? 0.0 : dk_of[k];
    const double toward = dk * (alpha > 0 ? 1 : -1);  // ratio * size, without the division
    if (prune && toward > bound * size * kPruneMargin) {
      breakpoints_pruned = true;
      continue;
    }
    if (lower[k] == upper[k] || (check_rejected && rejected[k])) continue;
    breakpoints.push_back({k, alpha, at_zero ? 0.0 : dk / alpha});
    // Ten times this tolerance costs transport a quarter more iterations.
    bound = std::min(bound, (toward + kDualTolerance) / size);
  }
  harris_bound = bound;
}

// The entries of the row whose reduced cost moves toward its wrong side,
// with their alpha and a free variable's index complemented, so that the
// second pass reads neither array again (on a wide model they fall out of
// cache). Without a branch on the outcome, which is a coin toss, unless
// the row comes in runs.
void DualSimplex::Engine::screen_breakpoints(double direction) {
  const VarStatus* st = status.data();
  const int* list = pivot_list.data();
  const double* row = pivot_row.data();
  int* side = screened.data();
  double* side_alpha = screened_alpha.data();
  int count = 0;
  if (row_in_runs) {
    for (int c = 0; c < pivot_count; c++) {
      const int k = list[c];
      const double alpha = direction * row[k];
      if (std::fabs(alpha) < kPivotTolerance) continue;
      const VarStatus sk = st[k];
      if ((sk == VarStatus::at_lower && alpha <= 0) || (sk == VarStatus::at_upper && alpha >= 0)) continue;
      side[count] = sk == VarStatus::at_zero ? ~k : k;
      side_alpha[count++] = alpha;
    }
  } else {
    for (int c = 0; c < pivot_count; c++) {
      const int k = list[c];
      const double alpha = direction * row[k];
      const VarStatus sk = st[k];
      const bool at_zero = sk == VarStatus::at_zero;
      const bool wrong_way = (sk == VarStatus::at_lower) & (alpha > 0);
      const bool wrong_way_up = (sk == VarStatus::at_upper) & (alpha < 0);
      side[count] = at_zero ? ~k : k;
      side_alpha[count] = alpha;
      count += (std::fabs(alpha) >= kPivotTolerance) & (wrong_way | wrong_way_up | at_zero);
    }
  }
  screened_count = count;
  screened_ready = true;
}

void DualSimplex::Engine::compute_pivot_row(double direction) {
  screened_ready = false;
  int* list = pivot_list.data();
  double* row = pivot_row.data();
  for (int c = 0; c < pivot_count; c++) row[list[c]] = 0;
  if (in_list_used) {
    char* listed = in_list.data();
    for (int c = 0; c < pivot_count; c++) listed[list[c]] = 0;
    in_list_used = false;
  }
  const VarStatus* st = status.data();
  int count = 0;

  long row_work = 0;
  for (int t = 0; t < rho.count; t++) row_work += row_start[rho.index[t] + 1] - row_start[rho.index[t]];
  if (row_work < kRowWiseShare * col_start[n]) {
    in_list_used = true;
    row_in_runs = true;
    for (int t = 0; t < rho.count; t++) {
      const int i = rho.index[t];
      const double r = rho.value[i];
      if (r == 0) continue;
      for (int e = row_start[i]; e < row_start[i + 1]; e++) {
        const int j = row_col[e];
        if (!in_list[j]) {
          in_list[j] = 1;
          list[count++] = j;
        }
        row[j] += r * row_value[e];
      }
      const int k = n + i;
      in_list[k] = 1;
      list[count++] = k;
      row[k] = r;
    }
    // The basic variables leave the list (their entries are those of a
    // unit row and no use to anyone).
    int keep = 0;
    for (int c = 0; c < count; c++) {
      const int k = list[c];
      if (st[k] == VarStatus::basic) {
        row[k] = 0;
        in_list[k] = 0;
        continue;
      }
      list[keep++] = k;
    }
    pivot_count = keep;
    return;
  }

  // The products of the nonbasic columns. Where few columns are basic (the
  // many columns of a wide model) the columns are taken in order and each
  // outcome by a branch, which then predicts well: long runs of columns
  // share their rows' rho. Elsewhere the columns come from a list of the
  // nonbasic ones, so that neither the basic columns' products nor a
  // coin-toss branch on each column's status is paid for, and the list
  // grows without a branch on the outcome.
  // Where each row holds one value, rho takes it first and the products
  // read no matrix values.
  const bool unit = uniform_rows;
  if (unit)
    for (int i = 0; i < m; i++) common_rho[i] = rho.value[i] * row_common[i];
  const double* r = unit ? common_rho.data() : rho.value.data();
  const double* rho_value = rho.value.data();
  const int* start = col_start.data();
  const int* index = row_index.data();
  const double* entry = value.data();
  int basic_columns = 0;
  for (int p = 0; p < m; p++) basic_columns += basic[p] < n;
  row_in_runs = basic_columns < kFewBasicColumns * n;
  if (row_in_runs) {
    // The breakpoints screened on the way, while the entry is at hand.
    int* side = screened.data();
    double* side_alpha = screened_alpha.data();
    int screened_here = 0;
    const int* free_list = free_columns.data();
    const int columns = skipping_fixed ? static_cast<int>(free_columns.size()) : n;
    for (int c = 0; c < columns; c++) {
      const int j = skipping_fixed ? free_list[c] : c;
      const VarStatus sj = st[j];
      if (sj == VarStatus::basic) continue;
      const double s = unit ? column_product<true>(index, entry, r, start[j], start[j + 1])
                            : column_product<false>(index, entry, r, start[j], start[j + 1]);
      if (s == 0) continue;
      row[j] = s;
      list[count++] = j;
      const double alpha = direction * s;
      if (direction == 0 || std::fabs(alpha) < kPivotTolerance) continue;
      if ((sj == VarStatus::at_lower && alpha <= 0) || (sj == VarStatus::at_upper && alpha >= 0)) continue;
      side[screened_here] = sj == VarStatus::at_zero ? ~j : j;
      side_alpha[screened_here++] = alpha;
    }
    for (int i = 0; i < m; i++) {
      const int k = n + i;
      const VarStatus sk = st[k];
      if (rho_value[i] == 0 || sk == VarStatus::basic) continue;
      row[k] = rho_value[i];
      list[count++] = k;
      const double alpha = direction * rho_value[i];
      if (direction == 0 || std::fabs(alpha) < kPivotTolerance) continue;
      if ((sk == VarStatus::at_lower && alpha <= 0) || (sk == VarStatus::at_upper && alpha >= 0)) continue;
      side[screened_here] = sk == VarStatus::at_zero ? ~k : k;
      side_alpha[screened_here++] = alpha;
    }
    pivot_count = count;
    screened_count = screened_here;
    screened_ready = direction != 0;
    return;
  } else {
    if (!scan_valid) rebuild_scan_columns();
    for (const int j : scan_columns) {
      if (st[j] == VarStatus::basic) continue;  // entered since the list was built
      const double s = unit ? column_product<true>(index, entry, r, start[j], start[j + 1])
                            : column_product<false>(index, entry, r, start[j], start[j + 1]);
      row[j] = s;
      list[count] = j;
      count += s != 0;
    }
  }
  for (int i = 0; i < m; i++) {
    const int k = n + i;
    if (rho_value[i] == 0 || st[k] == VarStatus::basic) continue;
    row[k] = rho_value[i];
    list[count++] = k;
  }
  pivot_count = count;
}

// Every nonbasic column, in order; columns that leave the basis later are
// inserted in their place (note_nonbasic_column), those that enter are
// skipped, until the next factorisation builds the list afresh.
void DualSimplex::Engine::rebuild_scan_columns() {
  scan_columns.clear();
  in_scan.assign(n, 0);
  for (int j = 0; j < n; j++)
    if (status[j] != VarStatus::basic && !(skipping_fixed && skipped[j])) {
      scan_columns.push_back(j);
      in_scan[j] = 1;
    }
  scan_valid = true;
}

void DualSimplex::Engine::swap_basis(int p, int q, int leaving, VarStatus leaving_status) {
  basic[p] = q;
  position[q] = p;
  position[leaving] = -1;
  status[q] = VarStatus::basic;
  note_nonbasic_column(leaving);
  status[leaving] = leaving_status;
}

void DualSimplex::Engine::note_nonbasic_column(int k) {
  if (k >= n || !scan_valid || in_scan[k]) return;
  in_scan[k] = 1;
  // In its place: the row's entries then come in column order, as a pass
  // over all columns gives them, and so do the ratio test's ties (on cycle
  // another order led the recovery path's dual method astray).
  scan_columns.insert(std::lower_bound(scan_columns.begin(), scan_columns.end(), k), k);
}
