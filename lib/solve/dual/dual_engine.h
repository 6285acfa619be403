// The dual method's working state and its steps, shared by the files of
// lib/solve/dual (not part of any interface).
//
// Internally every row i has a logical variable s_i with A x + s = 0, so
// s = -A x lies within [-row_upper, -row_lower]; variable k < n is column
// k, variable n + i the logical of row i (the numbering of basis_factor.h).
// Everything is in the scaled units of the copy: a~ = R a C, x~ = x / C,
// s~ = R s, c~ = C c.
#ifndef TABMODEL_DUAL_ENGINE_H
#define TABMODEL_DUAL_ENGINE_H

#include <limits>
#include <vector>

#include "basis_factor.h"
#include "dual_simplex.h"

constexpr double kInf = std::numeric_limits<double>::infinity();

// Tolerances of the method, in scaled units.
constexpr double kPrimalTolerance = 1e-7;  // a basic value this far outside is infeasible
constexpr double kDualTolerance = 1e-7;    // a reduced cost this far on the wrong side is
constexpr double kPivotTolerance = 1e-7;   // smallest |pivot| of either ratio test
constexpr double kDropTolerance = 1e-14;   // entries below are dropped from sparse results
constexpr double kMinWeight = 1e-6;        // floor of the steepest-edge weights

// A breakpoint of the dual ratio test: d_k falls by t * alpha along the
// dual ray and reaches 0 at t = ratio.
struct Breakpoint {
  int k;
  double alpha;
  double ratio;
};

// What a run of one of the loops ended with.
enum class Outcome { optimal, infeasible, unbounded, limit, broken_off, failed, restart, rejected };

struct DualSimplex::Engine {
  // The scaled copy.
  int m = 0, n = 0, nt = 0;
  std::vector<int> col_start, row_index;  // columns 0..n-1
  std::vector<double> value;
  std::vector<int> row_start, row_col;  // the same by rows, for the pivot row
  std::vector<double> row_value;
  bool uniform_rows = false;        // each row holds one value, row_common[i]
  std::vector<double> row_common;   // [m]
  std::vector<double> common_rho;   // [m], rho_i * row_common[i] (pivot row work)
  std::vector<double> col_scale, row_scale;  // C (n), R (m)
  std::vector<double> cost;                  // [nt], the true costs, scaled
  std::vector<double> lower, upper;          // [nt], the bounds being solved
  std::vector<double> work_cost;             // [nt], cost + perturbation + shifts

  // The basis and the point.
  std::vector<int> basic;         // [m], the variable at each position
  std::vector<int> position;      // [nt], its position or -1
  std::vector<VarStatus> status;  // [nt]
  std::vector<double> x;          // [nt]
  std::vector<double> d;          // [nt], reduced costs (0 for basic)
  std::vector<double> weight;     // [m], dual steepest-edge weights
  BasisFactor factor;
  bool factor_valid = false;
  bool costs_changed = true;  // work_cost differs from cost

  // Work vectors.
  SparseVector column, rho, tau, flips;
  std::vector<double> pivot_row;  // [nt], alpha^ of the pivot row (nonbasic entries)
  std::vector<int> pivot_list;      // [nt], its nonzeros in the first pivot_count
  int pivot_count = 0;
  std::vector<char> in_list;      // [nt], set by the row-wise pivot row only
  bool in_list_used = false;
  bool row_in_runs = false;       // the row's outcomes come in long runs (see pivot_row.cpp)
  std::vector<char> rejected;     // [nt], passed over by the ratio test until the next pivot
  std::vector<int> rejected_list;
  std::vector<Breakpoint> breakpoints;  // of the last pivot row built with a direction
  double harris_bound = kInf;           // Harris' first bound over them
  bool breakpoints_pruned = false;      // some beyond that bound were left out
  std::vector<int> screened;            // [nt], work lists of collect_breakpoints
  std::vector<double> screened_alpha;   // [nt]
  int screened_count = 0;
  bool screened_ready = false;          // screened holds the current row's
  std::vector<int> scan_columns;        // every nonbasic column and a few basic ones
  std::vector<char> in_scan;            // [n]
  bool scan_valid = false;
  // With DualOptions::skip_fixed_columns: the columns the solve's own
  // bounds leave free, in order (the auxiliary problem's bounds do not
  // count), and per column whether it is passed over.
  bool skipping_fixed = false;
  std::vector<int> free_columns;
  std::vector<char> skipped;  // [n]

  // Statistics and limits of the current solve.
  long iterations = 0;
  const DualOptions* options = nullptr;
  unsigned random_state = 12345;

  // Certificates, in scaled units (set by the loops).
  int infeasible_position = -1;  // the row whose dual ray proves infeasibility
  int ray_sign = 0;
  int unbounded_variable = -1;   // the entering variable with no limit
  int unbounded_direction = 0;

  DualResult result;

  // lp_copy.cpp: the copy, its scaling and bounds.
  void load(const LpData& lp, bool scale);
  void build_row_copy();
  void find_uniform_rows();
  bool is_boxed(int k) const { return lower[k] > -kInf && upper[k] < kInf; }
  double nonbasic_value(int k) const;
  void place_nonbasic(int k);  // the status its bounds allow, value set

  // factor_ops.cpp: factorisation, recomputation, products.
  bool refactor();  // false when the basis is singular beyond repair
  void compute_primal();
  void compute_dual();
  void note_fixed_columns();     // free_columns and skipped from the bounds
  void load_column(int k, SparseVector& v) const;
  double primal_infeasibility(int k) const;
  double max_primal_infeasibility() const;
  int count_dual_infeasible(bool boxed_too) const;

  // pivot_row.cpp: the pivot row from rho, and the breakpoints of
  // direction * alpha^ (direction +1 or -1, the sign of the dual ray).
  void compute_pivot_row(double direction = 0);
  void collect_breakpoints(double direction, bool prune);
  void screen_breakpoints(double direction);
  void rebuild_scan_columns();
  void note_nonbasic_column(int k);  // k has just left the basis
  // q enters the basis at position p, in place of leaving, which takes the
  // status given: the bookkeeping every pivot of either method shares.
  void swap_basis(int p, int q, int leaving, VarStatus leaving_status);

  // dual_iteration.cpp: pricing, the ratio test and one iteration.
  int choose_leaving_row() const;
  Outcome dual_iteration();
  Outcome dual_loop();

  // dual_phase1.cpp: dual feasibility for the start.
  void flip_boxed_to_dual_feasible();
  Outcome dual_phase1();
  void shift_remaining_costs();

  // perturbation.cpp
  void perturb_costs();
  void remove_cost_changes();

  // primal_cleanup.cpp
  Outcome primal_loop();

  // driver.cpp
  DualStatus solve(const DualOptions& opts);
  void fill_result(DualStatus status);
  bool stop_requested() const;
  double random01();
};

#endif  // TABMODEL_DUAL_ENGINE_H
