// The dual method through the library: set_lp_method, every relaxation of
// solve and lag_solve solved by it, its answers in the record's layout and
// signs (best_solution, duals, the basis fields), warm starts from the
// stored basis, and the specified method's default left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "test_support.h"

namespace {

// Goes through a temporary file because the reader takes a stream; the rewind is needed so that
// reading starts at the first byte. Standard error is captured and dropped, so a parse complaint
// in a broken case text will not show in the test output. The caller owns the model and ends it
// with delete_lp.
lp_model* read_lp_text(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  ::testing::internal::CaptureStderr();  // the reader's notes on bounds
  lp_model* lp = read_lp_file(stream, FALSE, "dual");  // closes the stream
  ::testing::internal::GetCapturedStderr();
  return lp;
}

// Unlike the LP reader, read_mps leaves the stream open, so it is closed here.
lp_model* read_mps_text(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  lp_model* lp = read_mps(stream, FALSE);
  std::fclose(stream);
  return lp;
}

// Holds copies, as doubles, of what a solve left in the model, so that a second solve of the same
// model cannot overwrite the first answer.
struct Answer {
  int status;
  std::vector<double> solution, duals;
  int iterations;
};

// Resetting the basis makes each run independent of the one before it, so two methods can be
// compared on one model. The method and the final basis stay in the model afterwards, which
// LeavesAnOptimalBasisInTheRecord depends on.
Answer solve_with(lp_model* lp, short method) {
  set_lp_method(lp, method);
  reset_basis(lp);
  Answer a;
  a.status = solve(lp);
  // Entry 0 is the objective value, entries 1 to rows belong to the rows, and column j is at rows
  // + j; hence sum + 1 entries.
  a.solution.assign(lp->best_solution.begin(), lp->best_solution.begin() + lp->sum + 1);
  a.duals.assign(lp->duals.begin(), lp->duals.begin() + lp->rows + 1);
  a.iterations = lp->iterations_total;
  return a;
}

struct Case {
  const char* name;
  std::string text;  // LP text, or MPS when it starts with NAME
  bool unique;       // one optimal point and one dual solution: compare them all
};

// The integer case has a relaxation optimum of 21 at (3, 1.5) but an integer optimum of 20 at (4,
// 0), so it has to branch. In the degenerate case all five rows are tight at x = y = 1, so many
// bases describe the same point. The flag has no effect for the infeasible and unbounded cases,
// where only the status is compared.
const Case kCases[] = {
    {"textbook max", "max: 3x + 2y;\nc1: x + y <= 4;\nc2: x + 3y <= 7;\nx <= 3;\n", true},
    {">= rows", "min: 2x + 3y + z;\nc1: x + y >= 2;\nc2: x - y + z >= 1;\nc3: y + z <= 5;\n", true},
    {"equality and bounds",
     "min: x - 2y + z;\nc1: x + y + z = 6;\nc2: x - y >= -2;\nx >= 1;\ny <= 3;\nz >= -4;\n", false},
    {"degenerate",
     "min: -x - y;\nc1: x <= 1;\nc2: y <= 1;\nc3: x + y <= 2;\nc4: 2x + y <= 3;\nc5: x + 2y <= 3;\n",
     false},
    {"negative lower bounds", "max: x + y;\nc1: x - y <= 1;\nc2: x + 2y <= 4;\nx >= -3;\ny >= -2;\n",
     true},
    {"integer", "max: 5x + 4y;\nc1: 6x + 4y <= 24;\nc2: x + 2y <= 6;\nint x, y;\n", false},
    {"infeasible", "min: x + y;\nc1: x + y >= 5;\nc2: x + y <= 3;\n", true},
    {"unbounded", "max: x - y;\nc1: x - 2y <= 4;\nc2: x + y >= 1;\n", true},
    {"ranged rows",
     "NAME          RANGED\n"
     "ROWS\n"
     " N  COST\n"
     " L  LIM1\n"
     " G  LIM2\n"
     " E  MYEQN\n"
     "COLUMNS\n"
     "    X1        COST               1.0   LIM1               1.0\n"
     "    X1        LIM2               1.0\n"
     "    X2        COST               2.0   LIM1               1.0\n"
     "    X2        MYEQN             -1.0\n"
     "    X3        COST              -1.0   MYEQN              1.0\n"
     "RHS\n"
     "    RHS       LIM1               4.0   LIM2               1.0\n"
     "    RHS       MYEQN              7.0\n"
     "RANGES\n"
     "    RNG       LIM1               2.5   LIM2               3.0\n"
     "    RNG       MYEQN             -2.0\n"
     "BOUNDS\n"
     " UP BND       X1                 4.0\n"
     " LO BND       X2                -1.0\n"
     " UP BND       X2                 1.0\n"
     " UP BND       X3                10.0\n"
     "ENDATA\n",
     false},
};

lp_model* read_case(const Case& c) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  return c.text.rfind("NAME", 0) == 0 ? read_mps_text(c.text) : read_lp_text(c.text);
}

void expect_same(const Answer& dual, const Answer& specified, bool unique) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its remaining
  // checks and cases.
  ASSERT_EQ(dual.status, specified.status);
  if (dual.status != STAT_OPTIMUM) return;
  // The tolerance grows with the objective: for a value of 11 it is 1.2e-8.
  EXPECT_NEAR(dual.solution[0], specified.solution[0], 1e-9 * (1 + std::fabs(specified.solution[0])));
  if (!unique) return;
  for (size_t k = 0; k < dual.solution.size(); k++)
    EXPECT_NEAR(dual.solution[k], specified.solution[k], 1e-9) << "solution entry " << k;
  for (size_t k = 0; k < dual.duals.size(); k++)
    EXPECT_NEAR(dual.duals[k], specified.duals[k], 1e-9) << "dual of row " << k;
}

TEST(DualMethod, AgreesWithTheSpecifiedMethod) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (bool scaled : {false, true}) {
      lp_model* lp = read_case(c);
      if (scaled) auto_scale(lp);
      const Answer specified = solve_with(lp, LP_METHOD_SPECIFIED);
      const Answer dual = solve_with(lp, LP_METHOD_DUAL);
      expect_same(dual, specified, c.unique);
      // Where the optimum is not unique the points may differ, so this check is what ties the dual
      // method's point to the constraints. is_feasible gets the columns alone, counted from 1.
      if (dual.status == STAT_OPTIMUM) {
        std::vector<Real> x(lp->columns + 1, 0);
        for (int j = 1; j <= lp->columns; j++) x[j] = lp->best_solution[lp->rows + j];
        EXPECT_TRUE(is_feasible(lp, x.data()));
      }
      delete_lp(lp);
    }
  }
}

// The basis fields the dual method leaves are an optimal basis in the
// specified method's own terms: solved again from it, no pivot is needed.
TEST(DualMethod, LeavesAnOptimalBasisInTheRecord) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    lp_model* lp = read_case(c);
    // Only the first column's integer flag is tested. That is enough for kCases, whose one integer
    // model declares both columns int; a new case with a later integer column would slip through.
    if (lp->columns > 0 && !lp->must_be_int[lp->rows + 1]) {
      const Answer dual = solve_with(lp, LP_METHOD_DUAL);
      if (dual.status == STAT_OPTIMUM) {
        // solve is called directly, since solve_with would reset the basis that is being tested.
        set_lp_method(lp, LP_METHOD_SPECIFIED);
        EXPECT_EQ(solve(lp), STAT_OPTIMUM);
        EXPECT_EQ(lp->iterations_total, 0);
        EXPECT_NEAR(static_cast<double>(lp->best_solution[0]), dual.solution[0], 1e-9);
      }
    }
    delete_lp(lp);
  }
}

// A transportation problem: n supplies, n demands, costs from a formula.
lp_model* transportation(int n) {
  // Costs run from 1 to 29; for i = 1, j = 2 the formula gives 1 + 33 % 29 = 5. Each supply is at
  // least 60 and each demand is 50, so the problem is feasible for any positive n.
  std::string text = "min: ";
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      text += " + " + std::to_string(1 + (7 * i + 13 * j) % 29) + " x" + std::to_string(i) + "_" +
              std::to_string(j);
  text += ";\n";
  for (int i = 0; i < n; i++) {
    text += "s" + std::to_string(i) + ":";
    for (int j = 0; j < n; j++) text += " + x" + std::to_string(i) + "_" + std::to_string(j);
    text += " <= " + std::to_string(60 + (i * 37) % 50) + ";\n";
  }
  for (int j = 0; j < n; j++) {
    text += "d" + std::to_string(j) + ":";
    for (int i = 0; i < n; i++) text += " + x" + std::to_string(i) + "_" + std::to_string(j);
    text += " >= 50;\n";
  }
  return read_lp_text(text);
}

TEST(DualMethod, WarmStartAfterABoundChangeTakesFewPivots) {
  lp_model* lp = transportation(12);
  set_lp_method(lp, LP_METHOD_DUAL);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  const int cold = lp->iterations_total;
  // Halve the upper bound of a column the optimum uses, and solve from the
  // stored basis.
  int col = 1;
  // Takes the last column whose value exceeds 10. Halving its bound cuts off the current point but
  // leaves the costs alone, so the stored basis stays dual feasible and the dual method can resume
  // from it.
  for (int j = 1; j <= lp->columns; j++)
    if (lp->best_solution[lp->rows + j] > 10) col = j;
  set_upbo(lp, col, lp->best_solution[lp->rows + col] / 2);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  const int warm = lp->iterations_total;
  const double warm_value = static_cast<double>(lp->best_solution[0]);
  // The division is in integers: a cold solve of 24 pivots allows at most 8 warm ones.
  EXPECT_LT(warm, cold / 4 + 3);
  // The copy is made after the bound change, so both cold solves below work on the changed
  // problem.
  lp_model* fresh = copy_lp(lp);
  const Answer cold_answer = solve_with(fresh, LP_METHOD_DUAL);
  ASSERT_EQ(cold_answer.status, STAT_OPTIMUM);
  EXPECT_NEAR(warm_value, cold_answer.solution[0], 1e-9 * (1 + std::fabs(warm_value)));
  const Answer specified = solve_with(fresh, LP_METHOD_SPECIFIED);
  EXPECT_NEAR(warm_value, specified.solution[0], 1e-9 * (1 + std::fabs(warm_value)));
  delete_lp(fresh);
  delete_lp(lp);
}

TEST(DualMethod, BothSearchesFindTheSameIntegerOptimum) {
  const char* text =
      "max: 8a + 11b + 6c + 4d + 7e;\n"
      "c1: 5a + 7b + 4c + 3d + 6e <= 14;\n"
      "c2: a + b + c + d + e <= 3;\n"
      "a <= 1; b <= 1; c <= 1; d <= 1; e <= 1;\n"
      "int a, b, c, d, e;\n";
  for (short search : {SEARCH_DEPTH_FIRST, SEARCH_BEST_BOUND}) {
    lp_model* lp = read_lp_text(text);
    set_search(lp, search);
    const Answer specified = solve_with(lp, LP_METHOD_SPECIFIED);
    const Answer dual = solve_with(lp, LP_METHOD_DUAL);
    ASSERT_EQ(dual.status, STAT_OPTIMUM);
    EXPECT_NEAR(dual.solution[0], specified.solution[0], 1e-9);
    // b, c and d weigh 7 + 4 + 3 = 14, exactly the limit, and are worth 11 + 6 + 4 = 21.
    EXPECT_NEAR(dual.solution[0], 21, 1e-9);
    delete_lp(lp);
  }
}

TEST(DualMethod, SolvesTheLagrangeanSubproblems) {
  const char* text =
      "max: 10x + 6y + 4z;\n"
      "c1: x + y + z <= 2;\n"
      "x <= 1; y <= 1; z <= 1;\n"
      "int x, y, z;\n";
  std::vector<double> results[2];
  for (short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = read_lp_text(text);
    set_lp_method(lp, method);
    // Entry 0 is not a column; the constraint is 5x + 4y + 3z <= 6. It matters here, because x = y
    // = 1, the best point without it, would need 9.
    std::vector<Real> coef = {0, 5, 4, 3};
    add_lag_con(lp, coef.data(), ROW_LE, 6);
    const short status = lag_solve(lp, 0, 30, FALSE);
    // The comparison serves as the index: 0 for the specified method, 1 for the dual. Status,
    // bound and solution are flattened into one list so that a single loop compares them.
    std::vector<double>& r = results[method == LP_METHOD_DUAL];
    r.push_back(status);
    r.push_back(static_cast<double>(lp->lag_bound));
    for (int v = 0; v <= lp->sum; v++) r.push_back(static_cast<double>(lp->best_solution[v]));
    delete_lp(lp);
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (size_t k = 0; k < results[0].size(); k++) EXPECT_NEAR(results[1][k], results[0][k], 1e-6) << k;
}

// Columns made free through the library (lower bound minus infinity) are
// free columns of the dual method's copy, basic or nonbasic at 0.
TEST(DualMethod, SolvesFreeColumns) {
  lp_model* lp = read_lp_text("max: x;\nc1: x + y <= 4;\nc2: x - y <= 2;\nc3: x + 3y >= -100;\n");
  for (int j = 1; j <= lp->columns; j++) set_lowbo(lp, j, -lp->infinite);
  const Answer dual = solve_with(lp, LP_METHOD_DUAL);
  ASSERT_EQ(dual.status, STAT_OPTIMUM);
  // Adding c1 and c2 gives 2x <= 6, so x = 3, and both rows are then tight at y = 1.
  EXPECT_NEAR(dual.solution[0], 3, 1e-9);
  EXPECT_NEAR(dual.solution[lp->rows + 1], 3, 1e-9);
  EXPECT_NEAR(dual.solution[lp->rows + 2], 1, 1e-9);
  delete_lp(lp);
}

// The counter belongs to the test and must outlive the solve. From the fifth call on the answer
// stays TRUE.
short after_five_polls(lp_model*, void* data) {
  int* polls = static_cast<int*>(data);
  return ++*polls >= 5 ? TRUE : FALSE;
}

TEST(DualMethod, StopsWhenTheBreakOffHookAsks) {
  lp_model* lp = transportation(12);
  set_lp_method(lp, LP_METHOD_DUAL);
  int polls = 0;
  set_break_off(lp, after_five_polls, &polls);
  EXPECT_EQ(solve(lp), STAT_LIMIT_NONE);
  EXPECT_TRUE(lp->broken_off);
  // The stop comes at the fifth poll, so a hook polled only once every few pivots would overrun
  // this limit.
  EXPECT_LT(lp->iterations_total, 10);
  delete_lp(lp);
}

TEST(DualMethod, IsChosenOnlyByTheCaller) {
  lp_model* lp = make_lp(1, 1);
  EXPECT_EQ(lp->lp_method, LP_METHOD_SPECIFIED);
  set_lp_method(lp, LP_METHOD_DUAL);
  // Copying must carry the chosen method along, not fall back to the default.
  lp_model* copy = copy_lp(lp);
  EXPECT_EQ(copy->lp_method, LP_METHOD_DUAL);
  delete_lp(copy);
  delete_lp(lp);
}

TEST(DualMethodDeathTest, AnUnknownMethodIsFatal) {
  lp_model* lp = make_lp(1, 1);
  // The call runs in a child process that exits, so the model here is untouched and still has to
  // be deleted.
  EXPECT_EXIT(set_lp_method(lp, 7), ::testing::ExitedWithCode(255), "Unknown LP method 7");
  delete_lp(lp);
}

}  // namespace
