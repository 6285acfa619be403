// Queries that look at a model and a caller's vector without solving: the
// prices and reduced costs of the stored basis, whether a point is feasible,
// and whether a column is already in the model.
//
// Rows are looked at in their stored form: greater-or-equal rows negated,
// and in row-scaled units while scaling is active, so a row's tolerance is
// measured on the row as the solver sees it.
#include <cmath>
#include <vector>

#include "alloc.h"
#include "solve/solver.h"
#include "tabmodel.h"

namespace {

// A row residual or a column coefficient closer than this counts as equal.
constexpr Real kCheckTolerance = 0.001;

// The row index that invert walks, built without the solver's once-only
// report of columns without entries (that belongs to a solve).
void build_row_index(lp_model* lp) {
  if (lp->row_end_ok) return;
  const short reported = lp->empty_cols_reported;
  lp->empty_cols_reported = TRUE;
  Isvalid(lp);
  lp->empty_cols_reported = reported;
}

// The eta file for the stored basis, for the model's own objective (no
// dual-phase shift left over from an earlier solve).
void ensure_factor(lp_model* lp) {
  if (lp->eta_ok && Extrad == 0) return;
  Extrad = 0;
  build_row_index(lp);
  invert();
  lp->eta_size = Eta_size;
  lp->eta_alloc = Eta_alloc;
  lp->num_inv = Num_inv;
}

// The column factor of column j, 1 while the model is not scaled.
Real column_factor(const lp_model* lp, int j) {
  return lp->scaling_active ? lp->scale[lp->rows + j] : 1;
}

}  // namespace

void get_reduced_costs(lp_model* lp, Real* rc) {
  if (!lp->basis_ok) error("Not a valid basis in get_reduced_costs");
  set_globals(lp);
  ensure_factor(lp);

  // Row 0 of the basis inverse: the prices of the rows.
  for (int i = 1; i <= Sum; i++) rc[i] = 0;
  rc[0] = 1;
  btran(rc);

  // A column that cannot move above 0 keeps reduced cost 0. Its upper bound
  // is the model's own: the solver's working copy may belong to the last
  // branch-and-bound node, or never have been filled.
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (Basis[v] || Orig_upbo[v] <= 0) continue;
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += rc[Mat[k].row_nr] * Mat[k].value;
    rc[v] = d;
  }
  round_vector(rc, 1, Sum, Epsd);
}

short is_feasible(lp_model* lp, Real* values) {
  const int rows = lp->rows;
  for (int j = 1; j <= lp->columns; j++) {
    const int v = rows + j;
    const Real c = column_factor(lp, j);
    const Real lo = lp->orig_lowbo[v] * c;
    // An absent upper bound stays absent whatever the column's factor.
    const Real hi = lp->orig_upbo[v] == lp->infinite ? lp->infinite : lp->orig_upbo[v] * c;
    if (values[j] < lo || values[j] > hi) return FALSE;
  }

  // Activities in stored row units: a stored coefficient carries the column
  // factor too, and the point is in the caller's units.
  std::vector<Real> activity = allocate_or_die([&] { return std::vector<Real>(rows + 1); });
  for (int j = 1; j <= lp->columns; j++) {
    const Real x = values[j] / column_factor(lp, j);
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
      activity[lp->mat[k].row_nr] += lp->mat[k].value * x;
  }

  for (int r = 1; r <= rows; r++) {
    const Real d = round_to_zero(lp->orig_rh[r] - activity[r], kCheckTolerance);
    if (lp->orig_upbo[r] == 0 && d != 0) return FALSE;  // an equality missed
    if (d < 0) return FALSE;
  }
  return TRUE;
}

short column_in_lp(lp_model* lp, Real* column) {
  for (int j = 1; j <= lp->columns; j++) {
    bool match = true;
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j] && match; k++) {
      const int i = lp->mat[k].row_nr;
      Real y = lp->mat[k].value;
      if (lp->row_negated[i]) y = -y;
      if (lp->scaling_active) y = y / lp->scale[lp->rows + j] / lp->scale[i];
      if (std::fabs(y - column[i]) > kCheckTolerance) match = false;
    }
    if (match) return TRUE;
  }
  return FALSE;
}
