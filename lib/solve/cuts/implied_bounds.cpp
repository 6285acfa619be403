// Implied bound cuts: the relations that probing found (a column's bound
// under each value of a binary, y <= b0 + (b1 - b0) z or y >= b0 +
// (b1 - b0) z) that the LP point violates, as two-term cuts.
#include <cmath>

#include "cuts.h"

namespace {

constexpr Real kImpliedViolation = 1e-6;

}  // namespace

void separate_implied_bounds(const std::vector<ImpliedBound>& table, const std::vector<Real>& x,
                             std::vector<Cut>& out) {
  for (const ImpliedBound& r : table) {
    // Upper: y - slope z <= base; lower: -y + slope z <= -base.
    const Real sign = r.upper ? 1 : -1;
    Cut cut;
    cut.terms.push_back(CutTerm{r.column, sign});
    if (r.slope != 0) cut.terms.push_back(CutTerm{r.binary, -sign * r.slope});
    cut.rhs = sign * r.base;
    if (violation(cut, x) > kImpliedViolation * (1 + std::fabs(r.base)))
      out.push_back(std::move(cut));
  }
}
