// Certificates read off the factor a simplex method ended with, in the
// record's layouts (verify.h). Each takes a product with the eta file as
// the recovery path forms it (no rounding to the tolerances, no warnings),
// so the specified method's state, counters and messages stay as they are,
// and refines it once against the basic columns themselves (the residual
// of B x = b put through the factor again), which on an ill-conditioned
// basis gains back most of the digits the factor lost.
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

std::vector<Real> vec_buf, residual_buf, column_buf;

// Entry i of the basis matrix's column for basic variable v: the stored
// column (row 0 shifted by Extrad, as the factor holds it), e_v for a slack
// and e_0 for the objective's own variable. Calls f(i, value) for each.
template <class F>
void basic_column(int v, F&& f) {
  if (v <= Rows) {
    f(v, Real(1));
    return;
  }
  const int j = v - Rows;
  bool row0 = false;
  for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
    const int i = Mat[k].row_nr;
    if (i == 0) {
      row0 = true;
      f(0, Mat[k].value - Extrad);
    } else {
      f(i, Mat[k].value);
    }
  }
  if (!row0 && Extrad != 0) f(0, -Extrad);
}

// x := x + B^-1 (b - B x), for x = B^-1 b (by rows of the basis).
void refine_ftran(const Real* b, Real* x) {
  Real* r = stored::scratch(residual_buf, Rows + 1);
  for (int i = 0; i <= Rows; i++) r[i] = b[i];
  for (int i = 0; i <= Rows; i++) {
    const Real xi = x[i];
    if (xi != 0) basic_column(Bas[i], [&](int row, Real a) { r[row] -= a * xi; });
  }
  careful_ftran(r);
  for (int i = 0; i <= Rows; i++) x[i] += r[i];
}

// y := y + (e_target - y B) B^-1, for y = e_target B^-1.
void refine_btran(int target, Real* y) {
  Real* s = stored::scratch(residual_buf, Rows + 1);
  for (int i = 0; i <= Rows; i++) {
    Real dot = 0;
    basic_column(Bas[i], [&](int row, Real a) { dot += y[row] * a; });
    s[i] = (i == target ? 1 : 0) - dot;
  }
  careful_btran(s);
  for (int i = 0; i <= Rows; i++) y[i] += s[i];
}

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

void factor_duals(Real* duals, bool refine) {
  Real* rho = stored::scratch(vec_buf, Rows + 1);
  rho[0] = 1;
  careful_btran(rho);
  if (refine) refine_btran(0, rho);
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

bool factor_farkas(int v, Real* y, bool refine) {
  const int r = basic_row(v);
  if (r == 0) return false;
  Real* rho = stored::scratch(vec_buf, Rows + 1);
  rho[r] = 1;
  careful_btran(rho);
  if (refine) refine_btran(r, rho);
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
  std::vector<Real>& column = column_buf;
  resize_or_die(column, Rows + 1);
  std::fill(column.begin(), column.end(), Real(0));
  const Real sign = Lower[v] ? 1 : -1;
  basic_column(v, [&](int row, Real a) { column[row] = sign * a; });
  refine_ftran(column.data(), alpha);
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
