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
// A breakpoint is pruned only when its ratio lies this clearly beyond the
// bound (the test multiplies where the ratio divides).
constexpr double kPruneMargin = 1 + 1e-9;
}  // namespace

// The breakpoints of direction * alpha^ over pivot_list. With `prune`, a
// breakpoint whose ratio lies beyond the Harris bound of those before it
// is left out (it can matter only once a whole group has flipped, and then
// the ratio test collects again without pruning).
void DualSimplex::Engine::collect_breakpoints(double direction, bool prune) {
  breakpoints.clear();
  breakpoints_pruned = false;
  const bool check_rejected = !rejected_list.empty();
  const VarStatus* st = status.data();
  const double* dk_of = d.data();
  const int* list = pivot_list.data();
  const double* row = pivot_row.data();
  double bound = kInf;
  for (int c = 0; c < pivot_count; c++) {
    const int k = list[c];
    const double alpha = direction * row[k];
    const double size = std::fabs(alpha);
    if (size < kPivotTolerance) continue;
    const VarStatus sk = st[k];
    if ((sk == VarStatus::at_lower && alpha <= 0) || (sk == VarStatus::at_upper && alpha >= 0)) continue;
    const bool at_zero = sk == VarStatus::at_zero;
    const double dk = at_zero ? 0.0 : dk_of[k];
    const double toward = dk * (alpha > 0 ? 1 : -1);  // ratio * size, without the division
    if (prune && toward > bound * size * kPruneMargin) {
      breakpoints_pruned = true;
      continue;
    }
    if (lower[k] == upper[k] || (check_rejected && rejected[k])) continue;
    breakpoints.push_back({k, alpha, at_zero ? 0.0 : dk / alpha});
    bound = std::min(bound, (toward + kDualTolerance) / size);
  }
  harris_bound = bound;
}

void DualSimplex::Engine::compute_pivot_row() {
  for (int c = 0; c < pivot_count; c++) {
    pivot_row[pivot_list[c]] = 0;
    in_list[pivot_list[c]] = 0;
  }
  int* list = pivot_list.data();
  double* row = pivot_row.data();
  const VarStatus* st = status.data();
  int count = 0;

  long row_work = 0;
  for (int t = 0; t < rho.count; t++) row_work += row_start[rho.index[t] + 1] - row_start[rho.index[t]];
  if (row_work < kRowWiseShare * col_start[n]) {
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

  // The products of the nonbasic columns.
  const double* r = rho.value.data();
  const int* start = col_start.data();
  const int* index = row_index.data();
  const double* entry = value.data();
  const int columns = n;
  for (int j = 0; j < columns; j++) {
    if (st[j] == VarStatus::basic) continue;
    double s = 0;
    for (int e = start[j], end = start[j + 1]; e < end; e++) s += entry[e] * r[index[e]];
    if (s == 0) continue;
    row[j] = s;
    list[count++] = j;
  }
  for (int i = 0; i < m; i++) {
    const int k = n + i;
    if (r[i] == 0 || st[k] == VarStatus::basic) continue;
    row[k] = r[i];
    list[count++] = k;
  }
  pivot_count = count;
}
