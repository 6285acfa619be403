// From an optimal basis to what the caller reads: the solution vector and
// the dual values.
//
// Solution layout: [0] the objective value, [1..Rows] the row activities,
// [Rows + j] the value of column j, all in the caller's sign and units. A
// column's value is its node lower bound, plus its basic value or, when it
// is nonbasic at its upper bound, the width of its range (Upbo holds
// upper - lower while a node is solved). Row activities are the products of
// the matrix with the column values; rows stored negated (>= rows, the
// objective while maximising) get their sign back. A scaled model stores
// a'(i,j) = a(i,j) r(i) c(j) and works with x'(j) = x(j) / c(j), so
// x(j) = x'(j) c(j) and a(i,j) x(j) = (x(j) / c(j)) (a'(i,j) / r(i)).
//
// Duals are row 0 of the basis inverse (btran of e_0), in the caller's
// sign: a row whose stored sign equals the objective's has its dual negated;
// a row whose slack is basic has dual exactly 0.
#include <cmath>

#include "dual_node.h"
#include "solver.h"
#include "tabmodel.h"

short is_int(Real value) {
  const double x = static_cast<double>(value);
  const Real fraction = value - std::floor(x);
  return fraction < Epsilon || fraction > 1 - Epsilon;
}

void construct_solution(Real* sol) {
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  for (int r = 0; r <= Rows; r++) sol[r] = 0;
  for (int v = Rows + 1; v <= Sum; v++) sol[v] = scaled ? Lowbo[v] * scale[v] : Lowbo[v];
  for (int r = 1; r <= Rows; r++) {
    const int v = Bas[r];
    if (v > Rows) sol[v] += scaled ? Rhs[r] * scale[v] : Rhs[r];
  }
  for (int v = Rows + 1; v <= Sum; v++)
    if (!Basis[v] && !Lower[v]) sol[v] += scaled ? Upbo[v] * scale[v] : Upbo[v];
  add_row_activities(sol);
}

void add_row_activities(Real* sol) {
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (sol[v] == 0) continue;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (scaled)
        sol[i] += (sol[v] / scale[v]) * (Mat[k].value / scale[i]);
      else
        sol[i] += sol[v] * Mat[k].value;
    }
  }
  const short* negated = Lp->row_negated.data();
  for (int r = 0; r <= Rows; r++) {
    if (std::fabs(sol[r]) < Epsb)
      sol[r] = 0;
    else if (negated[r])
      sol[r] = -sol[r];
  }
}

void calculate_duals() {
  Real* duals = Lp->duals.data();
  // The dual method keeps the duals of the relaxation it solved itself.
  if (dual_method_duals(duals)) return;
  for (int r = 1; r <= Rows; r++) duals[r] = 0;
  duals[0] = 1;
  btran(duals);
  if (Lp->scaling_active) {
    const Real* scale = Lp->scale.data();
    for (int r = 1; r <= Rows; r++) duals[r] = duals[r] * scale[r] / scale[0];
  }
  const short* negated = Lp->row_negated.data();
  for (int r = 1; r <= Rows; r++) {
    if (Basis[r])
      duals[r] = 0;
    else if (negated[r] == negated[0])
      duals[r] = -duals[r];
  }
}
