// The Lagrangean solve on small knapsack-like models whose Lagrangean
// duals are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Columns with the given objective coefficients, each 0 <= x <= upper (no
// bound when upper is 0), integer when asked, and no rows.
lp_model* columns_model(const std::vector<Real>& costs, Real upper, bool integer, int rows = 0) {
  lp_model* lp = make_lp(rows, 0);
  for (Real c : costs) {
    std::vector<Real> column(rows + 1, 0);
    column[0] = c;
    add_column(lp, column.data());
  }
  for (int j = 1; j <= lp->columns; j++) {
    if (upper > 0) set_upbo(lp, j, upper);
    if (integer) set_int(lp, j, TRUE);
  }
  return lp;
}

void add_lag(lp_model* lp, std::vector<Real> coef, short kind, Real rh) {
  coef.insert(coef.begin(), 0);
  add_lag_con(lp, coef.data(), kind, rh);
}

std::vector<double> best_solution(const lp_model* lp) {
  return std::vector<double>(lp->best_solution.begin(), lp->best_solution.begin() + lp->sum + 1);
}

std::vector<double> objective(lp_model* lp) {
  std::vector<Real> row(lp->columns + 1);
  get_row(lp, 0, row.data());
  return std::vector<double>(row.begin() + 1, row.end());
}

// max 10x + 6y over binary x, y with x + y <= 1: the bound
// L(lambda) = lambda + max(0, 10 - lambda) + max(0, 6 - lambda) is 10 for
// every lambda in [6, 10], where the relaxation picks x = 1 alone.
TEST(LagSolve, MaximisationWhereTheBoundsMeet) {
  lp_model* lp = columns_model({10, 6}, 1, true);
  set_maxim(lp);
  add_lag(lp, {1, 1}, ROW_LE, 1);
  EXPECT_EQ(lag_solve(lp, 0, 50, FALSE), STAT_OPTIMUM);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{10, 1, 0}));
  EXPECT_NEAR(static_cast<double>(lp->lag_bound), 10, 0.001);
  EXPECT_GE(lp->lambda[0], 0);
  EXPECT_TRUE(lp->maximise);
  EXPECT_EQ(objective(lp), (std::vector<double>{10, 6}));  // restored
  delete_lp(lp);
}

// The same knapsack, minimised: min -10x - 6y.
lp_model* min_knapsack() {
  lp_model* lp = columns_model({-10, -6}, 1, true);
  add_lag(lp, {1, 1}, ROW_LE, 1);
  return lp;
}

TEST(LagSolve, MinimisationWhereTheBoundsMeetWithoutALimit) {
  // The bounds meet after 16 steps here; a limit of 0 or below never ends
  // the search early.
  for (int max_iter : {0, -1, 100}) {
    lp_model* lp = min_knapsack();
    EXPECT_EQ(lag_solve(lp, 0, max_iter, FALSE), STAT_OPTIMUM) << max_iter;
    EXPECT_EQ(best_solution(lp), (std::vector<double>{-10, 1, 0})) << max_iter;
    EXPECT_NEAR(static_cast<double>(lp->lag_bound), -10, 0.001);
    EXPECT_EQ(objective(lp), (std::vector<double>{-10, -6}));
    delete_lp(lp);
  }
  // With a limit of 5 the search stops first, after a feasible point
  // (x = y = 0, no better than the bound given) was seen.
  lp_model* lp = min_knapsack();
  EXPECT_EQ(lag_solve(lp, 0, 5, FALSE), STAT_LIMIT_FEASIBLE);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{0, 0, 0}));
  EXPECT_LT(lp->lag_bound, -10);
  delete_lp(lp);
}

// max 10x + 6y + 4z over binary x, y, z with 5x + 4y + 3z <= 8: the best
// point is 14 (x and z) but the Lagrangean bound cannot go below 14.5, so
// the bounds never meet.
lp_model* gap_knapsack() {
  lp_model* lp = columns_model({10, 6, 4}, 1, true);
  set_maxim(lp);
  add_lag(lp, {5, 4, 3}, ROW_LE, 8);
  return lp;
}

TEST(LagSolve, LimitReachedWithAFeasiblePoint) {
  lp_model* lp = gap_knapsack();
  EXPECT_EQ(lag_solve(lp, 0, 30, FALSE), STAT_LIMIT_FEASIBLE);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{10, 1, 0, 0}));
  EXPECT_GE(lp->lag_bound, 14.5 - 1e-9);  // an upper bound on the optimum 14
  EXPECT_LT(lp->lag_bound, 20);
  EXPECT_GE(lp->lambda[0], 0);
  EXPECT_EQ(objective(lp), (std::vector<double>{10, 6, 4}));
  delete_lp(lp);
}

TEST(LagSolve, LimitReachedWithoutAFeasiblePoint) {
  // The first relaxation takes all three items, weight 12.
  lp_model* lp = gap_knapsack();
  EXPECT_EQ(lag_solve(lp, 0, 1, FALSE), STAT_LIMIT_NONE);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_NEAR(static_cast<double>(lp->lag_bound), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(lp->lambda[0]), 1.9 * 1.05 * 20 / 16 * 4, 1e-9);
  delete_lp(lp);
}

// min 10x + 6y over binary x, y with x + y = 1 (or >= 1): the best point
// is y alone. The equality needs a negative multiplier to get there.
TEST(LagSolve, EqualityAndGreaterOrEqualConstraints) {
  for (short kind : {ROW_EQ, ROW_GE}) {
    lp_model* lp = columns_model({10, 6}, 1, true);
    add_lag(lp, {1, 1}, kind, 1);
    EXPECT_EQ(lag_solve(lp, 20, 100, FALSE), STAT_OPTIMUM) << kind;
    EXPECT_EQ(best_solution(lp), (std::vector<double>{6, 0, 1})) << kind;
    EXPECT_NEAR(static_cast<double>(lp->lag_bound), 6, 0.001) << kind;
    if (kind == ROW_EQ)
      EXPECT_LT(lp->lambda[0], 0);
    else
      EXPECT_GE(lp->lambda[0], 0);
    delete_lp(lp);
  }
}

// min -x - y with x, y <= 1 and x + y <= 2: the relaxation meets the
// constraint exactly, the subgradient is zero and no step can be taken.
TEST(LagSolve, ZeroSubgradientLeavesTheMultipliers) {
  lp_model* lp = columns_model({-1, -1}, 1, false);
  add_lag(lp, {1, 1}, ROW_LE, 2);
  EXPECT_EQ(lag_solve(lp, 0, 10, FALSE), STAT_OPTIMUM);
  EXPECT_EQ(lp->lambda[0], 0);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{-2, 1, 1}));
  delete_lp(lp);
  // A start bound below the optimum keeps the bounds apart; the zero
  // subgradient still moves nothing, and the limit ends the search.
  lp = columns_model({-1, -1}, 1, false);
  add_lag(lp, {1, 1}, ROW_LE, 2);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(lag_solve(lp, -5, 3, TRUE), STAT_LIMIT_FEASIBLE);
  const std::string err = GetCapturedStderr();
  GetCapturedStdout();
  EXPECT_EQ(lp->lambda[0], 0);
  EXPECT_EQ(err.find("nan"), std::string::npos) << err;
  EXPECT_NE(err.find("Step:   0.000000"), std::string::npos) << err;
  delete_lp(lp);
}

TEST(LagSolve, InfeasibleSubproblemEndsTheSearch) {
  // x + y >= 5 with x, y <= 1.
  lp_model* lp = columns_model({1, 1}, 1, false, 1);
  set_constr_type(lp, 1, ROW_GE);
  set_mat(lp, 1, 1, 1);
  set_mat(lp, 1, 2, 1);
  set_rh(lp, 1, 5);
  add_lag(lp, {1, 0}, ROW_LE, 1);
  EXPECT_EQ(lag_solve(lp, 0, 50, FALSE), STAT_INFEASIBLE);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(objective(lp), (std::vector<double>{1, 1}));
  delete_lp(lp);
}

TEST(LagSolveDeath, UnboundedSubproblemPrintsTheModifiedObjective) {
  lp_model* lp = columns_model({-1, 2}, 0, false);
  add_lag(lp, {1, 0}, ROW_LE, 1);
  EXPECT_EXIT(lag_solve(lp, 0, 10, FALSE), testing::ExitedWithCode(255),
              exactly("-1.000000 2.000000 "));
  delete_lp(lp);
}

// min -x - y, x, y <= 1, x + y <= 3: the first relaxation is feasible and
// meets the bound at once.
TEST(LagSolve, ProgressLines) {
  lp_model* lp = columns_model({-1, -1}, 1, false);
  add_lag(lp, {1, 1}, ROW_LE, 3);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(lag_solve(lp, 0, 10, TRUE), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(err,
            "Zub:   0.000000 Zlb: -999999999999999983222784.000000 Step:   1.000000 pie:   "
            "2.000000 Feas 0\n"
            "  0 SubGrad   0.000000 lambda   0.000000\n"
            "result: 0  same basis: 0\n"
            "Best feasible solution: -2.000000\n");
  // The model before and the solution after the relaxation, on standard output.
  EXPECT_EQ(out,
            "problem name: unnamed\n"
            "          Var[  1] Var[  2] \n"
            "Minimize     -1.00    -1.00 \n"
            "Type          Real     Real \n"
            "upbo          1.00     1.00 \n"
            "lowbo         0.00     0.00 \n"
            "lag[  0]      1.00     1.00 <=     3.00\n"
            "Value of objective function:               -2\n"
            "Var [   1]                 1\n"
            "Var [   2]                 1\n");
  delete_lp(lp);

  // From 20 rows plus columns on, the model and solution are not printed.
  lp = columns_model({-1, -1}, 1, false, 18);
  add_lag(lp, {1, 1}, ROW_LE, 3);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(lag_solve(lp, 0, 10, TRUE), STAT_OPTIMUM);
  const std::string err_big = GetCapturedStderr();
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(err_big, err);
  delete_lp(lp);
}

// The relaxations run one after the other on the stored basis; the model's
// own objective comes back afterwards and a plain solve gives its optimum.
TEST(LagSolve, ModelIsUsableAfterwards) {
  lp_model* lp = gap_knapsack();
  lag_solve(lp, 0, 10, FALSE);
  EXPECT_EQ(objective(lp), (std::vector<double>{10, 6, 4}));
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(best_solution(lp), (std::vector<double>{20, 1, 1, 1}));
  delete_lp(lp);
}

}  // namespace
