// The dual method on a node of either search: the LP copied out of the
// working state (stored sign and units: rows a x <= b with the slack's range
// below, the objective minimised), solved from the node's basis, and its
// answer put back as the specified simplex would leave it, so that the
// solution, the duals, the checks, the reports and a later warm start all
// read it the same way.
//
// Verdicts are checked before they are returned: an optimum's point and
// duals by verify_optimum on the unscaled model (a pair that fails is solved
// again from its final basis without the engine's scaling, then given up);
// an infeasible LP's Farkas ray and an unbounded LP's primal ray (with its
// point) by verify_infeasibility and verify_unboundedness. What fails every check is
// STAT_FAILED, and the caller hands the LP to the careful path.
#include "dual_node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "alloc.h"
#include "dual_simplex.h"
#include "solver.h"
#include "verify.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();
// The cost perturbation's size (relative to 1 + |cost|). Measured over
// several random streams against 5e-7: 5% fewer iterations over the shared
// Netlib models (grow15 and grow22 a quarter to a half fewer), on dfl001
// and the random transportation problems; 1e-3 gives back part of it,
// 1e-4 leaves dfl001's optimum short of the check of its duals, and none
// at all costs transport 60% more iterations.
constexpr double kLpPerturbation = 3e-5;
// A certificate's margin must exceed this share of the magnitudes it sums.
constexpr Real kCertificateTolerance = 1e-9;
// Iterations the engine may take on one relaxation before the careful path
// takes it over (far beyond what any solvable LP needs: a guard against
// cycling).
constexpr long kIterationBudget = 100000;
constexpr long kIterationsPerVariable = 20;

struct DualNode {
  DualSimplex engine;
  LpData data;      // what the engine holds
  LpData incoming;  // the node's LP
  bool loaded = false;
  bool scaled = false;
  std::vector<VarStatus> start;
  std::vector<double> row_dual;  // of the last optimum, stored units
  bool duals_ready = false;
  // Where the record's objective entries lie (Mat positions, column by
  // column), so that the objective and the costs are read without a pass
  // over the whole matrix.
  std::vector<int> objective_entry, objective_column;
  std::vector<Real> objective_value;  // their coefficients, in that order
  // What the engine's copy was taken from, and whether a caller holds that
  // matrix fixed (hold_dual_method_model): then a copy from the same place,
  // of the same size, is the same matrix, and a node changes only bounds
  // and costs.
  const void* source_lp = nullptr;
  const void* source_mat = nullptr;
  const int* source_col_end = nullptr;
  int source_rows = -1, source_cols = -1, source_nonzeros = -1;
  int held = 0;
  long relaxations = 0;  // calls of solve_by_dual_method
  // The variables at which the next relaxation's column bounds may differ
  // from the engine's, valid for the relaxation numbered hint_for only.
  std::vector<int> hint;
  long hint_for = -1;
};

DualNode& node() {
  static DualNode state;
  return state;
}

double as_bound(Real b) {
  if (b >= Infinite) return kNone;
  if (b <= -Infinite) return -kNone;
  return static_cast<double>(b);
}

// The engine's variable of the record's variable v (1..Sum).
inline int engine_variable(int v) { return v > Rows ? v - Rows - 1 : Columns + v - 1; }

void copy_lp(DualNode& s, LpData& lp, const Real* upbo, const Real* lowbo) {
  s.objective_entry.clear();
  s.objective_column.clear();
  s.objective_value.clear();
  lp.rows = Rows;
  lp.cols = Columns;
  lp.col_start.assign(1, 0);
  lp.row_index.clear();
  lp.value.clear();
  lp.cost.assign(Columns, 0.0);
  lp.col_lower.resize(Columns);
  lp.col_upper.resize(Columns);
  for (int j = 1; j <= Columns; j++) {
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      const double a = static_cast<double>(Mat[k].value);
      if (i == 0) {
        lp.cost[j - 1] += a;
        s.objective_entry.push_back(k);
        s.objective_column.push_back(j);
        s.objective_value.push_back(Mat[k].value);
      } else if (a != 0) {
        lp.row_index.push_back(i - 1);
        lp.value.push_back(a);
      }
    }
    lp.col_start.push_back(static_cast<int>(lp.row_index.size()));
    lp.col_lower[j - 1] = as_bound(lowbo[Rows + j]);
    lp.col_upper[j - 1] = as_bound(upbo[Rows + j]);
  }
  lp.row_lower.resize(Rows);
  lp.row_upper.resize(Rows);
  for (int i = 1; i <= Rows; i++) {
    lp.row_upper[i - 1] = static_cast<double>(Orig_rh[i]);
    lp.row_lower[i - 1] = upbo[i] >= Infinite ? -kNone : static_cast<double>(Orig_rh[i] - upbo[i]);
  }
}

// The starting basis from Bas/Basis/Lower; FALSE when it is not one.
bool starting_basis(std::vector<VarStatus>& start) {
  start.assign(Sum, VarStatus::at_lower);
  int basics = 0;
  for (int v = 1; v <= Sum; v++) {
    VarStatus& s = start[engine_variable(v)];
    if (Basis[v]) {
      s = VarStatus::basic;
      basics++;
    } else {
      s = Lower[v] ? VarStatus::at_lower : VarStatus::at_upper;
    }
  }
  return basics == Rows;
}

// The engine's final basis and point in the working state's terms (bounds
// shifted: a basic column's Rhs is its value less its lower bound, a basic
// slack's the room b - a x left in its row).
void write_back(const DualNode& s, const DualResult& r, const Real* lowbo) {
  int row = 1;
  Bas[0] = 0;
  for (int v = 1; v <= Sum; v++) {
    const VarStatus s = r.basis[engine_variable(v)];
    Basis[v] = s == VarStatus::basic;
    Lower[v] = s != VarStatus::at_upper;
    if (s == VarStatus::basic && row <= Rows) Bas[row++] = v;
  }
  Real objective = Orig_rh[0];
  for (size_t e = 0; e < s.objective_value.size(); e++)
    objective -= s.objective_value[e] *
                 static_cast<Real>(r.col_value[s.objective_column[e] - 1]);
  Rhs[0] = objective;
  for (int p = 1; p <= Rows; p++) {
    const int v = Bas[p];
    if (v > Rows)
      Rhs[p] = static_cast<Real>(r.col_value[v - Rows - 1]) - lowbo[v];
    else
      Rhs[p] = Orig_rh[v] - static_cast<Real>(r.row_activity[v - 1]);
  }
}

// The engine's certificates in the layouts of verify.h (the caller's units
// and signs: a stored scaled multiplier y_i is y_i r_i on the row as read,
// negated for a >= row; a scaled direction d_j is d_j c_j), checked there.
bool farkas_proven(const DualResult& r, const Real* upbo, const Real* lowbo) {
  if (static_cast<int>(r.farkas.size()) != Rows) return false;
  static std::vector<Real> y;
  resize_or_die(y, Rows + 1);
  const Real* scale = Lp->scaling_active ? Lp->scale.data() : nullptr;
  const short* negated = Lp->row_negated.data();
  y[0] = 0;
  for (int i = 1; i <= Rows; i++) {
    const Real yi = static_cast<Real>(r.farkas[i - 1]) * (scale ? scale[i] : 1);
    y[i] = negated[i] ? -yi : yi;
  }
  return verify_infeasibility(y.data(), upbo, lowbo);
}

// Solution in construct_solution's layout, from the engine's column values
// themselves (a free column's value does not survive the shift by a lower
// bound of minus infinity that the basic values are written in); a column
// at a bound takes the node's bound in Real.
void fill_columns(const DualResult& r, const Real* upbo, const Real* lowbo, Real* sol) {
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  for (int i = 0; i <= Rows; i++) sol[i] = 0;
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    Real x = r.col_value[j - 1];
    if (r.basis[j - 1] == VarStatus::at_lower) x = lowbo[v];
    if (r.basis[j - 1] == VarStatus::at_upper) x = upbo[v];
    sol[v] = scaled ? x * scale[v] : x;
  }
}

void fill_solution(const DualResult& r, const Real* upbo, const Real* lowbo, Real* sol) {
  fill_columns(r, upbo, lowbo, sol);
  add_row_activities(sol);
}

// The rest of add_row_activities on a point whose rows' activities the
// check of the optimum has formed (unscaled, in the same order of terms):
// the objective from its own entries, then the caller's signs and the
// zeroing of what lies within Epsb of 0.
void rows_from_activities(const DualNode& s, const Real* activity, Real* sol) {
  for (size_t e = 0; e < s.objective_entry.size(); e++) {
    const Real x = sol[Rows + s.objective_column[e]];
    if (x != 0) sol[0] += x * Mat[s.objective_entry[e]].value;
  }
  const short* negated = Lp->row_negated.data();
  for (int i = 0; i <= Rows; i++) {
    const Real a = i == 0 ? sol[0] : activity[i];
    if (std::fabs(a) < Epsb)
      sol[i] = 0;
    else
      sol[i] = negated[i] ? -a : a;
  }
}

// The engine's ray (and the feasible point it leaves from), likewise.
bool ray_proven(const DualResult& r, const Real* upbo, const Real* lowbo) {
  if (static_cast<int>(r.ray.size()) != Columns) return false;
  static std::vector<Real> ray, point;
  resize_or_die(ray, Sum + 1);
  resize_or_die(point, Sum + 1);
  const Real* scale = Lp->scaling_active ? Lp->scale.data() : nullptr;
  std::fill(ray.begin(), ray.begin() + Sum + 1, Real(0));
  for (int j = 1; j <= Columns; j++)
    ray[Rows + j] = static_cast<Real>(r.ray[j - 1]) * (scale ? scale[Rows + j] : 1);
  fill_solution(r, upbo, lowbo, point.data());
  return verify_unboundedness(point.data(), ray.data(), upbo, lowbo);
}

bool poll_break_off(void*) { return break_off_requested(); }

// The optimum in Solution with the duals of the engine's answer passes the
// solver's check of an optimum (verify.h): the point on the unscaled model,
// the duals' signs and the complementary slackness of the pair.
// Solution's rows are formed here: from the check's own sums where the
// model is unscaled (the same numbers), by add_row_activities otherwise.
bool optimum_proven(const DualNode& s, const Real* upbo, const Real* lowbo) {
  static std::vector<Real> duals, activity;
  resize_or_die(duals, Rows + 1);
  const bool shared = !Lp->scaling_active;
  if (shared) resize_or_die(activity, Rows + 1);
  const bool proven = dual_method_duals(duals.data()) &&
                      verify_optimum(Solution, duals.data(), upbo, lowbo,
                                     shared ? activity.data() : nullptr);
  if (proven && shared)
    rows_from_activities(s, activity.data(), Solution);
  else
    add_row_activities(Solution);
  return proven;
}

// One solve by the engine, its result in the working state; the verdict.
int run(DualNode& s, const Real* upbo, const Real* lowbo) {
  DualOptions options;
  // A MILP's relaxations keep the small default: the searches' paths and
  // the points they find stay as they were.
  bool has_integers = false;
  for (int i = Rows + 1; i <= Sum && !has_integers; i++) has_integers = Must_be_int[i] != 0;
  if (!has_integers) options.perturbation = kLpPerturbation;
  // The best-bound search fixes columns by the thousand (reduced-cost
  // fixing, branching): its nodes price only the others.
  options.skip_fixed_columns = has_integers && Lp->search == SEARCH_BEST_BOUND;
  options.break_off = poll_break_off;
  options.iteration_limit = kIterationBudget + kIterationsPerVariable * static_cast<long>(Sum);
  const DualStatus status = s.engine.solve(options);
  const DualResult& r = s.engine.result();
  Lp->iteration_count += static_cast<int>(r.iterations);
  Lp->iterations_total += static_cast<int>(r.iterations);
  write_back(s, r, lowbo);
  switch (status) {
    case DualStatus::optimal:
      fill_columns(r, upbo, lowbo, Solution);
      s.row_dual = r.row_dual;
      s.duals_ready = true;
      if (!optimum_proven(s, upbo, lowbo)) {
        s.duals_ready = false;
        return STAT_FAILED;
      }
      return STAT_OPTIMUM;
    case DualStatus::infeasible:
      return farkas_proven(r, upbo, lowbo) ? STAT_INFEASIBLE : STAT_FAILED;
    case DualStatus::unbounded:
      return ray_proven(r, upbo, lowbo) ? STAT_UNBOUNDED : STAT_FAILED;
    case DualStatus::broken_off:
      return STAT_BROKEN_OFF;
    default:
      return STAT_FAILED;
  }
}

// The record's matrix is the one the engine's copy was taken from: a
// caller holds it fixed, and it lies where it lay, with the same size and
// the same row ranges.
bool same_matrix(const DualNode& s, const Real* upbo) {
  if (!s.held || !s.loaded || !s.scaled) return false;
  if (s.source_lp != Lp || s.source_mat != static_cast<const void*>(Mat) ||
      s.source_col_end != Col_end || s.source_rows != Rows || s.source_cols != Columns ||
      s.source_nonzeros != Col_end[Columns])
    return false;
  for (int i = 1; i <= Rows; i++) {
    const double lower =
        upbo[i] >= Infinite ? -kNone : static_cast<double>(Orig_rh[i] - upbo[i]);
    if (s.data.row_upper[i - 1] != static_cast<double>(Orig_rh[i]) ||
        s.data.row_lower[i - 1] != lower)
      return false;
  }
  return true;
}

// On the matrix the engine holds (its objective row included), the node's
// column bounds as changes to the engine (which keep its factor and
// weights) and to its copy.
void change_bounds(DualNode& s, const Real* upbo, const Real* lowbo) {
  LpData& a = s.data;
  if (s.hint_for == s.relaxations) {
    for (const int v : s.hint) {
      if (v <= Rows || v > Sum) continue;
      const int j = v - Rows - 1;
      const double lower = as_bound(lowbo[v]);
      const double upper = as_bound(upbo[v]);
      if (a.col_lower[j] != lower || a.col_upper[j] != upper) {
        s.engine.set_col_bounds(j, lower, upper);
        a.col_lower[j] = lower;
        a.col_upper[j] = upper;
      }
    }
    return;
  }
  for (int j = 0; j < a.cols; j++) {
    const double lower = as_bound(lowbo[Rows + j + 1]);
    const double upper = as_bound(upbo[Rows + j + 1]);
    if (a.col_lower[j] != lower || a.col_upper[j] != upper) {
      s.engine.set_col_bounds(j, lower, upper);
      a.col_lower[j] = lower;
      a.col_upper[j] = upper;
    }
  }
}

void remember_source(DualNode& s) {
  s.source_lp = Lp;
  s.source_mat = Mat;
  s.source_col_end = Col_end;
  s.source_rows = Rows;
  s.source_cols = Columns;
  s.source_nonzeros = Col_end[Columns];
}

// The engine gets the node's LP: where only column bounds and costs differ
// from what it holds (the nodes of a search, the steps of lag_solve), as
// changes that keep its factor and weights; otherwise as a new copy. Where
// a caller holds the matrix fixed, the copy is not taken again at all.
void load_node_lp(DualNode& s, const Real* upbo, const Real* lowbo) {
  if (same_matrix(s, upbo)) {
    change_bounds(s, upbo, lowbo);
    return;
  }
  copy_lp(s, s.incoming, upbo, lowbo);
  remember_source(s);
  const LpData& a = s.data;
  const LpData& b = s.incoming;
  const bool same = s.loaded && s.scaled && a.rows == b.rows && a.cols == b.cols &&
                    a.col_start == b.col_start && a.row_index == b.row_index &&
                    a.value == b.value && a.row_lower == b.row_lower && a.row_upper == b.row_upper;
  if (same) {
    for (int j = 0; j < b.cols; j++) {
      if (a.col_lower[j] != b.col_lower[j] || a.col_upper[j] != b.col_upper[j])
        s.engine.set_col_bounds(j, b.col_lower[j], b.col_upper[j]);
      if (a.cost[j] != b.cost[j]) s.engine.set_cost(j, b.cost[j]);
    }
    std::swap(s.data, s.incoming);
    return;
  }
  std::swap(s.data, s.incoming);
  s.engine.load(s.data, true);
  s.loaded = true;
  s.scaled = true;
}

}  // namespace

int solve_by_dual_method(const Real* upbo, const Real* lowbo) {
  DualNode& s = node();
  s.duals_ready = false;
  Lp->iteration_count = 0;
  s.relaxations++;
  load_node_lp(s, upbo, lowbo);
  s.hint_for = -1;
  if (starting_basis(s.start)) s.engine.set_basis(s.start);
  Lp->eta_ok = FALSE;  // the eta file does not hold the dual method's basis
  int result = run(s, upbo, lowbo);
  if (result != STAT_FAILED) return result;
  // Once more from the basis reached, on the unscaled copy.
  std::vector<VarStatus> reached = s.engine.result().basis;
  s.engine.load(s.data, false);
  s.scaled = false;
  s.engine.set_basis(reached);
  result = run(s, upbo, lowbo);
  return result;
}

bool dual_method_duals(Real* duals) {
  const DualNode& s = node();
  if (!s.duals_ready || static_cast<int>(s.row_dual.size()) != Rows) return false;
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  const short* negated = Lp->row_negated.data();
  duals[0] = 1;
  for (int r = 1; r <= Rows; r++) {
    if (Basis[r]) {
      duals[r] = 0;
      continue;
    }
    Real y = s.row_dual[r - 1];
    if (scaled) y = y * scale[r] / scale[0];
    duals[r] = negated[r] == negated[0] ? y : -y;
  }
  return true;
}

bool dual_method_row_prices(Real* y) {
  const DualNode& s = node();
  if (!s.duals_ready || static_cast<int>(s.row_dual.size()) != Rows) return false;
  y[0] = 1;
  for (int r = 1; r <= Rows; r++) y[r] = -static_cast<Real>(s.row_dual[r - 1]);
  return true;
}

bool dual_method_tableau_row(int v, Real* alpha) {
  DualNode& s = node();
  if (!s.duals_ready || v < 1 || v > Sum || s.data.rows != Rows || s.data.cols != Columns)
    return false;
  // The engine's logical -a_i x and the record's b_i - a_i x differ by a
  // constant: the same coefficients.
  static std::vector<double> row;
  if (!s.engine.tableau_row(engine_variable(v), row)) return false;
  alpha[0] = 0;
  for (int w = 1; w <= Sum; w++) alpha[w] = static_cast<Real>(row[engine_variable(w)]);
  return true;
}

void forget_dual_method_answer() { node().duals_ready = false; }

long dual_method_relaxations() { return node().relaxations; }

void dual_method_bounds_differ_only_at(const std::vector<int>& variables) {
  DualNode& s = node();
  s.hint = variables;
  s.hint_for = s.relaxations + 1;
}

void hold_dual_method_model(bool held) {
  DualNode& s = node();
  // The record may have been edited since the copy was taken: the first
  // relaxation of a new hold takes it again.
  if (held && s.held == 0) s.source_lp = nullptr;
  s.held += held ? 1 : -1;
  if (s.held < 0) s.held = 0;
}
