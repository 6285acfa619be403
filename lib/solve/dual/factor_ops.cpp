// The dual method's products with the basis: factorisation (a singular
// basis gives its dependent columns up for logicals), the basic values and
// the reduced costs computed afresh (the pivot row is in pivot_row.cpp).
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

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
  scan_valid = false;  // sorted afresh, and the columns dropped above listed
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
  auto price = [&](int j) {
    if (status[j] == VarStatus::basic) {
      d[j] = 0;
      return;
    }
    double s = work_cost[j];
    for (int e = col_start[j]; e < col_start[j + 1]; e++) s -= value[e] * rho.value[row_index[e]];
    d[j] = s;
  };
  if (skipping_fixed)
    for (const int j : free_columns) price(j);
  else
    for (int j = 0; j < n; j++) price(j);
  for (int i = 0; i < m; i++) d[n + i] = status[n + i] == VarStatus::basic ? 0 : -rho.value[i];
  rho.clear();
  std::fill(rho.value.begin(), rho.value.end(), 0.0);
}

void DualSimplex::Engine::note_fixed_columns() {
  free_columns.clear();
  skipped.assign(n, 0);
  for (int j = 0; j < n; j++) {
    skipped[j] = lower[j] == upper[j];
    if (!skipped[j]) free_columns.push_back(j);
  }
  scan_valid = false;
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
