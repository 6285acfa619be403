// The dual method's copy of the LP: the matrix by columns and by rows, the
// scale factors, the bounds in the bounded form (a logical per row), and
// the public operations that change the copy between solves.
//
// Scaling: a few geometric passes (each row, then each column, divided by
// the square root of its smallest times its largest |entry|) bring the
// entries near 1; an equilibration pass then makes each column's largest
// |entry| 1. Every factor is a power of 2, so scaling loses no digits.
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

namespace {

constexpr int kGeometricPasses = 4;
// A pass that improves the spread of the entries by less than this stops.
constexpr double kScaleImprovement = 0.9;

double power_of_two(double f) {
  if (!(f > 0) || !std::isfinite(f)) return 1;
  return std::ldexp(1.0, static_cast<int>(std::lround(std::log2(f))));
}

}  // namespace

void DualSimplex::Engine::load(const LpData& lp, bool scale) {
  m = lp.rows;
  n = lp.cols;
  nt = n + m;
  col_start = lp.col_start;
  row_index = lp.row_index;
  value = lp.value;
  col_scale.assign(n, 1.0);
  row_scale.assign(m, 1.0);

  if (scale && !value.empty()) {
    std::vector<double> rmin(m), rmax(m);
    double last_spread = kInf;
    for (int pass = 0; pass < kGeometricPasses; pass++) {
      std::fill(rmin.begin(), rmin.end(), kInf);
      std::fill(rmax.begin(), rmax.end(), 0.0);
      double spread_min = kInf, spread_max = 0;
      for (int j = 0; j < n; j++)
        for (int k = col_start[j]; k < col_start[j + 1]; k++) {
          const double a = std::fabs(value[k]) * row_scale[row_index[k]] * col_scale[j];
          if (a == 0) continue;
          rmin[row_index[k]] = std::min(rmin[row_index[k]], a);
          rmax[row_index[k]] = std::max(rmax[row_index[k]], a);
          spread_min = std::min(spread_min, a);
          spread_max = std::max(spread_max, a);
        }
      const double spread = spread_max / spread_min;
      if (pass > 0 && spread > kScaleImprovement * last_spread) break;
      last_spread = spread;
      for (int i = 0; i < m; i++)
        if (rmax[i] > 0) row_scale[i] *= power_of_two(1 / std::sqrt(rmin[i] * rmax[i]));
      for (int j = 0; j < n; j++) {
        double cmin = kInf, cmax = 0;
        for (int k = col_start[j]; k < col_start[j + 1]; k++) {
          const double a = std::fabs(value[k]) * row_scale[row_index[k]] * col_scale[j];
          if (a == 0) continue;
          cmin = std::min(cmin, a);
          cmax = std::max(cmax, a);
        }
        if (cmax > 0) col_scale[j] *= power_of_two(1 / std::sqrt(cmin * cmax));
      }
    }
    for (int j = 0; j < n; j++) {
      double cmax = 0;
      for (int k = col_start[j]; k < col_start[j + 1]; k++)
        cmax = std::max(cmax, std::fabs(value[k]) * row_scale[row_index[k]] * col_scale[j]);
      if (cmax > 0) col_scale[j] *= power_of_two(1 / cmax);
    }
    for (int j = 0; j < n; j++)
      for (int k = col_start[j]; k < col_start[j + 1]; k++)
        value[k] *= row_scale[row_index[k]] * col_scale[j];
  }
  build_row_copy();
  find_uniform_rows();

  cost.assign(nt, 0.0);
  lower.assign(nt, 0.0);
  upper.assign(nt, 0.0);
  for (int j = 0; j < n; j++) {
    cost[j] = lp.cost[j] * col_scale[j];
    lower[j] = lp.col_lower[j] / col_scale[j];
    upper[j] = lp.col_upper[j] / col_scale[j];
  }
  for (int i = 0; i < m; i++) {
    lower[n + i] = -lp.row_upper[i] * row_scale[i];
    upper[n + i] = -lp.row_lower[i] * row_scale[i];
  }
  work_cost = cost;
  costs_changed = false;

  factor.set_matrix(m, n, col_start.data(), row_index.data(), value.data());
  column.resize(m);
  rho.resize(m);
  tau.resize(m);
  flips.resize(m);
  pivot_row.assign(nt, 0.0);
  pivot_list.assign(nt, 0);
  pivot_count = 0;
  screened.assign(nt, 0);
  screened_alpha.assign(nt, 0.0);
  in_list.assign(nt, 0);
  rejected.assign(nt, 0);
  rejected_list.clear();
  basic.assign(m, 0);
  position.assign(nt, -1);
  status.assign(nt, VarStatus::at_lower);
  x.assign(nt, 0.0);
  d.assign(nt, 0.0);
  weight.assign(m, 1.0);
  for (int i = 0; i < m; i++) {
    basic[i] = n + i;
    position[n + i] = i;
    status[n + i] = VarStatus::basic;
  }
  for (int j = 0; j < n; j++) place_nonbasic(j);
  factor_valid = false;
  scan_valid = false;
}

void DualSimplex::Engine::build_row_copy() {
  row_start.assign(m + 1, 0);
  for (int k = 0; k < col_start[n]; k++) row_start[row_index[k] + 1]++;
  for (int i = 0; i < m; i++) row_start[i + 1] += row_start[i];
  row_col.resize(col_start[n]);
  row_value.resize(col_start[n]);
  std::vector<int> next(row_start.begin(), row_start.end() - 1);
  for (int j = 0; j < n; j++)
    for (int k = col_start[j]; k < col_start[j + 1]; k++) {
      const int p = next[row_index[k]]++;
      row_col[p] = j;
      row_value[p] = value[k];
    }
}

// Whether every row holds one value throughout (a transportation or an
// assignment problem: +1 in the supply rows, -1 in the demand rows).
void DualSimplex::Engine::find_uniform_rows() {
  row_common.assign(m, 0.0);
  uniform_rows = true;
  for (int i = 0; i < m && uniform_rows; i++) {
    if (row_start[i] == row_start[i + 1]) continue;
    row_common[i] = row_value[row_start[i]];
    for (int e = row_start[i]; e < row_start[i + 1] && uniform_rows; e++)
      uniform_rows = row_value[e] == row_common[i];
  }
  if (uniform_rows) common_rho.assign(m, 0.0);
}

double DualSimplex::Engine::nonbasic_value(int k) const {
  switch (status[k]) {
    case VarStatus::at_lower:
      return lower[k];
    case VarStatus::at_upper:
      return upper[k];
    default:
      return 0;
  }
}

// Keeps the side the status names where that bound exists.
void DualSimplex::Engine::place_nonbasic(int k) {
  VarStatus s = status[k];
  if (s == VarStatus::basic || s == VarStatus::at_zero) s = VarStatus::at_lower;
  if (s == VarStatus::at_lower && lower[k] == -kInf) s = VarStatus::at_upper;
  if (s == VarStatus::at_upper && upper[k] == kInf)
    s = lower[k] > -kInf ? VarStatus::at_lower : VarStatus::at_zero;
  status[k] = s;
  x[k] = nonbasic_value(k);
}

// ---------------------------------------------------------------------------
// The public operations

DualSimplex::DualSimplex() : engine_(new Engine) {}
DualSimplex::~DualSimplex() = default;

void DualSimplex::load(const LpData& lp, bool scale) { engine_->load(lp, scale); }

void DualSimplex::set_col_bounds(int col, double lower, double upper) {
  Engine& e = *engine_;
  e.lower[col] = lower / e.col_scale[col];
  e.upper[col] = upper / e.col_scale[col];
  if (e.status[col] != VarStatus::basic) e.place_nonbasic(col);
}

void DualSimplex::set_row_bounds(int row, double lower, double upper) {
  Engine& e = *engine_;
  const int k = e.n + row;
  e.lower[k] = -upper * e.row_scale[row];
  e.upper[k] = -lower * e.row_scale[row];
  if (e.status[k] != VarStatus::basic) e.place_nonbasic(k);
}

void DualSimplex::set_cost(int col, double cost) {
  Engine& e = *engine_;
  e.cost[col] = cost * e.col_scale[col];
  e.work_cost[col] = e.cost[col];
}

bool DualSimplex::set_basis(const std::vector<VarStatus>& status) {
  Engine& e = *engine_;
  if (static_cast<int>(status.size()) != e.nt) return false;
  int basics = 0;
  for (VarStatus s : status) basics += s == VarStatus::basic;
  if (basics != e.m) return false;
  // The same basic variables: the factor and the weights stay.
  bool same = e.factor_valid;
  for (int k = 0; k < e.nt && same; k++)
    same = (status[k] == VarStatus::basic) == (e.status[k] == VarStatus::basic);
  if (same) {
    for (int k = 0; k < e.nt; k++) {
      if (status[k] == VarStatus::basic) continue;
      e.status[k] = status[k];
      e.place_nonbasic(k);
    }
    return true;
  }
  int p = 0;
  for (int k = 0; k < e.nt; k++) {
    e.status[k] = status[k];
    if (status[k] == VarStatus::basic) {
      e.basic[p] = k;
      e.position[k] = p++;
    } else {
      e.position[k] = -1;
      e.place_nonbasic(k);
    }
  }
  std::fill(e.weight.begin(), e.weight.end(), 1.0);
  e.factor_valid = false;
  e.scan_valid = false;
  return true;
}

void DualSimplex::set_slack_basis() {
  std::vector<VarStatus> s(engine_->nt, VarStatus::at_lower);
  for (int i = 0; i < engine_->m; i++) s[engine_->n + i] = VarStatus::basic;
  set_basis(s);
}

DualStatus DualSimplex::solve(const DualOptions& options) { return engine_->solve(options); }

// e_p^T B~^-1 [A~ I] in the scaled copy, formed by the rows that y =
// B~^-T e_p touches; a scaled variable v~ is v / u with u = C_j for a
// column and 1 / R_i for a logical, so the row in the given units is
// alpha~_j u_k / u_j.
bool DualSimplex::tableau_row(int k, std::vector<double>& alpha) const {
  const Engine& e = *engine_;
  if (k < 0 || k >= e.nt || e.position[k] < 0 || !e.factor_valid ||
      e.result.status != DualStatus::optimal)
    return false;
  auto unit = [&e](int v) { return v < e.n ? e.col_scale[v] : 1 / e.row_scale[v - e.n]; };
  SparseVector y;
  y.resize(e.m);
  y.add(e.position[k], 1.0);
  e.factor.btran(y);
  alpha.assign(e.nt, 0.0);
  for (int i = 0; i < e.m; i++) {
    const double yi = y.value[i];
    if (yi == 0) continue;
    for (int t = e.row_start[i]; t < e.row_start[i + 1]; t++) alpha[e.row_col[t]] += yi * e.row_value[t];
    alpha[e.n + i] = yi;
  }
  const double uk = unit(k);
  for (int v = 0; v < e.nt; v++)
    alpha[v] = e.status[v] == VarStatus::basic ? 0 : alpha[v] * uk / unit(v);
  return true;
}

const DualResult& DualSimplex::result() const { return engine_->result; }
