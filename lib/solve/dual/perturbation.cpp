// Cost perturbation against degeneracy and stalling, and its removal.
//
// Before the dual simplex starts, every nonbasic column's cost moves by a
// small random amount in the direction that makes its reduced cost more
// feasible (up for a column at its lower bound, down at its upper bound),
// so that ties among the dual ratios become rare. Basic columns keep their
// costs: a change there moves every reduced cost, feasible or not. The perturbation, and any
// shifts the ratio test or phase 1 made, are removed once the perturbed
// problem is solved: the reduced costs are computed afresh from the true
// costs, and the primal simplex removes what dual infeasibility remains.
#include <cmath>

#include "dual_engine.h"


double DualSimplex::Engine::random01() {
  random_state = random_state * 1103515245u + 12345u;
  return ((random_state >> 8) & 0xffffff) / static_cast<double>(0x1000000);
}

void DualSimplex::Engine::perturb_costs() {
  for (int j = 0; j < n; j++) {
    if (lower[j] == upper[j]) continue;
    const double xi = options->perturbation * (1 + std::fabs(cost[j])) * (1 + random01());
    double direction;
    switch (status[j]) {
      case VarStatus::at_lower:
        direction = 1;
        break;
      case VarStatus::at_upper:
        direction = -1;
        break;
      case VarStatus::at_zero:
        direction = 0;
        break;
      default:
        // A basic column's cost moves every reduced cost: it stays.
        direction = 0;
        break;
    }
    work_cost[j] += direction * xi;
  }
  costs_changed = true;
  compute_dual();
}

// The reduced costs are left to the caller, which refactors first.
void DualSimplex::Engine::remove_cost_changes() {
  work_cost = cost;
  costs_changed = false;
}
