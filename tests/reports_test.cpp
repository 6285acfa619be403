// The reports on standard output and the branch-and-bound trace on
// standard error, compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabmodel.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Pins the exact text of the print and trace functions. Each test builds a small model, through
// library calls or by writing result fields by hand, runs one printer inside stdout_of or
// stderr_of and compares the captured string. The capture lasts just for the call of f, so f must
// not start another on the same stream. The report functions take the model as an argument; the
// trace functions take none and depend on set_globals, Solution and Level, which the Trace fixture
// sets up and cleans up around each test.
template <class F>
std::string stdout_of(F&& f) {
  CaptureStdout();
  f();
  return GetCapturedStdout();
}

template <class F>
std::string stderr_of(F&& f) {
  CaptureStderr();
  f();
  return GetCapturedStderr();
}

// cost = 2x + 3y minimised; c1: x + y >= 2; c2: x - y <= 4; y integer,
// x <= 10, y >= 1.
lp_model* sample_model() {
  lp_model* lp = make_lp(0, 2);
  lp->model_name = "sample";
  Real cost[] = {0, 2, 3};
  set_obj_fn(lp, cost);
  Real c1[] = {0, 1, 1};
  add_constraint(lp, c1, ROW_GE, 2);
  Real c2[] = {0, 1, -1};
  add_constraint(lp, c2, ROW_LE, 4);
  set_int(lp, 2, TRUE);
  set_upbo(lp, 1, 10);
  set_lowbo(lp, 2, 1);
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  set_row_name(lp, 1, "c1");
  set_row_name(lp, 2, "c2");
  // The caller owns the model and has to delete it.
  return lp;
}

TEST(PrintLp, SampleModelByteForByte) {
  lp_model* lp = sample_model();
  // c1 was added with ROW_GE and is expected with the signs and the relation it was given,
  // although such rows are stored negated.
  EXPECT_EQ(stdout_of([&] { print_lp(lp); }),
            "problem name: sample\n"
            "                 x        y \n"
            "Minimize      2.00     3.00 \n"
            "       c1     1.00     1.00 >=     2.00\n"
            "       c2     1.00    -1.00 <=     4.00\n"
            "Type          Real      Int \n"
            "upbo         10.00      Inf \n"
            "lowbo         0.00     1.00 \n");
  delete_lp(lp);
}

// Unnamed labels, a maximised objective with a zero coefficient, an
// equality row, a ranged row, a greater-or-equal row with right-hand side 0,
// and Lagrangean constraints of every kind; no zero prints with a sign.
TEST(PrintLp, UnnamedMaximisedWithEqualityRangeAndLagrangeanLines) {
  lp_model* lp = make_lp(0, 2);
  Real obj[] = {0, 0, -1.5};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  // With two decimals 0.004 is expected as 0.00.
  Real r1[] = {0, 1, 0.004};
  add_constraint(lp, r1, ROW_EQ, 3);
  Real r2[] = {0, 0, 2};
  add_constraint(lp, r2, ROW_GE, 0);
  set_mat(lp, 2, 1, 0);  // stored as -0 in the negated row
  Real r3[] = {0, 1, 1};
  add_constraint(lp, r3, ROW_LE, 8);
  lp->orig_upbo[3] = 5;  // a range on row 3
  Real l1[] = {0, 1, 2};
  add_lag_con(lp, l1, ROW_LE, 7);
  add_lag_con(lp, l1, ROW_EQ, 1);
  add_lag_con(lp, l1, ROW_GE, 2);
  Real l2[] = {0, 0, 1};
  add_lag_con(lp, l2, ROW_GE, 0);  // stores -0 for the zeros: they print as 0.00
  // Row 3, a ROW_LE row with a finite range, is expected with = and its right-hand side 8; the
  // range 5 does not appear. A ROW_GE Lagrangean constraint, unlike an ordinary row, is expected
  // in negated form: x + 2y >= 2 prints as -1.00 -2.00 <= -2.00.
  EXPECT_EQ(stdout_of([&] { print_lp(lp); }),
            "problem name: unnamed\n"
            "          Var[  1] Var[  2] \n"
            "Maximise      0.00    -1.50 \n"
            "Row[  1]      1.00     0.00  =     3.00\n"
            "Row[  2]      0.00     2.00 >=     0.00\n"
            "Row[  3]      1.00     1.00  =     8.00\n"
            "Type          Real     Real \n"
            "upbo           Inf      Inf \n"
            "lowbo         0.00     0.00 \n"
            "lag[  0]      1.00     2.00 <=     7.00\n"
            "lag[  1]      1.00     2.00  =     1.00\n"
            "lag[  2]     -1.00    -2.00 <=    -2.00\n"
            "lag[  3]      0.00    -1.00 <=     0.00\n");
  delete_lp(lp);
}

TEST(PrintLp, LongNamesWidenTheFieldsAndScaledValuesAreShown) {
  lp_model* lp = make_lp(0, 1);
  Real obj[] = {0, 4};
  set_obj_fn(lp, obj);
  Real r1[] = {0, 100};
  add_constraint(lp, r1, ROW_LE, 50);
  set_col_name(lp, 1, "a_rather_long_name");
  set_row_name(lp, 1, "another_long_row");
  auto_scale(lp);  // row factors 1/4 and 1/100, then column factor 1
  // The scaled numbers are 4 * 1/4 = 1 in the objective, 100 * 1/100 = 1 in the row and 50 * 1/100
  // = 0.5 on the right. Long names are printed in full and push the values to the right.
  EXPECT_EQ(stdout_of([&] { print_lp(lp); }),
            "problem name: unnamed\n"
            "          a_rather_long_name \n"
            "Minimize      1.00 \n"
            "another_long_row     1.00 <=     0.50\n"
            "Type          Real \n"
            "upbo           Inf \n"
            "lowbo         0.00 \n");
  delete_lp(lp);
}

TEST(PrintLp, EmptyModel) {
  lp_model* lp = make_lp(0, 0);
  EXPECT_EQ(stdout_of([&] { print_lp(lp); }),
            "problem name: unnamed\n"
            "          \n"
            "Minimize  \n"
            "Type      \n"
            "upbo      \n"
            "lowbo     \n");
  delete_lp(lp);
}

// A model whose best solution and duals are filled in by hand.
lp_model* solved_model(bool names) {
  lp_model* lp = make_lp(2, 2);
  // Entry 0 is the objective value, entries 1 and 2 are the rows, and entries 3 and 4 the columns.
  // duals is indexed by row, from 1.
  lp->best_solution[0] = 12.5;
  lp->best_solution[1] = 3;
  lp->best_solution[2] = -0.25;
  lp->best_solution[3] = 1.5;
  // More digits than the five the report shows, hence 1.2346e+06 in the expected text.
  lp->best_solution[4] = 1234567;
  lp->duals[1] = 0.5;
  lp->duals[2] = -2;
  lp->depth_reached = 1;
  if (names) {
    set_row_name(lp, 1, "cap");
    set_row_name(lp, 2, "demand");
    set_col_name(lp, 1, "x");
    set_col_name(lp, 2, "y");
  }
  return lp;
}

struct SolutionCase {
  bool names;
  // At 1 the expected text gains both the constraint values and the duals, even with show_duals 0.
  short verbose;
  // At 1 with verbose 0 only the duals are added.
  short show_duals;
  // Decides the heading of the duals: the cases with 1 expect an empty line and "Dual values:",
  // the case with 3 expects the sentence about the node, with no empty line before it.
  int depth_reached;
  const char* expected;
};

const SolutionCase kSolutionCases[] = {
    {false, 0, 0, 1,
     "Value of objective function:             12.5\n"
     "Var [   1]               1.5\n"
     "Var [   2]        1.2346e+06\n"},
    {true, 0, 0, 1,
     "Value of objective function:             12.5\n"
     "x                      1.5\n"
     "y               1.2346e+06\n"},
    {true, 0, 1, 1,
     "Value of objective function:             12.5\n"
     "x                      1.5\n"
     "y               1.2346e+06\n"
     "\nDual values:\n"
     "cap                    0.5\n"
     "demand                  -2\n"},
    {false, 1, 0, 1,
     "Value of objective function:             12.5\n"
     "Var [   1]               1.5\n"
     "Var [   2]        1.2346e+06\n"
     "\nActual values of the constraints:\n"
     "Row [   1]                 3\n"
     "Row [   2]             -0.25\n"
     "\nDual values:\n"
     "Row [   1]               0.5\n"
     "Row [   2]                -2\n"},
    {true, 1, 1, 3,
     "Value of objective function:             12.5\n"
     "x                      1.5\n"
     "y               1.2346e+06\n"
     "\nActual values of the constraints:\n"
     "cap                      3\n"
     "demand               -0.25\n"
     "These are the duals from the node that gave the optimal solution.\n"
     "cap                    0.5\n"
     "demand                  -2\n"},
};

TEST(PrintSolution, NamedAndUnnamedWithEachPrintFlag) {
  for (const SolutionCase& c : kSolutionCases) {
    // A fresh model for each case, so no flag carries over to the next.
    lp_model* lp = solved_model(c.names);
    lp->verbose = c.verbose;
    lp->show_duals = c.show_duals;
    lp->depth_reached = c.depth_reached;
    EXPECT_EQ(stdout_of([&] { print_solution(lp); }), c.expected)
        << "names " << c.names << " verbose " << c.verbose << " show_duals " << c.show_duals;
    delete_lp(lp);
  }
}

TEST(PrintDuals, NamedAndUnnamed) {
  lp_model* lp = solved_model(false);
  EXPECT_EQ(stdout_of([&] { print_duals(lp); }),
            "Dual       [  1]     0.5000\n"
            "Dual       [  2]    -2.0000\n");
  delete_lp(lp);
  lp = solved_model(true);
  EXPECT_EQ(stdout_of([&] { print_duals(lp); }),
            "       cap [  1]     0.5000\n"
            "    demand [  2]    -2.0000\n");
  delete_lp(lp);
}

TEST(PrintScales, NothingWhenUnscaledFactorsWhenScaled) {
  // The worked example of scaling: x + 100y <= 50 with objective x + y.
  lp_model* lp = make_lp(0, 2);
  Real obj[] = {0, 1, 1};
  set_obj_fn(lp, obj);
  Real r1[] = {0, 1, 100};
  add_constraint(lp, r1, ROW_LE, 50);
  EXPECT_EQ(stdout_of([&] { print_scales(lp); }), "");
  auto_scale(lp);
  // Each factor is 1 over the geometric mean of the entries. Row 1 has 1 and 100, which gives
  // 1/10. After that column 1 holds 1 and 0.1, which gives 1/sqrt(0.1) = 3.162278, and column 2
  // holds 1 and 10, which gives 1/sqrt(10) = 0.316228.
  EXPECT_EQ(stdout_of([&] { print_scales(lp); }),
            "Row[  0]    scaled at   1.000000\n"
            "Row[  1]    scaled at   0.100000\n"
            "Column[  1] scaled at   3.162278\n"
            "Column[  2] scaled at   0.316228\n");
  delete_lp(lp);
}

// The trace functions read the current model through the working variables.
class Trace : public testing::Test {
 protected:
  void SetUp() override {
    lp_ = make_lp(1, 3);
    // The trace functions get no model argument, so this call decides which model they report on.
    set_globals(lp_);
    // With one row, entries 2 to 4 belong to columns 1 to 3.
    Solution[2] = 1.5;
    Solution[3] = 0;
    Solution[4] = -7.125;
    // Level is shared by the whole process, so TearDown has to put the old value back for later
    // tests. Level 2 gives the prefix " 2----> " expected below.
    saved_level_ = Level;
    Level = 2;
  }
  void TearDown() override {
    Level = saved_level_;
    delete_lp(lp_);
  }
  lp_model* lp_ = nullptr;
  int saved_level_ = 0;
};

TEST_F(Trace, IndentShowsTheDepth) {
  // The number is padded to two places and followed by two dashes per level: level 3 has 6, level
  // 49 has 98. From 50 on a fixed text replaces the dashes.
  const struct {
    int level;
    std::string expected;
  } cases[] = {
      {0, " 0> "},
      {3, " 3------> "},
      {12, "12------------------------> "},
      {49, "49" + std::string(98, '-') + "> "},
      {50, "50 *** too deep ***> "},
      {120, "120 *** too deep ***> "},
  };
  for (const auto& c : cases) {
    Level = c.level;
    EXPECT_EQ(stderr_of([] { print_indent(); }), c.expected) << "level " << c.level;
  }
  lp_->debug = FALSE;  // the prefix itself does not depend on the flag
  Level = 1;
  EXPECT_EQ(stderr_of([] { print_indent(); }), " 1--> ");
}

TEST_F(Trace, NothingWithoutTheDebugFlag) {
  lp_->debug = FALSE;
  // These column bounds differ from 0 and infinite and would be printed with the flag on, so the
  // empty output is due to the flag alone.
  Real upbo[5] = {0, 0, 1, 2, 3};
  Real lowbo[5] = {0, 0, 1, 1, 1};
  EXPECT_EQ(stderr_of([&] {
              debug_print("node %d", 4);
              debug_print_solution();
              debug_print_bounds(upbo, lowbo);
            }),
            "");
}

TEST_F(Trace, DebugPrintFormatsOneLine) {
  lp_->debug = TRUE;
  // The format has no line end of its own; debug_print adds it after the prefix and the text.
  EXPECT_EQ(stderr_of([] { debug_print("starting solve, bound %g, %s", 2.5, "floor"); }),
            " 2----> starting solve, bound 2.5, floor\n");
}

TEST_F(Trace, SolutionNamedAndUnnamed) {
  lp_->debug = TRUE;
  EXPECT_EQ(stderr_of([] { debug_print_solution(); }),
            " 2----> Var[    1]                1.5\n"
            " 2----> Var[    2]                  0\n"
            " 2----> Var[    3]             -7.125\n");
  // One named column changes the labels of all: columns 1 and 3 now appear as var_1 and var_3
  // instead of Var[    1] and Var[    3].
  set_col_name(lp_, 2, "beta");
  EXPECT_EQ(stderr_of([] { debug_print_solution(); }),
            " 2----> var_1                  1.5\n"
            " 2----> beta                     0\n"
            " 2----> var_3               -7.125\n");
}

TEST_F(Trace, BoundsOnlyWhereTheyDifferFromTheDefaults) {
  lp_->debug = TRUE;
  // Entry 1 belongs to the row and is not reported, although its lower value is 9. Column 1, with
  // 0 and Infinite, has the defaults and is left out. For the other two the lower bound comes
  // before the upper.
  Real upbo[5] = {0, 0, Infinite, 4, 0.5};
  Real lowbo[5] = {0, 9, 0, -2, 0.25};
  EXPECT_EQ(stderr_of([&] { debug_print_bounds(upbo, lowbo); }),
            " 2----> Var[    2]  >         -2\n"
            " 2----> Var[    2]  <          4\n"
            " 2----> Var[    3]  >       0.25\n"
            " 2----> Var[    3]  <        0.5\n");
  set_col_name(lp_, 3, "gamma");
  EXPECT_EQ(stderr_of([&] { debug_print_bounds(upbo, lowbo); }),
            " 2----> var_2 >         -2\n"
            " 2----> var_2 <          4\n"
            " 2----> gamma >       0.25\n"
            " 2----> gamma <        0.5\n");
}

TEST(TraceWithoutModel, PrintsNothingWhenNoModelIsCurrent) {
  lp_model* lp = make_lp(0, 1);
  set_globals(lp);
  // With the flag on, the silence can come only from the lack of a current model.
  lp->debug = TRUE;
  delete_lp(lp);  // no current model any more
  EXPECT_EQ(stderr_of([] { debug_print("lost"); }), "");
}

}  // namespace
