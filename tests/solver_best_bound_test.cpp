// The best-bound search: the same statuses and results as the depth-first
// search on small models, the counters and the published bound, a break-off
// that leaves a valid bound, the setting's check, and the shared MIPLIB
// models that it finishes in about a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

void make_all_int(lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++) set_int(lp, j, TRUE);
}

int solve_with(lp_model* lp, short search) {
  set_search(lp, search);
  reset_basis(lp);
  CaptureStderr();
  const int status = solve(lp);
  GetCapturedStderr();
  return status;
}

struct SmallCase {
  const char* name;
  int columns;
  const char* objective;
  std::vector<RowText> rows;
  bool maximise;
  bool integer;
  double cutoff;        // 0 keeps the default
  bool unique_optimum;  // the whole point and the duals must agree
};

// One case a line: name, columns, objective, rows, maximise, integer,
// cutoff, unique optimum.
// clang-format off
const SmallCase kSmallCases[] = {
    // Two integer optima of value 1: either may be found, the value agrees.
    {"two_optima", 2, "1 1", {{"1 1", ROW_LE, 1.5}}, true, true, 0, false},
    {"knapsack", 4, "5 4 3 8", {{"2 3 1 4", ROW_LE, 6.5}, {"1 0 1 1", ROW_LE, 2}}, true, true, 0, true},
    {"covering", 3, "3 2 4", {{"1 1 0", ROW_GE, 1}, {"0 1 1", ROW_GE, 1.5}, {"1 0 1", ROW_GE, 1}}, false, true, 0, true},
    {"integral_root", 2, "1 1", {{"1 0", ROW_LE, 3}, {"0 1", ROW_LE, 2}}, true, true, 0, true},
    {"continuous", 2, "2 3", {{"1 1", ROW_GE, 2}, {"1 -1", ROW_LE, 1}}, false, false, 0, true},
    {"integer_infeasible", 2, "1 1", {{"2 2", ROW_EQ, 3}}, false, true, 0, false},
    {"lp_infeasible", 1, "1", {{"1", ROW_GE, 2}, {"1", ROW_LE, 1}}, false, true, 0, false},
    {"unbounded", 2, "1 1", {{"1 -1", ROW_LE, 1}}, true, true, 0, false},
    // The cutoff: beaten by the root only (status 2), by nothing (1).
    {"cutoff_above_leaves", 2, "1 1", {{"1 1", ROW_LE, 1.5}}, true, true, 1, false},
    {"cutoff_above_root", 2, "1 1", {{"1 1", ROW_LE, 1.5}}, true, true, 2, false},
};
// clang-format on

void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

lp_model* build(const SmallCase& c) {
  lp_model* lp = build_model(c.columns, c.objective, c.rows, c.maximise);
  if (c.integer) make_all_int(lp);
  if (c.cutoff != 0) lp->cutoff = c.cutoff;
  return lp;
}

}  // namespace

class BestBoundSmall : public ::testing::TestWithParam<SmallCase> {};

TEST_P(BestBoundSmall, AgreesWithTheDepthFirstSearch) {
  const SmallCase& c = GetParam();
  lp_model* depth = build(c);
  lp_model* best = build(c);
  // The searches themselves are compared here, node for node; the presolve
  // (which may settle these models before any node) and the primal
  // heuristics (whose incumbents carry the duals of their own LP) have
  // their own tests.
  set_presolve(best, FALSE);
  set_heuristics(best, FALSE);
  const int expected = solve_with(depth, SEARCH_DEPTH_FIRST);
  ASSERT_EQ(solve_with(best, SEARCH_BEST_BOUND), expected);
  EXPECT_GE(best->nodes_solved, 1);
  EXPECT_GE(best->depth_reached, 1);
  EXPECT_LE(best->depth_reached, best->nodes_solved);
  EXPECT_EQ(best->nodes_open, 0);
  if (expected == STAT_OPTIMUM) {
    EXPECT_EQ(d(best->best_solution[0]), d(depth->best_solution[0]));
    EXPECT_EQ(d(best->best_bound), d(best->best_solution[0]));
    EXPECT_EQ(d(search_gap(best)), 0);
    if (c.unique_optimum) {
      EXPECT_EQ(best_of(best), best_of(depth));
      if (best->nodes_solved == 1) {
        EXPECT_EQ(duals_of(best), duals_of(depth));
      }
    }
  }
  delete_lp(depth);
  delete_lp(best);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestBoundSmall, ::testing::ValuesIn(kSmallCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// max sum v_i x_i, sum w_i x_i <= W, x binary: weights and values close to
// each other, so the bound falls slowly and the tree is large.
lp_model* hard_knapsack() {
  const int n = 24;
  lp_model* lp = make_lp(0, n);
  std::vector<Real> values(n + 1, 0), weights(n + 1, 0);
  for (int j = 1; j <= n; j++) {
    weights[j] = 1000 + (j * 7919) % 97;
    values[j] = weights[j] + (j * 104729) % 13;
  }
  set_obj_fn(lp, values.data());
  set_maxim(lp);
  add_constraint(lp, weights.data(), ROW_LE, 11500.5);
  for (int j = 1; j <= n; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  return lp;
}

short after_five_nodes(lp_model* lp, void*) { return lp->nodes_solved >= 5 ? TRUE : FALSE; }

}  // namespace

TEST(BestBound, BreakOffLeavesAValidBoundAndTheRestOfTheTreeOpen) {
  lp_model* lp = hard_knapsack();
  set_break_off(lp, after_five_nodes, nullptr);
  const int status = solve_with(lp, SEARCH_BEST_BOUND);
  EXPECT_TRUE(status == STAT_LIMIT_FEASIBLE || status == STAT_LIMIT_NONE) << status;
  EXPECT_TRUE(lp->broken_off);
  EXPECT_EQ(lp->nodes_solved, 5);
  EXPECT_GT(lp->nodes_open, 0);
  const double stopped_bound = d(lp->best_bound);
  if (status == STAT_LIMIT_FEASIBLE) {
    EXPECT_GE(stopped_bound, d(lp->best_solution[0]));
    EXPECT_GT(d(search_gap(lp)), 0);
  } else {
    EXPECT_EQ(d(search_gap(lp)), d(lp->infinite));
  }

  set_break_off(lp, nullptr, nullptr);
  ASSERT_EQ(solve_with(lp, SEARCH_BEST_BOUND), STAT_OPTIMUM);
  EXPECT_FALSE(lp->broken_off);
  EXPECT_GT(lp->nodes_solved, 5);
  EXPECT_EQ(lp->nodes_open, 0);
  EXPECT_LE(d(lp->best_solution[0]), stopped_bound);
  EXPECT_EQ(d(lp->best_bound), d(lp->best_solution[0]));

  // The depth-first search accepts columns within Epsilon of integers (its
  // point here is worth 11600.5, one column at 0.9995); the best-bound
  // search's incumbent is integral, so it can only be worth less.
  lp_model* depth = hard_knapsack();
  ASSERT_EQ(solve_with(depth, SEARCH_DEPTH_FIRST), STAT_OPTIMUM);
  EXPECT_LE(d(lp->best_solution[0]), d(depth->best_solution[0]));
  for (int j = 1; j <= lp->columns; j++) {
    const double x = d(lp->best_solution[lp->rows + j]);
    EXPECT_EQ(x, std::round(x)) << j;
  }
  delete_lp(depth);
  delete_lp(lp);
}

TEST(BestBound, StopAtValueEndsWithTheFirstGoodIncumbent) {
  lp_model* lp = hard_knapsack();
  lp->stop_at_value = TRUE;
  lp->stop_value = 1;  // any point beats it
  EXPECT_EQ(solve_with(lp, SEARCH_BEST_BOUND), STAT_OPTIMUM);
  EXPECT_FALSE(lp->broken_off);
  EXPECT_GT(d(lp->best_solution[0]), 1);
  delete_lp(lp);
}

// The dual method keeps its copy of the matrix from node to node of a
// search: a coefficient edited in place between two solves of the same
// record must still reach the second search, with or without presolve.
TEST(BestBound, ACoefficientEditedBetweenSolvesReachesTheNextSearch) {
  const auto edit = [](lp_model* lp) {
    set_mat(lp, 1, 3, 1600);  // a weight
    set_mat(lp, 0, 5, 1400);  // a value
  };
  for (const short presolve : {TRUE, FALSE}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    lp_model* lp = hard_knapsack();
    set_presolve(lp, presolve);
    ASSERT_EQ(solve_with(lp, SEARCH_BEST_BOUND), STAT_OPTIMUM);
    edit(lp);
    ASSERT_EQ(solve_with(lp, SEARCH_BEST_BOUND), STAT_OPTIMUM);
    lp_model* fresh = hard_knapsack();
    set_presolve(fresh, presolve);
    edit(fresh);
    ASSERT_EQ(solve_with(fresh, SEARCH_BEST_BOUND), STAT_OPTIMUM);
    EXPECT_EQ(d(lp->best_solution[0]), d(fresh->best_solution[0]));
    EXPECT_EQ(best_of(lp), best_of(fresh));
    // A stale copy would be caught by the checks and solved again carefully.
    EXPECT_EQ(lp->recoveries, fresh->recoveries);
    delete_lp(fresh);
    delete_lp(lp);
  }
}

TEST(BestBoundDeathTest, AnUnknownSearchIsMisuse) {
  lp_model* lp = make_lp(0, 1);
  EXPECT_EXIT(set_search(lp, 2), ExitedWithCode(255), exactly("Unknown search 2\n"));
  EXPECT_EQ(lp->search, SEARCH_DEPTH_FIRST);
  delete_lp(lp);
}

namespace {

struct MiplibCase {
  const char* name;
  double epsilon;  // integrality tolerance; 0 keeps the default
  double expected;
  bool heavy;  // a second or more here: left out of the sanitizer pass
};

// clang-format off
const MiplibCase kMiplibCases[] = {
    {"flugpl", 0, 1201500, false},
    {"p0033", 0, 3089, false},
    {"gt2", 0, 21166, false},
    {"enigma", 0, 0, false},
    {"stein27", 0, 18, true},
    {"mod008", 0, 307, true},
    // The default tolerance accepts a point near 562.27: one binary at 0.0006.
    {"egout", 1e-4, 568.101, true},
};
// clang-format on

void PrintTo(const MiplibCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class BestBoundMiplib : public ::testing::TestWithParam<MiplibCase> {};

TEST_P(BestBoundMiplib, ProvesTheKnownOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const MiplibCase& c = GetParam();
  if (c.heavy) SKIP_IF_HEAVY_EXCLUDED();
  FILE* in = std::fopen((data_dir() + "/miplib3/" + c.name + ".mps").c_str(), "r");
  ASSERT_NE(in, nullptr);
  CaptureStderr();
  lp_model* lp = read_mps(in, FALSE);
  GetCapturedStderr();
  std::fclose(in);
  if (c.epsilon != 0) lp->epsilon = c.epsilon;
  ASSERT_EQ(solve_with(lp, SEARCH_BEST_BOUND), STAT_OPTIMUM);
  const double value = d(lp->best_solution[0]);
  EXPECT_LT(std::fabs(value - c.expected) / std::max(1.0, std::fabs(c.expected)), 1e-6) << value;
  EXPECT_EQ(d(lp->best_bound), value);
  for (int j = 1; j <= lp->columns; j++) {
    const long double x = lp->best_solution[lp->rows + j];
    if (lp->must_be_int[lp->rows + j]) {
      EXPECT_LT(std::fabs(x - std::round(x)), lp->epsilon) << "column " << j;
    }
  }
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Models, BestBoundMiplib, ::testing::ValuesIn(kMiplibCases),
                         [](const auto& info) { return std::string(info.param.name); });
