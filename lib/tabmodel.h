// tabmodel: one linear or mixed-integer program held in memory, the
// operations that build, edit, scale, check, print and solve it, and the
// readers and writers of LP text and MPS (fixed-column and free format).
//
// Conventions that hold throughout:
// - Row 0 is the objective, rows 1..rows the constraints, columns 1..columns.
//   Variables run 0..sum (sum = rows + columns): variable i (1..rows) is the
//   logical variable of row i, variable rows + j is column j. Every array
//   holds one element more than the count it serves and is indexed from 0.
// - Greater-or-equal rows, and the objective while maximising, are stored
//   multiplied by -1 (row_negated), so the solver only ever minimises over
//   less-or-equal and equality rows. The read operations undo the sign.
// - While scaling_active is TRUE the stored values are in scaled units and
//   every operation that takes or gives values converts at the interface.
// - Misuse of the interface is fatal: the operation calls error(), which
//   prints the message and ends the process with exit value -1 (status 255).
//   Every such end goes through terminate_process(), which a test or
//   fuzzing harness may intercept with set_exit_hook(). A caller that wants
//   errors reported instead holds an error_capture while it calls (or uses
//   try_call and the try_read_ functions): the fatal end becomes an
//   lp_error exception with the message.
// - Single-threaded and not reentrant: one current model at a time.
#ifndef TABMODEL_H
#define TABMODEL_H

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Shared types

// Every model number is a long double: print it with %Lg, or cast it to
// double for %g (a Real passed to %g is undefined behaviour).
using Real = long double;

constexpr short TRUE = 1;
constexpr short FALSE = 0;

// Constraint kinds, for rows and Lagrangean constraints alike.
constexpr short ROW_LE = 0;
constexpr short ROW_EQ = 1;
constexpr short ROW_GE = 2;

// Branch-and-bound searches (lp_model::search).
constexpr short SEARCH_DEPTH_FIRST = 0;  // the classic search, the default
constexpr short SEARCH_BEST_BOUND = 1;   // best bound first, with plunges
// Methods that solve each LP relaxation (lp_model::lp_method).
constexpr short LP_METHOD_SPECIFIED = 0;  // the classic simplex, the default
constexpr short LP_METHOD_DUAL = 1;       // the dual simplex in double precision

// Solve status codes (solvelp, milpsolve, solve, lag_solve).
constexpr int STAT_OPTIMUM = 0;
constexpr int STAT_WORSE = 1;
constexpr int STAT_INFEASIBLE = 2;
constexpr int STAT_UNBOUNDED = 3;
constexpr int STAT_FAILED = 4;
constexpr int STAT_RUNNING = 5;
constexpr int STAT_LIMIT_FEASIBLE = 6;
constexpr int STAT_LIMIT_NONE = 7;
constexpr int STAT_BROKEN_OFF = 8;

constexpr int NAME_LEN = 24;  // longest row, column or model name

// One stored matrix element.
struct mat_entry {
  int row_nr;
  Real value;
};

// One end of a sensitivity range (compute_ranges): the value at that end,
// -infinite or +infinite (the model's infinite) when the range is open on
// that side, and the basis change that moving the item past it brings: the
// variable that enters the basis and the one that leaves it, as variable
// numbers (i: row i's logical variable, rows + j: column j; 0: none). When
// the entering variable only moves to its other bound, it is reported as
// leaving too; a leaving 0 past a cost end means the objective becomes
// unbounded, an entering 0 past a right-hand-side end that the rows become
// infeasible.
struct range_end {
  Real value = 0;
  int entering = 0;
  int leaving = 0;
};
struct item_range {
  range_end lower;
  range_end upper;
};

// The model record. Array fields are sized to the capacities that the
// *_alloc fields give (std::vector growth underneath stays amortised).
struct lp_model {
  std::string model_name;  // at most NAME_LEN characters
  short is_loaded;         // this record is the current model
  short verbose;
  short show_duals;
  short show_improved;
  short debug;
  short show_inversions;
  short trace_pivots;
  short perturb_bounds;
  int rows;
  int rows_alloc;
  int columns;
  int columns_alloc;
  int sum;        // rows + columns
  int sum_alloc;  // rows_alloc + columns_alloc
  short has_names;
  std::vector<std::string> row_names;  // [0..rows_alloc], only if has_names
  std::vector<std::string> col_names;  // [0..columns_alloc], only if has_names
  int non_zeros;
  int mat_alloc;
  std::vector<mat_entry> mat;  // [0..mat_alloc-1], column by column
  std::vector<int> col_end;    // [0..columns_alloc]; col_end[0] = 0
  std::vector<int> col_no;     // [0..mat_alloc]; row index, positions from 1
  short row_end_ok;
  std::vector<int> row_end;        // [0..rows_alloc]
  std::vector<Real> orig_rh;       // [0..rows_alloc]
  std::vector<Real> rh;            // [0..rows_alloc]
  std::vector<Real> rhs;           // [0..rows_alloc]
  std::vector<short> must_be_int;  // [0..sum_alloc]
  std::vector<Real> orig_upbo;     // [0..sum_alloc]
  std::vector<Real> orig_lowbo;    // [0..sum_alloc]
  std::vector<Real> upbo;          // [0..sum_alloc]
  std::vector<Real> lowbo;         // [0..sum_alloc]
  short basis_ok;
  std::vector<int> bas;      // [0..rows_alloc]
  std::vector<short> basis;  // [0..sum_alloc]
  std::vector<short> lower;  // [0..sum_alloc]
  short eta_ok;
  int eta_alloc;
  int eta_size;
  int num_inv;
  int num_inv_limit;
  std::vector<Real> eta_value;   // [0..eta_alloc-1]
  std::vector<int> eta_row_nr;   // [0..eta_alloc-1]
  std::vector<int> eta_col_end;  // [0..rows_alloc + num_inv_limit]
  short random_branching;
  short stop_at_value;
  Real stop_value;
  Real cutoff;
  int iteration_count;
  int iterations_total;
  int depth_reached;
  int nodes_solved;
  std::vector<Real> solution;       // [0..sum_alloc]
  std::vector<Real> best_solution;  // [0..sum_alloc]
  std::vector<Real> duals;          // [0..rows_alloc]
  short maximise;
  short floor_first;
  std::vector<short> row_negated;  // [0..rows_alloc]
  short scaling_active;
  short cols_scaled;
  std::vector<Real> scale;  // [0..sum_alloc], only while scaling_active
  int lag_count;
  std::vector<std::vector<Real>> lag_coef;  // [0..lag_count-1][0..columns then]
  std::vector<Real> lag_rh;                 // [0..lag_count-1]
  std::vector<Real> lambda;                 // [0..lag_count-1]
  std::vector<short> lag_equal;             // [0..lag_count-1]
  Real lag_bound;
  short empty_cols_reported;
  Real infinite;
  Real epsilon;
  Real epsb;
  Real epsd;
  Real epsel;

  // Beyond the classic record: a caller's break-off hook. The simplex loop
  // polls it once per iteration and branch and bound at every node; when it
  // returns TRUE the solve stops as at a limit (set_break_off).
  short (*break_off)(lp_model* lp, void* data) = nullptr;
  void* break_off_data = nullptr;
  short broken_off = FALSE;  // the last solve was stopped by the hook

  // Beyond the classic record: what the recovery path did in the last solve
  // (see solve; lag_solve adds up its solves). All three are 0 when the
  // specified method solved every relaxation by itself.
  int recoveries = 0;           // relaxations handed to the recovery path
  int recovery_failures = 0;    // of those, relaxations it could not solve either
  int recovery_iterations = 0;  // its steps, also counted in iterations_total

  // The branch-and-bound search that solve runs (SEARCH_DEPTH_FIRST or
  // SEARCH_BEST_BOUND; set_search).
  short search = SEARCH_DEPTH_FIRST;
  // The method that solves every LP relaxation (LP_METHOD_SPECIFIED or
  // LP_METHOD_DUAL; set_lp_method).
  short lp_method = LP_METHOD_SPECIFIED;
  // Best-bound search only: primal heuristics at the root and around new
  // incumbents (set_heuristics).
  short heuristics = TRUE;
  // Best-bound search only, kept up to date at every node (so a break-off
  // hook can show progress) and final when solve returns: the best bound on
  // the optimum in the user's sense (no better integer point exists; equal
  // to best_solution[0] once the search has finished, unless the LP of some
  // node failed even on the recovery path: then that node's bound), and the
  // number of nodes still open (0 when it finished).
  Real best_bound = 0;
  int nodes_open = 0;

  // Best-bound search only: whether it first presolves a copy of a model
  // with integer columns (set_presolve), and what that presolve took out in
  // the last solve (0 when it did not run).
  short presolve = TRUE;
  int presolve_rows_removed = 0;
  int presolve_columns_removed = 0;
  int presolve_nonzeros_removed = 0;
  // Best-bound search only: whether it runs cut rounds at the root
  // (set_cuts), and how many cut rows the last solve kept in its working
  // copy of the model (the model itself never gets them).
  short cuts = TRUE;
  int cuts_added = 0;
  // Best-bound search only: whether it also adds cuts at a few nodes
  // (set_node_cuts), and how many cut rows the nodes added in the last solve.
  short node_cuts = FALSE;
  int node_cuts_added = 0;
  // Sensitivity ranges of the last optimum, in the caller's units and sense
  // (compute_ranges fills them beside duals; no edit of the model updates
  // them). ranges_ok is TRUE while they are filled; entry 0 of each array
  // holds nothing.
  short ranges_ok = FALSE;
  std::vector<item_range> cost_ranges;  // [0..columns]: column j's objective coefficient
  std::vector<item_range> rhs_ranges;   // [0..rows]: row i's right-hand side
};

// ---------------------------------------------------------------------------
// The working state: process-wide variables that mirror the current model
// (Lp) so the solver's inner loops index its arrays directly. set_globals()
// fills them; while a model is bound, the editing operations keep them in
// step (growth operations, add_constraint, del_constraint and del_column
// rebind; add_column updates Sum, Columns and Non_zeros; set_mat updates
// Non_zeros; set_maxim and set_minim update Maximise). Array variables point
// into the bound record's arrays. The LP reader uses Rows, Columns,
// Non_zeros, Sum and Maximise as its own counters and unbinds first.

extern lp_model* Lp;
extern int Rows, Columns, Sum, Non_zeros;
extern mat_entry* Mat;
extern int* Col_no;
extern int* Col_end;
extern int* Row_end;
extern Real* Orig_rh;
extern Real* Rh;
extern Real* Rhs;
extern short* Must_be_int;
extern Real* Orig_upbo;
extern Real* Orig_lowbo;
extern Real* Upbo;
extern Real* Lowbo;
extern int* Bas;
extern short* Basis;
extern short* Lower;
extern int Eta_alloc, Eta_size, Num_inv;
extern Real* Eta_value;
extern int* Eta_row_nr;
extern int* Eta_col_end;
extern Real* Solution;
extern Real* Best_solution;
extern Real Infinite, Epsilon, Epsb, Epsd, Epsel;
extern short Maximise, Floor_first;

// The solver's own process-wide state.
extern int Warn_count;      // rounding warnings printed so far; never reset
extern Real TREJ;           // pivot rejection threshold of the primal ratio test
extern Real TINV;           // unused
extern Real Extrad;         // objective shift of the dual phase
extern short JustInverted;  // the factor was just rebuilt
extern short DoInvert;      // a reinversion is requested
extern short Doiter;        // a pivot or bound flip is to be performed
extern short Status;        // state of the simplex driver (STAT_*)
extern int Level;           // current branch-and-bound depth
extern short Break_bb;      // branch and bound has been broken off

// ---------------------------------------------------------------------------
// Ending the process

// Ends the process with the given status. Every fatal path of the toolkit
// (error(), allocation failures, the readers' input errors) ends here.
[[noreturn]] void terminate_process(int status);

// Installs a function that terminate_process() calls first (a harness may
// throw or jump from it); returns the previous one. nullptr restores the
// plain exit.
using exit_hook = void (*)(int status);
exit_hook set_exit_hook(exit_hook hook);

// The library's fatal-error reporter: prints the printf-style message and a
// newline on standard error, then ends the process with exit value -1.
[[noreturn]] void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// Errors reported instead of fatal

// What a fatal end becomes while an error_capture is in force: what() is the
// message the library printed last (one line, no newline), status() the exit
// status the process would have ended with (1 for an input error of a
// reader, -1 for misuse of the interface or a failed allocation).
class lp_error : public std::runtime_error {
 public:
  lp_error(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A scoped mode: while the object lives, everything the library prints on
// standard error (warnings, notes, the message of a fatal end) is kept in
// memory instead, and terminate_process() throws lp_error instead of ending
// the process (the exit hook is not called). Captures nest; the innermost is
// in force. On destruction, kept text that nobody took is printed on the
// standard error the capture found. Nothing the failed operation did is
// undone: a model it was editing may be left half changed, but every reader
// releases what it built and the next read and solve work. Not for use from
// two threads at once (the library's state is process-wide anyway).
class error_capture {
 public:
  error_capture();
  ~error_capture();
  error_capture(const error_capture&) = delete;
  error_capture& operator=(const error_capture&) = delete;
  // The text printed on standard error so far and not yet taken (without
  // the message of an lp_error already thrown), one line per message.
  std::string take_diagnostics();

 private:
  std::string new_text();
  friend void throw_captured_error(int status);
  FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  std::string kept_;
  FILE* previous_stderr_;
  error_capture* outer_;
};

// Runs f() (any library calls) under an error_capture. Returns true when it
// finished; false when the library would have ended the process, with the
// message in *message and the exit status in *status (either may be null).
// Warnings it printed still reach standard error.
template <class F>
bool try_call(F&& f, std::string* message = nullptr, int* status = nullptr) {
  error_capture capture;
  try {
    f();
    return true;
  } catch (const lp_error& e) {
    if (message != nullptr) *message = e.what();
    if (status != nullptr) *status = e.status();
    return false;
  }
}

// ---------------------------------------------------------------------------
// Model record, lifecycle and binding

// A new model with `rows` less-or-equal rows (right-hand side 0) and
// `columns` continuous columns (bounds 0 and infinite), minimising, named
// "unnamed", with the slack basis. Fails with "rows < 0 or columns < 0".
lp_model* make_lp(int rows, int columns);
// An independent deep copy, not bound as the current model.
lp_model* copy_lp(lp_model* lp);
// Releases the record; deleting the current model leaves none bound.
void delete_lp(lp_model* lp);
// Room for `extra` more matrix entries: mat_alloc grows to exactly the need.
void inc_mat_space(lp_model* lp, int extra);
// Row and variable arrays large enough for the current rows (rows + 10).
void inc_row_space(lp_model* lp);
// Column and variable arrays large enough for the current columns (+ 10).
void inc_col_space(lp_model* lp);
// Makes the model the current model and fills the working variables.
void set_globals(lp_model* lp);
// basis_ok = FALSE: the next solve starts from the slack basis.
void reset_basis(lp_model* lp);

// ---------------------------------------------------------------------------
// Rows and objective. Row vectors hold one value per column at 1..columns;
// right-hand-side vectors one value per row at 1..rows; index 0 is ignored.
// The str_ variants read the numbers from white-space separated text.

// Sets every objective coefficient (zeros stored too); clears eta_ok.
void set_obj_fn(lp_model* lp, Real* row);
void str_set_obj_fn(lp_model* lp, char* row);  // "Bad string in str_set_obj_fn"
// Appends row rows + 1 of the given kind; its logical variable enters the
// basis. Kind not 0..2: "Wrong constraint type" (exit -1).
void add_constraint(lp_model* lp, Real* row, short constr_type, Real rh);
void str_add_constraint(lp_model* lp, char* row_string, short constr_type,
                        Real rh);  // "Bad string in str_add_constr"
// Removes row del_row (1..rows) and renumbers the later rows; clears
// basis_ok. Out of range: "There is no constraint nr. %d" (exit -1).
void del_constraint(lp_model* lp, int del_row);
// Appends a Lagrangean constraint beside the matrix (kind 0..2, else
// "con_type not implemented\n").
void add_lag_con(lp_model* lp, Real* row, short con_type, Real rhs);
void str_add_lag_con(lp_model* lp, char* row, short con_type,
                     Real rhs);  // "Bad string in str_add_lag_con"
// Sets the right-hand side of row 1..rows; row 0 only warns.
// Out of range: "Row out of Range".
void set_rh(lp_model* lp, int row, Real value);
void set_rh_vec(lp_model* lp, Real* rh);
void str_set_rh_vec(lp_model* lp, char* rh_string);  // "Bad string in str_set_rh_vec"
void set_maxim(lp_model* lp);
void set_minim(lp_model* lp);
// Changes the kind of row 1..rows, turning its sign as needed; clears
// basis_ok. "Row out of Range", "Constraint type not (yet) implemented".
void set_constr_type(lp_model* lp, int row, short con_type);

// ---------------------------------------------------------------------------
// Columns, bounds, integers, names and element access. Column vectors hold
// one value per row at 0..rows (0 = objective coefficient).

// Sets element (row 0..rows, column 1..columns), storing zeros too.
// "Row out of range", "Column out of range".
void set_mat(lp_model* lp, int row, int column, Real value);
// Appends column columns + 1 (nonzeros only), nonbasic at bound 0; every
// Lagrangean constraint gives it coefficient 0.
void add_column(lp_model* lp, Real* column);
void str_add_column(lp_model* lp, char* col_string);  // "Bad string in str_add_column"
// Removes column 1..columns and renumbers the later ones.
// "Column out of range in del_column".
void del_column(lp_model* lp, int column);
// Column bounds, in the caller's units (an infinite upper bound stays
// infinite on a scaled model); clear eta_ok. Crossing the other bound fails
// with "Upperbound must be >= lowerbound"; "Column out of range".
void set_upbo(lp_model* lp, int column, Real value);
void set_lowbo(lp_model* lp, int column, Real value);
// Marks or unmarks a column integer (undoing column scaling when marking).
void set_int(lp_model* lp, int column, short must_be_int);
// The element's value in the caller's sign and units, 0 when not stored.
// "Row out of range in mat_elm", "Column out of range in mat_elm".
Real mat_elm(lp_model* lp, int row, int column);
// Fills row[1..columns]. "Row nr. out of range in get_row".
void get_row(lp_model* lp, int row_nr, Real* row);
// Fills column[0..rows]. "Col. nr. out of range in get_column".
void get_column(lp_model* lp, int col_nr, Real* column);
// Names a row (0..rows) or column (1..columns); the first naming call gives
// every row and column its default name (r_%d, var_%d). Names longer than
// NAME_LEN characters are cut to NAME_LEN; a number outside the model fails
// with "Row out of range in set_row_name" / "Column out of range in
// set_col_name".
void set_row_name(lp_model* lp, int row, const char* new_name);
void set_col_name(lp_model* lp, int column, const char* new_name);

// Replaces every constraint coefficient (rows 1..rows) by a matrix given
// column by column: column j (1..columns) holds the entries col_start[j-1]
// .. col_start[j]-1 of row_nrs (rows 1..rows, strictly increasing within a
// column) and values (caller's sign and units; zeros are not stored), and
// the objective by objective[1..columns] (nullptr keeps the stored one).
// Time in proportion to the entries and columns. Clears eta_ok and
// basis_ok. "Column starts decrease in set_matrix_sparse", "Row out of range
// in set_matrix_sparse", "Rows not increasing within a column in
// set_matrix_sparse".
void set_matrix_sparse(lp_model* lp, const int* col_start, const int* row_nrs,
                       const Real* values, const Real* objective);
// Sets kind (ROW_LE, ROW_EQ, ROW_GE), right-hand side and range of every
// constraint row, kinds[i], rh[i] and ranges[i] for row i (1..rows), in one
// pass over the matrix. A range R (the slack's upper bound) makes a <= row
// b - R <= ax <= b and a >= row b <= ax <= b + R; an infinite one or a
// ranges of nullptr gives none, and equality rows have none. Clears eta_ok
// and basis_ok. A kind not 0..2: "Constraint type not (yet) implemented".
void set_row_kinds(lp_model* lp, const short* kinds, const Real* rh, const Real* ranges);

// ---------------------------------------------------------------------------
// Solution checks

// rc[0..sum]: prices of the rows and reduced costs of the nonbasic columns
// with a positive upper bound, for the stored basis; binds the model.
// "Not a valid basis in get_reduced_costs".
void get_reduced_costs(lp_model* lp, Real* rc);
// TRUE when values[1..columns] satisfies the column bounds and the rows.
short is_feasible(lp_model* lp, Real* values);
// TRUE when some column matches column[0..rows] on its stored entries.
short column_in_lp(lp_model* lp, Real* column);

// ---------------------------------------------------------------------------
// Scaling

void auto_scale(lp_model* lp);
void unscale(lp_model* lp);
void unscale_columns(lp_model* lp);
Real minmax_to_scale(Real min, Real max);

// ---------------------------------------------------------------------------
// Reports (standard output) and the branch-and-bound trace (standard error)

void print_lp(lp_model* lp);
void print_solution(lp_model* lp);
void print_duals(lp_model* lp);
void print_scales(lp_model* lp);
void print_indent();
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_print_solution();
void debug_print_bounds(Real* upbo, Real* lowbo);

// ---------------------------------------------------------------------------
// Solving

// Binds the model, starts from its stored basis and runs branch and bound.
// Returns a STAT_* code:
//   STAT_OPTIMUM     an optimum was found;
//   STAT_WORSE       nothing better than cutoff was found, nothing recorded;
//   STAT_INFEASIBLE  no point satisfies the rows, bounds and integer marks;
//   STAT_UNBOUNDED   the objective falls without bound;
//   STAT_FAILED      a numerical failure that neither a reinversion nor
//                    the recovery path (below) cured, or the model was
//                    found invalid.
// The results: best_solution[0] is the objective value,
// best_solution[1..rows] the row activities and best_solution[rows + j]
// the value of column j; duals[i] (1 <= i <= rows) is the dual value of
// row i at that solution. When the break-off hook stopped it (broken_off
// TRUE), the result is STAT_LIMIT_FEASIBLE with the best solution found so
// far in best_solution, or STAT_LIMIT_NONE when none was found.
//
// Numerical trouble never ends the process (only misuse of the interface
// does, through error). Every relaxation (the root, each branch-and-bound
// node, each step of lag_solve) is solved by the specified simplex first;
// only when that fails numerically does a recovery path solve it again:
// when an inversion finds a basic column without a usable pivot, when a
// zero pivot turns up right after an inversion (STAT_FAILED before), when
// the simplex stalls far beyond what any solvable model needs, or when an
// optimum's point does not satisfy the rows and bounds of the model as the
// caller built it (tolerances relative to each row's size). The recovery
// path starts from the same basis with a sparse LU factor (threshold
// pivoting); a careful dual simplex first where that basis is dual
// feasible, then a careful primal simplex that gives the verdict: pricing
// by reference weights, a two-pass ratio test with a pivot tolerance, one
// composite phase, a small random widening of the bounds against stalling
// and, at the end of its budget, a fresh start from the slack basis. Its
// optimum is checked again and comes back in the same layout and signs
// (solution, duals); one it cannot make pass is STAT_FAILED, never STAT_OPTIMUM. The
// fields recoveries, recovery_failures and recovery_iterations tell that it
// ran, and a verbose model gets a "recovery: ..." line on standard error.
// Where the specified method succeeds, nothing of it changes: same pivots,
// iterations, traces and results. Branch and bound keeps its own stack, so
// the depth of the search is bounded by memory only.
int solve(lp_model* lp);
// Installs (or, with nullptr, removes) the break-off hook: func(lp, data)
// is called between simplex iterations and at every branch-and-bound node,
// and returning TRUE stops the solve (a time limit, a node limit, Ctrl-C).
// It may read the record (nodes_solved, iteration_count, best_solution)
// and the working variables, but not change the model; it runs once per
// iteration, so it must be cheap (read a coarse clock, not a precise one).
// Once it has answered TRUE it is not asked again until the next solve.
using break_off_func = short (*)(lp_model* lp, void* data);
void set_break_off(lp_model* lp, break_off_func func, void* data);
// Chooses the search solve runs on a model with integer columns:
// SEARCH_DEPTH_FIRST (the default) or SEARCH_BEST_BOUND, which solves the
// open node with the best bound next, plunges for early incumbents and keeps
// best_bound and nodes_open up to date; its node LPs are solved by the dual
// method (set_lp_method), each from its parent's optimal basis, whichever
// method is set. Any other value fails with "Unknown search %d".
void set_search(lp_model* lp, short search);
// Chooses the method that solves every LP relaxation of solve and lag_solve
// (the root, each node of either search, each subproblem; the best-bound
// search uses the dual method in any case):
// LP_METHOD_SPECIFIED (the default, the classic simplex) or LP_METHOD_DUAL,
// a bounded dual simplex in double precision on its own scaled copy of the
// model, whose verdicts come back in the same layout and signs (solution,
// duals, the basis fields) and whose optima pass the same check; where it
// fails, the careful recovery path solves the relaxation. Any other value
// fails with "Unknown LP method %d".
void set_lp_method(lp_model* lp, short method);
// Switches the best-bound search's presolve on (TRUE, the default) or off.
// On a model with integer columns the search then runs on a reduced copy
// (a scaled model's rows read in their own terms, the copy's rows scaled by
// the powers of 2 nearest the model's factors): fixed and empty columns
// out, singleton rows made bounds, bounds implied by the rows (integer
// bounds rounded), coefficients of binary columns tightened, parallel and
// never-binding rows merged or dropped, free continuous columns with one
// entry solved for. The model
// itself is never changed; best_solution (values, row activities,
// objective) is that of the model as built, checked against its rows,
// bounds and integer marks. duals of removed rows are 0 (for singleton rows
// and rows a free column was solved from that is not their true value), and
// the stored basis stays as it was. A model that presolve proves
// infeasible gives STAT_INFEASIBLE without a search. The fields
// presolve_rows_removed, presolve_columns_removed and
// presolve_nonzeros_removed tell what it took out.
void set_presolve(lp_model* lp, short presolve);
// Switches the best-bound search's cut rounds at the root on (TRUE, the
// default) or off (FALSE). On a model with integer columns the search works
// on a copy (scaled as for presolve); before it branches, probing on the
// binary columns fixes those whose one value no row allows, and rounds of
// knapsack covers, cliques, implied bounds from probing, mixed-integer
// rounding, flow covers and Gomory mixed-integer cuts from the dual
// method's optimal tableau that cut off the root LP's optimum are added to
// that copy as rows, until the bound stops moving; the cut rows slack at
// the end are taken out again. cuts_added tells how many stay.
void set_cuts(lp_model* lp, short cuts);
// Switches the best-bound search's cuts at the nodes on (TRUE) or off
// (FALSE, the default). With the root's cut rounds on (the search then
// works on its copy of the model), among the first thousand nodes a node's
// LP point that violates a cut of the root's pool by a useful amount gets
// that cut as a row, and the first node at each of the first depths gets
// fresh rounds of those of covers, cliques, mixed-integer rounding and flow
// covers that the root kept cuts of (all where it kept none), from the
// model's own rows and global bounds. All of them hold for the whole
// search, so they stay rows of the copy for every later node; a round that
// does not raise the node's bound is taken out again. Gomory cuts stay at
// the root. node_cuts_added tells how many rows the nodes kept.
void set_node_cuts(lp_model* lp, short on);
// Turns the best-bound search's primal heuristics on (TRUE, the default) or
// off: diving and a feasibility pump after the root LP, a local search
// around each new incumbent (a few per solve). The depth-first search never
// runs them.
void set_heuristics(lp_model* lp, short on);
// The relative distance between the incumbent and the best bound of the
// last best-bound solve, |best_solution[0] - best_bound| / max(1,
// |best_solution[0]|): 0 once the optimum is proven, the model's infinite
// while no incumbent is known. A progress line shows the incumbent, the
// bound and this gap (and nodes_solved, nodes_open).
Real search_gap(const lp_model* lp);
// Sensitivity analysis of an optimum that solve has just returned
// (STAT_OPTIMUM). Fills cost_ranges and rhs_ranges and sets ranges_ok:
// - cost_ranges[j]: the interval of column j's objective coefficient over
//   which the optimal basis stays optimal (the others fixed). A nonbasic
//   column's range is open on one side and ends, on the other, where its
//   reduced cost reaches 0 (the column enters there); a basic column's ends
//   come from the ratios of the reduced costs to its row of B^-1 N (at each
//   end the nonbasic variable of the smallest ratio enters). A column fixed
//   by its bounds and nonbasic keeps its basis at any cost: both ends open.
// - rhs_ranges[i]: the interval of row i's right-hand side over which the
//   basis stays feasible (the other data fixed), from the basic values and
//   the column of B^-1 for the row; at each end the basic variable that
//   reaches a bound leaves, and the one that the dual ratio test picks
//   enters. A row with a range (both sides) moves both sides together.
// At a degenerate vertex a range may have no width on one side (its value
// is then an end), and another optimal basis may have other ranges.
// Values are unscaled, in the sign the caller gave: the coefficient as in a
// maximisation, the right-hand side of a >= row as entered (the ends, and
// the variables at them, swap accordingly).
// The work runs on a copy of the model (unscaled), solved again from the
// stored basis, which an optimal basis passes without a pivot; the model,
// its stored basis and its factor are not changed, and the current model
// stays bound. On a model with integer columns the ranges are those of its
// final LP: every integer column fixed at its value in best_solution, so
// those columns (nonbasic, fixed) get open ranges, and the ranges say how
// far the data may move with that integer point kept.
// Returns STAT_OPTIMUM when the ranges are filled; otherwise ranges_ok is
// FALSE and the result says why: STAT_INFEASIBLE or STAT_UNBOUNDED from the
// copy's solve (data changed since), STAT_FAILED when there is no integer
// point to fix, the copy's solve failed, or its basis did not pass the
// check for primal and dual feasibility.
int compute_ranges(lp_model* lp);
// Prints the ranges that compute_ranges filled on standard output, one
// line per item: a heading, then for each column and then each row
//   NAME VALUE LOWER UPPER ENTER-LOW LEAVE-LOW ENTER-UP LEAVE-UP
// (VALUE the objective coefficient or right-hand side; "-inf" and "inf"
// for open ends; the variables by name, a row's name for its logical
// variable, "-" for none), `digits` significant digits. Prints a line
// saying so when ranges_ok is FALSE.
void print_ranges(lp_model* lp, int digits);
// Lagrangean relaxation of the lag constraints by subgradient steps, at most
// max_iter of them (no limit when max_iter <= 0). Returns STAT_OPTIMUM
// when the bounds met, STAT_LIMIT_FEASIBLE / STAT_LIMIT_NONE at the limit,
// or the failure of a subproblem; best_solution holds the best point that
// satisfies the Lagrangean constraints and lag_bound the bound.
short lag_solve(lp_model* lp, Real start_bound, int max_iter, short show_progress);

// ---------------------------------------------------------------------------
// Text formats

// Reads fixed-column MPS from `input` into a new model (the caller owns it);
// `debug` switches on the trace of every line on standard error. Input
// errors print their message and end the process with status 1.
lp_model* read_mps(FILE* input, short debug);
// Reads free-format MPS (fields separated by white space, names of up to
// NAME_LEN characters, OBJSENSE, the bound types UP, LO, FX, FR, MI, PL, BV,
// LI and UI) from `input` into a new model (the caller owns it), built as
// read_mps builds its models; `debug` switches on the trace of every line
// on standard error. Input errors print their message with the line number
// and end the process with status 1.
lp_model* read_free_mps(FILE* input, short debug);
// Whether the last read_mps or read_free_mps call met the ENDATA line. An
// input that ends before it may have been cut short (a download that
// stopped): read_mps hands back the part that arrived, with a note, and a
// caller that must not solve part of a model asks here. read_free_mps
// refuses such an input itself, so after it this is always TRUE.
short mps_endata_read();
// Reads LP text from `input` into a new model named `lp_name` and closes
// the stream: the caller must not fclose it again (that would be a double
// free). `verbose` echoes what is read. Unbinds the current model and
// leaves none bound. Input errors end the process with status 1.
lp_model* read_lp_file(FILE* input, short verbose, const char* lp_name);
// The readers above, with an error reported instead of fatal: the new model,
// or nullptr with the reader's message in *message (when message is not
// null). Warnings still reach standard error. A failed read releases what it
// built and leaves the library ready for the next read and solve. Streams as
// above: try_read_lp_file closes its stream, also when the read fails.
lp_model* try_read_mps(FILE* input, short debug, std::string* message);
lp_model* try_read_free_mps(FILE* input, short debug, std::string* message);
lp_model* try_read_lp_file(FILE* input, short verbose, const char* lp_name, std::string* message);

// The model formats that read_model knows. file_format::detect finds the
// format from the content.
enum class file_format { detect, lp_text, common_lp, fixed_mps, free_mps };
// "LP text", "common LP", "fixed MPS", "free MPS" ("detect" for detect).
const char* file_format_name(file_format format);

// What read_model did.
struct read_report {
  file_format format = file_format::detect;  // the format read, or of the failed read
  bool guessed = false;     // the format was found from the content, not named
  int status = 0;           // 0 read; else the reader's exit status (1 input, -1 misuse)
  std::string message;      // the reader's error message (one line) when no model
  int line = 0;             // the line that message names, 0 when it names none
  std::string note;         // when guessed: "note: read as FORMAT ..." (one line, no newline)
  std::string diagnostics;  // the warnings and notes of the read that counts, one per line
};

// Reads one model from `input` in the given format, or with
// file_format::detect in the format its content shows: MPS when the first
// line that is neither blank nor a '*' comment starts with NAME, ROWS or
// OBJSENSE, the common LP dialect when the text starts with '\' or a sense
// word such as "Maximize" without a colon, LP text otherwise. MPS is read as
// fixed MPS first, and as free MPS where the text shows free MPS (UI, LI or
// BV bounds, an OBJSENSE section, names longer than their window, text
// across the column windows) or the fixed read fails; the other of the two
// is tried when the first fails, and LP text and the common dialect likewise;
// when both of the family fail, the other family's readers are tried, and
// when every reader fails the first one's error is the answer.
// The stream is read to its end and neither closed nor rewound; input
// without a seekable position (a pipe) works. Never ends the process and
// prints nothing: the model (owned by the caller) or nullptr, and *report
// (which must not be null) says which format was read, whether it was
// guessed, the error and the diagnostics to show.
lp_model* read_model(FILE* input, file_format format, read_report* report);

// Write the model as LP text or as fixed-column MPS; the stream is neither
// flushed nor closed, and the model is not changed. Every number is "%.Ng"
// of the value as a double with the smallest N from 6 to 17 that reads
// back to it (what "%g" prints wherever that reads back); in fixed MPS at
// most the 12 columns of a number field, longer numbers rounded to fit.
// What the format cannot carry is told in "note: " lines on standard error.
void write_LP(lp_model* lp, FILE* output);
void write_MPS(lp_model* lp, FILE* output);
// Reads the common LP dialect that most other LP and MILP tools read and
// write (Minimize/Maximize, Subject To, Bounds, General, Binary, End; row
// labels, ranges, free and negative bounds) from `input` into a new model
// (the caller owns it; the stream is not closed). Columns without a lower
// bound are split as read_free_mps splits them. Input errors (what the
// record cannot hold: quadratic terms, semi-continuous columns, SOS,
// indicator constraints; names longer than NAME_LEN; syntax) print their
// message with the line number and end the process with status 1.
lp_model* read_common_lp(FILE* input);
// Writes the model in the common LP dialect, which read_common_lp reads
// back to the same record; names the dialect cannot take are replaced, and
// what the text cannot carry is told in "note: " lines on standard error.
// The stream is neither flushed nor closed, and the model is not changed.
void write_common_lp(lp_model* lp, FILE* output);
// Writes the model as free-format MPS, the lossless way out: read back with
// read_free_mps it gives the same record (rows, kinds, ranges, columns,
// bounds, integer marks, names and the sense; a scaled model as unscale
// would leave it; numbers as doubles). Notes on standard error tell what
// it cannot carry: unreadable or repeated names, negative ranges, values
// of 1e24 or more, Lagrangean constraints. The stream is neither flushed
// nor closed, and the model is not changed.
void write_free_mps(lp_model* lp, FILE* output);

#endif  // TABMODEL_H
