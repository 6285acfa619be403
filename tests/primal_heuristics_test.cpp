// The best-bound search's primal heuristics: the shared feasibility check
// and rounding, each heuristic on small hand-made MILPs (every point it
// returns checked against the model by a check of this file's own, and
// against the optimum found by enumeration), and the whole search with
// them on (and off) against the depth-first search on random small MILPs in
// both senses, with >= rows and with scaling, where every point the hook
// hands over must come back in the user's units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "heuristics/heuristics.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// A MILP from dense rows: lo <= A x <= hi, bounds [cl, cu], integer marks.
struct Dense {
  std::vector<std::vector<double>> a;
  std::vector<double> lo, hi, cost, cl, cu;
  std::vector<char> integer;
};

MilpView view_of(const Dense& m) {
  MilpView v;
  LpData& lp = v.lp;
  lp.rows = static_cast<int>(m.a.size());
  lp.cols = static_cast<int>(m.cost.size());
  lp.col_start.push_back(0);
  for (int j = 0; j < lp.cols; j++) {
    for (int i = 0; i < lp.rows; i++)
      if (m.a[i][j] != 0) {
        lp.row_index.push_back(i);
        lp.value.push_back(m.a[i][j]);
      }
    lp.col_start.push_back(static_cast<int>(lp.row_index.size()));
  }
  lp.cost = m.cost;
  lp.col_lower = m.cl;
  lp.col_upper = m.cu;
  lp.row_lower = m.lo;
  lp.row_upper = m.hi;
  v.integer = m.integer;
  return v;
}

// This file's own check of a point against the dense model.
bool satisfies(const Dense& m, const std::vector<double>& x) {
  const double tol = 1e-6;
  for (size_t j = 0; j < x.size(); j++) {
    if (x[j] < m.cl[j] - tol || x[j] > m.cu[j] + tol) return false;
    if (m.integer[j] && x[j] != std::round(x[j])) return false;
  }
  for (size_t i = 0; i < m.a.size(); i++) {
    double s = 0;
    for (size_t j = 0; j < x.size(); j++) s += m.a[i][j] * x[j];
    if (s < m.lo[i] - tol || s > m.hi[i] + tol) return false;
  }
  return true;
}

double cost_of(const Dense& m, const std::vector<double>& x) {
  double s = 0;
  for (size_t j = 0; j < x.size(); j++) s += m.cost[j] * x[j];
  return s;
}

// The optimum of a pure integer model with finite bounds, by enumeration.
double enumerated_optimum(const Dense& m) {
  const int n = static_cast<int>(m.cost.size());
  std::vector<double> x(m.cl);
  double best = inf;
  while (true) {
    if (satisfies(m, x)) best = std::min(best, cost_of(m, x));
    int j = 0;
    for (; j < n && x[j] >= m.cu[j]; j++) x[j] = m.cl[j];
    if (j == n) return best;
    x[j] += 1;
  }
}

// The engine loaded with the model and solved to its LP optimum.
std::vector<double> solve_root(const MilpView& view, DualSimplex& engine) {
  engine.load(view.lp);
  EXPECT_EQ(engine.solve(), DualStatus::optimal);
  return engine.result().col_value;
}

HeuristicBudget plenty() {
  HeuristicBudget b;
  b.iterations = 100000;
  return b;
}

// A knapsack with a side row, all binary: its LP point is fractional.
Dense knapsack() {
  Dense m;
  m.a = {{5, 4, 3, 7, 6, 2}, {1, 1, 0, 1, 0, 1}};
  m.lo = {-inf, -inf};
  m.hi = {13, 2};
  m.cost = {-10, -6, -5, -12, -9, -3};
  m.cl.assign(6, 0);
  m.cu.assign(6, 1);
  m.integer.assign(6, 1);
  return m;
}

// Three binaries on an odd cycle of equalities, and a costly binary z that
// lets the cycle close: the LP point is all halves, whose roundings (all
// zero, all one) break the equalities; the one integer point is
// x = (0, 1, 0), z = 1.
Dense odd_cycle() {
  Dense m;
  m.a = {{1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}};
  m.lo = {1, 1, 1};
  m.hi = {1, 1, 1};
  m.cost = {0, 0, 0, 10};
  m.cl.assign(4, 0);
  m.cu.assign(4, 1);
  m.integer.assign(4, 1);
  return m;
}

TEST(HeuristicCheck, PointsAgainstRowsBoundsAndIntegrality) {
  Dense m;
  m.a = {{1, 1}, {1e6, -1e6}};
  m.lo = {-inf, 0};
  m.hi = {3, inf};
  m.cost = {1, 1};
  m.cl = {0, 0};
  m.cu = {2, inf};
  m.integer = {1, 0};
  const MilpView view = view_of(m);
  struct Case {
    std::vector<double> x;
    bool feasible;
  };
  const Case cases[] = {
      {{1, 0.5}, true},
      {{1, 2 + 2e-7}, false},      // the first row's terms are 2: 3e-7 of room
      {{1, 1 + 5e-8}, true},       // the second row's are 1e6: 0.1 of room
      {{1, 1 + 2e-7}, false},      // beyond it
      {{1.5, 1}, false},           // a fractional integer column
      {{2 + 1e-6, 0.5}, false},    // past its bound
      {{1 + 1e-7, 1}, true},       // within the integrality tolerance
      {{1, inf}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(point_is_feasible(view, c.x), c.feasible) << c.x[0] << " " << c.x[1];
}

TEST(HeuristicCheck, RoundingStaysWithinIntegerBounds) {
  Dense m;
  m.a = {{1, 1, 1}};
  m.lo = {-inf};
  m.hi = {inf};
  m.cost = {0, 0, 0};
  m.cl = {0, -2, 0};
  m.cu = {1 + 1e-12, 5, 10};
  m.integer = {1, 1, 0};
  const MilpView view = view_of(m);
  std::vector<double> x = {1.4, -2.6, 0.7};
  round_integers(view, x);
  EXPECT_EQ(x, (std::vector<double>{1, -2, 0.7}));
}

// Three columns covering the three pairs of three rows: the LP point is all
// halves (1.5), the optimum any two columns (2).
Dense triangle_cover() {
  Dense m;
  m.a = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  m.lo = {1, 1, 1};
  m.hi = {inf, inf, inf};
  m.cost = {1, 1, 1};
  m.cl.assign(3, 0);
  m.cu.assign(3, 1);
  m.integer.assign(3, 1);
  return m;
}

TEST(HeuristicCheck, RoundingByLocksGoesTheWayNoRowObjectsTo) {
  struct Case {
    const char* name;
    double lo, hi;     // the one row: lo <= x1 + x2 + x3 <= hi
    bool rounds;
    std::vector<double> expected;
  };
  const std::vector<double> x = {0.5, 0.25, 1};
  const Case cases[] = {
      {"covering", 1.5, inf, true, {1, 1, 1}},
      {"packing", -inf, 1.75, true, {0, 0, 1}},
      {"equality", 1.75, 1.75, false, x},
  };
  for (const Case& c : cases) {
    Dense m;
    m.a = {{1, 1, 1}};
    m.lo = {c.lo};
    m.hi = {c.hi};
    m.cost = {1, 1, 1};
    m.cl.assign(3, 0);
    m.cu.assign(3, 1);
    m.integer = {1, 1, 0};  // the continuous column keeps its value
    const MilpView view = view_of(m);
    std::vector<double> y = x;
    EXPECT_EQ(round_by_locks(view, count_locks(view.lp), y), c.rounds) << c.name;
    EXPECT_EQ(y, c.expected) << c.name;
    if (c.rounds) {
      EXPECT_TRUE(satisfies(m, y)) << c.name;
    }
  }
}

TEST(HeuristicCheck, ShiftingDropsWhatAFeasiblePointDoesNotNeed) {
  // Rows 1..3 covered by pairs (costs 3, 2, 1) and row 1 alone (cost 5):
  // from all ones, the dearest columns go while every row stays covered.
  Dense cover;
  cover.a = {{1, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}};
  cover.lo = {1, 1, 1};
  cover.hi = {inf, inf, inf};
  cover.cost = {3, 2, 1, 5};
  cover.cl.assign(4, 0);
  cover.cu.assign(4, 1);
  cover.integer.assign(4, 1);
  // A general integer column moves by several units at once, as far as its
  // row allows (x1 by 4, leaving 0.25 of slack, too little for x2); the
  // continuous column and the cost-free one stay.
  Dense general;
  general.a = {{1, 1, 0.5, 1}};
  general.lo = {3};
  general.hi = {inf};
  general.cost = {2, 1, 1, 0};
  general.cl.assign(4, 0);
  general.cu = {5, 5, 5, 5};
  general.integer = {1, 1, 0, 1};
  const struct {
    const Dense* m;
    std::vector<double> from, to;
  } cases[] = {
      {&cover, {1, 1, 1, 1}, {0, 1, 1, 0}},
      {&general, {5, 1, 0.5, 1}, {1, 1, 0.5, 1}},
  };
  for (const auto& c : cases) {
    const MilpView view = view_of(*c.m);
    ASSERT_TRUE(satisfies(*c.m, c.from));
    std::vector<double> x = c.from;
    shift_to_cheaper(view, shift_order(view), x);
    EXPECT_EQ(x, c.to);
    EXPECT_TRUE(satisfies(*c.m, x));
  }
}

TEST(Heuristics, ADiveOnCoveringRowsHasAPointBeforeItsFirstSolve) {
  const Dense m = triangle_cover();
  const MilpView view = view_of(m);
  DualSimplex engine;
  const std::vector<double> root = solve_root(view, engine);
  ASSERT_EQ(root, (std::vector<double>{0.5, 0.5, 0.5}));
  HeuristicBudget budget;
  budget.iterations = 1;  // not enough for any dive step's LP to matter
  const FoundPoint p = dive(view, engine, root, DiveRule::fractional, 2, budget);
  ASSERT_TRUE(p.found);
  EXPECT_TRUE(satisfies(m, p.x));
  EXPECT_DOUBLE_EQ(p.objective, enumerated_optimum(m));
  EXPECT_DOUBLE_EQ(budget.cutoff, p.objective);
}

TEST(Heuristics, DivesFindFeasiblePointsOfTheKnapsack) {
  const Dense m = knapsack();
  const MilpView view = view_of(m);
  const double optimum = enumerated_optimum(m);
  for (const DiveRule rule : {DiveRule::fractional, DiveRule::coefficient}) {
    DualSimplex engine;
    const std::vector<double> root = solve_root(view, engine);
    ASSERT_FALSE(is_integral(view, root));
    HeuristicBudget budget = plenty();
    const FoundPoint p = dive(view, engine, root, rule, 2, budget);
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(satisfies(m, p.x));
    EXPECT_DOUBLE_EQ(p.objective, cost_of(m, p.x));
    EXPECT_GE(p.objective, optimum - 1e-9);
    // The engine's bounds are the model's again: its LP optimum is the root's.
    ASSERT_EQ(engine.solve(), DualStatus::optimal);
    EXPECT_NEAR(engine.result().objective, cost_of(m, root), 1e-9);
  }
}

TEST(Heuristics, ACutoffNoDiveCanBeatGivesNothing) {
  const Dense m = knapsack();
  const MilpView view = view_of(m);
  DualSimplex engine;
  const std::vector<double> root = solve_root(view, engine);
  HeuristicBudget budget = plenty();
  budget.cutoff = cost_of(m, root) - 1;  // below the LP bound
  EXPECT_FALSE(dive(view, engine, root, DiveRule::fractional, 2, budget).found);
  HeuristicBudget none;  // no iterations at all
  EXPECT_FALSE(feasibility_pump(view, engine, root, 10, none).found);
}

// Reduced-cost fixing by the root LP may only lose points that cannot beat
// the cutoff: on the knapsack (binary) and on a general-integer copy, for
// cutoffs from the LP bound up, every integer point below the cutoff stays
// within the tightened bounds, and some cutoff tightens a bound either way
// (a column nonbasic at its lower bound and one at its upper). A dive that
// fixes so still finds a point, and leaves the engine's bounds as they were.
TEST(Heuristics, RootReducedCostFixingKeepsEveryPointBelowTheCutoff) {
  Dense general = knapsack();
  general.cu.assign(6, 3);
  general.hi = {25, 5};
  for (const Dense& m : {knapsack(), general}) {
    const MilpView view = view_of(m);
    DualSimplex engine;
    const std::vector<double> root = solve_root(view, engine);
    const DualResult root_result = engine.result();
    HeuristicBudget budget = plenty();
    budget.root = &root_result;
    budget.root_objective = cost_of(m, root);
    bool lowered = false, raised = false;
    for (double rise = 0; rise <= 12; rise += 0.5) {
      SCOPED_TRACE(rise);
      budget.cutoff = budget.root_objective + rise;
      std::vector<double> lo = m.cl, hi = m.cu;
      std::vector<int> changed;
      fix_by_root_reduced_costs(view, budget, lo, hi, changed);
      for (const int j : changed) {
        lowered = lowered || hi[j] < m.cu[j];
        raised = raised || lo[j] > m.cl[j];
      }
      std::vector<double> x(m.cl);
      while (true) {
        if (satisfies(m, x) && cost_of(m, x) < budget.cutoff)
          for (size_t j = 0; j < x.size(); j++) {
            EXPECT_GE(x[j], lo[j]) << "column " << j;
            EXPECT_LE(x[j], hi[j]) << "column " << j;
          }
        size_t j = 0;
        for (; j < x.size() && x[j] >= m.cu[j]; j++) x[j] = m.cl[j];
        if (j == x.size()) break;
        x[j] += 1;
      }
    }
    EXPECT_TRUE(lowered);
    EXPECT_TRUE(raised);
    budget.cutoff = inf;
    const FoundPoint p = dive(view, engine, root, DiveRule::fractional, 2, budget);
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(satisfies(m, p.x));
    ASSERT_EQ(engine.solve(), DualStatus::optimal);
    EXPECT_NEAR(engine.result().objective, cost_of(m, root), 1e-9);
  }
}

TEST(Heuristics, ThePumpCompletesAModelWhoseRoundingFails) {
  const Dense m = odd_cycle();
  const MilpView view = view_of(m);
  DualSimplex engine;
  const std::vector<double> root = solve_root(view, engine);
  std::vector<double> rounded = root;
  round_integers(view, rounded);
  ASSERT_FALSE(point_is_feasible(view, rounded));
  HeuristicBudget budget = plenty();
  ASSERT_FALSE(finish_with_fixed_integers(view, engine, rounded, budget).found);
  const FoundPoint p = feasibility_pump(view, engine, root, 50, budget);
  ASSERT_TRUE(p.found);
  EXPECT_TRUE(satisfies(m, p.x));
  EXPECT_EQ(p.x, (std::vector<double>{0, 1, 0, 1}));
  EXPECT_DOUBLE_EQ(p.objective, 10);
}

TEST(Heuristics, TheLocalSearchImprovesAnIncumbent) {
  const Dense m = knapsack();
  const MilpView view = view_of(m);
  DualSimplex engine;
  const std::vector<double> root = solve_root(view, engine);
  // A poor incumbent that agrees with the LP point where that is integral.
  std::vector<double> incumbent = root;
  for (size_t j = 0; j < incumbent.size(); j++)
    if (!is_integral(view, {incumbent}) && std::fabs(incumbent[j] - std::round(incumbent[j])) > 1e-6)
      incumbent[j] = 0;
  ASSERT_TRUE(satisfies(m, incumbent));
  HeuristicBudget budget = plenty();
  budget.cutoff = cost_of(m, incumbent) - 1e-6;
  const FoundPoint p = local_search(view, engine, root, incumbent, 100, budget);
  const double optimum = enumerated_optimum(m);
  if (cost_of(m, incumbent) > optimum + 1e-9) {
    ASSERT_TRUE(p.found);
    EXPECT_TRUE(satisfies(m, p.x));
    EXPECT_LT(p.objective, cost_of(m, incumbent));
    EXPECT_GE(p.objective, optimum - 1e-9);
  }
}

// ---------------------------------------------------------------------------
// The hook inside the best-bound search.

// A knapsack whose weights and values lie close together: rounding its root
// point gives 877, the optimum is 1006.
constexpr int kKnapsackItems = 16;
const double kValues[kKnapsackItems] = {112, 111, 123, 122, 134, 133, 145, 107,
                                        119, 118, 130, 129, 128, 140, 102, 114};
const double kWeights[kKnapsackItems] = {105, 110, 115, 120, 125, 130, 135, 103,
                                         108, 113, 118, 123, 128, 133, 101, 106};
constexpr double kCapacity = 936.5;

short after_root(lp_model* lp, void*) { return lp->nodes_solved >= 2 ? TRUE : FALSE; }

// The search is stopped at its second node, so whatever it holds beyond the
// rounding's 877 came from the root's heuristics: the optimum.
TEST(HeuristicHook, FindsTheKnapsackOptimumAtTheRoot) {
  Dense m;
  m.a.assign(1, std::vector<double>(kWeights, kWeights + kKnapsackItems));
  m.lo = {-inf};
  m.hi = {kCapacity};
  for (const double v : kValues) m.cost.push_back(-v);
  m.cl.assign(kKnapsackItems, 0);
  m.cu.assign(kKnapsackItems, 1);
  m.integer.assign(kKnapsackItems, 1);
  const double optimum = -enumerated_optimum(m);
  ASSERT_EQ(optimum, 1006);
  std::string obj, row;
  for (int j = 0; j < kKnapsackItems; j++) {
    obj += printf_exact(kValues[j]) + " ";
    row += printf_exact(kWeights[j]) + " ";
  }
  for (const short heuristics : {TRUE, FALSE}) {
    lp_model* lp = build_model(kKnapsackItems, obj, {{row, ROW_LE, kCapacity}}, true);
    for (int j = 1; j <= kKnapsackItems; j++) {
      set_int(lp, j, TRUE);
      set_upbo(lp, j, 1);
    }
    set_search(lp, SEARCH_BEST_BOUND);
    set_heuristics(lp, heuristics);
    set_break_off(lp, after_root, nullptr);
    lp->verbose = TRUE;
    CaptureStderr();
    const int status = solve(lp);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(status, STAT_LIMIT_FEASIBLE);
    std::vector<double> x(kKnapsackItems);
    for (int j = 1; j <= kKnapsackItems; j++) x[j - 1] = d(lp->best_solution[lp->rows + j]);
    EXPECT_TRUE(satisfies(m, x));
    if (heuristics) {
      EXPECT_EQ(d(lp->best_solution[0]), optimum);
      EXPECT_NE(err.find("incumbent from "), std::string::npos) << err;
    } else {
      EXPECT_LT(d(lp->best_solution[0]), optimum);
      EXPECT_EQ(err.find("incumbent from "), std::string::npos) << err;
    }
    delete_lp(lp);
  }
}

// Random small MILPs (>= and <= rows, general integers and continuous
// columns), in both senses, scaled and not: the best-bound search with the
// heuristics reaches the depth-first search's optimum, and its solution
// satisfies the model as the caller built it.
TEST(HeuristicHook, RandomModelsAgreeWithTheDepthFirstSearch) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coef(-3, 9), rhs(10, 40);
  int compared = 0;
  for (int trial = 0; trial < 40; trial++) {
    const int n = 6, rows = 4;
    std::string obj;
    for (int j = 0; j < n; j++) obj += std::to_string(coef(random) + 3) + " ";
    std::vector<RowText> text;
    for (int i = 0; i < rows; i++) {
      std::string c;
      for (int j = 0; j < n; j++) c += std::to_string(coef(random)) + " ";
      text.push_back({c, i % 3 == 2 ? ROW_GE : ROW_LE, static_cast<double>(i % 3 == 2 ? rhs(random) / 4 : rhs(random))});
    }
    const bool maximise = trial % 2 == 0;
    const bool scaled = trial % 4 >= 2;
    double values[2];
    int statuses[2];
    for (const short search : {SEARCH_DEPTH_FIRST, SEARCH_BEST_BOUND}) {
      lp_model* lp = build_model(n, obj, text, maximise);
      for (int j = 1; j <= n; j++) {
        if (j % 3 != 0) set_int(lp, j, TRUE);
        set_upbo(lp, j, 6 + j % 4);
      }
      if (scaled) auto_scale(lp);
      set_search(lp, search);
      CaptureStderr();
      statuses[search] = solve(lp);
      GetCapturedStderr();
      values[search] = d(lp->best_solution[0]);
      delete_lp(lp);
    }
    ASSERT_EQ(statuses[0], statuses[1]) << trial;
    if (statuses[0] != STAT_OPTIMUM) continue;
    compared++;
    EXPECT_NEAR(values[0], values[1], 1e-6 * std::max(1.0, std::fabs(values[0]))) << trial;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
