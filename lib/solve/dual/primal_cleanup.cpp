// The primal simplex that finishes what the removal of the perturbation
// and the cost shifts leaves: it starts from a primal feasible basis (the
// dual simplex's optimum for the changed costs) and removes the remaining
// dual infeasibilities, usually in a few pivots. Largest reduced cost
// enters; a Harris two-pass ratio test (with the entering variable's own
// bound flip) chooses the leaving row. No limit on the step along a
// column proves the problem unbounded.
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

namespace {
constexpr double kPivotAgreement = 1e-7;
constexpr int kMaxRefactorsInRow = 3;
}  // namespace

Outcome DualSimplex::Engine::primal_loop() {
  int refactors_in_row = 0;
  for (;;) {
    if (stop_requested()) return Outcome::broken_off;
    if (options->iteration_limit >= 0 && iterations >= options->iteration_limit)
      return Outcome::limit;
    int q = -1;
    double best = 0;
    for (int k = 0; k < nt; k++) {
      if (status[k] == VarStatus::basic || lower[k] == upper[k]) continue;
      double infeasibility = 0;
      if (status[k] == VarStatus::at_lower)
        infeasibility = -d[k];
      else if (status[k] == VarStatus::at_upper)
        infeasibility = d[k];
      else
        infeasibility = std::fabs(d[k]);
      if (infeasibility > kDualTolerance && infeasibility > best) {
        best = infeasibility;
        q = k;
      }
    }
    if (q < 0) return Outcome::optimal;
    const double dir = (status[q] == VarStatus::at_upper || (status[q] == VarStatus::at_zero && d[q] > 0))
                           ? -1.0
                           : 1.0;
    load_column(q, column);
    factor.ftran_entering(column);

    // Pass 1: the longest step within the bounds widened by the tolerance.
    double bound = kInf;
    for (int c = 0; c < column.count; c++) {
      const int pos = column.index[c];
      const double a = column.value[pos];
      if (std::fabs(a) < kPivotTolerance) continue;
      const int k = basic[pos];
      const double move = -dir * a;
      if (move < 0 && lower[k] > -kInf)
        bound = std::min(bound, std::max(0.0, x[k] - lower[k] + kPrimalTolerance) / -move);
      else if (move > 0 && upper[k] < kInf)
        bound = std::min(bound, std::max(0.0, upper[k] - x[k] + kPrimalTolerance) / move);
    }
    const double flip_length = upper[q] - lower[q];
    if (bound == kInf && flip_length == kInf) {
      unbounded_variable = q;
      unbounded_direction = static_cast<int>(dir);
      return Outcome::unbounded;
    }
    if (flip_length <= bound) {
      for (int c = 0; c < column.count; c++) {
        const int pos = column.index[c];
        x[basic[pos]] -= dir * flip_length * column.value[pos];
      }
      status[q] = dir > 0 ? VarStatus::at_upper : VarStatus::at_lower;
      x[q] = nonbasic_value(q);
      iterations++;
      continue;
    }
    // Pass 2: the largest pivot among the rows that limit the step.
    int p = -1;
    double best_alpha = 0, theta = 0;
    for (int c = 0; c < column.count; c++) {
      const int pos = column.index[c];
      const double a = column.value[pos];
      if (std::fabs(a) < kPivotTolerance) continue;
      const int k = basic[pos];
      const double move = -dir * a;
      double ratio;
      if (move < 0 && lower[k] > -kInf)
        ratio = std::max(0.0, x[k] - lower[k]) / -move;
      else if (move > 0 && upper[k] < kInf)
        ratio = std::max(0.0, upper[k] - x[k]) / move;
      else
        continue;
      if (ratio <= bound && std::fabs(a) > best_alpha) {
        best_alpha = std::fabs(a);
        p = pos;
        theta = ratio;
      }
    }
    if (p < 0) return Outcome::failed;
    const int leaving = basic[p];
    const double alpha_pq = column.value[p];

    rho.clear();
    rho.add(p, 1.0);
    factor.btran(rho);
    rho.tidy(kDropTolerance);
    compute_pivot_row();
    if (std::fabs(pivot_row[q] - alpha_pq) > kPivotAgreement * (1 + std::fabs(alpha_pq))) {
      if (++refactors_in_row > kMaxRefactorsInRow) return Outcome::failed;
      refactor();
      compute_primal();
      compute_dual();
      continue;
    }
    refactors_in_row = 0;

    const bool leaves_to_lower = -dir * alpha_pq < 0;
    for (int c = 0; c < column.count; c++) {
      const int pos = column.index[c];
      x[basic[pos]] -= dir * theta * column.value[pos];
    }
    x[q] += dir * theta;
    const double td = d[q] / alpha_pq;
    for (int c = 0; c < pivot_count; c++) d[pivot_list[c]] -= td * pivot_row[pivot_list[c]];
    d[leaving] = -td;
    d[q] = 0;
    swap_basis(p, q, leaving, leaves_to_lower ? VarStatus::at_lower : VarStatus::at_upper);
    place_nonbasic(leaving);
    weight[p] = 1.0;
    iterations++;
    if (!factor.update(p, alpha_pq) || factor.refactor_advised()) {
      refactor();
      compute_primal();
      compute_dual();
    }
  }
}
