// Reports for people, on standard output: the model as a table, the best
// solution (with constraint activities and duals on request), the duals
// alone and the scale factors. They only read the model.
//
// The table shows the stored values: scaled while scaling is active, but
// rows stored negated (greater-or-equal rows, the maximised objective) are
// turned back to the sign the caller gave them. Every Real is printed as a
// double, and a zero without a sign.
#include <cstddef>
#include <cstdio>

#include "alloc.h"
#include "model_internal.h"
#include "tabmodel.h"

namespace {

// A value turned back from its stored sign.
double caller_sign(Real stored, bool negated) { return printable(negated ? -stored : stored); }

// The stored matrix as (rows + 1) x columns dense values, column by column.
class DenseMatrix {
 public:
  explicit DenseMatrix(const lp_model* lp)
      : height_(static_cast<std::size_t>(lp->rows) + 1),
        values_(cleared_vector<Real>(height_ * static_cast<std::size_t>(lp->columns))) {
    for (int j = 1; j <= lp->columns; j++)
      for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
        values_[index(lp->mat[k].row_nr, j)] = lp->mat[k].value;
  }
  Real at(int row, int column) const { return values_[index(row, column)]; }

 private:
  std::size_t index(int row, int column) const {
    return (static_cast<std::size_t>(column) - 1) * height_ + static_cast<std::size_t>(row);
  }
  std::size_t height_;
  std::vector<Real> values_;
};

void print_column_headings(const lp_model* lp) {
  std::printf("          ");
  for (int j = 1; j <= lp->columns; j++) {
    if (lp->has_names)
      std::printf("%8s ", lp->col_names[j].c_str());
    else
      std::printf("Var[%3d] ", j);
  }
}

void print_objective_line(const lp_model* lp, const DenseMatrix& dense) {
  std::printf(lp->maximise ? "\nMaximise  " : "\nMinimize  ");
  for (int j = 1; j <= lp->columns; j++)
    std::printf("% 8.2f ", caller_sign(dense.at(0, j), lp->maximise));
  std::printf("\n");
}

void print_constraint_lines(const lp_model* lp, const DenseMatrix& dense) {
  for (int i = 1; i <= lp->rows; i++) {
    const bool negated = lp->row_negated[i];
    if (lp->has_names)
      std::printf("%9s ", lp->row_names[i].c_str());
    else
      std::printf("Row[%3d]  ", i);
    for (int j = 1; j <= lp->columns; j++)
      std::printf("% 8.2f ", caller_sign(dense.at(i, j), negated));
    // A finite row upper bound (an equality or a ranged row) shows as " = ".
    if (lp->orig_upbo[i] != lp->infinite)
      std::printf(" = ");
    else
      std::printf(negated ? ">= " : "<= ");
    std::printf("% 8.2f\n", caller_sign(lp->orig_rh[i], negated));
  }
}

void print_column_lines(const lp_model* lp) {
  std::printf("Type      ");
  for (int j = 1; j <= lp->columns; j++)
    std::printf(lp->must_be_int[lp->rows + j] == 1 ? "     Int " : "    Real ");
  std::printf("\nupbo      ");
  for (int j = 1; j <= lp->columns; j++) {
    const Real upbo = lp->orig_upbo[lp->rows + j];
    if (upbo == lp->infinite)
      std::printf("     Inf ");
    else
      std::printf("% 8.2f ", printable(upbo));
  }
  std::printf("\nlowbo     ");
  for (int j = 1; j <= lp->columns; j++)
    std::printf("% 8.2f ", printable(lp->orig_lowbo[lp->rows + j]));
  std::printf("\n");
}

// Greater-or-equal Lagrangean constraints are stored negated and shown so.
void print_lagrangean_lines(const lp_model* lp) {
  for (int k = 0; k < lp->lag_count; k++) {
    std::printf("lag[%3d]  ", k);
    const std::vector<Real>& coef = lp->lag_coef[k];
    for (int j = 1; j <= lp->columns; j++) {
      // Columns added after the constraint have no coefficient in it.
      const Real value = static_cast<std::size_t>(j) < coef.size() ? coef[j] : 0;
      std::printf("% 8.2f ", printable(value));
    }
    std::printf(lp->lag_equal[k] ? " = " : "<= ");
    std::printf("% 8.2f\n", printable(lp->lag_rh[k]));
  }
}

// One line per row: the row's name, or its number, and the value.
void print_row_values(const lp_model* lp, const std::vector<Real>& values) {
  for (int i = 1; i <= lp->rows; i++) {
    if (lp->has_names)
      std::printf("%-10s%16.5g\n", lp->row_names[i].c_str(), printable(values[i]));
    else
      std::printf("Row [%4d]  %16.5g\n", i, printable(values[i]));
  }
}

}  // namespace

void print_lp(lp_model* lp) {
  const DenseMatrix dense(lp);
  std::printf("problem name: %s\n", lp->model_name.c_str());
  print_column_headings(lp);
  print_objective_line(lp, dense);
  print_constraint_lines(lp, dense);
  print_column_lines(lp);
  print_lagrangean_lines(lp);
}

void print_solution(lp_model* lp) {
  const std::vector<Real>& best = lp->best_solution;
  std::printf("Value of objective function: %16.10g\n", printable(best[0]));
  for (int j = 1; j <= lp->columns; j++) {
    const double value = printable(best[lp->rows + j]);
    if (lp->has_names)
      std::printf("%-10s%16.5g\n", lp->col_names[j].c_str(), value);
    else
      std::printf("Var [%4d]  %16.5g\n", j, value);
  }
  if (lp->verbose) {
    std::printf("\nActual values of the constraints:\n");
    print_row_values(lp, best);
  }
  if (lp->verbose || lp->show_duals) {
    // Duals of a search that branched come from the node of the best solution.
    if (lp->depth_reached == 1)
      std::printf("\nDual values:\n");
    else
      std::printf("These are the duals from the node that gave the optimal solution.\n");
    print_row_values(lp, lp->duals);
  }
}

void print_duals(lp_model* lp) {
  for (int i = 1; i <= lp->rows; i++) {
    const double value = printable(lp->duals[i]);
    if (lp->has_names)
      std::printf("%10s [%3d] % 10.4f\n", lp->row_names[i].c_str(), i, value);
    else
      std::printf("Dual       [%3d] % 10.4f\n", i, value);
  }
}

void print_scales(lp_model* lp) {
  if (!lp->scaling_active) return;
  for (int i = 0; i <= lp->rows; i++)
    std::printf("Row[%3d]    scaled at % 10.6f\n", i, printable(lp->scale[i]));
  for (int j = 1; j <= lp->columns; j++)
    std::printf("Column[%3d] scaled at % 10.6f\n", j, printable(lp->scale[lp->rows + j]));
}
