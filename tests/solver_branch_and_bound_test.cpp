// Branch and bound: order of the children, pruning, the incumbent among
// equal solutions, fixed fractional columns, random branching, breaking off
// at a value, the cutoff, the counters and the progress and debug traces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver_fixtures.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

void make_all_int(lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++) set_int(lp, j, TRUE);
}

// max x + y, x + y <= 1.5, both integer. The tree, floor first:
// root (1.5, 0)
//   x <= 1: (1, 0.5)
//     y <= 0: (1, 0) value 1, the incumbent
//     y >= 1: (0.5, 1)
//       x <= 0: (0, 1.5)
//         y <= 1: (0, 1) value 1, not better
//         y >= 2: infeasible
//       x >= 1: infeasible
//   x >= 2: infeasible
lp_model* two_equal_optima() {
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_LE, 1.5}}, true);
  make_all_int(lp);
  return lp;
}

// Runs solve with stderr captured; returns the status.
int solve_quietly(lp_model* lp, std::string* err = nullptr) {
  CaptureStderr();
  const int status = solve(lp);
  const std::string text = GetCapturedStderr();
  if (err != nullptr) *err = text;
  return status;
}

}  // namespace

TEST(BranchAndBound, FirstOfEqualSolutionsStaysTheIncumbent) {
  lp_model* lp = two_equal_optima();
  lp->verbose = 1;
  std::string err;
  EXPECT_EQ(solve_quietly(lp, &err), STAT_OPTIMUM);
  EXPECT_EQ(best_of(lp), (std::vector<double>{1, 1, 1, 0}));
  EXPECT_EQ(lp->nodes_solved, 9);
  EXPECT_EQ(lp->depth_reached, 5);
  EXPECT_EQ(err,
            "level   1 OPT     value 1.500000\n"
            "level   2 OPT     value 1.500000\n"
            "level   3 OPT INT value 1.000000\n"
            "*** new best solution: old: -1e+24, new: 1 ***\n"
            "level   3 OPT     value 1.500000\n"
            "level   4 OPT     value 1.500000\n"
            "level   5 OPT NOB value 1.000000 bound 1.000000\n"
            "level   5 INF\n"
            "level   4 INF\n"
            "level   2 INF\n");
  delete_lp(lp);
}

TEST(BranchAndBound, CeilingFirstVisitsTheUpperChildFirst) {
  struct Case {
    short floor_first;
    const char* trace;
  };
  const Case cases[] = {
      {TRUE,
       "level   1 OPT     value 1.500000\n"
       "level   2 OPT INT value 1.000000\n"
       "*** new best solution: old: -1e+24, new: 1 ***\n"
       "level   2 INF\n"},
      {FALSE,
       "level   1 OPT     value 1.500000\n"
       "level   2 INF\n"
       "level   2 OPT INT value 1.000000\n"
       "*** new best solution: old: -1e+24, new: 1 ***\n"},
  };
  for (const Case& c : cases) {
    lp_model* lp = build_model(1, "1", {{"2", ROW_LE, 3}}, true);  // max x, 2x <= 3
    make_all_int(lp);
    lp->verbose = 1;
    lp->floor_first = c.floor_first;
    set_globals(lp);  // Floor_first mirrors the field
    std::string err;
    EXPECT_EQ(solve_quietly(lp, &err), STAT_OPTIMUM);
    EXPECT_EQ(err, c.trace);
    EXPECT_EQ(d(lp->best_solution[lp->rows + 1]), 1);
    EXPECT_EQ(lp->nodes_solved, 3);
    EXPECT_EQ(lp->depth_reached, 2);
    delete_lp(lp);
  }
}

TEST(BranchAndBound, BothChildrenInfeasibleMakeTheParentInfeasible) {
  lp_model* lp = build_model(1, "1", {{"2", ROW_EQ, 1}});  // 2x = 1, x integer
  make_all_int(lp);
  lp->debug = TRUE;
  std::string err;
  EXPECT_EQ(solve_quietly(lp, &err), STAT_INFEASIBLE);
  EXPECT_EQ(lp->nodes_solved, 3);
  EXPECT_EQ(err,
            " 1--> starting solve\n"
            " 1--> a solution was found\n"
            " 1--> Var[    1]                0.5\n"
            " 1--> not enough ints. Selecting Var [    2], val:        0.5\n"
            " 1--> current bounds:\n\n"
            " 1--> starting first subproblem with bounds:\n"
            " 1--> Var[    1]  <          0\n"
            " 2----> starting solve\n"
            " 2----> this problem has no solution, it is infeasible\n"
            " 1--> starting second subproblem with bounds:\n"
            " 1--> Var[    1]  >          1\n"
            " 2----> starting solve\n"
            " 2----> this problem has no solution, it is infeasible\n");
  delete_lp(lp);
}

TEST(BranchAndBound, ChildWhoseBoundCrossesTheOtherIsNotSolved) {
  // max x, 2x <= 5, x >= 2.2: the relaxation gives 2.5, the floor child
  // would need x <= 2 below the lower bound, the ceiling child x >= 3 is
  // infeasible.
  lp_model* lp = build_model(1, "1", {{"2", ROW_LE, 5}}, true);
  make_all_int(lp);
  set_lowbo(lp, 1, 2.2);
  lp->debug = TRUE;
  std::string err;
  EXPECT_EQ(solve_quietly(lp, &err), STAT_INFEASIBLE);
  EXPECT_EQ(lp->nodes_solved, 2);
  EXPECT_NE(err.find(" 1--> New upper bound value 2 conflicts with old lower bound 2.2\n\n"),
            std::string::npos)
      << err;
  delete_lp(lp);
}

TEST(BranchAndBound, FixedFractionalColumnIsReportedAndSkipped) {
  // max x + y, y <= 1.5, x fixed at 2.5: the scan warns about x at every
  // node and branches on y.
  lp_model* lp = build_model(2, "1 1", {{"0 1", ROW_LE, 1.5}}, true);
  make_all_int(lp);
  set_upbo(lp, 1, 2.5);
  set_lowbo(lp, 1, 2.5);
  std::string err;
  EXPECT_EQ(solve_quietly(lp, &err), STAT_OPTIMUM);
  EXPECT_EQ(best_of(lp), (std::vector<double>{3.5, 1, 2.5, 1}));
  const std::string warning =
      "Warning: integer var 1 is already fixed at 2, but has non-integer value 2.5\n"
      "Perhaps the -e option should be used\n";
  EXPECT_EQ(err, warning + warning);
  delete_lp(lp);
}

TEST(BranchAndBound, RandomBranchingMayPickAFixedColumnWhoseChildrenBothConflict) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, 10}}, true);
  make_all_int(lp);
  set_upbo(lp, 1, 2.5);
  set_lowbo(lp, 1, 2.5);
  lp->random_branching = 1;
  EXPECT_EQ(solve_quietly(lp), STAT_INFEASIBLE);
  EXPECT_EQ(lp->nodes_solved, 1);
  lp->random_branching = 0;
  EXPECT_EQ(solve_quietly(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[0]), 2.5);
  delete_lp(lp);
}

TEST(BranchAndBound, StopAtValueBreaksOffAfterTheFirstGoodIncumbent) {
  struct Case {
    double stop_value;
    int nodes;
  };
  // 1 is better than 0.5 (the search stops), not better than 1 itself.
  const Case cases[] = {{0.5, 3}, {1, 9}};
  for (const Case& c : cases) {
    lp_model* lp = two_equal_optima();
    lp->stop_at_value = TRUE;
    lp->stop_value = c.stop_value;
    EXPECT_EQ(solve_quietly(lp), STAT_OPTIMUM);
    EXPECT_EQ(lp->nodes_solved, c.nodes) << c.stop_value;
    EXPECT_EQ(d(lp->best_solution[0]), 1);
    EXPECT_EQ(Break_bb, c.nodes == 3 ? TRUE : FALSE);
    delete_lp(lp);
  }
}

TEST(BranchAndBound, CutoffDiscardsRelaxationsThatAreNotBetter) {
  struct Case {
    double cutoff;
    int status;
  };
  // min x + y over x + y >= 2.5, integer: the relaxation is 2.5, the optimum 3.
  const Case cases[] = {
      {2.4, STAT_WORSE}, {2.5, STAT_WORSE}, {3, STAT_INFEASIBLE}, {3.01, STAT_OPTIMUM}};
  for (const Case& c : cases) {
    lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_GE, 2.5}});
    make_all_int(lp);
    lp->cutoff = c.cutoff;
    EXPECT_EQ(solve_quietly(lp), c.status) << c.cutoff;
    if (c.status == STAT_OPTIMUM) {
      EXPECT_EQ(d(lp->best_solution[0]), 3);
    }
    delete_lp(lp);
  }
}

TEST(BranchAndBound, ModelWithoutIntegersIsOneNode) {
  lp_model* lp = build_model(2, "1 1", {{"1 1", ROW_GE, 2.5}});
  EXPECT_EQ(solve_quietly(lp), STAT_OPTIMUM);
  EXPECT_EQ(lp->nodes_solved, 1);
  EXPECT_EQ(lp->depth_reached, 1);
  EXPECT_EQ(d(lp->best_solution[0]), 2.5);
  lp->cutoff = 2.5;
  EXPECT_EQ(solve_quietly(lp), STAT_WORSE);
  delete_lp(lp);
}

TEST(BranchAndBound, ShowImprovedPrintsEachNewIncumbent) {
  lp_model* lp = two_equal_optima();
  lp->show_improved = TRUE;
  lp->verbose = 2;  // verbose but not 1: no level lines, no new-best line
  CaptureStdout();
  std::string err;
  solve_quietly(lp, &err);
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out.rfind("Value of objective function:                1\n", 0), 0u) << out;
  EXPECT_EQ(err.find("new best"), std::string::npos);
  delete_lp(lp);
}

TEST(BranchAndBound, NodeBoundsAreRestoredForEverySibling) {
  // min -x - y, x + y <= 3.5, 2x - 2y <= 1, integer: both columns branch,
  // and the sibling of each child must see the parent's bounds again.
  lp_model* lp = build_model(2, "-1 -1", {{"1 1", ROW_LE, 3.5}, {"2 -2", ROW_LE, 1}});
  make_all_int(lp);
  EXPECT_EQ(solve_quietly(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[0]), -3);
  EXPECT_EQ(d(lp->orig_upbo[lp->rows + 1]), 1e24);
  EXPECT_EQ(d(lp->orig_lowbo[lp->rows + 1]), 0);
  delete_lp(lp);
}

TEST(BranchAndBound, PerturbedBoundsAreSolvedFirstThenTheExactOnes) {
  // The second relaxation of each node starts from the basis of the
  // perturbed one and ends on the model's own bounds.
  lp_model* plain = build_model(2, "3 2", {{"1 1", ROW_LE, 4}, {"1 3", ROW_LE, 7}}, true);
  set_upbo(plain, 1, 3);
  lp_model* perturbed = copy_lp(plain);
  perturbed->perturb_bounds = TRUE;
  ASSERT_EQ(solve_quietly(plain), STAT_OPTIMUM);
  ASSERT_EQ(solve_quietly(perturbed), STAT_OPTIMUM);
  EXPECT_EQ(best_of(perturbed), best_of(plain));
  EXPECT_GE(perturbed->iterations_total, plain->iterations_total);
  EXPECT_EQ(perturbed->nodes_solved, 1);
  delete_lp(plain);
  delete_lp(perturbed);
}

namespace {

// A hook that asks to stop once it has been polled `after` times.
struct CountingHook {
  int polls = 0;
  int after = 0;
  static short poll(lp_model*, void* data) {
    auto* self = static_cast<CountingHook*>(data);
    return ++self->polls > self->after ? TRUE : FALSE;
  }
};

}  // namespace

TEST(BranchAndBound, BreakOffHookStopsTheSearchAndReportsWhatWasFound) {
  // Polled at once: nothing solved, no solution.
  lp_model* lp = two_equal_optima();
  CountingHook at_once;
  set_break_off(lp, CountingHook::poll, &at_once);
  EXPECT_EQ(solve_quietly(lp), STAT_LIMIT_NONE);
  EXPECT_TRUE(lp->broken_off);
  EXPECT_EQ(lp->nodes_solved, 0);
  delete_lp(lp);

  // A hook that never fires changes nothing; one that fires late keeps the
  // incumbent found before it.
  lp = two_equal_optima();
  CountingHook never{0, 1 << 30};
  set_break_off(lp, CountingHook::poll, &never);
  ASSERT_EQ(solve_quietly(lp), STAT_OPTIMUM);
  const int polls = never.polls;
  const int nodes = lp->nodes_solved;
  EXPECT_FALSE(lp->broken_off);
  delete_lp(lp);

  bool stopped_with_incumbent = false;
  for (int after = 1; after < polls; after++) {
    lp = two_equal_optima();
    CountingHook late{0, after};
    set_break_off(lp, CountingHook::poll, &late);
    const int status = solve_quietly(lp);
    ASSERT_TRUE(status == STAT_LIMIT_FEASIBLE || status == STAT_LIMIT_NONE) << status;
    EXPECT_LE(lp->nodes_solved, nodes);
    if (status == STAT_LIMIT_FEASIBLE) {
      stopped_with_incumbent = true;
      EXPECT_DOUBLE_EQ(d(lp->best_solution[0]), 1.0);
    }
    delete_lp(lp);
  }
  EXPECT_TRUE(stopped_with_incumbent);
}
