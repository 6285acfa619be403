// The heuristics as the best-bound search uses them: the working state's
// model copied out into a MilpView (scale factors taken out, the objective
// made the search's key), its root LP solved again by the dual method from
// the search's root basis (a few pivots at most), the heuristics run within
// their budgets, and their point handed back in the record's layout.
//
// At the root: fractional diving, coefficient diving, and the feasibility
// pump when no dive found a point. After a new incumbent: a local search
// around it (a few times per solve).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "heuristics.h"
#include "phase_clock.h"
#include "solver.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();
// A point is offered only if it beats the incumbent by this share of its
// magnitude (at least 1): the search would reject a point that does not.
constexpr double kImprovement = 1e-6;
// Budgets: LP iterations at the root and per local search (a base plus a
// share per row, but on a model whose root LP took more than the floor, no
// more than that LP's own iterations, half of them per local search: on a
// wide model each iteration prices many columns), the dives per rule, the
// pump's rounds, the local search's nodes and how often it runs in one
// solve.
constexpr long kRootIterations = 2000;
constexpr long kRootIterationsPerRow = 20;
constexpr long kLocalIterations = 1000;
constexpr long kLocalIterationsPerRow = 10;
constexpr long kRootFloor = 5000;
constexpr long kLocalFloor = 2500;
constexpr int kDives = 2;
constexpr int kPumpRounds = 50;
constexpr int kLocalNodes = 200;
constexpr int kLocalSearches = 5;
// The nonzeros the solves may visit (passes over the matrix times its
// nonzeros), at the root and per local search: about a second of pricing,
// or where the root LP itself took more passes (iterations), twice those at
// the root and as many per local search. Only wide models whose root LP is
// quick reach them (nw04: a one-iteration dive step priced 46,000 columns,
// and the dives took 4 s for a point the search finds by itself); the
// shared models below 20,000 columns and the generated ones stay within
// their iterations.
constexpr double kRootWork = 2e8;
constexpr double kLocalWork = 1e8;
constexpr double kRootPassesPerRootIteration = 2;
constexpr double kLocalPassesPerRootIteration = 1;

double as_bound(Real b, Real unit) {
  if (b >= Infinite) return kNone;
  if (b <= -Infinite) return -kNone;
  return static_cast<double>(b * unit);
}

// The model in its own units, the objective that of the search's key
// (the user's negated while maximising), bounds up/low of the working state.
MilpView view_of_model(const Real* up, const Real* low) {
  const bool scaled = Lp->scaling_active;
  const Real* scale = scaled ? Lp->scale.data() : nullptr;
  const double sign = (Lp->row_negated[0] != 0) == Maximise ? 1.0 : -1.0;
  MilpView view;
  LpData& lp = view.lp;
  lp.rows = Rows;
  lp.cols = Columns;
  lp.col_start.assign(1, 0);
  lp.cost.assign(Columns, 0.0);
  lp.col_lower.resize(Columns);
  lp.col_upper.resize(Columns);
  view.integer.assign(Columns, 0);
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      Real a = Mat[k].value;
      if (scaled) a /= scale[i] * scale[v];
      if (i == 0) {
        lp.cost[j - 1] += sign * static_cast<double>(a);
      } else if (a != 0) {
        lp.row_index.push_back(i - 1);
        lp.value.push_back(static_cast<double>(a));
      }
    }
    lp.col_start.push_back(static_cast<int>(lp.row_index.size()));
    const Real unit = scaled ? scale[v] : 1;
    lp.col_lower[j - 1] = as_bound(low[v], unit);
    lp.col_upper[j - 1] = as_bound(up[v], unit);
    view.integer[j - 1] = Must_be_int[v] != 0;
  }
  lp.row_lower.resize(Rows);
  lp.row_upper.resize(Rows);
  for (int i = 1; i <= Rows; i++) {
    const Real unit = scaled ? 1 / scale[i] : 1;
    const Real b = Orig_rh[i] * unit;
    lp.row_upper[i - 1] = static_cast<double>(b);
    lp.row_lower[i - 1] = up[i] >= Infinite ? -kNone : static_cast<double>(b - up[i] * unit);
  }
  return view;
}

// The search's basis (bas[1..Rows], lower[0..Sum]) for the engine: columns
// first, then rows.
std::vector<VarStatus> engine_basis(const int* bas, const char* lower) {
  std::vector<VarStatus> status(Sum);
  std::vector<char> basic(Sum + 1, 0);
  for (int r = 1; r <= Rows; r++)
    if (bas[r] >= 1 && bas[r] <= Sum) basic[bas[r]] = 1;
  for (int v = 1; v <= Sum; v++) {
    const int e = v > Rows ? v - Rows - 1 : Columns + v - 1;
    status[e] = basic[v] ? VarStatus::basic : lower[v] ? VarStatus::at_lower : VarStatus::at_upper;
  }
  return status;
}

bool poll_break_off(void*) { return break_off_requested(); }

// Column values per column, from the record's layout (user units).
std::vector<double> columns_of(const Real* solution) {
  std::vector<double> x(Columns);
  for (int j = 1; j <= Columns; j++) x[j - 1] = static_cast<double>(solution[Rows + j]);
  return x;
}

void keep_better(FoundPoint&& candidate, const char* source, FoundPoint& best,
                 const char** best_source) {
  if (!candidate.found || (best.found && !(candidate.objective < best.objective))) return;
  best = std::move(candidate);
  *best_source = source;
}

}  // namespace

HeuristicOffer PrimalHeuristics::suggest(HeuristicEvent event, const Real* up, const Real* low,
                                         const Real* x, const int* bas, const char* lower,
                                         const Real* incumbent, Real incumbent_key) {
  PhaseTimer timer(SearchPhase::heuristics);
  HeuristicOffer offer;
  if (event == HeuristicEvent::root) {
    root_x_ = columns_of(x);
    local_searches_ = 0;
    root_iterations_ = Lp->iterations_total;
  } else if (root_x_.empty() || local_searches_ >= kLocalSearches) {
    return offer;
  }
  if (Columns == 0) return offer;
  const MilpView view = view_of_model(up, low);
  HeuristicBudget budget;
  budget.break_off = poll_break_off;
  budget.iterations = event == HeuristicEvent::root
                          ? std::min(kRootIterations + kRootIterationsPerRow * Rows,
                                     std::max(kRootFloor, root_iterations_))
                          : std::min(kLocalIterations + kLocalIterationsPerRow * Rows,
                                     std::max(kLocalFloor, root_iterations_ / 2));
  const double nonzeros = std::max<double>(1, static_cast<double>(view.lp.value.size()));
  const bool at_root = event == HeuristicEvent::root;
  budget.passes = std::max((at_root ? kRootWork : kLocalWork) / nonzeros,
                           (at_root ? kRootPassesPerRootIteration : kLocalPassesPerRootIteration) *
                               static_cast<double>(root_iterations_));
  if (std::fabs(incumbent_key) < Infinite)
    budget.cutoff = static_cast<double>(incumbent_key -
                                        kImprovement * std::max<Real>(1, std::fabs(incumbent_key)));
  DualSimplex engine;
  engine.load(view.lp);
  if (!engine.set_basis(engine_basis(bas, lower))) engine.set_slack_basis();
  if (solve_within(engine, budget) != DualStatus::optimal) return offer;
  const std::vector<double> root = engine.result().col_value;
  const DualResult root_result = engine.result();
  budget.root = &root_result;
  budget.root_objective = objective_of(view, root);

  FoundPoint best;
  const char* source = "";
  if (event == HeuristicEvent::root) {
    keep_better(dive(view, engine, root, DiveRule::fractional, kDives, budget), "fractional diving",
                best, &source);
    keep_better(dive(view, engine, root, DiveRule::coefficient, kDives, budget),
                "coefficient diving", best, &source);
    if (!best.found)
      keep_better(feasibility_pump(view, engine, root, kPumpRounds, budget), "the feasibility pump",
                  best, &source);
  } else {
    local_searches_++;
    keep_better(local_search(view, engine, root_x_, columns_of(incumbent), kLocalNodes, budget),
                "local search", best, &source);
  }
  if (!best.found) return offer;
  offer.found = true;
  offer.source = source;
  offer.point.assign(Sum + 1, 0);
  for (int j = 1; j <= Columns; j++) offer.point[Rows + j] = best.x[j - 1];
  return offer;
}
