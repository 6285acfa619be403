// Rows and objective: the objective row, constraint rows with their kind and
// right-hand side, the sense of optimisation, and the Lagrangean constraints
// kept beside the matrix.
//
// A greater-or-equal row is stored multiplied by -1 (row_negated), its
// entries and its right-hand side alike, so the solver only sees <= and =
// rows. The kind is not stored as a code: orig_upbo[row] == 0 means an
// equality, otherwise row_negated tells >= from <=.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "alloc.h"
#include "model_internal.h"
#include "tabmodel.h"

namespace {

void check_constraint_kind(short kind) {
  if (kind != ROW_LE && kind != ROW_EQ && kind != ROW_GE) {
    std::fprintf(stderr, "Wrong constraint type\n");
    terminate_process(-1);
  }
}

// Negates every stored entry of row i.
void negate_row_entries(lp_model* lp, int row) {
  for (int k = 0; k < lp->non_zeros; k++)
    if (lp->mat[k].row_nr == row) lp->mat[k].value = -lp->mat[k].value;
}

// Turns a row's stored sign over: entries, right-hand side and flag.
void flip_row_sign(lp_model* lp, int row) {
  negate_row_entries(lp, row);
  lp->eta_ok = FALSE;
  lp->row_negated[row] = lp->row_negated[row] ? FALSE : TRUE;
  if (lp->orig_rh[row] != 0) lp->orig_rh[row] = -lp->orig_rh[row];
}

}  // namespace

std::vector<Real> read_numbers(const char* text, int size, int first, int count,
                               const char* message) {
  std::vector<Real> v = cleared_vector<Real>(size);
  const char* p = text != nullptr ? text : "";
  for (int k = 0; k < count; k++) {
    char* end;
    const double value = std::strtod(p, &end);
    if (end == p) error("%s", message);
    v[first + k] = value;
    p = end;
  }
  return v;
}

void set_obj_fn(lp_model* lp, Real* row) {
  for (int j = 1; j <= lp->columns; j++) set_mat(lp, 0, j, row[j]);
}

void str_set_obj_fn(lp_model* lp, char* row) {
  std::vector<Real> v =
      read_numbers(row, lp->columns + 1, 1, lp->columns, "Bad string in str_set_obj_fn");
  set_obj_fn(lp, v.data());
}

void add_constraint(lp_model* lp, Real* row, short constr_type, Real rh) {
  check_constraint_kind(constr_type);
  const int columns = lp->columns;

  lp->rows++;
  lp->sum++;
  inc_row_space(lp);
  const int r = lp->rows;

  // The column variables move up one place to make room for the new row's
  // logical variable at r.
  if (lp->scaling_active) {
    for (int i = lp->sum - 1; i >= r; i--) lp->scale[i + 1] = lp->scale[i];
    lp->scale[r] = 1;
  }
  if (lp->has_names) lp->row_names[r] = default_row_name(r);

  // The new coefficients in stored units (the new row's own factor is 1).
  std::vector<Real> coef = cleared_vector<Real>(columns + 1);
  int count = 0;
  for (int j = 1; j <= columns; j++) {
    coef[j] = row[j];
    if (lp->scaling_active && lp->cols_scaled) coef[j] *= lp->scale[r + j];
    if (constr_type == ROW_GE) coef[j] = -coef[j];
    if (coef[j] != 0) count++;
  }
  lp->row_negated[r] = constr_type == ROW_GE ? TRUE : FALSE;

  // Each column keeps its entries and gets the new one at its end. The
  // columns move up in place, last column first, each by the number of new
  // entries in the columns before it; columns before the first new entry
  // stay where they are.
  // Room first: the guard against a count past INT_MAX must see the sum
  // before non_zeros holds it (a signed overflow is undefined).
  inc_mat_space(lp, count);
  lp->non_zeros += count;
  int shift = count;  // new entries in columns 1..j
  for (int j = columns; j >= 1 && shift > 0; j--) {
    const int begin = lp->col_end[j - 1];
    const int end = lp->col_end[j];
    const bool gains = coef[j] != 0;
    const int below = shift - (gains ? 1 : 0);  // new entries in columns 1..j-1
    if (gains) lp->mat[end + below] = mat_entry{r, coef[j]};
    if (below > 0)
      std::copy_backward(lp->mat.begin() + begin, lp->mat.begin() + end,
                         lp->mat.begin() + end + below);
    lp->col_end[j] = end + shift;
    shift = below;
  }

  for (int i = lp->sum - 1; i >= r; i--) {
    lp->orig_upbo[i + 1] = lp->orig_upbo[i];
    lp->orig_lowbo[i + 1] = lp->orig_lowbo[i];
    lp->basis[i + 1] = lp->basis[i];
    lp->lower[i + 1] = lp->lower[i];
    lp->must_be_int[i + 1] = lp->must_be_int[i];
  }
  // Basis positions that hold a column variable follow it up. Without
  // columns no position can (all variables are below r), which keeps a
  // model built row by row linear.
  if (columns > 0)
    for (int i = 0; i < r; i++)
      if (lp->bas[i] >= r) lp->bas[i]++;

  lp->orig_upbo[r] = constr_type == ROW_EQ ? 0 : lp->infinite;
  lp->orig_lowbo[r] = 0;
  lp->orig_rh[r] = (constr_type == ROW_GE && rh != 0) ? -rh : rh;

  lp->row_end_ok = FALSE;
  lp->bas[r] = r;
  lp->basis[r] = TRUE;
  lp->lower[r] = TRUE;
  if (is_current(lp)) set_globals(lp);
  lp->eta_ok = FALSE;
}

void str_add_constraint(lp_model* lp, char* row_string, short constr_type, Real rh) {
  std::vector<Real> v =
      read_numbers(row_string, lp->columns + 1, 1, lp->columns, "Bad string in str_add_constr");
  add_constraint(lp, v.data(), constr_type, rh);
}

void del_constraint(lp_model* lp, int del_row) {
  if (del_row < 1 || del_row > lp->rows) {
    std::fprintf(stderr, "There is no constraint nr. %d\n", del_row);
    terminate_process(-1);
  }
  // Compact the matrix: drop the row's entries, renumber the later rows.
  int out = 0;
  int in = 0;
  for (int j = 1; j <= lp->columns; j++) {
    for (; in < lp->col_end[j]; in++) {
      mat_entry e = lp->mat[in];
      if (e.row_nr == del_row) continue;
      if (e.row_nr > del_row) e.row_nr--;
      lp->mat[out++] = e;
    }
    lp->col_end[j] = out;
  }
  lp->non_zeros = out;

  for (int i = del_row; i < lp->rows; i++) {
    lp->orig_rh[i] = lp->orig_rh[i + 1];
    lp->row_negated[i] = lp->row_negated[i + 1];
    lp->bas[i] = lp->bas[i + 1];
    if (lp->has_names) lp->row_names[i] = lp->row_names[i + 1];
  }
  for (int i = 1; i < lp->rows; i++)
    if (lp->bas[i] > del_row) lp->bas[i]--;
  for (int i = del_row; i < lp->sum; i++) {
    lp->lower[i] = lp->lower[i + 1];
    lp->basis[i] = lp->basis[i + 1];
    lp->orig_upbo[i] = lp->orig_upbo[i + 1];
    lp->orig_lowbo[i] = lp->orig_lowbo[i + 1];
    lp->must_be_int[i] = lp->must_be_int[i + 1];
    if (lp->scaling_active) lp->scale[i] = lp->scale[i + 1];
  }
  lp->rows--;
  lp->sum--;
  lp->row_end_ok = FALSE;
  if (is_current(lp)) set_globals(lp);
  lp->eta_ok = FALSE;
  lp->basis_ok = FALSE;
}

void add_lag_con(lp_model* lp, Real* row, short con_type, Real rhs) {
  Real sign;
  switch (static_cast<unsigned short>(con_type)) {
    case ROW_LE:
    case ROW_EQ:
      sign = 1;
      break;
    case ROW_GE:
      sign = -1;
      break;
    default:
      error("con_type not implemented\n");
  }
  allocate_or_die([&] {
    std::vector<Real> coef(lp->columns + 1, 0);
    for (int j = 1; j <= lp->columns; j++) coef[j] = sign * row[j];
    lp->lag_coef.push_back(std::move(coef));
    lp->lag_rh.push_back(sign * rhs);
    lp->lambda.push_back(0);
    lp->lag_equal.push_back(con_type == ROW_EQ ? TRUE : FALSE);
    return 0;
  });
  lp->lag_count++;
}

void str_add_lag_con(lp_model* lp, char* row, short con_type, Real rhs) {
  std::vector<Real> v =
      read_numbers(row, lp->columns + 1, 1, lp->columns, "Bad string in str_add_lag_con");
  add_lag_con(lp, v.data(), con_type, rhs);
}

void set_rh(lp_model* lp, int row, Real value) {
  if (row < 0 || row > lp->rows) error("Row out of Range");
  if (row == 0) {
    std::fprintf(stderr, "Warning: attempt to set RHS of objective function, ignored\n");
    return;
  }
  if (lp->row_negated[row]) value = -value;
  if (lp->scaling_active) value *= lp->scale[row];
  lp->orig_rh[row] = value;
  lp->eta_ok = FALSE;
}

void set_rh_vec(lp_model* lp, Real* rh) {
  for (int i = 1; i <= lp->rows; i++) {
    Real value = lp->row_negated[i] ? -rh[i] : rh[i];
    if (lp->scaling_active) value *= lp->scale[i];
    lp->orig_rh[i] = value;
  }
  lp->eta_ok = FALSE;
}

void str_set_rh_vec(lp_model* lp, char* rh_string) {
  std::vector<Real> v =
      read_numbers(rh_string, lp->rows + 1, 1, lp->rows, "Bad string in str_set_rh_vec");
  set_rh_vec(lp, v.data());
}

void set_maxim(lp_model* lp) {
  if (!lp->maximise) {
    negate_row_entries(lp, 0);
    lp->eta_ok = FALSE;
  }
  lp->maximise = TRUE;
  lp->row_negated[0] = TRUE;
  if (is_current(lp)) Maximise = TRUE;
}

void set_minim(lp_model* lp) {
  if (lp->maximise) {
    negate_row_entries(lp, 0);
    lp->eta_ok = FALSE;
  }
  lp->maximise = FALSE;
  lp->row_negated[0] = FALSE;
  if (is_current(lp)) Maximise = FALSE;
}

void set_constr_type(lp_model* lp, int row, short con_type) {
  if (row < 1 || row > lp->rows) error("Row out of Range");
  switch (con_type) {
    case ROW_EQ:
    case ROW_LE:
      lp->orig_upbo[row] = con_type == ROW_EQ ? 0 : lp->infinite;
      lp->basis_ok = FALSE;
      if (lp->row_negated[row]) flip_row_sign(lp, row);
      break;
    case ROW_GE:
      lp->orig_upbo[row] = lp->infinite;
      lp->basis_ok = FALSE;
      if (!lp->row_negated[row]) flip_row_sign(lp, row);
      break;
    default:
      error("Constraint type not (yet) implemented");
  }
}
