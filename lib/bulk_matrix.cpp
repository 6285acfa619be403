// Whole-model setters: the constraint matrix from sparse columns, and the
// kind, right-hand side and range of every row, each in one pass over the
// matrix (set_mat and set_constr_type cost a search or a pass per call).
#include <vector>

#include "alloc.h"
#include "model_internal.h"
#include "tabmodel.h"

// Replaces in whole a model's matrix, or its rows' kinds, right-hand sides and ranges. Both
// functions check their row numbers or kinds before changing the record, then store values in its
// own form: scaled while scaling is active, and negated in rows flagged by row_negated. The matrix
// setter reads that flag and the kind setter negates the entries of rows whose flag changes, so
// they may run in either order.
void set_matrix_sparse(lp_model* lp, const int* col_start, const int* row_nrs,
                       const Real* values, const Real* objective) {
  const int rows = lp->rows;
  const int columns = lp->columns;
  // Column j owns entries col_start[j-1] up to, not including, col_start[j]: starts {0, 2, 3} give
  // column 1 entries 0 and 1, and column 2 entry 2.
  for (int j = 1; j <= columns; j++) {
    if (col_start[j] < col_start[j - 1]) error("Column starts decrease in set_matrix_sparse");
    for (int k = col_start[j - 1]; k < col_start[j]; k++) {
      if (row_nrs[k] < 1 || row_nrs[k] > rows) error("Row out of range in set_matrix_sparse");
      if (k > col_start[j - 1] && row_nrs[k] <= row_nrs[k - 1])
        error("Rows not increasing within a column in set_matrix_sparse");
    }
  }
  std::vector<mat_entry> mat;
  // Sized by columns_alloc because inc_col_space resizes nothing while that count shows a spare
  // column.
  std::vector<int> col_end = cleared_vector<int>(lp->columns_alloc + 1);
  allocate_or_die([&] {
    mat.reserve(static_cast<std::size_t>(col_start[columns] - col_start[0]) + columns);
    return 0;
  });
  for (int j = 1; j <= columns; j++) {
    // The objective's entry comes first in its column: new, or as stored.
    if (objective != nullptr) {
      Real value = objective[j];
      if (lp->scaling_active) value *= lp->scale[0] * lp->scale[rows + j];
      if (lp->row_negated[0]) value = -value;
      if (value != 0) mat.push_back(mat_entry{0, value});
    } else {
      // Stored entries already carry their scale and sign, so they are copied unchanged, before
      // the moves below replace the old arrays.
      for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
        if (lp->mat[k].row_nr == 0) mat.push_back(lp->mat[k]);
    }
    for (int k = col_start[j - 1]; k < col_start[j]; k++) {
      const int row = row_nrs[k];
      Real value = values[k];
      if (lp->scaling_active) value *= lp->scale[row] * lp->scale[rows + j];
      if (value == 0) continue;
      if (lp->row_negated[row]) value = -value;
      mat.push_back(mat_entry{row, value});
    }
    col_end[j] = static_cast<int>(mat.size());
  }
  lp->non_zeros = static_cast<int>(mat.size());
  lp->mat_alloc = lp->non_zeros;
  lp->mat = std::move(mat);
  lp->col_end = std::move(col_end);
  resize_or_die(lp->col_no, lp->mat_alloc + 1);
  lp->row_end_ok = FALSE;
  lp->eta_ok = FALSE;
  lp->basis_ok = FALSE;
  // The moves replaced the buffers that Mat and Col_end point to.
  if (is_current(lp)) set_globals(lp);
}

void set_row_kinds(lp_model* lp, const short* kinds, const Real* rh, const Real* ranges) {
  const int rows = lp->rows;
  for (int i = 1; i <= rows; i++)
    if (kinds[i] != ROW_LE && kinds[i] != ROW_EQ && kinds[i] != ROW_GE)
      error("Constraint type not (yet) implemented");
  std::vector<short> flip = cleared_vector<short>(rows + 1);
  bool any_flip = false;
  for (int i = 1; i <= rows; i++) {
    const short negated = kinds[i] == ROW_GE ? TRUE : FALSE;
    // Turning 2x + 3y <= 4 into >= 4 changes the flag, so the entries become -2 and -3 and the
    // right-hand side -4.
    flip[i] = negated != lp->row_negated[i];
    any_flip = any_flip || flip[i];
    lp->row_negated[i] = negated;
    const Real scale = lp->scaling_active ? lp->scale[i] : 1;
    lp->orig_rh[i] = (negated ? -rh[i] : rh[i]) * scale;
    if (lp->orig_rh[i] == 0) lp->orig_rh[i] = 0;  // no -0 from negating a zero
    const bool ranged = ranges != nullptr && kinds[i] != ROW_EQ && ranges[i] < lp->infinite;
    // A row's upper bound holds the width of its range: 6 at scale 0.5 is stored as 3, and 0 makes
    // an equality.
    lp->orig_upbo[i] = kinds[i] == ROW_EQ ? 0 : ranged ? ranges[i] * scale : lp->infinite;
  }
  if (any_flip)
    for (int k = 0; k < lp->non_zeros; k++)
      if (flip[lp->mat[k].row_nr]) lp->mat[k].value = -lp->mat[k].value;
  lp->eta_ok = FALSE;
  lp->basis_ok = FALSE;
}
