// The dual method's products with the basis: factorisation (a singular
// basis gives its dependent columns up for logicals), the basic values and
// the reduced costs computed afresh, and the pivot row, by rows where the
// btran result is sparse and by columns where it is not.
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

namespace {
// The pivot row is formed row-wise while the rows rho touches hold fewer
// entries than this share of the matrix (a scattered add costs more than a
// product term).
constexpr double kRowWiseShare = 0.2;
}  // namespace

bool DualSimplex::Engine::refactor() {
  std::vector<int> dropped;
  const int deficiency = factor.factorize(basic, &dropped);
  if (deficiency > 0) {
    for (int k : dropped) {
      position[k] = -1;
      status[k] = VarStatus::at_lower;
      place_nonbasic(k);
    }
    for (int p = 0; p < m; p++) {
      const int k = basic[p];
      if (position[k] != p) {
        position[k] = p;
        status[k] = VarStatus::basic;
      }
    }
    std::fill(weight.begin(), weight.end(), 1.0);
  }
  factor_valid = true;
  return true;
}

void DualSimplex::Engine::load_column(int k, SparseVector& v) const {
  v.clear();
  if (k >= n) {
    v.add(k - n, 1.0);
    return;
  }
  for (int e = col_start[k]; e < col_start[k + 1]; e++) v.add(row_index[e], value[e]);
}

// x_B = -B^-1 (sum of the nonbasic columns times their values).
void DualSimplex::Engine::compute_primal() {
  column.clear();
  for (int k = 0; k < nt; k++) {
    if (status[k] == VarStatus::basic) continue;
    x[k] = nonbasic_value(k);
    if (x[k] == 0) continue;
    if (k >= n) {
      column.value[k - n] -= x[k];
    } else {
      for (int e = col_start[k]; e < col_start[k + 1]; e++)
        column.value[row_index[e]] -= value[e] * x[k];
    }
  }
  column.reindex();
  factor.ftran(column);
  for (int p = 0; p < m; p++) x[basic[p]] = column.value[p];
  column.clear();
  std::fill(column.value.begin(), column.value.end(), 0.0);
}

// y = B^-T c_B, d = c - A^T y; the logical of row i has d = -y_i.
void DualSimplex::Engine::compute_dual() {
  rho.clear();
  for (int p = 0; p < m; p++) rho.value[p] = work_cost[basic[p]];
  rho.reindex();
  factor.btran(rho);
  for (int j = 0; j < n; j++) {
    if (status[j] == VarStatus::basic) {
      d[j] = 0;
      continue;
    }
    double s = work_cost[j];
    for (int e = col_start[j]; e < col_start[j + 1]; e++) s -= value[e] * rho.value[row_index[e]];
    d[j] = s;
  }
  for (int i = 0; i < m; i++) d[n + i] = status[n + i] == VarStatus::basic ? 0 : -rho.value[i];
  rho.clear();
  std::fill(rho.value.begin(), rho.value.end(), 0.0);
}

// pivot_row[k] = rho . column k for the nonbasic k, listed in pivot_list.
void DualSimplex::Engine::compute_pivot_row() {
  for (int k : pivot_list) {
    pivot_row[k] = 0;
    in_list[k] = 0;
  }
  pivot_list.clear();
  // By rows the work is the length of the rows rho touches, by columns the
  // whole matrix: the cheaper way is taken.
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
          pivot_list.push_back(j);
        }
        pivot_row[j] += r * row_value[e];
      }
      const int k = n + i;
      in_list[k] = 1;
      pivot_list.push_back(k);
      pivot_row[k] = r;
    }
  } else {
    for (int j = 0; j < n; j++) {
      if (status[j] == VarStatus::basic) continue;
      double s = 0;
      for (int e = col_start[j]; e < col_start[j + 1]; e++) s += value[e] * rho.value[row_index[e]];
      if (s != 0) {
        in_list[j] = 1;
        pivot_list.push_back(j);
        pivot_row[j] = s;
      }
    }
    for (int i = 0; i < m; i++) {
      if (rho.value[i] == 0) continue;
      const int k = n + i;
      in_list[k] = 1;
      pivot_list.push_back(k);
      pivot_row[k] = rho.value[i];
    }
  }
}

double DualSimplex::Engine::primal_infeasibility(int k) const {
  if (x[k] < lower[k]) return lower[k] - x[k];
  if (x[k] > upper[k]) return x[k] - upper[k];
  return 0;
}

double DualSimplex::Engine::max_primal_infeasibility() const {
  double worst = 0;
  for (int p = 0; p < m; p++) worst = std::max(worst, primal_infeasibility(basic[p]));
  return worst;
}

// Nonbasic variables whose reduced cost has the wrong sign for their place.
int DualSimplex::Engine::count_dual_infeasible(bool boxed_too) const {
  int count = 0;
  for (int k = 0; k < nt; k++) {
    if (status[k] == VarStatus::basic || lower[k] == upper[k]) continue;
    if (!boxed_too && is_boxed(k)) continue;
    const bool bad = (status[k] == VarStatus::at_lower && d[k] < -kDualTolerance) ||
                     (status[k] == VarStatus::at_upper && d[k] > kDualTolerance) ||
                     (status[k] == VarStatus::at_zero && std::fabs(d[k]) > kDualTolerance);
    count += bad;
  }
  return count;
}
