// MILP presolve: the best-bound search's reductions of a copy of the model,
// and their undoing on the solution (not part of the installed interface).
//
// The working problem holds the model in its stored form, the form the
// solver sees: the objective is minimised (negated while maximising), every
// row reads row_low <= a x <= row_up (a >= row is stored negated, so its
// upper side is finite and its lower side infinite; an equality has both
// sides equal; a ranged row has both finite). Infinite sides and bounds are
// held as +-kUnbounded, whatever the model's own `infinite` is. The user's
// model is only read; the reduced model is a new record.
#ifndef TABMODEL_PRESOLVE_H
#define TABMODEL_PRESOLVE_H

#include <limits>
#include <utility>
#include <vector>

#include "tabmodel.h"

constexpr Real kUnbounded = std::numeric_limits<Real>::infinity();

// A row or column side that no finite value reaches.
inline bool is_unbounded(Real side) { return side == kUnbounded || side == -kUnbounded; }

struct Entry {
  int index;  // the row of a column's entry, the column of a row's entry
  Real value;
};

struct WorkingProblem {
  int rows = 0, columns = 0;
  std::vector<Real> row_low, row_up;            // [1..rows]
  std::vector<Real> col_low, col_up, cost;      // [1..columns]
  std::vector<char> integer;                    // [1..columns]
  std::vector<char> row_alive, col_alive;       // removed rows and columns are dead
  std::vector<std::vector<Entry>> row_entries;  // [1..rows]: live and dead columns
  std::vector<std::vector<Entry>> col_entries;  // [1..columns]: live and dead rows
  Real offset = 0;  // objective constant of the removed columns (stored sense)
  bool infeasible = false;

  // The live entries of a row or column (dead partners dropped), sorted.
  void compact_row(int i);
  void compact_column(int j);
  // Changes (or, with 0, removes) coefficient (i, j), kept in both views.
  void set_coefficient(int i, int j, Real value);
  void remove_row(int i);
  void remove_column(int j);
  int live_rows() const;
  int live_columns() const;
  long live_entries() const;
};

// The working problem of the current model (Lp) in its stored form, a
// scaled model's row factors taken out (its columns must have none).
WorkingProblem load_current_model();
// Whether no column of the model has a scale factor other than 1 (so that
// its working problem can be read): a model with integer columns has none.
bool only_rows_scaled(const lp_model* lp);

// ---------------------------------------------------------------------------
// Postsolve: each reduction that takes a column out of the problem records
// how its value follows from the others, so the steps undone in reverse
// order give every original column a value.

struct PostsolveStep {
  enum Kind {
    fixed,        // column at `value`
    substituted,  // row_low <= a.x <= row_up held with equality: solve it for the column
    row_slack,    // free column takes up the row's slack (the row is otherwise free)
  };
  Kind kind = fixed;
  int column = 0;
  Real value = 0;            // fixed
  Real low = 0, up = 0;      // substituted (low = up) and row_slack: the row's sides
  Real own = 0;              // the column's coefficient in the row
  std::vector<Entry> others; // the row's other live entries at the time
};

class PostsolveStack {
 public:
  void fix(int column, Real value);
  void substitute(int column, Real own, Real rhs, std::vector<Entry> others);
  void take_slack(int column, Real own, Real low, Real up, std::vector<Entry> others);
  // x[1..columns]: the reduced problem's values in the kept columns; fills
  // the removed ones.
  void undo(std::vector<Real>& x) const;
  int size() const { return static_cast<int>(steps_.size()); }

 private:
  std::vector<PostsolveStep> steps_;
};

// ---------------------------------------------------------------------------
// Reductions. Each pass returns how many changes it made; a pass that finds
// the problem infeasible sets `infeasible` and returns.

int remove_fixed_columns(WorkingProblem& p, PostsolveStack& post);
int remove_empty_columns(WorkingProblem& p, PostsolveStack& post);
int remove_empty_rows(WorkingProblem& p);
int singleton_rows_to_bounds(WorkingProblem& p);
// Implied bounds from the rows' activity ranges (integer bounds rounded);
// rows that can never bind (dominated by their activity range) are
// removed, and rows forced to one side fix their columns.
int tighten_bounds(WorkingProblem& p);
int tighten_binary_coefficients(WorkingProblem& p);
int merge_parallel_rows(WorkingProblem& p);
int remove_free_column_singletons(WorkingProblem& p, PostsolveStack& post);
// Of two columns with the same entries, the costlier one is fixed at its
// lower bound where the cheaper one can take its value (duplicate_columns.cpp);
// the fixed columns leave with remove_fixed_columns.
int fix_duplicate_columns(WorkingProblem& p);
// A binary column that another binary column dominates (no dearer, and no
// worse in any one-sided row) is fixed at 0 (dominated_columns.cpp).
int fix_dominated_columns(WorkingProblem& p);

// Runs the passes until they stop changing the problem (or a round limit);
// returns the number of changes made.
int presolve_problem(WorkingProblem& p, PostsolveStack& post);

// ---------------------------------------------------------------------------
// The reduced model

// Maps between the working problem's live rows and columns and the reduced
// model's numbering.
struct ReducedModel {
  lp_model* lp = nullptr;
  std::vector<int> row_of;     // reduced row -> original row [1..rows]
  std::vector<int> column_of;  // reduced column -> original column
};

// A new record with the live rows and columns of p, the settings of `user`
// (tolerances, sense, options, names); its rows keep the user's row_negated
// flags, so its duals read in the user's sign, and a scaled user's row
// factors, so its LPs are solved scaled as the user's would be.
ReducedModel build_reduced_model(const WorkingProblem& p, const lp_model* user);

// ---------------------------------------------------------------------------
// The best-bound search's hooks

// What start_presolved_search returns when the search is to run (on the
// reduced model, or on the user's when presolve is off or found nothing).
constexpr int kSearchGoesOn = -1;
// Presolves the current model when its presolve setting is on and it has
// integer columns (and no column scale factors): binds the reduced model, with the
// incumbent value shifted, and returns kSearchGoesOn; or returns the
// search's result at once when presolve proves the model infeasible or
// fixes every column.
int start_presolved_search();
// Given the search's result on the reduced model: binds the user's model
// again and fills in its results (see presolve_driver.cpp). Returns the
// result for the user's model; without a reduced model, `result` itself.
int end_presolved_search(int result);
// The search runs on the reduced copy that start_presolved_search bound
// (rows may then be added to it; the user's model never gets them).
bool search_on_working_copy();
// A value of the bound model's objective, in the caller's sign, in the
// user's model's terms: with the objective constant of the columns presolve
// removed while a presolved search runs, the value itself otherwise. For
// the search's own messages.
Real objective_in_model_terms(Real value);

#endif  // TABMODEL_PRESOLVE_H
