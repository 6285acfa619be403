// The best-bound search's branching, node selection and pruning against
// enumeration: on small random integer programs (general integers, equality
// rows, a continuous column, fractional costs) every point of the box is
// tried, and the search must reach the same optimum (or the same
// infeasibility) with and without presolve and heuristics. A node pruned,
// fixed or probed away while it held the optimum shows here as a worse
// value. And the queue of open nodes, in its two orders, against a plain
// list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "solve/search/best_bound.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

// Row coefficients and costs are small integers (costs in quarters when
// fractional), so the enumeration's sums are exact.
struct RandomProgram {
  int integers = 0;
  bool continuous = false;  // one more column, in [0, kContinuousUpper]
  bool maximise = false;
  std::vector<double> cost;                // [0..columns-1]
  std::vector<int> upper;                  // integer columns' bounds [0, upper]
  std::vector<std::vector<double>> coefs;  // per row, [0..columns-1]
  std::vector<short> kind;
  std::vector<double> rhs;
};

constexpr double kContinuousUpper = 4;

RandomProgram random_program(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RandomProgram p;
  p.integers = pick(5, 8);
  p.continuous = seed % 3 == 0;
  p.maximise = seed % 2 == 0;
  const bool quarters = seed % 4 == 1;  // costs without a common integer step
  const int columns = p.integers + (p.continuous ? 1 : 0);
  // Costs that mostly pull against the rows (which mostly bound from above),
  // so that the LP's optimum is fractional and the tree is not trivial.
  const int pull = p.maximise ? 1 : -1;
  for (int j = 0; j < columns; j++) p.cost.push_back(pull * pick(-2, 9) / (quarters ? 4.0 : 1.0));
  for (int j = 0; j < p.integers; j++) p.upper.push_back(pick(1, 3));
  // A point the rows are built around, so that most programs are feasible
  // (an equality row may still make one infeasible).
  std::vector<double> centre;
  for (int j = 0; j < p.integers; j++) centre.push_back(pick(0, p.upper[j]));
  if (p.continuous) centre.push_back(pick(0, 4) / 2.0);
  const int rows = pick(2, 5);
  for (int i = 0; i < rows; i++) {
    std::vector<double> a;
    double activity = 0;
    for (int j = 0; j < columns; j++) {
      a.push_back(pick(0, 3) == 0 ? 0 : pick(-2, 9));
      activity += a[j] * centre[j];
    }
    const int k = pick(0, 9);
    const short kind = k < 8 ? ROW_LE : k < 9 ? ROW_GE : ROW_EQ;
    // Loose around the centre, by half units so the LP bound is fractional.
    const double loose = kind == ROW_EQ ? 0 : pick(1, 7) / 2.0;
    p.coefs.push_back(a);
    p.kind.push_back(kind);
    p.rhs.push_back(kind == ROW_LE ? activity + loose : activity - loose);
  }
  if (seed % 5 == 0) {
    // Even coefficients and an odd right-hand side within their reach: the
    // LP is feasible, no integer point is, and only branching can tell.
    std::vector<double> a(columns, 0);
    double reach = 0;
    for (int j = 0; j < 3; j++) {
      a[j] = 2.0 * pick(1, 3);
      reach += a[j] * p.upper[j];
    }
    p.coefs.push_back(a);
    p.kind.push_back(ROW_EQ);
    p.rhs.push_back(2 * pick(0, static_cast<int>(reach / 2) - 1) + 1);
  }
  return p;
}

bool row_holds(short kind, double activity, double rhs) {
  if (kind == ROW_LE) return activity <= rhs + 1e-9;
  if (kind == ROW_GE) return activity >= rhs - 1e-9;
  return std::fabs(activity - rhs) <= 1e-9;
}

// The best value over every integer point of the box (with the continuous
// column, if any, at its best within the interval the rows leave it);
// NaN when no point is feasible. Where `column` is given, only the points
// with that integer column within [low, high] count.
double enumerate(const RandomProgram& p, int column = -1, int low = 0, int high = 0) {
  double best = NAN;
  std::vector<int> x(p.integers, 0);
  while (true) {
    if (column >= 0 && (x[column] < low || x[column] > high)) {
      int j = 0;
      while (j < p.integers && x[j] == p.upper[j]) x[j++] = 0;
      if (j == p.integers) break;
      x[j]++;
      continue;
    }
    double low = 0, up = p.continuous ? kContinuousUpper : 0;
    bool feasible = true;
    for (std::size_t i = 0; i < p.coefs.size() && feasible; i++) {
      double activity = 0;
      for (int j = 0; j < p.integers; j++) activity += p.coefs[i][j] * x[j];
      const double b = p.continuous ? p.coefs[i][p.integers] : 0;
      if (b == 0) {
        feasible = row_holds(p.kind[i], activity, p.rhs[i]);
        continue;
      }
      // b y <= rhs - activity (LE), >= (GE), = (EQ): an interval of y.
      const double t = (p.rhs[i] - activity) / b;
      const bool upper_side = (p.kind[i] == ROW_LE) == (b > 0);
      if (p.kind[i] == ROW_EQ || upper_side) up = std::min(up, t);
      if (p.kind[i] == ROW_EQ || !upper_side) low = std::max(low, t);
    }
    if (feasible && low <= up + 1e-9) {
      double value = 0;
      for (int j = 0; j < p.integers; j++) value += p.cost[j] * x[j];
      if (p.continuous) {
        const double c = p.cost[p.integers];
        value += c * ((c > 0) == p.maximise ? up : low);
      }
      if (std::isnan(best) || (p.maximise ? value > best : value < best)) best = value;
    }
    int j = 0;
    while (j < p.integers && x[j] == p.upper[j]) x[j++] = 0;
    if (j == p.integers) break;
    x[j]++;
  }
  return best;
}

lp_model* build(const RandomProgram& p) {
  const int columns = static_cast<int>(p.cost.size());
  lp_model* lp = make_lp(0, columns);
  std::vector<Real> row(columns + 1, 0);
  for (int j = 0; j < columns; j++) row[j + 1] = p.cost[j];
  set_obj_fn(lp, row.data());
  for (std::size_t i = 0; i < p.coefs.size(); i++) {
    for (int j = 0; j < columns; j++) row[j + 1] = p.coefs[i][j];
    add_constraint(lp, row.data(), p.kind[i], p.rhs[i]);
  }
  for (int j = 0; j < p.integers; j++) {
    set_upbo(lp, j + 1, p.upper[j]);
    set_int(lp, j + 1, TRUE);
  }
  if (p.continuous) set_upbo(lp, columns, kContinuousUpper);
  if (p.maximise) set_maxim(lp);
  return lp;
}

struct Setting {
  const char* name;
  bool presolve, heuristics, cuts;
  // A cutoff just past the optimum, so that the root's reduced costs fix
  // columns for the whole search before any point is found (and again, for
  // the queued nodes, with every better one).
  bool cutoff = false;
  bool node_cuts = false;
};

// The cut rounds (on by default) close many of these programs at the root:
// the settings that are to exercise the branching run without them.
const Setting kSettings[] = {
    {"plain", false, false, false},
    {"presolve", true, false, false},
    {"heuristics", false, true, false},
    {"both", true, true, false},
    {"cuts", true, true, true},
    {"cutoff", false, false, false, true},
    {"cutoff with cuts", true, true, true, true},
    // Cuts at the nodes (rows added to the working copy while the search
    // runs, the columns' numbers moving up): without presolve the copy
    // equals the model, so it is only kept for them; with a cutoff, the
    // root's reduced costs fix columns again after rows came in.
    {"node cuts", true, true, true, false, true},
    {"node cuts, no presolve", false, false, true, false, true},
    {"node cuts with cutoff", true, true, true, true, true},
};

}  // namespace

TEST(BestBoundBranching, ReachesTheEnumeratedOptimumOfRandomIntegerPrograms) {
  int feasible = 0, infeasible = 0;
  long nodes = 0, node_cut_rows = 0;
  for (unsigned seed = 1; seed <= 300; seed++) {
    const RandomProgram p = random_program(seed);
    const double expected = enumerate(p);
    std::isnan(expected) ? infeasible++ : feasible++;
    for (const Setting& s : kSettings) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + s.name);
      lp_model* lp = build(p);
      set_search(lp, SEARCH_BEST_BOUND);
      set_presolve(lp, s.presolve ? TRUE : FALSE);
      set_heuristics(lp, s.heuristics ? TRUE : FALSE);
      set_cuts(lp, s.cuts ? TRUE : FALSE);
      if (s.cutoff && !std::isnan(expected)) lp->cutoff = p.maximise ? expected - 0.1 : expected + 0.1;
      set_node_cuts(lp, s.node_cuts ? TRUE : FALSE);
      CaptureStderr();
      const int status = solve(lp);
      GetCapturedStderr();
      nodes += lp->nodes_solved;
      node_cut_rows += lp->node_cuts_added;
      if (std::isnan(expected)) {
        EXPECT_EQ(status, STAT_INFEASIBLE);
      } else {
        ASSERT_EQ(status, STAT_OPTIMUM);
        EXPECT_NEAR(d(lp->best_solution[0]), expected, 1e-7);
        EXPECT_NEAR(d(lp->best_bound), expected, 1e-7);
        EXPECT_EQ(lp->nodes_open, 0);
        // The point itself: integral and within its rows.
        const int rows = lp->rows;
        for (int j = 0; j < p.integers; j++) {
          const double x = d(lp->best_solution[rows + 1 + j]);
          EXPECT_EQ(x, std::round(x));
        }
        for (int i = 0; i < rows; i++) {
          double activity = 0;
          for (std::size_t j = 0; j < p.cost.size(); j++)
            activity += p.coefs[i][j] * d(lp->best_solution[rows + 1 + j]);
          EXPECT_TRUE(row_holds(p.kind[i], activity, p.rhs[i]) ||
                      std::fabs(activity - p.rhs[i]) < 1e-6)
              << "row " << i;
        }
      }
      delete_lp(lp);
    }
  }
  // The generator must give both kinds, or the test proves less than it says.
  EXPECT_GT(feasible, 150);
  EXPECT_GT(infeasible, 50);
  // And the search must have had trees to go through.
  EXPECT_GT(nodes, 3000);
  // And the nodes must have had cuts to add.
  EXPECT_GT(node_cut_rows, 50);
}

TEST(BestBoundBranching, PenaltiesBoundEveryIntegerPointOfBothChildren) {
  // At the LP optimum of each random program, each fractional basic integer
  // column's penalties: the best integer point with the column at most its
  // floor (at least its ceiling) must not beat the LP's key plus the
  // penalty of that side. Every other program is scaled (its rows, the
  // objective's among them), where the penalties come out in the key's
  // units all the same; half of those with costs a thousandth as large,
  // so that the objective's factor is above 1.
  int bounded = 0, raised = 0;
  for (unsigned seed = 1; seed <= 300; seed++) {
    RandomProgram p = random_program(seed);
    if (seed % 4 == 0)
      for (double& c : p.cost) c /= 1000;
    SCOPED_TRACE("seed " + std::to_string(seed));
    lp_model* lp = build(p);
    if (seed % 2 == 0) auto_scale(lp);
    const int status = solve_root_relaxation(lp);
    if (status != STAT_OPTIMUM) {
      delete_lp(lp);
      continue;
    }
    const Real z = Maximise ? -Solution[0] : Solution[0];
    const std::vector<Real> x(Solution, Solution + Sum + 1);
    const std::vector<short> basic(Basis, Basis + Sum + 1);
    for (int j = 0; j < p.integers; j++) {
      const int v = Rows + 1 + j;
      const Real f = x[v] - std::floor(static_cast<double>(x[v]));
      if (!basic[v] || f < 1e-6 || f > 1 - 1e-6) continue;
      Real down = -1, rise_up = -1;
      ASSERT_TRUE(branch_penalties(v, f, Orig_upbo, Orig_lowbo, &down, &rise_up));
      const int floor_v = static_cast<int>(std::floor(static_cast<double>(x[v])));
      const double best_down = enumerate(p, j, 0, floor_v);
      const double best_up = enumerate(p, j, floor_v + 1, p.upper[j]);
      const double key_down = p.maximise ? -best_down : best_down;
      const double key_up = p.maximise ? -best_up : best_up;
      if (!std::isnan(best_down)) {
        EXPECT_GE(key_down, d(z + down) - 1e-7) << "down, column " << j;
      }
      if (!std::isnan(best_up)) {
        EXPECT_GE(key_up, d(z + rise_up) - 1e-7) << "up, column " << j;
      }
      bounded++;
      if (down > 1e-6 || rise_up > 1e-6) raised++;
    }
    delete_lp(lp);
  }
  // Enough branches looked at, and penalties that say something.
  EXPECT_GT(bounded, 200);
  EXPECT_GT(raised, bounded / 2);
}

namespace {

// What the queue must hand out, from a plain list: the smallest by bound
// (then estimate, the deeper, the newer) or by estimate (then bound, the
// deeper, the newer); ids are in order of pushing.
struct Listed {
  Real key, estimate;
  int depth, id;
};

auto by_bound(const Listed& n) { return std::make_tuple(n.key, n.estimate, -n.depth, -n.id); }
auto by_estimate(const Listed& n) { return std::make_tuple(n.estimate, n.key, -n.depth, -n.id); }

}  // namespace

TEST(NodeQueue, HandsOutTheBestBoundOrTheBestEstimateAndDropsWhatIsPruned) {
  std::mt19937 rng(7);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  NodeQueue queue;
  std::vector<Listed> list;
  int next_id = 0;
  for (int step = 0; step < 20000; step++) {
    const int action = pick(0, 9);
    if (action < 5 || list.empty()) {
      // Few distinct values, so that ties are common.
      auto node = std::make_unique<Node>();
      node->key = pick(0, 30);
      node->estimate = node->key + pick(0, 5);
      node->depth = pick(1, 4);
      node->branch.v = next_id;
      list.push_back(Listed{node->key, node->estimate, node->depth, next_id++});
      queue.push(std::move(node));
    } else if (action < 9) {
      const bool estimate = action >= 7;
      const auto best =
          std::min_element(list.begin(), list.end(), [estimate](const Listed& a, const Listed& b) {
            return estimate ? by_estimate(a) < by_estimate(b) : by_bound(a) < by_bound(b);
          });
      const std::unique_ptr<Node> node = estimate ? queue.pop_best_estimate() : queue.pop();
      ASSERT_EQ(node->branch.v, best->id) << "step " << step;
      list.erase(best);
    } else {
      const Real limit = pick(5, 35);
      queue.prune(limit);
      list.erase(std::remove_if(list.begin(), list.end(),
                                [limit](const Listed& n) { return n.key >= limit; }),
                 list.end());
    }
    ASSERT_EQ(queue.size(), static_cast<int>(list.size()));
    ASSERT_EQ(queue.empty(), list.empty());
    if (!list.empty()) {
      const auto best = std::min_element(
          list.begin(), list.end(),
          [](const Listed& a, const Listed& b) { return by_bound(a) < by_bound(b); });
      ASSERT_EQ(d(queue.best_key()), d(best->key));
      const auto est = std::min_element(
          list.begin(), list.end(),
          [](const Listed& a, const Listed& b) { return by_estimate(a) < by_estimate(b); });
      ASSERT_EQ(d(queue.best_estimate_key()), d(est->key));
    }
  }
}
