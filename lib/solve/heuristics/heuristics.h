// Primal heuristics of the best-bound search: ways to find good integer
// points early, each on its own copy of the MILP solved by the dual method.
//
// The MILP as they see it (MilpView): minimise cost x over the rows and
// bounds of an LpData, in the model's own units (no scale factors), with
// the integer marks of its columns. Rows keep the sign they are stored in;
// the objective is the user's in the sense of a minimisation. Points are
// per column, 0-based.
#ifndef TABMODEL_HEURISTICS_H
#define TABMODEL_HEURISTICS_H

#include <limits>
#include <string>
#include <vector>

#include "dual_simplex.h"
#include "tabmodel.h"

struct MilpView {
  LpData lp;
  std::vector<char> integer;  // [0..cols-1]
};

// An integer point one heuristic found: feasible for its view, integer
// columns exactly integral, objective its cost.
struct FoundPoint {
  bool found = false;
  std::vector<double> x;
  double objective = 0;
};

// What a heuristic may spend: LP iterations over all its solves, and a cut-
// off (only points with an objective below it are of use).
struct HeuristicBudget {
  long iterations = 0;
  double cutoff = std::numeric_limits<double>::infinity();
  bool (*break_off)(void* data) = nullptr;
  // Passes over the matrix its solves may make: an iteration prices the
  // columns once, a solve's set-up and end cost a few more. On a wide model
  // a dive step of one iteration costs as much as many iterations of a
  // narrow one, and the iterations alone no longer bound the time.
  double passes = std::numeric_limits<double>::infinity();
  // The LP the heuristics start from (its result and objective), when
  // given: its reduced costs fix columns once a point sets the cutoff.
  const DualResult* root = nullptr;
  double root_objective = 0;
};

// ---------------------------------------------------------------------------
// Shared layer (milp_view.cpp)

// The largest distance from an integer at which a value counts as integral.
constexpr double kIntegralityTolerance = 1e-6;

// x lies within the bounds and rows of view, each to a tolerance relative to
// the magnitudes it sums (at least an absolute 1e-9), and its integer
// columns within kIntegralityTolerance of integers.
bool point_is_feasible(const MilpView& view, const std::vector<double>& x);
// The cost of x.
double objective_of(const MilpView& view, const std::vector<double>& x);
// The integer columns of x rounded to the nearest integers, kept within
// their bounds.
void round_integers(const MilpView& view, std::vector<double>& x);
// x is integral in every integer column.
bool is_integral(const MilpView& view, const std::vector<double>& x);
// Reduced-cost fixing by the budget's root LP: an integer column nonbasic at
// a bound there, whose reduced cost shows that moving it t units raises the
// objective past the cutoff, gets its far bound in lo/hi pulled in to what
// can still beat it (only points that cannot are lost). The columns whose
// bounds moved are appended to `changed`.
void fix_by_root_reduced_costs(const MilpView& view, const HeuristicBudget& budget,
                               std::vector<double>& lo, std::vector<double>& hi,
                               std::vector<int>& changed);
// The columns of view solved with its integer columns fixed at the values of
// x (already integral), from the engine's last basis, with the engine's
// bounds and costs restored afterwards: the point and its objective when
// that LP has an optimum that passes point_is_feasible.
FoundPoint finish_with_fixed_integers(const MilpView& view, DualSimplex& engine,
                                      const std::vector<double>& x, HeuristicBudget& budget);
// One solve of engine within the budget (its iterations are taken off).
DualStatus solve_within(DualSimplex& engine, HeuristicBudget& budget);

// Per column, the rows that moving it up (or down) can violate.
struct Locks {
  std::vector<int> up, down;
};
Locks count_locks(const LpData& lp);
// The fractional integer columns of x rounded each the way no row locks (a
// point of a covering model rounds up, of a packing model down): false,
// with x unchanged, when some fractional column is locked both ways.
// Otherwise x stays within every row it met, its integer columns integral.
bool round_by_locks(const MilpView& view, const Locks& locks, std::vector<double>& x);
// The integer columns with a cost, the costliest first: the order in which
// shift_to_cheaper tries them.
std::vector<int> shift_order(const MilpView& view);
// x feasible, made cheaper: each integer column in turn, in `order`,
// moved by whole units the way its cost falls as far as its bounds
// and the slack of its rows allow (a covering point drops the columns it
// does not need). The rows and bounds that x met it still meets.
void shift_to_cheaper(const MilpView& view, const std::vector<int>& order, std::vector<double>& x);

// ---------------------------------------------------------------------------
// The heuristics. Each starts from the engine loaded with view and solved to
// the optimum x of its LP relaxation, and leaves the engine's bounds and
// costs as it found them (its basis moves).

enum class DiveRule { fractional, coefficient };
// A dive from x: bound the column the rule picks to its rounding, re-solve,
// until the LP point is integral; on an infeasible LP the last bound is
// turned round once. At most `dives` dives (two at most differ: the second
// takes the other rounding of the first column).
FoundPoint dive(const MilpView& view, DualSimplex& engine, const std::vector<double>& x,
                DiveRule rule, int dives, HeuristicBudget& budget);

// The feasibility pump from x: at most `rounds` rounds of the LP closest in
// L1 to the rounding of the last LP point, with flips of the most fractional
// columns against cycling; its point is finished by the LP with the integer
// columns fixed.
FoundPoint feasibility_pump(const MilpView& view, DualSimplex& engine, const std::vector<double>& x,
                            int rounds, HeuristicBudget& budget);

// A local search around incumbent: the integer columns where it and the LP
// point x agree are fixed, the rest searched depth first by at most `nodes`
// LP solves for a point better than the budget's cutoff.
FoundPoint local_search(const MilpView& view, DualSimplex& engine, const std::vector<double>& x,
                        const std::vector<double>& incumbent, int nodes, HeuristicBudget& budget);

// ---------------------------------------------------------------------------
// The hook of the best-bound search (heuristic_hook.cpp), working on the
// current model.

enum class HeuristicEvent { root, incumbent };

// A point for the search to try: integer column values in the record's
// layout (entries Rows + 1..Sum, the user's units), and where it came from.
struct HeuristicOffer {
  bool found = false;
  std::vector<Real> point;  // [0..Sum], only integer columns meaningful
  const char* source = "";
};

class PrimalHeuristics {
 public:
  // At the root (event root), after its LP: up/low the root bounds in the
  // working state's units, x the root LP's Solution, bas/lower its final
  // basis, incumbent Best_solution (its key `incumbent_key`, Infinite when
  // there is none). When a new incumbent was recorded (event incumbent),
  // the same with the incumbent just recorded. Returns a point better than
  // the incumbent by the heuristics' own check, or none.
  HeuristicOffer suggest(HeuristicEvent event, const Real* up, const Real* low, const Real* x,
                         const int* bas, const char* lower, const Real* incumbent,
                         Real incumbent_key);

 private:
  std::vector<double> root_x_;  // the root LP point, per column, user units
  int local_searches_ = 0;
  long root_iterations_ = 0;  // the solve's LP iterations up to the root's heuristics
};

#endif  // TABMODEL_HEURISTICS_H
