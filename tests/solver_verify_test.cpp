// The checks every verdict passes before it leaves solve: the solver's own
// certificates (duals, Farkas rows, rays) accepted where they prove the
// verdict, planted wrong ones rejected, and the models of the audit whose
// wrong answers the checks now stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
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
lp_model* small_lp() { return build_model(2, "1 2", {{"1 -1", ROW_GE, 1}, {"1 1", ROW_LE, 3}}); }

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

// The point's rows as the caller reads them, a.x of each row (the objective
// in row 0) in the row's own sign, whether the dual method forms them from
// the check's sums or otherwise; and the check's sums themselves, in the
// stored sign (a >= row and a maximised objective negated).
TEST(VerifyOptimum, RowsOfThePointAreTheirActivitiesInEitherSign) {
  // Maximise 3x + 2y + z: x + y + z <= 4, 2x - y >= -1, x + 3z = 2.
  lp_model* lp = build_model(
      3, "3 2 1", {{"1 1 1", ROW_LE, 4}, {"2 -1 0", ROW_GE, -1}, {"1 0 3", ROW_EQ, 2}}, true);
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  const std::vector<Real> x = best(lp), y = duals(lp);
  const int r = lp->rows;
  const Real cx = x[r + 1], cy = x[r + 2], cz = x[r + 3];
  const Real rows[] = {3 * cx + 2 * cy + cz, cx + cy + cz, 2 * cx - cy, cx + 3 * cz};
  for (int i = 0; i <= r; i++) EXPECT_EQ(d(x[i]), d(rows[i])) << "row " << i;
  EXPECT_NEAR(d(x[0]), 10, 1e-9);

  std::vector<Real> activity(r + 1, -7);
  ASSERT_TRUE(verify_optimum(x.data(), y.data(), Orig_upbo, Orig_lowbo, activity.data()));
  const Real sign[] = {0, 1, -1, 1};  // the >= row is stored negated
  for (int i = 1; i <= r; i++) EXPECT_EQ(d(activity[i]), d(sign[i] * rows[i])) << "row " << i;
  EXPECT_EQ(d(activity[0]), -7);  // row 0 is not the check's to write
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
  ASSERT_TRUE(factor_farkas(Verdict_variable, y.data()) || (factor_phase_farkas(y.data()), true));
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
    set_presolve(lp, FALSE);  // which would prove it from the row alone, with no node
    set_cuts(lp, FALSE);      // a Gomory cut of the root would leave no integer point either
    EXPECT_EQ(solved(lp), STAT_INFEASIBLE) << search;
    EXPECT_GT(lp->nodes_solved, 1) << search;
    EXPECT_EQ(lp->recoveries, 0) << search;
    delete_lp(lp);
  }
}

// Maximise x + y where 2x - 2z = r, x and z integers, y unbounded above:
// the relaxation is unbounded either way, but with r = 1 no integer point
// exists, so the model is infeasible; with r = 2 it is unbounded. Both
// searches, and with the row's integer columns made continuous the
// relaxation's verdict stands.
TEST(VerifyMilp, UnboundedRelaxationIsAnUnboundedModelOnlyWithAnIntegerPoint) {
  struct Case {
    double r;
    bool integers;
    int status;
  };
  for (const Case c : {Case{1, true, STAT_INFEASIBLE}, Case{2, true, STAT_UNBOUNDED},
                       Case{1, false, STAT_UNBOUNDED}})
    for (const short search : {SEARCH_DEPTH_FIRST, SEARCH_BEST_BOUND}) {
      lp_model* lp = build_model(3, "1 1 0", {{"2 0 -2", ROW_EQ, c.r}}, true);
      set_int(lp, 1, c.integers);
      set_int(lp, 3, c.integers);
      set_search(lp, search);
      EXPECT_EQ(solved(lp), c.status) << "r " << c.r << " search " << search;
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

INSTANTIATE_TEST_SUITE_P(Audit, BestBoundCase,
                         testing::Values(
                             // A cutoff off the objective's step must not prune the optimum 11.
                             SearchCase{"cutoff_off_the_step",
                                        "1 1",
                                        {{"2 2", ROW_LE, 23}},
                                        {0, 0},
                                        {8, 8},
                                        10.5,
                                        STAT_OPTIMUM,
                                        11},
                             // Fractional bounds of an integer column: [1.2, 2.8] holds 2 ...
                             SearchCase{"fractional_bounds",
                                        "3 2",
                                        {{"1 1", ROW_LE, 4.5}},
                                        {1.2, 0},
                                        {2.8, 10},
                                        1e24,
                                        STAT_OPTIMUM,
                                        10},
                             // ... and [1.2, 1.8] no integer at all.
                             SearchCase{"empty_integer_range",
                                        "1 1",
                                        {{"1 1", ROW_LE, 4}},
                                        {1.2, 0},
                                        {1.8, 3},
                                        1e24,
                                        STAT_INFEASIBLE,
                                        0},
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
                                        4000000007},
                             // ... and with a cutoff half a unit below that optimum.
                             SearchCase{"large_integer_costs_and_a_cutoff",
                                        "1000000000 1000000001 4",
                                        {{"1 1 0", ROW_LE, 4}, {"0 1 1", ROW_LE, 4}},
                                        {0, 0, 0},
                                        {4, 4, 1},
                                        4000000006.5,
                                        STAT_OPTIMUM,
                                        4000000007},
                             // A model presolve fixes whole (x = 3, y = 4), its value
                             // near 1e10 half a unit better than the cutoff.
                             SearchCase{"fixed_by_presolve_near_a_cutoff",
                                        "2000000001 1000000000",
                                        {{"1 0", ROW_LE, 3}, {"0 1", ROW_LE, 4}},
                                        {0, 0},
                                        {3, 4},
                                        10000000002.5,
                                        STAT_OPTIMUM,
                                        10000000003}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random models of twelve orders of magnitude (bench/random_compare.py), in
// fixed-column MPS.
lp_model* read_mps_text(const char* text) {
  FILE* in = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
  testing::internal::CaptureStderr();  // the reader's note on the free column
  lp_model* lp = read_mps(in, FALSE);
  testing::internal::GetCapturedStderr();
  std::fclose(in);
  return lp;
}

// A model of 9 columns whose relaxation the specified method cannot
// finish: the recovery path once handed the same basis back and forth
// between its two phases (each fresh factor leaving a column out as
// dependent) until its 85000-step budget ran out; now its verdict stands on
// the factor as it is after a few such rounds, and the check proves it.
const char* const kBudgetModel = R"(NAME          RANDOM
ROWS
 N  COST
 G  R1
 L  R2
 G  R3
 E  R4
 G  R5
 L  R6
 L  R7
 L  R8
 E  R9
 G  R10
COLUMNS
    X1        COST      -99.60487971
    X1        R1        14117.071878
    X1        R2        -54.91548182
    X1        R3         4.31734e-05
    X1        R4        4.433763e-06
    X1        R7        -49767.32746
    X1        R8         0.000139268
    X2        COST      0.6055470532
    X2        R1        0.0002529549
    X2        R2        -4191.508374
    X2        R4        0.6421185833
    X2        R5        -0.834639274
    X2        R6        0.0725426085
    X2        R7        144.80962831
    X2        R8        24.670423298
    X3        COST      -3198.161723
    X3        R1        -5742.027366
    X3        R3        0.0011072835
    X3        R8        -8.58055e-05
    X3        R10       9.799192e-06
    X4        R1        14657.517837
    X4        R2        23707.581715
    X4        R7        1.377044e-06
    X4        R8        1.0106609472
    X4        R10       0.2695315895
    X5        COST      0.0001347791
    X5        R2         4997.422738
    X5        R3        293.10636966
    X5        R4          127634.256
    X5        R5        -398153.6717
    X5        R8        -0.007189849
    X5        R9        -12.42178066
    X5        R10       -0.001430982
    X6        COST      -1.959541641
    X6        R3        210.93654511
    X6        R4        6093.4229969
    X6        R6        0.0842696174
    X6        R7        3449.0594747
    X6        R10       12.136855453
    X7        COST       -167.458598
    X7        R2        -8.29723e-05
    X7        R4        6.4553788839
    X7        R5        -0.383015505
    X7        R6        218038.93917
    X7        R8         3021.477325
    X7        R9        -23.76662754
    X7        R10        0.681888839
    X8        COST      -0.025058141
    X8        R2        5878.7617167
    X8        R3        0.0038717308
    X8        R4        0.3886395986
    X8        R6        139663.89296
    X8        R8        -1418.616782
    X8        R10       0.0020456316
    X9        COST      194.47627543
    X9        R1        10.269329319
    X9        R2        -25.03289895
    X9        R5        -24333.32299
    X9        R6        1.431093e-05
    X9        R7        -4.89131e-06
RHS
    RHS       R1        72943.908214
    RHS       R2        95613.654492
    RHS       R3        896.34356512
    RHS       R4         231654.8041
    RHS       R5        -809311.4528
    RHS       R6        1046617.4017
    RHS       R7        -143118.0753
    RHS       R8         10412.17922
    RHS       R9        -107.6182032
    RHS       R10       27.681593881
BOUNDS
 UP BND       X2        1.6546126667
 UP BND       X3        4.3730247361
ENDATA
)";

TEST(VerifyRecovery, TinyModelEndsWithinFewSteps) {
  lp_model* lp = read_mps_text(kBudgetModel);
  ASSERT_NE(lp, nullptr);
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  EXPECT_NEAR(d(lp->best_solution[0]), -1575947085, 1);
  EXPECT_EQ(lp->recoveries, 1);
  EXPECT_LT(lp->recovery_iterations, 200);
  delete_lp(lp);
}

// Unbounded, by the ray x3 = 0.0103864, X5 = -0.000235822 (X5 free, its
// negative half X5_ rising), which keeps every row and lowers the objective
// by 1.34e-7 per unit: a fall that a dual tolerance of 1e-7 calls zero, as
// the peers do (they report an optimum of -0.139).
const char* const kSlowRay = R"(NAME          RANDOM
ROWS
 N  COST
 G  R1
 G  R2
 L  R3
 L  R4
 E  R5
COLUMNS
    X1        COST      43323.512513
    X1        R1        -95053.21767
    X1        R2        1476.7161865
    X1        R3        25.051758076
    X2        COST      0.0001049043
    X2        R2        47.796750217
    X2        R3        0.0128020701
    X3        COST      -1.27348e-05
    X3        R1        186876.55776
    X3        R2        96.280120391
    X3        R3        -422893.5123
    X3        R4        -0.023474053
    X3        R5        -5121.317554
    X4        COST      0.0005943513
    X4        R2        6.639314e-05
    X4        R4        288.54349171
    X4        R5        -5.32012e-05
    X5        COST      7.347636e-06
    X5        R1        1.152114e-06
    X5        R3        -80.69028899
    X5        R5        -225559.3885
    X6        COST      5.378788e-05
    X6        R2        156710.64688
    X6        R4        -3.14368e-05
    X6        R5        2.0688378469
    X7        COST      0.1184762107
    X7        R1        -0.000285005
    X7        R4        270670.69158
    X8        COST      7542.6793143
    X8        R1        2730.6031838
    X8        R2        -12.70469142
    X8        R3        -0.000728776
    X8        R5        1.022723e-05
RHS
    RHS       R1        6698.0731359
    RHS       R2        435479.10502
    RHS       R3        -36060.98054
    RHS       R4        787017.34959
    RHS       R5         -742267.711
BOUNDS
 UP BND       X2        5.9045715679
 FR BND       X5
 LO BND       X7         -1.17596498
ENDATA
)";

// Either answer stands within the tolerances: the ray by its check, the
// optimum because a reduced cost of 1.34e-7 against terms near 0.1 is the
// rounding of a zero to the dual check too. Whichever the solver gives is
// proven; the ray, built by hand, is a proof of its own.
TEST(VerifyUnboundedness, SlowRayOfAWideModelIsProven) {
  lp_model* lp = read_mps_text(kSlowRay);
  ASSERT_NE(lp, nullptr);
  const int status = solved(lp);
  if (status == STAT_OPTIMUM)
    EXPECT_NEAR(d(lp->best_solution[0]), -0.1391513202, 1e-6);
  else
    EXPECT_EQ(status, STAT_UNBOUNDED);
  std::vector<Real> ray(lp->sum + 1, 0);
  auto column = [lp](const char* name) {
    for (int j = 1; j <= lp->columns; j++)
      if (lp->col_names[j] == name) return lp->rows + j;
    return 0;
  };
  ASSERT_GT(column("X3"), 0);
  ASSERT_GT(column("X5_"), 0);
  ray[column("X3")] = 0.0103864;
  ray[column("X5_")] = Real(0.0103864) * 5121.317554 / 225559.3885;  // the equality row holds
  std::vector<Real> point = best(lp);
  if (status != STAT_OPTIMUM) construct_solution(point.data());
  EXPECT_TRUE(verify_unboundedness(point.data(), ray.data(), Orig_upbo, Orig_lowbo));
  ray[column("X5_")] = 0;  // x3 alone breaks the equality row
  EXPECT_FALSE(verify_unboundedness(point.data(), ray.data(), Orig_upbo, Orig_lowbo));
  delete_lp(lp);
}

// The specified method's optimum (-7877572.2) misses a row by far more than
// the check allows; the recovery path ends at the optimum the peers give
// (the careful simplex on its own first calls the model unbounded along a
// ray that a row stops after all, a pivot below its ratio test's tolerance,
// and needs its second run, taking such pivots).
const char* const kStoppedRay = R"(NAME          RANDOM
ROWS
 N  COST
 G  R1
 L  R2
 E  R3
 E  R4
COLUMNS
    X1        COST      1.007483e-05
    X1        R1        1.707725e-06
    X1        R2        1732.6483583
    X2        COST       1.02163e-05
    X2        R1         1424.115979
    X3        COST      249618.45847
    X3        R2        -5749.616345
    X3        R3        0.1815113807
    X4        COST      0.0064218866
    X4        R1        761607.16064
    X4        R2        28769.515442
    X4        R3        -6.20563e-05
    X5        COST       1.935351041
    X5        R3        20.700678242
    X5        R4        1.616715e-06
    X6        COST      2.252258e-06
    X6        R4        762183.95912
    X7        COST      -0.001079115
    X7        R1        3192.4108744
    X7        R2        0.0001851839
    X7        R3        -6.10117e-05
    X7        R4        -1.86611e-05
    X8        COST      -1.51014e-05
    X8        R1        -0.001379766
    X8        R2        0.0096738611
    X8        R3        -0.019936768
    X8        R4        -296.8462968
    X9        COST      -1.38291e-06
    X9        R1        -0.001598661
    X9        R2        187.51006675
    X9        R3        41.948127987
    X9        R4         1.63736e-05
    X10       COST      -2.30831e-05
    X10       R1        79262.055213
    X10       R3        5.343983e-06
    X10       R4        5.109131e-05
    X11       COST      0.1476707329
    X11       R1        -0.014711205
    X11       R2        0.0001317874
    X11       R4        0.1473264862
    X12       COST      2.629969e-06
    X12       R1        0.0011009987
    X12       R2        -39130.95549
RHS
    RHS       R1        2012343.9049
    RHS       R2        550.67202747
    RHS       R3        95.074242542
    RHS       R4        547547.21433
BOUNDS
 LO BND       X1        -4.448842777
 FR BND       X2
 UP BND       X6        4.6112359806
 LO BND       X11        -3.50658764
 UP BND       X12       4.5164051691
ENDATA
)";

TEST(VerifyRecovery, RayStoppedByASmallPivotIsSolvedAgain) {
  lp_model* lp = read_mps_text(kStoppedRay);
  ASSERT_NE(lp, nullptr);
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  EXPECT_NEAR(d(lp->best_solution[0]), -7881003.843, 1e-3);
  EXPECT_GE(lp->recoveries, 1);
  delete_lp(lp);
}

// Wrong optima of wide-range random models that passed every check of a
// single number: what the reduced costs could still move the objective by
// decides (verify_optimum's effect on the objective), and the careful path
// that re-solves such a model prices a slack in its row's units.
struct WideOptimumCase {
  const char* name;
  const char* mps;
  short method;
  double optimum;  // rational arithmetic's
};
void PrintTo(const WideOptimumCase& c, std::ostream* os) { *os << c.name; }

// The dual method ended at 32.5257 with R2's dual 3.9e-11 of the wrong
// sign: a rounding to a row of coefficients near 1e6, but the slack it
// prices can grow to 3e12 (C3 to 1.2e7) and the objective falls to -93.96.
const char* const kWrongSignSlack = R"(NAME          RANDOM
ROWS
 N  OBJ
 E  R1
 L  R2
 E  R3
COLUMNS
    C1        OBJ       8.0271834291
    C1        R2        -689704.6397
    C1        R3        -45.67211746
    C2        OBJ       0.0003300258
    C2        R1        8.491056e-06
    C2        R2        36.375511156
    C2        R3        1.099949e-06
    C3        OBJ       -9.77881e-06
    C3        R2        -267790.7606
    C3        R3        -3.98037e-06
    C4        R1        881762.30378
    C4        R2        0.0480393336
RHS
    RHS       R1        261869.46487
    RHS       R2        -3752912.982
    RHS       R3        -185.0650154
BOUNDS
 LO BND       C1                   3
 UP BND       C1                  13
 FX BND       C2                  -2
 LO BND       C3                   2
 UP BND       C4                   9
ENDATA
)";

// The specified method ended at -8990.9534, below the optimum -8990.8813:
// its point misses R2, R3 and R9 by about 1e-9 of their terms, within the
// row check, but R3's dual of 154 turns that into 0.06 of objective, with
// reduced costs of 6e-4 on basic columns 157 units from their bounds.
const char* const kMissedRowsPaid = R"(NAME          RANDOM
ROWS
 N  OBJ
 L  R1
 E  R2
 G  R3
 L  R4
 L  R5
 G  R6
 G  R7
 G  R8
 E  R9
 G  R10
COLUMNS
    C1        OBJ       -3.793634601
    C1        R1        385.11288865
    C1        R2         397.2604536
    C1        R3        756355.68524
    C1        R6        -0.000578192
    C1        R8        -0.049685606
    C1        R9        937.66505726
    C2        OBJ       41.200704248
    C2        R1        8.9410630726
    C2        R2        0.0003804938
    C2        R7        -4.53311e-05
    C2        R9        35.068235076
    C3        OBJ       -5.93051e-06
    C3        R3          -4.009e-06
    C3        R4        -541280.9594
    C3        R6         636351.0955
    C3        R7        -4.78141e-06
    C3        R9         0.998105724
    C4        OBJ       -3.27413e-06
    C4        R1        0.0093210952
    C4        R2        -21093.84604
    C4        R4        8.0477030797
    C4        R5        -0.000787203
    C4        R6        0.6717502073
    C4        R7        7.748358e-05
    C4        R8        -419365.3553
    C5        OBJ       -0.926130871
    C5        R2        -7590.431601
    C5        R3        -0.006040572
    C5        R5        -0.436229044
    C5        R6        -0.005661269
    C5        R8        0.4908532712
    C5        R9        -0.011511649
    C6        OBJ       9125.8353248
    C6        R3        -7.520626303
    C6        R5        -412.6328378
    C6        R8        -4.298412201
    C6        R10       821507.65621
    C7        OBJ       1.479498e-05
    C7        R1        2.2825275231
    C7        R2         96293.94491
    C7        R3        -7.08368e-05
    C7        R4        17131.165275
    C7        R5        -709625.6612
    C7        R6        -698296.2916
    C7        R7        233.79854945
    C7        R9         -9772.56093
    C8        R4        587772.46667
    C8        R7        547.76444406
    C8        R8        0.0079916032
RHS
    RHS       R1        -888.1484387
    RHS       R2        264864.34821
    RHS       R3        -2269059.536
    RHS       R4        -130039.9504
    RHS       R5         -396555.043
    RHS       R6        -837539.2066
    RHS       R7        677.43703253
    RHS       R8        -1308283.666
    RHS       R9        -36057.42592
    RHS       R10       -1173226.957
RANGES
    RNG       R1        1727.3498746
    RNG       R3        2748412.3171
    RNG       R5        2738902.6145
BOUNDS
 FX BND       C1                  -3
 LO BND       C2                   3
 UP BND       C2                   8
 FX BND       C4                   3
 FX BND       C6                  -1
 UP BND       C7                   8
ENDATA
)";

// An optimum of -8.6e-5 with every costed column at 0 but one: the
// complementary slackness leaves a gap of 1.3e-11, the rounding of costs
// up to 7.6e4, which a gap relative to the objective's own tiny terms
// took for a better point: the specified method, and the careful path
// behind it, ended in numerical failure.
const char* const kTinyObjective = R"(NAME          RANDOM
ROWS
 N  OBJ
 L  R1
 G  R2
 G  R3
COLUMNS
    C1        OBJ       6.242991e-06
    C1        R1        0.0312835445
    C1        R3        -526.9753636
    C2        OBJ       25826.710463
    C3        OBJ       3633.6136219
    C3        R1        -0.000667578
    C3        R3        -0.013979012
    C4        R2         0.007396178
    C4        R3        46.973876585
    C5        OBJ       76456.970162
    C5        R2        -0.000130855
    C6        OBJ       -1.79381e-05
    C6        R1        0.0418315677
    C6        R2        -20711.53522
    C7        OBJ                  0
RHS
    RHS       R1        1.6309681831
    RHS       R2        -98862.84004
    RHS       R3        -1122.741522
RANGES
    RNG       R3         1807.237636
BOUNDS
 UP BND       C2                   8
 UP BND       C3                   8
 LO BND       C4                  -5
 UP BND       C4                  -3
 FX BND       C5                   0
 UP BND       C7                   6
ENDATA
)";

class WideOptimum : public testing::TestWithParam<WideOptimumCase> {};

TEST_P(WideOptimum, ReachesTheTrueOptimum) {
  lp_model* lp = read_mps_text(GetParam().mps);
  ASSERT_NE(lp, nullptr);
  set_lp_method(lp, GetParam().method);
  ASSERT_EQ(solved(lp), STAT_OPTIMUM);
  const double optimum = GetParam().optimum;
  EXPECT_NEAR(d(lp->best_solution[0]), optimum, 1e-6 * std::fabs(optimum));
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(
    Audit, WideOptimum,
    testing::Values(WideOptimumCase{"wrong_sign_slack_dual", kWrongSignSlack, LP_METHOD_DUAL, -93.96309185},
                    WideOptimumCase{"wrong_sign_slack_specified", kWrongSignSlack, LP_METHOD_SPECIFIED,
                                    -93.96309185},
                    WideOptimumCase{"missed_rows_paid_specified", kMissedRowsPaid, LP_METHOD_SPECIFIED,
                                    -8990.881272},
                    WideOptimumCase{"missed_rows_paid_dual", kMissedRowsPaid, LP_METHOD_DUAL,
                                    -8990.881272},
                    WideOptimumCase{"tiny_objective_specified", kTinyObjective, LP_METHOD_SPECIFIED,
                                    -8.56243197e-05},
                    WideOptimumCase{"tiny_objective_dual", kTinyObjective, LP_METHOD_DUAL,
                                    -8.56243197e-05}),
    [](const auto& info) { return std::string(info.param.name); });

// Infeasible in rational arithmetic by 7e-12 of the certificate's terms
// (C5 fixed at -1 against R5 and R7; the rounding of twelve-digit numbers):
// the coarse reading of a Farkas certificate cannot prove it, and every
// method ended in numerical failure; the finer one proves the verdict.
const char* const kInfeasibleByAHair = R"(NAME          RANDOM
ROWS
 N  OBJ
 L  R1
 L  R2
 G  R3
 G  R4
 L  R5
 G  R6
 L  R7
 G  R8
 L  R9
COLUMNS
    C1        R1        -0.424807609
    C2        OBJ       0.0008032828
    C2        R1         -96638.9904
    C2        R6        716691.80529
    C3        OBJ       7.7400325983
    C3        R1        -3.805569252
    C3        R4        3.7962416725
    C3        R5        -0.000812913
    C3        R8        370.40668378
    C3        R9        8846.7710804
    C4        OBJ       -483724.4146
    C4        R1         971.3803711
    C4        R2        -5.78268e-06
    C4        R3        9756.7431464
    C4        R5        -42.16583431
    C4        R8          52.1042952
    C5        OBJ       -25439.50524
    C5        R1        0.0007852167
    C5        R3          0.47581168
    C5        R4        430.51049735
    C5        R5        -25247.27019
    C5        R7        91529.270247
    C5        R8        15317.752761
RHS
    RHS       R1         -401667.004
    RHS       R2        0.6323122607
    RHS       R3        49075.615945
    RHS       R4        -754.2495014
    RHS       R5         91389.06002
    RHS       R6        3583459.0265
    RHS       R7        53792.810549
    RHS       R8        -13877.73479
    RHS       R9        27543.266415
RANGES
    RNG       R1        166486.02342
    RNG       R2        1.6297707649
    RNG       R6          2178092.89
    RNG       R7        369491.81539
    RNG       R8        38828.486804
    RNG       R9        28529.661341
BOUNDS
 UP BND       C1                   1
 FX BND       C2                   5
 LO BND       C3                   1
 UP BND       C4                   6
 FX BND       C5                  -1
ENDATA
)";

TEST(VerifyInfeasibility, ContradictionAtTheRoundingOfTheDataIsProven) {
  for (const short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = read_mps_text(kInfeasibleByAHair);
    ASSERT_NE(lp, nullptr);
    set_lp_method(lp, method);
    EXPECT_EQ(solved(lp), STAT_INFEASIBLE) << "method " << method;
    delete_lp(lp);
  }
}

// Unbounded (C5 with C1 rising), but neither the dual method nor the
// careful path behind it proves it: the one leaves it without a verdict,
// the other calls it infeasible on a certificate that proves nothing. The
// specified simplex, tried last where both fail, proves the ray.
const char* const kUnprovenRay = R"(NAME          RANDOM
ROWS
 N  OBJ
 L  R1
 G  R2
 L  R3
 G  R4
 E  R5
 G  R6
 E  R7
 G  R8
COLUMNS
    C1        OBJ       -658.9719977
    C1        R2        -69.03716737
    C1        R6        -0.000167431
    C1        R7         0.000591138
    C1        R8        0.5121733154
    C2        OBJ       0.0084721655
    C2        R4        0.2621776853
    C2        R5        -607.1029476
    C2        R7        -0.000159779
    C3        R6        1.530743e-05
    C3        R8        9.6465870251
    C4        OBJ       1.087982e-06
    C4        R1        0.8492652583
    C4        R3        -95701.45324
    C4        R5        2.212165e-06
    C4        R7        -31341.41443
    C4        R8        -0.004425096
    C5        OBJ       -9.371604052
    C5        R2          0.00091982
    C5        R4        3.739849e-05
    C5        R6        16670.059304
RHS
    RHS       R1        4.4190713261
    RHS       R3        -382805.8129
    RHS       R4        0.4682279173
    RHS       R5        -1084.236235
    RHS       R6        -1.075789597
    RHS       R7         -125365.658
    RHS       R8        -41.24323256
RANGES
    RNG       R3         120278.3491
BOUNDS
 LO BND       C1                  -1
 UP BND       C2                   2
 LO BND       C3                  -5
 FX BND       C4                   4
ENDATA
)";

TEST(VerifyRecovery, SpecifiedSimplexProvesWhatTheDualMethodAndTheCarefulPathCannot) {
  for (const short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = read_mps_text(kUnprovenRay);
    ASSERT_NE(lp, nullptr);
    set_lp_method(lp, method);
    EXPECT_EQ(solved(lp), STAT_UNBOUNDED) << "method " << method;
    EXPECT_EQ(lp->recovery_failures, 0);
    delete_lp(lp);
  }
}

// Bounded, at -11441679.48: C4 rises (to 9.2e9) while C5 gives way in R3
// by 6.7e-11 a unit, an entry of the ray within kRayNegligible of its
// largest; C5's bound stops the ray after a fall of 1.1e7. Checked on the
// rows with that entry (as it must be, or a row it balances is missed) but
// without asking how far the ray runs before that bound, this passed for
// an unbounded LP.
const char* const kRayStoppedFarOut = R"(NAME          RANDOM
ROWS
 N  OBJ
 G  R1
 G  R2
 E  R3
COLUMNS
    C1        OBJ       -0.430550847
    C1        R1        -0.534324485
    C2        OBJ       2.2651586035
    C2        R1        -112.2900014
    C3        OBJ       -0.335022238
    C3        R2        -98.66139912
    C4        R1        -0.061440238
    C4        R3        5.449873e-05
    C5        OBJ       -9.34498e-06
    C5        R3        812252.12349
RHS
    RHS       R1        -349.4548409
    RHS       R2        -678.7365318
    RHS       R3        503112.91997
RANGES
    RNG       R1        567.50337168
BOUNDS
 FX BND       C1                   1
 FR BND       C2
 LO BND       C3                  -7
 LO BND       C4                   1
 UP BND       C5                   1
ENDATA
)";

TEST(VerifyUnboundedness, RayThatABoundStopsFarOutIsNoProof) {
  for (const short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = read_mps_text(kRayStoppedFarOut);
    ASSERT_NE(lp, nullptr);
    set_lp_method(lp, method);
    ASSERT_EQ(solved(lp), STAT_OPTIMUM) << "method " << method;
    EXPECT_NEAR(d(lp->best_solution[0]), -11441679.48, 0.01);
    delete_lp(lp);
  }
}

// Unbounded in rational arithmetic (the peers agree), but the specified
// method's Farkas row has a margin of 1e-11 of its terms, with a g_j of
// 4e-20 of its own at C4's infinite upper bound: taken for a zero, it made
// the LP "infeasible", though C4 need only rise a finite way to close the
// gap.
const char* const kNearlyZeroAtInfinity = R"(NAME          RANDOM
ROWS
 N  OBJ
 E  R1
 L  R2
 E  R3
 E  R4
 G  R5
 E  R6
 L  R7
 E  R8
 G  R9
COLUMNS
    C1        OBJ       -6.66483e-06
    C1        R1        0.0782740453
    C1        R3        -0.001680012
    C1        R4        7.165455e-06
    C1        R7        0.3623660295
    C1        R8        -0.000807757
    C1        R9        49985.071248
    C2        R1        -0.001781667
    C2        R2        -7.36302e-05
    C2        R4          -8675.2988
    C2        R5        8752.5756069
    C2        R6        880239.93235
    C2        R8        7776.3149391
    C2        R9        -0.037659479
    C3        OBJ       4.8445075481
    C3        R1        -0.000420489
    C3        R2        0.0011724536
    C3        R3        -6.85265e-05
    C3        R4        36246.634044
    C4        OBJ       -340.7695208
    C4        R2        6820.7760817
    C4        R3        -0.001602204
    C4        R4         182.5320359
    C4        R5        6.6444869725
    C4        R7        49261.782458
    C4        R8        9.4476848326
    C5        OBJ       -893.8672632
    C5        R4        -38.27151384
    C5        R5        0.0889048509
    C5        R7        0.0005289096
    C5        R8        0.1464670581
    C6        OBJ       0.0096191912
    C6        R1        -0.382646792
    C6        R8         -1.8282e-06
    C6        R9        -2.29869e-05
    C7        OBJ       -0.018729886
    C7        R2        -0.005586477
    C7        R9        911.35858063
RHS
    RHS       R1        -2.424451776
    RHS       R2        22343.560046
    RHS       R3        -0.009991489
    RHS       R4        56921.647207
    RHS       R5        -25663.56914
    RHS       R6        -2043030.945
    RHS       R7        161373.19235
    RHS       R8        -18017.60509
    RHS       R9        -10665.29768
RANGES
    RNG       R5         29609.56256
BOUNDS
 LO BND       C1                   2
 FR BND       C2
 FX BND       C3                   1
 LO BND       C4                   3
 UP BND       C5                   2
 LO BND       C6                   1
 UP BND       C6                  10
 FR BND       C7
ENDATA
)";

TEST(VerifyInfeasibility, NoCombinedColumnAtAnInfiniteBoundPassesAsZeroInTheFineReading) {
  lp_model* lp = read_mps_text(kNearlyZeroAtInfinity);
  ASSERT_NE(lp, nullptr);
  EXPECT_NE(solved(lp), STAT_INFEASIBLE);
  delete_lp(lp);
  lp = read_mps_text(kNearlyZeroAtInfinity);
  set_lp_method(lp, LP_METHOD_DUAL);
  EXPECT_EQ(solved(lp), STAT_UNBOUNDED);
  delete_lp(lp);
}

// Unbounded (C1 falling, C5 rising by 2e8 a unit to keep R1), but the
// specified method stopped at -0.538 with C5's reduced cost -3.5e-10
// pointing at its infinite upper bound: all of its terms, yet below the
// dual floor, and weighed by C5's own value of 3 it moved the objective by
// nothing. Weighed by how far C5 must go to change a row it enters by that
// row's own size (7.6e6), it is 0.5% of the objective.
const char* const kWrongSignTinyColumn = R"(NAME          RANDOM
ROWS
 N  OBJ
 L  R1
 G  R2
 L  R3
COLUMNS
    C1        OBJ       0.0724320473
    C1        R1        -579.6136279
    C2        OBJ       168.28932776
    C2        R2        -66095.85706
    C3        OBJ       4.149606e-06
    C3        R1        0.2559719004
    C4        OBJ       -0.000794533
    C4        R1        1.380907e-06
    C5        R1         -2.8088e-06
    C5        R2        0.0422426545
    C6        OBJ       -0.021749766
    C6        R1        -0.252291925
    C7        R3        2589.8133843
    C8        OBJ       5.249204e-05
    C8        R1        0.0006086423
    C8        R2        -37592.87187
    C8        R3        -0.000282376
    C9        OBJ       -0.007369868
    C9        R3        -8.433520816
    C10       OBJ        3.153198186
    C11       OBJ                  0
    C12       OBJ                  0
    C13       OBJ       7.982163e-06
    C13       R3        -372422.2926
RHS
    RHS       R1        3560.6944019
    RHS       R2        -319511.4096
    RHS       R3        306213.04326
RANGES
    RNG       R3        1693166.0488
BOUNDS
 FR BND       C1
 UP BND       C2                   2
 UP BND       C3                   5
 LO BND       C4                  -1
 UP BND       C4                   7
 LO BND       C5                  -3
 UP BND       C6                   1
 UP BND       C7                   4
 LO BND       C8                   3
 UP BND       C8                  11
 UP BND       C9                   9
 UP BND       C10                  2
 UP BND       C11                  9
 UP BND       C12                  4
ENDATA
)";

TEST(VerifyOptimum, WrongSignAtAnInfiniteBoundIsWeighedByHowFarItsColumnCanGo) {
  for (const short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = read_mps_text(kWrongSignTinyColumn);
    ASSERT_NE(lp, nullptr);
    set_lp_method(lp, method);
    EXPECT_EQ(solved(lp), STAT_UNBOUNDED) << "method " << method;
    delete_lp(lp);
  }
}
