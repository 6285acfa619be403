// Sensitivity ranges: small models whose ranges are worked out by hand
// (>= rows, an equality, maximisation, a degenerate vertex, a column at its
// upper bound, an unbounded and an infeasible end, scaling, the final LP of
// a MILP), what compute_ranges leaves alone, and a sample of each range of
// five shared Netlib models checked by re-solving moved copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ranging_checks.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

constexpr double kOpen = 1e24;  // an open end, as the model's infinite

struct EndWant {
  double value;
  int entering;
  int leaving;
};
struct RangeWant {
  EndWant lower, upper;
};

void expect_end(const range_end& got, const EndWant& want, const std::string& what) {
  EXPECT_NEAR(d(got.value), want.value, 1e-9 * (1 + std::fabs(want.value))) << what;
  EXPECT_EQ(got.entering, want.entering) << what << ": entering";
  EXPECT_EQ(got.leaving, want.leaving) << what << ": leaving";
}

void expect_ranges(const lp_model* lp, const std::vector<RangeWant>& costs,
                   const std::vector<RangeWant>& rhs) {
  ASSERT_TRUE(lp->ranges_ok);
  ASSERT_EQ(lp->cost_ranges.size(), costs.size() + 1);
  ASSERT_EQ(lp->rhs_ranges.size(), rhs.size() + 1);
  for (std::size_t j = 0; j < costs.size(); j++) {
    const std::string what = "cost of column " + std::to_string(j + 1);
    expect_end(lp->cost_ranges[j + 1].lower, costs[j].lower, what + ", lower end");
    expect_end(lp->cost_ranges[j + 1].upper, costs[j].upper, what + ", upper end");
  }
  for (std::size_t i = 0; i < rhs.size(); i++) {
    const std::string what = "rhs of row " + std::to_string(i + 1);
    expect_end(lp->rhs_ranges[i + 1].lower, rhs[i].lower, what + ", lower end");
    expect_end(lp->rhs_ranges[i + 1].upper, rhs[i].upper, what + ", upper end");
  }
}

// Variables: 1, 2 the rows' logical variables, 3.. the columns.
struct HandCase {
  const char* name;
  int columns;
  const char* objective;
  std::vector<RowText> rows;
  bool maximise;
  std::vector<double> upper_bounds;  // per column, 0: none
  std::vector<int> integers;         // columns marked integer
  double optimum;
  std::vector<RangeWant> costs, rhs;
};

std::vector<HandCase> hand_cases() {
  return {
      // max 3x + 2y, x + y <= 4, x + 3y <= 6, x <= 3: optimum x = 3, y = 1
      // at a degenerate vertex (both rows tight, x at its upper bound; the
      // solver keeps row 2's logical variable basic at 0). x stays at its
      // bound while its coefficient is at least y's dual 2 on row 1; y's
      // coefficient may run from 0 (row 1's slack enters, y leaves) to 3 (x
      // comes off its bound, row 2's logical variable leaves at once). Row
      // 1 keeps y = b1 - 3 and row 2's slack 12 - 3 b1 within bounds for b1
      // in [3, 4].
      {"maximise_degenerate_upper_bound",
       2,
       "3 2",
       {{"1 1", ROW_LE, 4}, {"1 3", ROW_LE, 6}},
       true,
       {3, 0},
       {},
       11,
       {{{2, 3, 2}, {kOpen, 0, 0}}, {{0, 1, 4}, {3, 3, 2}}},
       {{{3, 3, 4}, {4, 1, 2}}, {{6, 1, 2}, {kOpen, 0, 0}}}},
      // min 2x + 3y + 10z, x + y + z >= 4, x - y = 1: x = 2.5, y = 1.5 with
      // prices 2.5 (row 1) and -0.5 (row 2), z's reduced cost 7.5. Moving
      // x's or y's cost by t keeps row 1's price 2.5 + t/2: z enters at
      // t = 15, and row 1's surplus at t = -5, whose ray is unbounded (no
      // leaving variable). Row 1's right-hand side b keeps y = (b - 1)/2
      // >= 0; row 2's, b, keeps x = (4 + b)/2 and y = (4 - b)/2 >= 0; the
      // surplus enters at each of those ends.
      {"minimise_ge_and_equality",
       3,
       "2 3 10",
       {{"1 1 1", ROW_GE, 4}, {"1 -1 0", ROW_EQ, 1}},
       false,
       {},
       {},
       9.5,
       {{{-3, 1, 0}, {17, 5, 4}}, {{-2, 1, 0}, {18, 5, 4}}, {{2.5, 5, 4}, {kOpen, 0, 0}}},
       {{{1, 1, 4}, {kOpen, 0, 0}}, {{-4, 1, 3}, {4, 1, 4}}}},
      // The final LP of a MILP: max 3x + 2y, x + y <= 4.5, x <= 2.5 (a row),
      // x integer: x = 2, y = 2.5. With x fixed, its cost range is open and
      // it cannot enter; y keeps its basis for any cost from 0 up; each row
      // may fall to 2, where its basic variable leaves and nothing can
      // enter (the rows become infeasible with x = 2).
      {"milp_final_lp",
       2,
       "3 2",
       {{"1 1", ROW_LE, 4.5}, {"1 0", ROW_LE, 2.5}},
       true,
       {},
       {1},
       11,
       {{{-kOpen, 0, 0}, {kOpen, 0, 0}}, {{0, 1, 4}, {kOpen, 0, 0}}},
       {{{2, 0, 4}, {kOpen, 0, 0}}, {{2, 0, 2}, {kOpen, 0, 0}}}},
      // max x + y, x + 2y <= 10, x <= 2, y <= 10: x = 2 at its bound, y = 4.
      // Past the lower end 0.5 of x's cost (y's dual 1/2), or the upper
      // end 2 of y's, x comes down from its bound and reaches 0 before y
      // reaches a bound: a bound flip, x enters and leaves. The row keeps
      // y = (b - 2)/2 within [0, 10] for b in [2, 22]; below, x comes down
      // to raise y again; above, the row's slack enters to lower it.
      {"bound_flip_and_bounded_basic",
       2,
       "1 1",
       {{"1 2", ROW_LE, 10}},
       true,
       {2, 10},
       {},
       6,
       {{{0.5, 2, 2}, {kOpen, 0, 0}}, {{0, 1, 3}, {2, 2, 2}}},
       {{{2, 2, 3}, {22, 1, 3}}}},
      // No rows at all: min x + 2y stays at 0 while neither cost is
      // negative; past that end the column's ray is unbounded.
      {"no_rows",
       2,
       "1 2",
       {},
       false,
       {},
       {},
       0,
       {{{0, 1, 0}, {kOpen, 0, 0}}, {{0, 2, 0}, {kOpen, 0, 0}}},
       {}},
  };
}

lp_model* build_case(const HandCase& c) {
  lp_model* lp = build_model(c.columns, c.objective, c.rows, c.maximise);
  for (std::size_t j = 0; j < c.upper_bounds.size(); j++)
    if (c.upper_bounds[j] > 0) set_upbo(lp, static_cast<int>(j) + 1, c.upper_bounds[j]);
  for (int j : c.integers) set_int(lp, j, TRUE);
  return lp;
}

TEST(RangingTest, HandCasesGiveTheRangesWorkedOutByHand) {
  for (const HandCase& c : hand_cases()) {
    SCOPED_TRACE(c.name);
    lp_model* lp = build_case(c);
    ASSERT_EQ(solve(lp), STAT_OPTIMUM);
    EXPECT_NEAR(d(lp->best_solution[0]), c.optimum, 1e-9);
    ASSERT_EQ(compute_ranges(lp), STAT_OPTIMUM);
    expect_ranges(lp, c.costs, c.rhs);
    delete_lp(lp);
  }
}

TEST(RangingTest, ScaledModelGivesTheRangesInTheCallersUnits) {
  const HandCase c = hand_cases()[1];
  lp_model* lp = build_case(c);
  auto_scale(lp);
  ASSERT_TRUE(lp->scaling_active);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  ASSERT_EQ(compute_ranges(lp), STAT_OPTIMUM);
  expect_ranges(lp, c.costs, c.rhs);
  delete_lp(lp);
}

TEST(RangingTest, LeavesTheModelItsBasisAndTheBindingAsTheyWere) {
  const HandCase c = hand_cases()[1];
  lp_model* lp = build_case(c);
  lp_model* other = build_case(hand_cases()[0]);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  const std::vector<int> bas = lp->bas;
  const std::vector<short> basis = lp->basis, lower = lp->lower;
  const std::vector<Real> solution = lp->best_solution, duals = lp->duals, eta = lp->eta_value;
  const int eta_size = lp->eta_size;
  ASSERT_EQ(compute_ranges(lp), STAT_OPTIMUM);
  EXPECT_EQ(Lp, lp);
  EXPECT_TRUE(lp->is_loaded);
  EXPECT_EQ(lp->bas, bas);
  EXPECT_EQ(lp->basis, basis);
  EXPECT_EQ(lp->lower, lower);
  EXPECT_EQ(lp->best_solution, solution);
  EXPECT_EQ(lp->duals, duals);
  EXPECT_EQ(lp->eta_value, eta);
  EXPECT_EQ(lp->eta_size, eta_size);
  EXPECT_EQ(Eta_size, eta_size);
  // The next solve starts from the optimal basis and needs no pivot.
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(lp->iterations_total, 0);

  // Another model bound stays bound.
  set_globals(other);
  ASSERT_EQ(compute_ranges(lp), STAT_OPTIMUM);
  EXPECT_EQ(Lp, other);
  EXPECT_FALSE(lp->is_loaded);
  delete_lp(other);
  delete_lp(lp);
}

TEST(RangingTest, NoOptimumGivesNoRanges) {
  struct Case {
    const char* name;
    std::vector<RowText> rows;
    bool maximise;
    int status;
  };
  const std::vector<Case> cases = {
      {"infeasible", {{"1 0", ROW_GE, 5}, {"1 0", ROW_LE, 3}}, false, STAT_INFEASIBLE},
      {"unbounded", {{"1 -1", ROW_LE, 1}}, true, STAT_UNBOUNDED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp_model* lp = build_model(2, "1 1", c.rows, c.maximise);
    lp->ranges_ok = TRUE;
    EXPECT_EQ(compute_ranges(lp), c.status);
    EXPECT_FALSE(lp->ranges_ok);
    EXPECT_TRUE(lp->cost_ranges.empty());
    EXPECT_TRUE(lp->rhs_ranges.empty());
    delete_lp(lp);
  }
  // A MILP whose best_solution holds no integer point has nothing to fix.
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 4}}, true);
  set_int(lp, 1, TRUE);
  lp->best_solution[lp->rows + 1] = 0.5;
  EXPECT_EQ(compute_ranges(lp), STAT_FAILED);
  EXPECT_FALSE(lp->ranges_ok);
  delete_lp(lp);
}

// Netlib models of up to 300 rows that the specified method solves.
const char* const kNetlibModels[] = {"afiro", "sc50a", "sc105", "blend", "share2b"};

TEST(RangingTest, NetlibSampleKeepsTheBasisInsideAndChangesItOutside) {
  if (!have_data()) GTEST_SKIP() << "no shared models";
  for (const char* name : kNetlibModels) {
    SCOPED_TRACE(name);
    lp_model* lp = ranging_checks::read_netlib(name);
    ASSERT_NE(lp, nullptr);
    // About a dozen items of each kind per model.
    const int step = std::max(1, std::max(lp->rows, lp->columns) / 12);
    CaptureStderr();
    const int resolves = ranging_checks::check_model(lp, step);
    GetCapturedStderr();
    EXPECT_GT(resolves, 0);
    delete_lp(lp);
  }
}

}  // namespace
