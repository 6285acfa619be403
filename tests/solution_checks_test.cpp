// Reduced costs of the stored basis, feasibility of a given point, and the
// search for a column already in the model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// min -x - 2y + z, x + y + z <= 4, x + 3y + z <= 6, and w with cost 3 that
// cannot move (upper bound 0). Optimum x = 3, y = 1; both rows tight with
// prices -0.5 each.
lp_model* small_lp() {
  lp_model* lp = make_lp(0, 4);
  Real obj[] = {0, -1, -2, 1, 3};
  set_obj_fn(lp, obj);
  Real r1[] = {0, 1, 1, 1, 1};
  add_constraint(lp, r1, ROW_LE, 4);
  Real r2[] = {0, 1, 3, 1, 1};
  add_constraint(lp, r2, ROW_LE, 6);
  set_upbo(lp, 4, 0);
  return lp;
}

std::vector<double> reduced_costs(lp_model* lp) {
  std::vector<Real> rc(lp->sum + 1, -99);
  get_reduced_costs(lp, rc.data());
  return std::vector<double>(rc.begin(), rc.end());
}

TEST(GetReducedCosts, FreshModelGivesTheObjectiveCoefficients) {
  lp_model* lp = small_lp();
  const std::vector<double> rc = reduced_costs(lp);
  // Slack basis: prices 0, columns their own costs, except the fixed one.
  const std::vector<double> expected = {1, 0, 0, -1, -2, 1, 0};
  EXPECT_EQ(rc, expected);
  EXPECT_EQ(Lp, lp);  // the model became the current one
  delete_lp(lp);
}

TEST(GetReducedCosts, AfterASolve) {
  lp_model* lp = small_lp();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  ASSERT_NEAR(static_cast<double>(lp->best_solution[0]), -5, 1e-9);
  const std::vector<double> rc = reduced_costs(lp);
  EXPECT_NEAR(rc[1], 0.5, 1e-12);  // row prices, in the stored sense
  EXPECT_NEAR(rc[2], 0.5, 1e-12);
  EXPECT_EQ(rc[3], 0);  // x and y are basic
  EXPECT_EQ(rc[4], 0);
  EXPECT_NEAR(rc[5], 2, 1e-12);  // 1 - (-0.5 - 0.5)
  EXPECT_EQ(rc[6], 0);           // cannot move
  // The same prices as the duals of the solve (stored sense turned over).
  EXPECT_NEAR(rc[1], -static_cast<double>(lp->duals[1]), 1e-12);
  // Without a valid factor the basis is inverted afresh, with the same result.
  lp->eta_ok = FALSE;
  EXPECT_EQ(reduced_costs(lp), rc);
  delete_lp(lp);
}

TEST(GetReducedCosts, MaximisationIsInTheStoredSense) {
  lp_model* lp = small_lp();
  set_maxim(lp);  // max -x - 2y + z: stored as min x + 2y - z
  const std::vector<double> rc = reduced_costs(lp);
  EXPECT_EQ(rc[3], 1);
  EXPECT_EQ(rc[4], 2);
  EXPECT_EQ(rc[5], -1);
  delete_lp(lp);
}

TEST(GetReducedCosts, StaleRowIndexIsRebuiltWithoutTheSolveWarning) {
  lp_model* lp = make_lp(2, 0);
  Real col1[] = {2, 1, 0};
  add_column(lp, col1);
  Real col2[] = {0, 0, 0};  // an empty column: the solve reports it, not this
  add_column(lp, col2);
  // Make column 1 basic in row 2 by hand, so the factor must be built.
  lp->bas[2] = 3;
  lp->basis[2] = FALSE;
  lp->basis[3] = TRUE;
  set_mat(lp, 2, 1, 4);  // also clears basis_ok: a coefficient of a basic column
  lp->basis_ok = TRUE;
  CaptureStderr();
  std::vector<Real> rc(lp->sum + 1);
  get_reduced_costs(lp, rc.data());
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(lp->empty_cols_reported);
  // Row 2 prices the basic column: 2 + 4 y2 = 0.
  EXPECT_NEAR(static_cast<double>(rc[2]), -0.5, 1e-15);
  EXPECT_EQ(rc[1], 0);
  EXPECT_EQ(rc[3], 0);
  EXPECT_EQ(rc[4], 0);
  delete_lp(lp);
}

TEST(GetReducedCostsDeath, InvalidBasis) {
  lp_model* lp = small_lp();
  reset_basis(lp);
  std::vector<Real> rc(lp->sum + 1);
  EXPECT_EXIT(get_reduced_costs(lp, rc.data()), testing::ExitedWithCode(255),
              exactly("Not a valid basis in get_reduced_costs\n"));
  delete_lp(lp);
}

// One row of the given kind over x and y, with 0 <= x <= 3 and y >= 0.5.
// LE: x + y <= 4; EQ: x - y = 1; GE: x + 2y >= 3.
lp_model* one_row_model(short kind) {
  lp_model* lp = make_lp(0, 2);
  Real le[] = {0, 1, 1}, eq[] = {0, 1, -1}, ge[] = {0, 1, 2};
  if (kind == ROW_LE) add_constraint(lp, le, ROW_LE, 4);
  if (kind == ROW_EQ) add_constraint(lp, eq, ROW_EQ, 1);
  if (kind == ROW_GE) add_constraint(lp, ge, ROW_GE, 3);
  set_upbo(lp, 1, 3);
  set_lowbo(lp, 2, 0.5);
  return lp;
}

struct PointCase {
  short kind;
  Real x, y;
  short feasible;
  bool warns;  // the row's residual is close to the tolerance
  const char* why;
};

const PointCase kPointCases[] = {
    {ROW_LE, 2, 2, TRUE, false, "tight"},
    {ROW_LE, 1, 1, TRUE, false, "inside"},
    {ROW_LE, 2, 2.0009, TRUE, true, "exceeded by less than the tolerance"},
    {ROW_LE, 2, 2.0011, FALSE, true, "exceeded by more than the tolerance"},
    {ROW_LE, 2.5, 2.5, FALSE, false, "exceeded by 1"},
    {ROW_EQ, 2, 1, TRUE, false, "met"},
    {ROW_EQ, 1.9996, 1, TRUE, false, "missed by 0.0004"},
    {ROW_EQ, 2.0006, 1, TRUE, true, "exceeded by 0.0006"},
    {ROW_EQ, 2.0011, 1, FALSE, true, "exceeded by 0.0011"},
    {ROW_EQ, 1.9985, 1, FALSE, true, "short by 0.0015"},
    {ROW_EQ, 1, 1, FALSE, false, "short by 1"},
    {ROW_GE, 1, 1, TRUE, false, "tight"},
    {ROW_GE, 3, 3, TRUE, false, "well above"},
    {ROW_GE, 1, 0.99955, TRUE, true, "short by less than the tolerance"},
    {ROW_GE, 1, 0.99945, FALSE, true, "short by more than the tolerance"},
    {ROW_GE, 1.5, 0.5, FALSE, false, "short by 0.5"},
    {ROW_GE, 3, 0.5, TRUE, false, "both columns exactly on a bound"},
    {ROW_LE, 3.0001, 0.5, FALSE, false, "above the upper bound of x"},
    {ROW_LE, 1, 0.4999, FALSE, false, "below the lower bound of y"},
    {ROW_LE, -0.0001, 1, FALSE, false, "below the lower bound 0 of x"},
};

std::string describe(const PointCase& c) {
  const char* kinds[] = {"<=", "=", ">="};
  std::ostringstream text;
  text << kinds[c.kind] << " row, (" << static_cast<double>(c.x) << ", " << static_cast<double>(c.y)
       << "): " << c.why;
  return text.str();
}

// Scaled, a row's residual is measured in row-scaled units, so only the
// points far from the tolerance keep their answer.
void expect_points(bool scaled) {
  for (const PointCase& c : kPointCases) {
    if (scaled && c.warns) continue;
    lp_model* lp = one_row_model(c.kind);
    if (scaled) auto_scale(lp);
    Warn_count = 0;
    Real values[] = {0, c.x, c.y};
    CaptureStderr();
    const short feasible = is_feasible(lp, values);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(feasible, c.feasible) << describe(c);
    if (!scaled) {
      EXPECT_EQ(err.find("Warning Value close to epsilon") != std::string::npos, c.warns)
          << describe(c) << "\n"
          << err;
    }
    delete_lp(lp);
  }
  Warn_count = 0;
}

TEST(IsFeasible, PointsAroundEachKindOfRowAndBound) { expect_points(false); }

TEST(IsFeasible, ScaledModelGivesTheSameAnswers) {
  // 1x + 100y <= 50 with x <= 4: column factors far from 1.
  lp_model* lp = make_lp(0, 2);
  Real r1[] = {0, 1, 100};
  add_constraint(lp, r1, ROW_LE, 50);
  set_upbo(lp, 1, 4);
  auto_scale(lp);
  ASSERT_TRUE(lp->cols_scaled);
  const struct {
    Real x, y;
    short feasible;
  } cases[] = {
      {4, 0.46, TRUE}, {4, 0.47, FALSE}, {4.01, 0, FALSE}, {0, 0.5, TRUE}, {0, 0.51, FALSE}};
  for (const auto& c : cases) {
    Real values[] = {0, c.x, c.y};
    EXPECT_EQ(is_feasible(lp, values), c.feasible)
        << static_cast<double>(c.x) << ", " << static_cast<double>(c.y);
  }
  delete_lp(lp);
  expect_points(true);
}

TEST(IsFeasible, RoundingWarningsShareTheProcessLimit) {
  lp_model* lp = one_row_model(ROW_LE);
  Real values[] = {0, 2, 2.0009};
  Warn_count = 19;
  CaptureStderr();
  EXPECT_TRUE(is_feasible(lp, values));
  EXPECT_TRUE(is_feasible(lp, values));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning Value close to epsilon V: 9.000000e-04 E: 1.000000e-03\n"
            "*** Surpressing further rounding warnings\n");
  EXPECT_EQ(Warn_count, 20);
  Warn_count = 0;
  delete_lp(lp);
}

TEST(ColumnInLp, MatchesOnStoredEntriesOnly) {
  lp_model* lp = make_lp(3, 0);
  set_constr_type(lp, 2, ROW_GE);
  Real a[] = {1, 2, 0, 0};  // objective 1, row 1: 2
  add_column(lp, a);
  Real b[] = {0, 0, 5, -1};  // row 2 (>=): 5, row 3: -1
  add_column(lp, b);

  const struct {
    std::vector<Real> column;
    short found;
    const char* why;
  } cases[] = {
      {{1, 2, 0, 0}, TRUE, "equal to the first column"},
      {{1, 2, 7, -3}, TRUE, "differs only where the first column has no entry"},
      {{1.0009, 1.9991, 0, 0}, TRUE, "within the tolerance"},
      {{1.002, 2, 0, 0}, FALSE, "objective entry differs"},
      {{0, 0, 5, -1}, TRUE, "second column, greater-or-equal row as entered"},
      {{0, 0, -5, -1}, FALSE, "the stored sign of the greater-or-equal row"},
      {{9, 9, 5, -1.0011}, FALSE, "row 3 differs"},
  };
  for (const auto& c : cases) {
    std::vector<Real> column = c.column;
    EXPECT_EQ(column_in_lp(lp, column.data()), c.found) << c.why;
  }
  delete_lp(lp);
}

TEST(ColumnInLp, ScaledModelComparesInCallerUnits) {
  lp_model* lp = make_lp(0, 2);
  Real obj[] = {0, 1, 1};
  set_obj_fn(lp, obj);
  Real r1[] = {0, 1, 100};
  add_constraint(lp, r1, ROW_LE, 50);
  auto_scale(lp);
  Real y[] = {1, 100};
  EXPECT_TRUE(column_in_lp(lp, y));
  Real other[] = {1, 99};
  EXPECT_FALSE(column_in_lp(lp, other));
  delete_lp(lp);
}

TEST(ColumnInLp, EmptyModelColumnMatchesAnythingNoColumnsMatchNothing) {
  lp_model* lp = make_lp(2, 0);
  Real anything[] = {3, 4, 5};
  EXPECT_FALSE(column_in_lp(lp, anything));
  Real empty[] = {0, 0, 0};
  add_column(lp, empty);
  EXPECT_TRUE(column_in_lp(lp, anything));
  delete_lp(lp);
}

}  // namespace
