// Certificates read off the factor a simplex method ended with, in the
// record's layouts (verify.h). Each takes a product with the eta file as
// the recovery path forms it (no rounding to the tolerances, no warnings),
// so the specified method's state, counters and messages stay as they are.
//
// A scaled model holds a'_ij = r_i a_ij c_j and works with x'_j = x_j / c_j:
// a multiplier rho_i of scaled row i weights r_i a_ij x_j, so it is rho_i r_i
// on the row as read, and a scaled direction d'_j is d'_j c_j.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solver.h"
#include "stored_model.h"
#include "verify.h"

namespace {

std::vector<Real> vec_buf;

// Stored scaled row multipliers rho[1..Rows] as a Farkas certificate.
void multipliers_to_caller(const Real* rho, Real* y) {
  const Real* s = stored::scale();
  y[0] = 0;
  for (int i = 1; i <= Rows; i++) y[i] = stored::stored_sign(i) * (s ? rho[i] * s[i] : rho[i]);
}

int basic_row(int v) {
  if (v <= 0 || v > Sum || !Basis[v]) return 0;
  for (int r = 1; r <= Rows; r++)
    if (Bas[r] == v) return r;
  return 0;
}

}  // namespace

void factor_duals(Real* duals) {
  Real* rho = stored::scratch(vec_buf, Rows + 1);
  rho[0] = 1;
  careful_btran(rho);
  const Real* s = stored::scale();
  const short* negated = Lp->row_negated.data();
  duals[0] = 0;
  for (int r = 1; r <= Rows; r++) {
    Real d = s ? rho[r] * s[r] / s[0] : rho[r];
    if (Basis[r])
      d = 0;
    else if (negated[r] == negated[0])
      d = -d;
    duals[r] = d;
  }
}

bool factor_farkas(int v, Real* y) {
  const int r = basic_row(v);
  if (r == 0) return false;
  Real* rho = stored::scratch(vec_buf, Rows + 1);
  rho[r] = 1;
  careful_btran(rho);
  multipliers_to_caller(rho, y);
  return true;
}

void factor_phase_farkas(Real* y) {
  Real* h = stored::scratch(vec_buf, Rows + 1);
  for (int i = 1; i <= Rows; i++) {
    const Real x = Rhs[i], u = Upbo[Bas[i]];
    h[i] = x < 0 ? 1 : (x > u ? -1 : 0);
  }
  careful_btran(h);
  multipliers_to_caller(h, y);
}

bool factor_ray(int v, Real* ray) {
  if (v <= 0 || v > Sum || Basis[v]) return false;
  Real* alpha = stored::scratch(vec_buf, Rows + 1);
  careful_setpivcol(Lower[v], v, alpha);
  const Real* s = stored::scale();
  std::fill(ray, ray + Sum + 1, Real(0));
  const Real direction = Lower[v] ? 1 : -1;
  if (v > Rows) ray[v] = s ? direction * s[v] : direction;
  for (int i = 1; i <= Rows; i++) {
    const int b = Bas[i];
    if (b > Rows && alpha[i] != 0) ray[b] = s ? -alpha[i] * s[b] : -alpha[i];
  }
  return true;
}
