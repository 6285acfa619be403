// Dual feasibility for the start of the dual method.
//
// A boxed variable is made dual feasible by moving it to the bound its
// reduced cost asks for. The others (free, or with one bound) are handled
// by the auxiliary problem: the same rows (A x + s = 0) with every
// variable boxed, free ones in [-1000, 1000], those with a lower bound only
// in [0, 1], an upper bound only in [-1, 0], boxed and fixed ones in
// [0, 0]. Every basis of it is dual feasible after flips, and its optimum
// minimises the sum of the dual infeasibilities of the true problem; the
// dual simplex itself solves it. What infeasibility is left (a problem
// whose dual is infeasible, or a numerically hard start) is shifted away:
// the costs of those variables move until their reduced costs are 0, and
// the shifts are removed at the end, where the primal simplex finishes.
#include <cmath>

#include "dual_engine.h"

namespace {
constexpr double kFreeBox = 1000;
}  // namespace

void DualSimplex::Engine::flip_boxed_to_dual_feasible() {
  for (int k = 0; k < nt; k++) {
    if (status[k] == VarStatus::basic || !is_boxed(k) || lower[k] == upper[k]) continue;
    if (status[k] == VarStatus::at_lower && d[k] < -kDualTolerance) status[k] = VarStatus::at_upper;
    else if (status[k] == VarStatus::at_upper && d[k] > kDualTolerance)
      status[k] = VarStatus::at_lower;
    x[k] = nonbasic_value(k);
  }
}

Outcome DualSimplex::Engine::dual_phase1() {
  if (count_dual_infeasible(false) == 0) return Outcome::optimal;
  const std::vector<double> true_lower = lower, true_upper = upper;
  for (int k = 0; k < nt; k++) {
    const bool has_lower = true_lower[k] > -kInf, has_upper = true_upper[k] < kInf;
    if (has_lower && has_upper) {
      lower[k] = upper[k] = 0;
    } else if (has_lower) {
      lower[k] = 0;
      upper[k] = 1;
    } else if (has_upper) {
      lower[k] = -1;
      upper[k] = 0;
    } else {
      lower[k] = -kFreeBox;
      upper[k] = kFreeBox;
    }
    if (status[k] != VarStatus::basic) {
      status[k] = d[k] >= 0 ? VarStatus::at_lower : VarStatus::at_upper;
      x[k] = nonbasic_value(k);
    }
  }
  compute_primal();
  const Outcome o = dual_loop();
  lower = true_lower;
  upper = true_upper;
  for (int k = 0; k < nt; k++) {
    if (status[k] == VarStatus::basic) continue;
    status[k] = d[k] >= 0 ? VarStatus::at_lower : VarStatus::at_upper;
    place_nonbasic(k);
  }
  compute_primal();
  if (o == Outcome::limit || o == Outcome::broken_off || o == Outcome::failed) return o;
  return Outcome::optimal;
}

void DualSimplex::Engine::shift_remaining_costs() {
  for (int k = 0; k < nt; k++) {
    if (status[k] == VarStatus::basic || lower[k] == upper[k]) continue;
    const bool bad = (status[k] == VarStatus::at_lower && d[k] < -kDualTolerance) ||
                     (status[k] == VarStatus::at_upper && d[k] > kDualTolerance) ||
                     (status[k] == VarStatus::at_zero && std::fabs(d[k]) > kDualTolerance);
    if (!bad) continue;
    work_cost[k] -= d[k];
    d[k] = 0;
    costs_changed = true;
  }
}
