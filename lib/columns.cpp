// Columns, bounds, integer marks, names and element access. The read
// operations hand values back in the caller's terms: the sign of negated
// rows and the scaling are undone.
#include <algorithm>

#include "alloc.h"
#include "model_internal.h"
#include "tabmodel.h"

namespace {

// Position of row i's entry in column j, or -1.
int find_entry(const lp_model* lp, int i, int j) {
  // Column j occupies mat from col_end[j - 1] up to, but not including, col_end[j]. The scan
  // assumes no row order within that range and returns the first match.
  for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
    if (lp->mat[k].row_nr == i) return k;
  return -1;
}

void check_column(const lp_model* lp, int j) {
  if (j < 1 || j > lp->columns) error("Column out of range");
}

// Grows the column arrays for one more column and counts it; the matrix
// gets room for rows + 1 more entries.
void open_new_column(lp_model* lp) {
  // The counters go up first, so that lp->sum is the new column's index in the arrays that hold
  // rows and columns together.
  lp->columns++;
  lp->sum++;
  inc_col_space(lp);
  inc_mat_space(lp, lp->rows + 1);
  // A factor of 1 lets append_entry apply the row's scale alone and still store a consistently
  // scaled value.
  if (lp->scaling_active) lp->scale[lp->sum] = 1;
}

// Appends one entry of the new column, value in the caller's sign and units.
void append_entry(lp_model* lp, int row, Real value) {
  if (lp->scaling_active) value *= lp->scale[row];
  if (value == 0) return;
  if (lp->row_negated[row]) value = -value;
  // Entries go to the tail of mat, which is right only while the column being filled is the last
  // one.
  lp->mat[lp->non_zeros++] = mat_entry{row, value};
}

// The new column's bounds, flags and name; the record's counters follow.
void close_new_column(lp_model* lp) {
  const int v = lp->sum;
  // A column without entries gets the same end as its predecessor, which reads as an empty range.
  lp->col_end[lp->columns] = lp->non_zeros;
  lp->orig_lowbo[v] = 0;
  lp->orig_upbo[v] = lp->infinite;
  lp->lower[v] = TRUE;
  lp->basis[v] = FALSE;
  lp->must_be_int[v] = FALSE;
  if (lp->has_names) lp->col_names[lp->columns] = default_col_name(lp->columns);
  // A Lagrangean constraint gives a column added after it coefficient 0.
  for (auto& coef : lp->lag_coef) resize_or_die(coef, lp->columns + 1, Real(0));
  lp->row_end_ok = FALSE;
  // The globals mirror the counters of the current model only, so changes to another model must
  // leave them alone.
  if (is_current(lp)) {
    Sum = lp->sum;
    Columns = lp->columns;
    Non_zeros = lp->non_zeros;
  }
}

void create_names(lp_model* lp) {
  allocate_or_die([&] {
    // Sized by the allocated capacity rather than the current counts; slot 0 of col_names stays
    // empty because columns count from 1.
    lp->row_names.assign(lp->rows_alloc + 1, std::string());
    lp->col_names.assign(lp->columns_alloc + 1, std::string());
    for (int i = 0; i <= lp->rows; i++) lp->row_names[i] = default_row_name(i);
    for (int j = 1; j <= lp->columns; j++) lp->col_names[j] = default_col_name(j);
    return 0;
  });
  lp->has_names = TRUE;
}

}  // namespace

void set_mat(lp_model* lp, int row, int column, Real value) {
  if (row < 0 || row > lp->rows) error("Row out of range");
  if (column < 1 || column > lp->columns) error("Column out of range");
  if (lp->scaling_active) value *= lp->scale[row] * lp->scale[lp->rows + column];
  // Changing a constraint coefficient of a basic column invalidates the
  // basis; an objective coefficient never does.
  if (row > 0 && lp->basis[lp->rows + column]) lp->basis_ok = FALSE;
  // Cleared for an objective coefficient too, unlike basis_ok.
  lp->eta_ok = FALSE;
  if (lp->row_negated[row]) value = -value;

  const int found = find_entry(lp, row, column);
  if (found >= 0) {
    // A value of 0 is stored in place; the entry is not removed and non_zeros stays as it is.
    lp->mat[found].value = value;
    return;
  }
  inc_mat_space(lp, 1);
  // The new entry goes to the end of its column and everything behind it moves up one slot. With
  // col_end {0, 2, 5} and an insertion in column 1, entries 2..4 move to 3..5, the new one lands
  // at 2 and col_end becomes {0, 3, 6}. The copy runs backward because the ranges overlap.
  const int end = lp->col_end[column];
  std::copy_backward(lp->mat.begin() + end, lp->mat.begin() + lp->non_zeros,
                     lp->mat.begin() + lp->non_zeros + 1);
  for (int k = column; k <= lp->columns; k++) lp->col_end[k]++;
  lp->mat[end] = mat_entry{row, value};
  lp->row_end_ok = FALSE;
  lp->non_zeros++;
  if (is_current(lp)) Non_zeros = lp->non_zeros;
}

void add_column(lp_model* lp, Real* column) {
  open_new_column(lp);
  for (int i = 0; i <= lp->rows; i++) append_entry(lp, i, column[i]);
  close_new_column(lp);
}

// Each row number must lie in 0..rows and occur at most once: append_entry indexes with it
// directly, and find_entry would see only the first of two entries.
void add_column_sparse(lp_model* lp, const int* row_nrs, const Real* values, int count) {
  open_new_column(lp);
  for (int k = 0; k < count; k++) append_entry(lp, row_nrs[k], values[k]);
  close_new_column(lp);
}

void str_add_column(lp_model* lp, char* col_string) {
  std::vector<Real> v =
      read_numbers(col_string, lp->rows + 1, 0, lp->rows + 1, "Bad string in str_add_column");
  add_column(lp, v.data());
}

void del_column(lp_model* lp, int column) {
  if (column < 1 || column > lp->columns) error("Column out of range in del_column");
  const int var = lp->rows + column;
  // Variables behind the deleted one move down an index. With 3 rows, deleting column 2 removes
  // variable 5, so a basic variable 6 becomes 5. If variable 5 is itself basic, the basis no
  // longer holds.
  for (int i = 1; i <= lp->rows; i++) {
    if (lp->bas[i] == var)
      lp->basis_ok = FALSE;
    else if (lp->bas[i] > var)
      lp->bas[i]--;
  }
  for (int v = var; v < lp->sum; v++) {
    if (lp->has_names) lp->col_names[v - lp->rows] = lp->col_names[v + 1 - lp->rows];
    lp->must_be_int[v] = lp->must_be_int[v + 1];
    lp->orig_upbo[v] = lp->orig_upbo[v + 1];
    lp->orig_lowbo[v] = lp->orig_lowbo[v + 1];
    lp->upbo[v] = lp->upbo[v + 1];
    lp->lowbo[v] = lp->lowbo[v + 1];
    lp->basis[v] = lp->basis[v + 1];
    lp->lower[v] = lp->lower[v + 1];
    if (lp->scaling_active) lp->scale[v] = lp->scale[v + 1];
  }
  for (auto& coef : lp->lag_coef)
    if (column < static_cast<int>(coef.size())) coef.erase(coef.begin() + column);

  // Closes the gap in mat. With col_end {0, 2, 5, 6}, deleting column 2 gives begin 2 and removed
  // 3: entry 5 moves to 2, col_end[2] becomes 6 - 3 = 3, and 3 entries remain.
  const int begin = lp->col_end[column - 1];
  const int removed = lp->col_end[column] - begin;
  std::copy(lp->mat.begin() + lp->col_end[column], lp->mat.begin() + lp->non_zeros,
            lp->mat.begin() + begin);
  for (int k = column; k < lp->columns; k++) lp->col_end[k] = lp->col_end[k + 1] - removed;
  lp->non_zeros -= removed;

  lp->row_end_ok = FALSE;
  lp->eta_ok = FALSE;
  // The counters drop last, since the loops above still run to the old sum and column count.
  lp->sum--;
  lp->columns--;
  if (is_current(lp)) set_globals(lp);
}

// Coefficients are multiplied by the column's scale, so bounds are divided by it to keep their
// product unchanged: with scale 2, a bound of 10 is stored as 5. The check against the lower bound
// compares scaled values on both sides.
void set_upbo(lp_model* lp, int column, Real value) {
  check_column(lp, column);
  // An absent bound stays absent in scaled units too.
  if (lp->scaling_active && value != lp->infinite) value /= lp->scale[lp->rows + column];
  if (value < lp->orig_lowbo[lp->rows + column]) error("Upperbound must be >= lowerbound");
  lp->eta_ok = FALSE;
  lp->orig_upbo[lp->rows + column] = value;
}

// The check uses the upper bound in force now, so when both bounds move above the old upper bound,
// set_upbo has to come first.
void set_lowbo(lp_model* lp, int column, Real value) {
  check_column(lp, column);
  if (lp->scaling_active) value /= lp->scale[lp->rows + column];
  if (value > lp->orig_upbo[lp->rows + column]) error("Upperbound must be >= lowerbound");
  lp->eta_ok = FALSE;
  lp->orig_lowbo[lp->rows + column] = value;
}

void set_int(lp_model* lp, int column, short must_be_int) {
  check_column(lp, column);
  lp->must_be_int[lp->rows + column] = must_be_int;
  // No column scaling stays in effect in a model with an integer column.
  if (must_be_int == TRUE && lp->cols_scaled) unscale_columns(lp);
}

Real mat_elm(lp_model* lp, int row, int column) {
  if (row < 0 || row > lp->rows) error("Row out of range in mat_elm");
  if (column < 1 || column > lp->columns) error("Column out of range in mat_elm");
  const int found = find_entry(lp, row, column);
  if (found < 0) return 0;
  // Undoes what set_mat applied; the sign flip is its own inverse, so its order relative to the
  // scaling does not matter.
  Real value = lp->mat[found].value;
  if (lp->row_negated[row]) value = -value;
  if (lp->scaling_active) value /= lp->scale[row] * lp->scale[lp->rows + column];
  return value;
}

// Fills row[1] to row[columns] and leaves row[0] untouched. Each column is searched in turn, so
// one call may scan the whole matrix.
void get_row(lp_model* lp, int row_nr, Real* row) {
  if (row_nr < 0 || row_nr > lp->rows) error("Row nr. out of range in get_row");
  for (int j = 1; j <= lp->columns; j++) {
    row[j] = 0;
    const int found = find_entry(lp, row_nr, j);
    if (found >= 0) row[j] = lp->mat[found].value;
    if (lp->scaling_active) row[j] /= lp->scale[lp->rows + j] * lp->scale[row_nr];
  }
  // Zeros are skipped so that the caller does not get a negative zero.
  if (lp->row_negated[row_nr])
    for (int j = 1; j <= lp->columns; j++)
      if (row[j] != 0) row[j] = -row[j];
}

void get_column(lp_model* lp, int col_nr, Real* column) {
  if (col_nr < 1 || col_nr > lp->columns) error("Col. nr. out of range in get_column");
  // The caller's array needs rows + 1 elements, with the objective at index 0. It is cleared first
  // because only stored entries are written after that.
  for (int i = 0; i <= lp->rows; i++) column[i] = 0;
  for (int k = lp->col_end[col_nr - 1]; k < lp->col_end[col_nr]; k++)
    column[lp->mat[k].row_nr] = lp->mat[k].value;
  for (int i = 0; i <= lp->rows; i++) {
    if (column[i] == 0) continue;
    if (lp->row_negated[i]) column[i] = -column[i];
    if (lp->scaling_active) column[i] /= lp->scale[i] * lp->scale[lp->rows + col_nr];
  }
}

void set_row_name(lp_model* lp, int row, const char* new_name) {
  if (row < 0 || row > lp->rows) error("Row out of range in set_row_name");
  // The first name set on a model gives default names to all its other rows and columns.
  if (!lp->has_names) create_names(lp);
  lp->row_names[row] = stored_name(new_name);
}

void set_col_name(lp_model* lp, int column, const char* new_name) {
  if (column < 1 || column > lp->columns) error("Column out of range in set_col_name");
  if (!lp->has_names) create_names(lp);
  lp->col_names[column] = stored_name(new_name);
}
