// The dual method's driver: dual feasibility first (flips, the auxiliary
// problem, shifts), the dual simplex on perturbed costs, the true costs
// back, and the primal simplex for what that leaves; then the results in
// the caller's units. Every verdict is taken on a fresh factor: a verdict
// found on an updated one is looked at again after refactoring.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dual_engine.h"

namespace {
// Rounds of dual and primal simplex before the method gives up.
constexpr int kMaxRounds = 8;
// The reduced cost of a column the solve passed over as fixed.
constexpr double kNotComputed = std::numeric_limits<double>::quiet_NaN();
}  // namespace

bool DualSimplex::Engine::stop_requested() const {
  return options->break_off != nullptr && options->break_off(options->break_off_data);
}

DualStatus DualSimplex::Engine::solve(const DualOptions& opts) {
  options = &opts;
  iterations = 0;
  infeasible_position = -1;
  unbounded_variable = -1;
  work_cost = cost;
  costs_changed = false;
  for (int k = 0; k < nt; k++)
    if (status[k] != VarStatus::basic) place_nonbasic(k);
  skipping_fixed = opts.skip_fixed_columns;
  if (skipping_fixed) note_fixed_columns();
  if (!factor_valid) refactor();
  // The basic values are formed once the flips below have placed the
  // boxed variables; the reduced costs choose those flips.
  compute_dual();

  auto finish = [&](Outcome o) {
    switch (o) {
      case Outcome::limit:
        fill_result(DualStatus::limit);
        break;
      case Outcome::broken_off:
        fill_result(DualStatus::broken_off);
        break;
      default:
        fill_result(DualStatus::failed);
        break;
    }
    return result.status;
  };

  for (int round = 0; round < kMaxRounds; round++) {
    flip_boxed_to_dual_feasible();
    compute_primal();
    Outcome o = dual_phase1();
    if (o != Outcome::optimal) return finish(o);
    shift_remaining_costs();
    if (round == 0 && opts.perturb) perturb_costs();

    o = dual_loop();
    if (o == Outcome::infeasible) {
      if (factor.updates_since_factorize() > 0) {
        refactor();
        compute_primal();
        compute_dual();
        continue;
      }
      fill_result(DualStatus::infeasible);
      return result.status;
    }
    if (o != Outcome::optimal) return finish(o);

    remove_cost_changes();
    refactor();
    compute_primal();
    compute_dual();
    if (max_primal_infeasibility() > kPrimalTolerance) continue;
    if (count_dual_infeasible(true) == 0) {
      fill_result(DualStatus::optimal);
      return result.status;
    }
    o = primal_loop();
    if (o == Outcome::unbounded) {
      fill_result(DualStatus::unbounded);
      return result.status;
    }
    if (o != Outcome::optimal) return finish(o);
    refactor();
    compute_primal();
    compute_dual();
    if (max_primal_infeasibility() <= kPrimalTolerance && count_dual_infeasible(true) == 0) {
      fill_result(DualStatus::optimal);
      return result.status;
    }
  }
  fill_result(DualStatus::failed);
  return result.status;
}

void DualSimplex::Engine::fill_result(DualStatus st) {
  DualResult& r = result;
  r.status = st;
  r.iterations = iterations;
  r.col_value.assign(n, 0.0);
  r.reduced_cost.assign(n, 0.0);
  r.row_activity.assign(m, 0.0);
  r.row_dual.assign(m, 0.0);
  r.basis.assign(status.begin(), status.end());
  r.objective = 0;
  for (int j = 0; j < n; j++) {
    r.col_value[j] = x[j] * col_scale[j];
    r.reduced_cost[j] = skipping_fixed && skipped[j] ? kNotComputed : d[j] / col_scale[j];
    r.objective += cost[j] / col_scale[j] * r.col_value[j];
  }
  for (int i = 0; i < m; i++) {
    r.row_activity[i] = -x[n + i] / row_scale[i];
    r.row_dual[i] = -d[n + i] * row_scale[i];
  }
  if (skipping_fixed) {
    skipping_fixed = false;
    scan_valid = false;
  }
  r.farkas.clear();
  r.ray.clear();
  if (st == DualStatus::infeasible && infeasible_position >= 0) {
    rho.clear();
    rho.add(infeasible_position, 1.0);
    factor.btran(rho);
    r.farkas.assign(m, 0.0);
    for (int i = 0; i < m; i++) r.farkas[i] = ray_sign * rho.value[i] * row_scale[i];
    rho.clear();
    std::fill(rho.value.begin(), rho.value.end(), 0.0);
  }
  if (st == DualStatus::unbounded && unbounded_variable >= 0) {
    r.ray.assign(n, 0.0);
    const int q = unbounded_variable;
    load_column(q, column);
    factor.ftran(column);
    if (q < n) r.ray[q] = unbounded_direction * col_scale[q];
    for (int p = 0; p < m; p++) {
      const int k = basic[p];
      if (k < n) r.ray[k] = -unbounded_direction * column.value[p] * col_scale[k];
    }
    column.clear();
    std::fill(column.value.begin(), column.value.end(), 0.0);
  }
}
