// The verdict of a node's LP, as the simplex method (the specified one or
// the recovery path) left it in the working state, proven or not: an
// optimum by its point and the duals of its basis, an infeasible LP by the
// row of the inverse that gave the verdict (or else the basis's sum of
// infeasibilities), an unbounded one by its entering column and the
// feasible basic point the column leaves from.
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> duals_buf, certificate_buf, point_buf;

}  // namespace

bool node_verdict_proven(int result, const Real* upbo, const Real* lowbo) {
  switch (result) {
    case STAT_OPTIMUM: {
      construct_solution(Solution);
      // The duals as the factor gives them pass nearly always; refined only
      // where they do not.
      Real* duals = stored::scratch(duals_buf, Rows + 1);
      factor_duals(duals, false);
      if (verify_optimum(Solution, duals, upbo, lowbo)) return true;
      factor_duals(duals, true);
      return verify_optimum(Solution, duals, upbo, lowbo);
    }
    case STAT_INFEASIBLE: {
      Real* y = stored::scratch(certificate_buf, Rows + 1);
      for (const bool refine : {false, true})
        if (factor_farkas(Verdict_variable, y, refine) && verify_infeasibility(y, upbo, lowbo))
          return true;
      factor_phase_farkas(y);
      return verify_infeasibility(y, upbo, lowbo);
    }
    case STAT_UNBOUNDED: {
      Real* ray = stored::scratch(certificate_buf, Sum + 1);
      Real* point = stored::scratch(point_buf, Sum + 1);
      construct_solution(point);
      return factor_ray(Verdict_variable, ray) && verify_unboundedness(point, ray, upbo, lowbo);
    }
    default:
      return false;
  }
}
