// The simplex driver on models worked out by hand: both phases, bound
// flips in each, the dual shift, signs of activities and duals, infeasible
// and unbounded models, a model without rows, and the zero-pivot paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver_fixtures.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

struct HandCase {
  const char* what;
  int columns;
  const char* objective;
  std::vector<RowText> rows;
  bool maximise;
  std::vector<std::pair<int, double>> upper;  // column, bound
  int status;
  int iterations;
  std::vector<double> best;   // objective, activities, columns
  std::vector<double> duals;  // rows 1..
};

const Real kInf = 1e24;

std::vector<HandCase> hand_cases() {
  return {
      // max 3x + 2y: x runs into its bound 3 (a primal flip), y enters at 1.
      {"feasible start, primal flip, column at its upper bound",
       2,
       "3 2",
       {{"1 1", ROW_LE, 4}, {"1 3", ROW_LE, 7}},
       true,
       {{1, 3}},
       STAT_OPTIMUM,
       2,
       {11, 4, 6, 3, 1},
       {2, 0}},
      // min 2x + 3y, x + y >= 2: one dual pivot reaches the optimum x = 2.
      {"infeasible start, dual phase",
       2,
       "2 3",
       {{"1 1", ROW_GE, 2}, {"1 -1", ROW_LE, 4}},
       false,
       {},
       STAT_OPTIMUM,
       1,
       {4, 2, 2, 2, 0},
       {2, 0}},
      // min -x - 2y over 1 <= x + y <= 3: the dual phase prices with the
      // shift -2, the primal phase then moves to y = 3.
      {"dual phase with Extrad, then primal",
       2,
       "-1 -2",
       {{"1 1", ROW_GE, 1}, {"1 1", ROW_LE, 3}},
       false,
       {},
       STAT_OPTIMUM,
       2,
       {-6, 3, 3, 0, 3},
       {0, -2}},
      // min x + 2y, x + y = 3, x <= 2.
      {"equality row",
       2,
       "1 2",
       {{"1 1", ROW_EQ, 3}},
       false,
       {{1, 2}},
       STAT_OPTIMUM,
       2,
       {4, 3, 2, 1},
       {2}},
      // min x + y, x + y >= 5, x <= 1: x flips to 1 in the dual phase, y enters at 4.
      {"dual flip",
       2,
       "1 1",
       {{"1 1", ROW_GE, 5}},
       false,
       {{1, 1}},
       STAT_OPTIMUM,
       2,
       {5, 5, 1, 4},
       {1}},
      // max -x - 2y, x + y >= 2, x <= 1.5: a unit more on row 1 costs 2, on
      // row 2 gains 1.
      {"maximise with a >= row",
       2,
       "-1 -2",
       {{"1 1", ROW_GE, 2}, {"1 0", ROW_LE, 1.5}},
       true,
       {},
       STAT_OPTIMUM,
       2,
       {-2.5, 2, 1.5, 1.5, 0.5},
       {-2, 1}},
      {"maximise, >= row binding the other way",
       2,
       "1 2",
       {{"1 1", ROW_LE, 2}, {"1 0", ROW_GE, 1.5}},
       true,
       {},
       STAT_OPTIMUM,
       2,
       {2.5, 2, 1.5, 1.5, 0.5},
       {2, -1}},
      {"infeasible",
       2,
       "1 1",
       {{"1 1", ROW_LE, 1}, {"1 1", ROW_GE, 2}},
       false,
       {},
       STAT_INFEASIBLE,
       1,
       {},
       {}},
      {"unbounded", 2, "1 0", {{"1 -1", ROW_LE, 1}}, true, {}, STAT_UNBOUNDED, 1, {}, {}},
      {"no rows, bounded column moves to its bound",
       1,
       "-1",
       {},
       false,
       {{1, 5}},
       STAT_OPTIMUM,
       0,
       {-5, 5},
       {}},
      {"no rows, unbounded column", 1, "-1", {}, false, {}, STAT_UNBOUNDED, 0, {}, {}},
  };
}

}  // namespace

TEST(Simplex, HandWorkedModels) {
  for (const HandCase& c : hand_cases()) {
    lp_model* lp = build_model(c.columns, c.objective, c.rows, c.maximise);
    for (auto [j, u] : c.upper) set_upbo(lp, j, u);
    EXPECT_EQ(solve(lp), c.status) << c.what;
    EXPECT_EQ(lp->iterations_total, c.iterations) << c.what;
    if (c.status == STAT_OPTIMUM) {
      const std::vector<double> best = best_of(lp);
      ASSERT_EQ(best.size(), c.best.size()) << c.what;
      for (size_t i = 0; i < best.size(); i++)
        EXPECT_NEAR(best[i], c.best[i], 1e-15) << c.what << " entry " << i;
      const std::vector<double> duals = duals_of(lp);
      for (size_t i = 0; i < duals.size(); i++)
        EXPECT_NEAR(duals[i], c.duals[i], 1e-15) << c.what << " dual " << i + 1;
    } else {
      // Nothing is recorded: the incumbent stays at the starting bound.
      EXPECT_EQ(d(lp->best_solution[0]), d(c.maximise ? -kInf : kInf)) << c.what;
    }
    delete_lp(lp);
  }
}

TEST(Simplex, TracesPrimalFlipAndPivot) {
  lp_model* lp = build_model(2, "3 2", {{"1 1", ROW_LE, 4}, {"1 3", ROW_LE, 7}}, true);
  set_upbo(lp, 1, 3);
  lp->trace_pivots = TRUE;
  CaptureStderr();
  solve(lp);
  EXPECT_EQ(GetCapturedStderr(),
            "Start at feasible basis\n"
            "Extrad = 0.000000\n"
            "col_prim:      3, reduced cost:      -3.0000000000\n"
            "row_prim:      1, pivot element:      1.0000000000\n"
            "Theta =                3 Iteration:     1, variable    3 changed from 0 to its upper "
            "bound of     3.000000\n"
            "objective function value of this feasible basis:       9.0000000000\n"
            "col_prim:      4, reduced cost:      -2.0000000000\n"
            "row_prim:      1, pivot element:      1.0000000000\n"
            "Theta =                1 Iteration:     2, variable    4 entered basis at:      "
            "1.0000000000\n"
            "objective function value of this feasible basis:      11.0000000000\n"
            "col_prim: no negative reduced costs found, optimality!\n");
  delete_lp(lp);
}

TEST(Simplex, TracesDualFlipReinversionAndSwitchToPrimal) {
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_GE, 5}});
  set_upbo(lp, 1, 1);
  lp->trace_pivots = TRUE;
  lp->show_inversions = TRUE;
  CaptureStderr();
  solve(lp);
  EXPECT_EQ(GetCapturedStderr(),
            "Start Invert iter       0 eta_size    0 rhs[0]          -0.0000 \n"
            "End Invert                eta_size    0 rhs[0]          -0.0000\n"
            "Start at infeasible basis\n"
            "Extrad = 0.000000\n"
            "row_dual:      1, rhs of selected row:                -5.0000000000\n"
            "col_dual:      2, pivot element:       -1.0000000000\n"
            "Theta =                1 Iteration:     1, variable    2 changed from 0 to its upper "
            "bound of     1.000000\n"
            "feasibility gap of this basis:      4.0000000000\n"
            "col_dual:      3, pivot element:       -1.0000000000\n"
            "Theta =                4 Iteration:     2, variable    3 entered basis at:      "
            "4.0000000000\n"
            "feasibility gap of this basis:      0.0000000000\n"
            "row_dual: no infeasibilities found\n"
            "Inverting: Primal = 1\n"
            "Start Invert iter       2 eta_size    1 rhs[0]           5.0000 \n"
            "End Invert                eta_size    1 rhs[0]           5.0000\n"
            "col_prim: no negative reduced costs found, optimality!\n");
  delete_lp(lp);
}

TEST(Simplex, DualShiftIsTheSmallestObjectiveCoefficient) {
  struct Case {
    const char* objective;
    const char* expected;
  };
  const Case cases[] = {{"-1 -2", "Extrad = -2.000000\n"}, {"2 3", "Extrad = 0.000000\n"}};
  for (const Case& c : cases) {
    lp_model* lp = build_model(2, c.objective, {{"1 1", ROW_GE, 1}, {"1 1", ROW_LE, 3}});
    lp->trace_pivots = TRUE;
    CaptureStderr();
    solve(lp);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(err.substr(0, err.find('\n', err.find('\n') + 1) + 1),
              std::string("Start at infeasible basis\n") + c.expected);
    delete_lp(lp);
  }
}

TEST(Simplex, BasicValueExactlyAtABoundStartsPrimal) {
  struct Case {
    double rh;
    double range;
    const char* first_line;
  };
  const Case cases[] = {
      {0, 1e24, "Start at feasible basis\n"},        // exactly 0
      {2, 2, "Start at feasible basis\n"},           // exactly at its upper bound
      {-1e-5, 1e24, "Start at infeasible basis\n"},  // below 0 beyond the rounding
  };
  for (const Case& c : cases) {
    lp_model* lp = build_model(1, "1", {{"1", ROW_LE, c.rh}});
    lp->orig_upbo[1] = c.range;
    lp->trace_pivots = TRUE;
    CaptureStderr();
    solve(lp);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.first_line) << c.rh;
    delete_lp(lp);
  }
}

namespace {

// c is basic in row 1 and makes row 1 of the inverse (5e-9, 1) in row 2's
// price; btran rounds the 5e-9 away, so the dual ratio test sees the pivot
// -0.5 of column v while ftran, which cancels 1e8 * 5e-9 against -0.5,
// finds Pcol[2] = 0.
lp_model* zero_pivot_model() {
  lp_model* lp = build_model(2, "0 1", {{"1 1e8", ROW_LE, 1}, {"-5e-9 -0.5", ROW_LE, -1}});
  lp->basis[1] = FALSE;
  lp->bas[1] = lp->rows + 1;
  lp->basis[lp->rows + 1] = TRUE;
  return lp;
}

const char* const kZeroPivot =
    "An attempt was made to divide by zero (Pcol[2])\n"
    "This indicates numerical instability\n";

}  // namespace

TEST(Simplex, ZeroPivotRightAfterInversionFailsAndSolveRecovers) {
  // The driver gives up as it always did; solve hands the relaxation to the
  // recovery path, which finds it infeasible (x2 >= 2 - 1e-8 x1 makes row 1
  // read 2e8 <= 1).
  lp_model* lp = zero_pivot_model();
  prepare_root(lp);
  Warn_count = kMaxRoundingWarnings;
  CaptureStderr();
  EXPECT_EQ(solvelp(), STAT_FAILED);
  EXPECT_EQ(GetCapturedStderr(), std::string(kZeroPivot) + "Can't reinvert, failure\n");
  EXPECT_EQ(Solve_trouble, Trouble::zero_pivot);
  lp->verbose = TRUE;
  CaptureStderr();
  EXPECT_EQ(solve(lp), STAT_INFEASIBLE);
  EXPECT_EQ(GetCapturedStderr(),
            std::string(kZeroPivot) + "Can't reinvert, failure\n" +
                "recovery: zero pivot after inversion at level 1, solving the relaxation again "
                "carefully\n" +
                "level   1 INF\n");
  EXPECT_EQ(lp->recoveries, 1);
  Warn_count = 0;
  delete_lp(lp);
}

TEST(Simplex, ZeroPivotAfterPivotsReinvertsOnceFirst) {
  lp_model* lp = zero_pivot_model();
  prepare_root(lp);
  JustInverted = FALSE;  // as if pivots had followed the last inversion
  Warn_count = kMaxRoundingWarnings;
  CaptureStderr();
  EXPECT_EQ(solvelp(), STAT_FAILED);
  EXPECT_EQ(GetCapturedStderr(), std::string(kZeroPivot) + "Reinverting Eta\n" + kZeroPivot +
                                     "Can't reinvert, failure\n");
  Warn_count = 0;
  delete_lp(lp);
}

TEST(Simplex, ReinvertsAfterNumInvLimitPivots) {
  // Each of the three columns enters once; with a limit of 2 the file is
  // rebuilt after the second pivot.
  lp_model* lp = build_model(3, "-1 -1 -1",
                             {{"1 0 0", ROW_LE, 1}, {"0 1 0", ROW_LE, 1}, {"0 0 1", ROW_LE, 1}});
  lp->num_inv_limit = 2;
  lp->show_inversions = TRUE;
  CaptureStderr();
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Inverting: Primal = 1\nStart Invert iter       2 eta_size    2"),
            std::string::npos)
      << err;
  EXPECT_EQ(lp->num_inv, 1);
  EXPECT_EQ(d(lp->best_solution[0]), -3);
  delete_lp(lp);
}

TEST(Simplex, PrimalStartAfterASolveThatEndedInItsDualPhase) {
  // The first model ends infeasible inside its dual phase, with the shift
  // -5 still set. The second starts from a feasible basis (x basic in row
  // 1, x = 3) that only looks optimal if its factor keeps that shift: the
  // true optimum is x = 7, y = 4 with value -19.
  lp_model* infeasible = build_model(2, "-5 -1", {{"1 1", ROW_LE, 1}, {"1 1", ROW_GE, 2}});
  ASSERT_EQ(solve(infeasible), STAT_INFEASIBLE);
  ASSERT_EQ(d(Extrad), -5);
  lp_model* lp = build_model(2, "-5 4", {{"1 -1", ROW_LE, 3}, {"0 1", ROW_LE, 4}});
  lp->basis[1] = FALSE;
  lp->bas[1] = lp->rows + 1;
  lp->basis[lp->rows + 1] = TRUE;
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(best_of(lp), (std::vector<double>{-19, 3, 4, 7, 4}));
  delete_lp(infeasible);
  delete_lp(lp);
}

TEST(Simplex, DualPivotJustBeyondTheEnteringBoundLeavesTheRowAtItsUpperBound) {
  // max x over 7 <= x <= 10 (row 1 ranged: slack in [0, 3]) with
  // x <= 7 - 1e-7, feasible within Epsb. The slack starts at 10, above its
  // bound 3; x enters with ratio 7, beyond its bound by less than Epsb, so
  // the step is a pivot and the slack leaves at its upper bound. Had it been
  // left flagged at 0, the next inversion would put x at 10.
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, 10}}, true);
  lp->orig_upbo[1] = 3;
  set_upbo(lp, 1, 7 - 1e-7);
  CaptureStderr();
  const int status = solve(lp);
  GetCapturedStderr();
  ASSERT_EQ(status, STAT_OPTIMUM);
  EXPECT_NEAR(d(lp->best_solution[lp->rows + 1]), 7, 1e-6);
  EXPECT_NEAR(d(lp->best_solution[1]), 7, 1e-6);
  delete_lp(lp);
}
