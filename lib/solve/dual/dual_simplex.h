// The dual simplex method: a bounded dual simplex in double precision on
// its own copy of an LP, knowing nothing of the model record.
//
// The LP: minimise c x subject to row_lower <= A x <= row_upper and
// col_lower <= x <= col_upper, A given column by column. A bound that is
// absent is -inf or +inf (std::numeric_limits<double>::infinity()).
//
// Results, in the units the LP was given in:
// - col_value, row_activity (A x), objective (c x);
// - row_dual y and reduced_cost d = c - A^T y: at an optimum a row at its
//   upper bound has y <= 0, at its lower bound y >= 0, a column at its
//   lower bound d >= 0, at its upper bound d <= 0;
// - the final basis, one status per column and then one per row;
// - when infeasible, a Farkas ray y (per row) such that, with z = A^T y,
//   every r within the row bounds and x within the column bounds has
//   y r - z x > 0, while r = A x makes it 0;
// - when unbounded, a primal ray (per column) d with c d < 0, A d within
//   the rows' recession cone and d within the columns'.
#ifndef TABMODEL_DUAL_SIMPLEX_H
#define TABMODEL_DUAL_SIMPLEX_H

#include <memory>
#include <vector>

enum class DualStatus { optimal, infeasible, unbounded, limit, broken_off, failed };

// The place of a variable in a basis; at_zero is a free nonbasic variable
// held at 0.
enum class VarStatus : unsigned char { basic, at_lower, at_upper, at_zero };

struct LpData {
  int rows = 0;
  int cols = 0;
  std::vector<int> col_start;  // [0..cols]
  std::vector<int> row_index;  // [0..nonzeros-1], 0-based rows
  std::vector<double> value;   // [0..nonzeros-1]
  std::vector<double> cost;    // [0..cols-1]
  std::vector<double> col_lower, col_upper;  // [0..cols-1]
  std::vector<double> row_lower, row_upper;  // [0..rows-1]
};

// How the leaving row is priced: dual steepest edge (exact weights, one
// more ftran per iteration) or Devex (reference weights, no extra solve).
enum class DualPricing { steepest_edge, devex };

struct DualOptions {
  long iteration_limit = -1;  // no limit when negative
  // Polled once per iteration; TRUE stops the solve (broken_off).
  bool (*break_off)(void* data) = nullptr;
  void* break_off_data = nullptr;
  bool perturb = true;  // cost perturbation against degeneracy
  // Its size, relative to 1 + |cost|. The solves of an LP without integers
  // (dual_node) take a larger one; a MILP's relaxations and the heuristics
  // keep this default, so that the searches stay as they were.
  double perturbation = 5e-7;
  DualPricing pricing = DualPricing::steepest_edge;
  // The column-wise products (reduced costs, pivot rows) pass over the
  // columns this solve's bounds fix: they can never enter, and in a search
  // that has fixed most of a wide model's columns they are most of the
  // work. Their reduced costs in the result are NaN (not computed), and
  // which bound a fixed column is said to stand at may differ.
  bool skip_fixed_columns = false;
};

struct DualResult {
  DualStatus status = DualStatus::failed;
  double objective = 0;
  std::vector<double> col_value, row_activity, row_dual, reduced_cost;
  std::vector<VarStatus> basis;  // [0..cols-1] columns, [cols..cols+rows-1] rows
  long iterations = 0;           // of the last solve
  std::vector<double> farkas;    // [0..rows-1] when infeasible
  std::vector<double> ray;       // [0..cols-1] when unbounded
};

class DualSimplex {
 public:
  DualSimplex();
  ~DualSimplex();
  DualSimplex(const DualSimplex&) = delete;
  DualSimplex& operator=(const DualSimplex&) = delete;

  // Copies the LP and scales the copy (geometric passes, then
  // equilibration) unless scale is false. The basis becomes the slack basis.
  void load(const LpData& lp, bool scale = true);
  // Changes of the loaded LP that keep the last basis, its factor and its
  // pricing weights (a warm start).
  void set_col_bounds(int col, double lower, double upper);
  void set_row_bounds(int row, double lower, double upper);
  void set_cost(int col, double cost);
  // The basis to start from: cols + rows statuses with exactly rows basic
  // (anything else is refused: returns false and keeps the last basis).
  // Where it has the same basic variables as the last one, the factor and
  // the pricing weights are kept.
  bool set_basis(const std::vector<VarStatus>& status);
  void set_slack_basis();

  // Solves from the current basis (the last one, or the one set).
  DualStatus solve(const DualOptions& options = DualOptions());
  const DualResult& result() const;

  // The row of basic variable k (0..cols-1 a column, cols + i the logical
  // s_i = -(A x)_i of row i) in the tableau of the last optimal basis, in
  // the units the LP was given in: alpha (cols + rows entries, 0 at the
  // basic variables) with x_k + sum alpha_j v_j constant over the points
  // of A x + s = 0. False when k is not basic or the factor is not that of
  // the last basis.
  bool tableau_row(int k, std::vector<double>& alpha) const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

#endif  // TABMODEL_DUAL_SIMPLEX_H
