// Stored values of a scaled model read back in the model's own terms, and
// the exact factors the search gives the rows it stores itself.
#include <cmath>
#include <limits>

#include "solver.h"

namespace {

// How many units in the last place a quotient may lie from an integer and
// still be read as it: a product and a quotient round twice.
constexpr Real kRoundTripUnits = 8;

}  // namespace

Real own_value(Real stored, Real factor) {
  if (factor == 1) return stored;
  const Real q = stored / factor;
  const Real nearest = std::round(q);
  const Real slack = kRoundTripUnits * std::numeric_limits<Real>::epsilon() * std::fabs(q);
  return nearest != q && std::fabs(q - nearest) <= slack ? nearest : q;
}

Real power_of_two_near(Real factor) {
  const double f = static_cast<double>(factor);
  if (!(f > 0) || !std::isfinite(f)) return 1;
  return static_cast<Real>(std::ldexp(1.0, static_cast<int>(std::lround(std::log2(f)))));
}
