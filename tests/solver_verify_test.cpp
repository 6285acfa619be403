// The checks every verdict passes before it leaves solve: the solver's own
// certificates (duals, Farkas rows, rays) accepted where they prove the
// verdict, planted wrong ones rejected, and the models of the audit whose
// wrong answers the checks now stop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "tabmodel.h"
#include "verify/verify.h"

namespace {

int solved(lp_model* lp) {
  testing::internal::CaptureStderr();
  const int status = solve(lp);
  testing::internal::GetCapturedStderr();
  return status;
}

std::vector<Real> best(const lp_model* lp) {
  return std::vector<Real>(lp->best_solution.begin(), lp->best_solution.begin() + lp->sum + 1);
}
std::vector<Real> duals(const lp_model* lp) {
  return std::vector<Real>(lp->duals.begin(), lp->duals.begin() + lp->rows + 1);
}

// x - y >= 1 and x + y <= 3 with x, y >= 0, minimising x + 2y: the optimum
// (1, 0) with duals 1 on the first row, 0 on the second.
lp_model* small_lp() {
  return build_model(2, "1 2", {{"1 -1", ROW_GE, 1}, {"1 1", ROW_LE, 3}});
}

}  // namespace

TEST(VerifyOptimum, AcceptsTheSolversOwnAnswerAndRejectsPlantedWrongOnes) {
  lp_model* lp = small_lp();
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  std::vector<Real> x = best(lp), y = duals(lp);
  const int c1 = lp->rows + 1, c2 = lp->rows + 2;
  EXPECT_TRUE(verify_optimum(x.data(), y.data(), Orig_upbo, Orig_lowbo));

  // A point off by a row: x + y = 3.5 misses the second row.
  std::vector<Real> off = x;
  off[c1] = 2, off[c2] = 1.5;
  EXPECT_FALSE(verify_point(off.data(), Orig_upbo, Orig_lowbo, IntegerRule::ignore));
  EXPECT_FALSE(verify_optimum(off.data(), y.data(), Orig_upbo, Orig_lowbo));
  // A feasible point that is not optimal: (2, 0) costs 2, the duals say 1.
  off = x;
  off[c1] = 2;
  EXPECT_TRUE(verify_point(off.data(), Orig_upbo, Orig_lowbo, IntegerRule::ignore));
  EXPECT_FALSE(verify_optimum(off.data(), y.data(), Orig_upbo, Orig_lowbo));
  // Duals of the wrong sign on the >= row.
  std::vector<Real> wrong = y;
  wrong[1] = -wrong[1];
  EXPECT_FALSE(verify_optimum(x.data(), wrong.data(), Orig_upbo, Orig_lowbo));
  delete_lp(lp);
}

// The audit's model: a row of coefficients 5e-9 that an absolute tolerance
// lets a point miss fivefold.
TEST(VerifyOptimum, RowOfTinyCoefficientsKeepsItsOwnTolerance) {
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 10}, {"5e-9 5e-9", ROW_LE, 1e-8}}, true);
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  EXPECT_NEAR(d(lp->best_solution[0]), 2, 1e-6);
  std::vector<Real> x = best(lp);
  x[lp->rows + 1] = 10, x[lp->rows + 2] = 0;  // the wrong "optimum" 10
  EXPECT_FALSE(verify_point(x.data(), Orig_upbo, Orig_lowbo, IntegerRule::ignore));
  delete_lp(lp);
}

// Infeasible LPs of each kind: the rows alone contradict each other, a row
// contradicts a column bound, and a free column (split in two by the
// readers' convention, here by hand) leaves a contradiction between rows.
struct InfeasibleCase {
  const char* name;
  lp_model* (*build)();
};

lp_model* rows_contradict() {
  return build_model(2, "1 1", {{"1 1", ROW_GE, 5}, {"1 1", ROW_LE, 3}});
}
lp_model* bound_contradicts_row() {
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 2}});
  set_lowbo(lp, 1, 3);
  return lp;
}
lp_model* free_column_rows() {
  // x free as x1 - x2: x >= 4 and 2x <= 6.
  return build_model(3, "1 -1 1", {{"1 -1 0", ROW_GE, 4}, {"2 -2 0", ROW_LE, 6}});
}

class Infeasible : public testing::TestWithParam<InfeasibleCase> {};

TEST_P(Infeasible, VerdictRestsOnACheckedCertificate) {
  lp_model* lp = GetParam().build();
  ASSERT_EQ(solved(lp), STAT_INFEASIBLE);
  EXPECT_EQ(lp->recoveries, 0);  // the specified method's own certificate passed
  std::vector<Real> y(lp->rows + 1, 0);
  ASSERT_TRUE(factor_farkas(Verdict_variable, y.data()) ||
              (factor_phase_farkas(y.data()), true));
  EXPECT_TRUE(verify_infeasibility(y.data(), Orig_upbo, Orig_lowbo));
  std::vector<Real> zero(lp->rows + 1, 0);
  EXPECT_FALSE(verify_infeasibility(zero.data(), Orig_upbo, Orig_lowbo));
  if (lp->rows > 1) {
    std::vector<Real> half = y;  // one row's weight halved: the sum no longer contradicts
    for (int i = 1; i <= lp->rows; i++)
      if (half[i] != 0) {
        half[i] /= 2;
        break;
      }
    EXPECT_FALSE(verify_infeasibility(half.data(), Orig_upbo, Orig_lowbo));
  }
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Infeasible,
                         testing::Values(InfeasibleCase{"rows", rows_contradict},
                                         InfeasibleCase{"bound", bound_contradicts_row},
                                         InfeasibleCase{"free_column", free_column_rows}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerifyInfeasibility, HandMadeCertificateOfAFeasibleModelFails) {
  lp_model* lp = small_lp();
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  const std::vector<Real> y = {0, 1, -1};  // (x - y) - (x + y) >= 1 - 3: satisfiable
  EXPECT_FALSE(verify_infeasibility(y.data(), Orig_upbo, Orig_lowbo));
  delete_lp(lp);
}

// Unbounded LPs of each kind: a row the ray runs along, a column with
// nothing but its lower bound, a free column.
lp_model* ray_along_row() { return build_model(2, "1 1", {{"1 -1", ROW_LE, 1}}, true); }
lp_model* column_without_rows() {
  lp_model* lp = build_model(2, "1 1", {{"1 0", ROW_LE, 4}}, true);
  set_lowbo(lp, 2, 2);
  return lp;
}
lp_model* free_column_falls() {
  return build_model(3, "1 -1 0", {{"1 -1 1", ROW_LE, 5}, {"0 0 1", ROW_LE, 1}});
}

class Unbounded : public testing::TestWithParam<InfeasibleCase> {};

TEST_P(Unbounded, VerdictRestsOnACheckedRayAndPoint) {
  lp_model* lp = GetParam().build();
  ASSERT_EQ(solved(lp), STAT_UNBOUNDED);
  EXPECT_EQ(lp->recoveries, 0);
  std::vector<Real> ray(lp->sum + 1, 0), point(lp->sum + 1, 0);
  ASSERT_TRUE(factor_ray(Verdict_variable, ray.data()));
  construct_solution(point.data());
  EXPECT_TRUE(verify_unboundedness(point.data(), ray.data(), Orig_upbo, Orig_lowbo));
  std::vector<Real> back = ray;
  for (Real& v : back) v = -v;
  EXPECT_FALSE(verify_unboundedness(point.data(), back.data(), Orig_upbo, Orig_lowbo));
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Unbounded,
                         testing::Values(InfeasibleCase{"row", ray_along_row},
                                         InfeasibleCase{"bound", column_without_rows},
                                         InfeasibleCase{"free_column", free_column_falls}),
                         [](const auto& info) { return std::string(info.param.name); });

// A MILP whose every branch ends in an infeasible relaxation: 2x + 2y = 3
// has no integer point. Each node's infeasible verdict was proven by the
// specified method's certificate (no recovery), and the search says so.
TEST(VerifyMilp, InfeasibleNodeRelaxationsAreProven) {
  for (const short search : {SEARCH_DEPTH_FIRST, SEARCH_BEST_BOUND}) {
    lp_model* lp = build_model(2, "1 1", {{"2 2", ROW_EQ, 3}});
    set_upbo(lp, 1, 5);
    set_upbo(lp, 2, 5);
    set_int(lp, 1, TRUE);
    set_int(lp, 2, TRUE);
    set_search(lp, search);
    EXPECT_EQ(solved(lp), STAT_INFEASIBLE) << search;
    EXPECT_GT(lp->nodes_solved, 1) << search;
    EXPECT_EQ(lp->recoveries, 0) << search;
    delete_lp(lp);
  }
}

// The best-bound search's cases of the audit, each with its true answer.
struct SearchCase {
  const char* name;
  std::string objective;
  std::vector<RowText> rows;
  std::vector<double> low, up;  // per column
  Real cutoff;                  // 1e24: none
  int status;
  double optimum;
};

class BestBoundCase : public testing::TestWithParam<SearchCase> {};

TEST_P(BestBoundCase, EndsWithTheTrueAnswer) {
  const SearchCase& c = GetParam();
  lp_model* lp = build_model(static_cast<int>(c.low.size()), c.objective, c.rows, true);
  for (int j = 1; j <= lp->columns; j++) {
    set_lowbo(lp, j, c.low[j - 1]);
    set_upbo(lp, j, c.up[j - 1]);
    set_int(lp, j, TRUE);
  }
  lp->cutoff = c.cutoff;
  set_search(lp, SEARCH_BEST_BOUND);
  ASSERT_EQ(solved(lp), c.status) << c.name;
  if (c.status == STAT_OPTIMUM) {
    EXPECT_EQ(d(lp->best_solution[0]), c.optimum) << c.name << std::fixed;
    for (int j = 1; j <= lp->columns; j++) {
      const double x = d(lp->best_solution[lp->rows + j]);
      EXPECT_EQ(x, std::round(x)) << c.name << " column " << j;
    }
  }
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(
    Audit, BestBoundCase,
    testing::Values(
        // A cutoff off the objective's step must not prune the optimum 11.
        SearchCase{"cutoff_off_the_step", "1 1", {{"2 2", ROW_LE, 23}}, {0, 0}, {8, 8}, 10.5,
                   STAT_OPTIMUM, 11},
        // Fractional bounds of an integer column: [1.2, 2.8] holds 2 ...
        SearchCase{"fractional_bounds", "3 2", {{"1 1", ROW_LE, 4.5}}, {1.2, 0}, {2.8, 10}, 1e24,
                   STAT_OPTIMUM, 10},
        // ... and [1.2, 1.8] no integer at all.
        SearchCase{"empty_integer_range", "1 1", {{"1 1", ROW_LE, 4}}, {1.2, 0}, {1.8, 3}, 1e24,
                   STAT_INFEASIBLE, 0},
        // Costs near 1e9: a pruning tolerance relative to the incumbent
        // (4 units here) would keep 4000000006 (2, 2, 1) for 4000000007
        // (1, 3, 1).
        SearchCase{"large_integer_costs",
                   "1000000000 1000000001 4",
                   {{"1 1 0", ROW_LE, 4}, {"0 1 1", ROW_LE, 4}},
                   {0, 0, 0},
                   {4, 4, 1},
                   1e24,
                   STAT_OPTIMUM,
                   4000000007}),
    [](const auto& info) { return std::string(info.param.name); });
