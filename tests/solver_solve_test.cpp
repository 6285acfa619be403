// solve: binding, the starting incumbent, the stored basis and warm
// starts, scaled models, and what is written back into the record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver_fixtures.h"

namespace {

// A small production model with coefficients of mixed magnitude.
lp_model* production_model() {
  lp_model* lp = build_model(4, "-30 -0.02 -45 -500",
                             {{"2 0.001 3 40", ROW_LE, 100},
                              {"1 0.004 0.5 60", ROW_LE, 80},
                              {"300 1 200 0", ROW_LE, 9000},
                              {"1 0 1 1", ROW_GE, 2},
                              {"0 1 0 0", ROW_LE, 5000}});
  set_upbo(lp, 4, 1.5);
  return lp;
}

}  // namespace

TEST(Solve, SecondSolveStartsFromTheStoredBasis) {
  lp_model* lp = production_model();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  const int first = lp->iterations_total;
  const std::vector<double> best = best_of(lp);
  EXPECT_GT(first, 2);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(lp->iterations_total, 0);
  EXPECT_EQ(best_of(lp), best);
  // A changed right-hand side still starts from there.
  set_rh(lp, 1, 110);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_LT(lp->iterations_total, first);
  // reset_basis brings back the slack basis and the full count.
  set_rh(lp, 1, 100);
  reset_basis(lp);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(lp->iterations_total, first);
  EXPECT_EQ(lp->basis_ok, TRUE);
  delete_lp(lp);
}

// A matrix entry changed between two solves of one record, its shape kept
// (so the matrix copies could be taken for the old ones), solves as a fresh
// record with that entry does, to its known optimum and iteration count.
// Each first solve prices the slack basis once with the prices the second
// solve starts from: the primal prices in the first case, the dual ones in
// the second.
TEST(Solve, MatrixEntryChangedBetweenSolvesSolvesAsAFreshRecord) {
  struct Case {
    const char* objective;
    RowText row;
    double optimum;
    double first_cost;  // the changed entry
    const char* changed_objective;
    double changed_optimum;
    int changed_iterations;
  };
  const Case cases[] = {
      {"1 1", {"1 1", ROW_LE, 4}, 0, -1, "-1 1", -4, 1},
      {"1 3", {"1 1", ROW_GE, 4}, 4, 5, "5 3", 12, 1},
  };
  for (const Case& c : cases) {
    lp_model* lp = build_model(2, c.objective, {c.row});
    ASSERT_EQ(solve(lp), STAT_OPTIMUM);
    EXPECT_EQ(d(lp->best_solution[0]), c.optimum) << c.objective;
    set_mat(lp, 0, 1, c.first_cost);
    reset_basis(lp);
    ASSERT_EQ(solve(lp), STAT_OPTIMUM);
    EXPECT_EQ(d(lp->best_solution[0]), c.changed_optimum) << c.changed_objective;
    EXPECT_EQ(lp->iterations_total, c.changed_iterations) << c.changed_objective;
    lp_model* fresh = build_model(2, c.changed_objective, {c.row});
    ASSERT_EQ(solve(fresh), STAT_OPTIMUM);
    EXPECT_EQ(lp->iterations_total, fresh->iterations_total) << c.changed_objective;
    EXPECT_EQ(best_of(lp), best_of(fresh)) << c.changed_objective;
    delete_lp(fresh);
    delete_lp(lp);
  }
}

TEST(Solve, BindsTheModelAndWritesTheEtaFileSizesBack) {
  lp_model* a = production_model();
  lp_model* b = production_model();
  ASSERT_EQ(solve(a), STAT_OPTIMUM);
  EXPECT_EQ(a->is_loaded, TRUE);
  EXPECT_EQ(a->eta_size, Eta_size);
  EXPECT_EQ(a->num_inv, Num_inv);
  EXPECT_EQ(a->eta_alloc, Eta_alloc);
  ASSERT_EQ(solve(b), STAT_OPTIMUM);
  EXPECT_EQ(a->is_loaded, FALSE);
  EXPECT_EQ(Lp, b);
  ASSERT_EQ(solve(a), STAT_OPTIMUM);  // rebinds a, warm
  EXPECT_EQ(Lp, a);
  EXPECT_EQ(a->iterations_total, 0);
  EXPECT_EQ(best_of(a), best_of(b));
  delete_lp(a);
  delete_lp(b);
}

TEST(Solve, StartingIncumbentComesFromTheCutoff) {
  struct Case {
    bool maximise;
    double cutoff;
    double incumbent;
  };
  const Case cases[] = {
      {true, 1e24, -1e24},  {false, 1e24, 1e24}, {false, -1e24, 1e24},
      {true, -1e24, -1e24}, {false, 7, 7},       {true, 7, 7},
  };
  for (const Case& c : cases) {
    // x + y <= 1 and x + y >= 2: nothing is ever recorded.
    lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 1}, {"1 1", ROW_GE, 2}}, c.maximise);
    lp->cutoff = c.cutoff;
    EXPECT_EQ(solve(lp), STAT_INFEASIBLE);
    EXPECT_EQ(d(lp->best_solution[0]), c.incumbent) << c.maximise << " " << c.cutoff;
    EXPECT_EQ(lp->nodes_solved, 1);
    EXPECT_EQ(lp->depth_reached, 1);
    delete_lp(lp);
  }
}

TEST(Solve, ScaledModelGivesTheSameSolutionAndDuals) {
  lp_model* plain = production_model();
  lp_model* scaled = production_model();
  auto_scale(scaled);
  ASSERT_EQ(scaled->cols_scaled, TRUE);
  ASSERT_EQ(solve(plain), STAT_OPTIMUM);
  ASSERT_EQ(solve(scaled), STAT_OPTIMUM);
  const std::vector<double> a = best_of(plain), b = best_of(scaled);
  for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(b[i], a[i], 1e-9 * (1 + std::fabs(a[i]))) << i;
  const std::vector<double> da = duals_of(plain), db = duals_of(scaled);
  for (size_t i = 0; i < da.size(); i++)
    EXPECT_NEAR(db[i], da[i], 1e-9 * (1 + std::fabs(da[i]))) << i;
  delete_lp(plain);
  delete_lp(scaled);
}

TEST(Solve, ScaledIntegerModelKeepsRowFactorsOnlyAndTheSameOptimum) {
  lp_model* plain = production_model();
  set_int(plain, 1, TRUE);
  set_int(plain, 3, TRUE);
  lp_model* scaled = copy_lp(plain);
  auto_scale(scaled);
  ASSERT_EQ(scaled->cols_scaled, FALSE);
  ASSERT_EQ(solve(plain), STAT_OPTIMUM);
  ASSERT_EQ(solve(scaled), STAT_OPTIMUM);
  const std::vector<double> a = best_of(plain), b = best_of(scaled);
  for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(b[i], a[i], 1e-9 * (1 + std::fabs(a[i]))) << i;
  EXPECT_EQ(b[plain->rows + 1], std::round(b[plain->rows + 1]));
  delete_lp(plain);
  delete_lp(scaled);
}

TEST(Solve, ActivitiesAndObjectiveBelowEpsbAreReportedAsZeroButColumnsAreNot) {
  // min x + y with x >= 1e-7: the objective and the row activity are 1e-7.
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 10}});
  set_lowbo(lp, 1, 1e-7);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[0]), 0);
  EXPECT_EQ(d(lp->best_solution[1]), 0);
  EXPECT_EQ(d(lp->best_solution[lp->rows + 1]), 1e-7);
  delete_lp(lp);
}

TEST(Solve, ColumnAtUpperBoundWithNonzeroLowerBoundReportsItsUpperBound) {
  lp_model* lp = build_model(2, "-1 1", {{"1 1", ROW_LE, 10}});
  set_upbo(lp, 1, 4.25);
  set_lowbo(lp, 1, 1.5);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[lp->rows + 1]), 4.25);
  EXPECT_EQ(d(lp->best_solution[0]), -4.25);
  EXPECT_EQ(d(lp->best_solution[1]), 4.25);
  delete_lp(lp);
}

TEST(Solve, ColumnOutsideEveryRowReturnsFromItsUpperBoundWhenItsCostTurns) {
  // x has no constraint entries: with cost -1 it goes to its bound 4, the
  // basis keeps it there; with cost +1 the next solve must bring it back
  // to 0 (and end).
  lp_model* lp = build_model(2, "-1 1", {{"0 1", ROW_LE, 3}});
  set_upbo(lp, 1, 4);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[lp->rows + 1]), 4);
  EXPECT_EQ(lp->lower[lp->rows + 1], FALSE);
  set_mat(lp, 0, 1, 1);
  ASSERT_EQ(lp->basis_ok, TRUE);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[lp->rows + 1]), 0);
  EXPECT_EQ(d(lp->best_solution[0]), 0);
  delete_lp(lp);
}
