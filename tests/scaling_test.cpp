// Scaling: the factors chosen, what is stored while a model is scaled, the
// conversions of the editing and read operations, and the way back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "tabmodel.h"

namespace {

constexpr double kTight = 1e-12;  // relative, for values that only went through rounding

// 1x + 100y <= 50 with objective x + y, and x <= 4.
lp_model* worked_example() {
  lp_model* lp = make_lp(0, 2);
  Real obj[] = {0, 1, 1};
  set_obj_fn(lp, obj);
  Real row[] = {0, 1, 100};
  add_constraint(lp, row, ROW_LE, 50);
  set_upbo(lp, 1, 4);
  return lp;
}

// Stored value of (row, column), or 0.
Real stored(const lp_model* lp, int row, int column) {
  for (int k = lp->col_end[column - 1]; k < lp->col_end[column]; k++)
    if (lp->mat[k].row_nr == row) return lp->mat[k].value;
  return 0;
}

void expect_near_rel(Real actual, double expected, const char* what) {
  EXPECT_NEAR(static_cast<double>(actual), expected, std::fabs(expected) * 1e-5 + 1e-12) << what;
}

// The coefficients of two models agree in caller units, up to rounding.
void expect_same_coefficients(lp_model* a, lp_model* b) {
  ASSERT_EQ(a->rows, b->rows);
  ASSERT_EQ(a->columns, b->columns);
  for (int i = 0; i <= a->rows; i++)
    for (int j = 1; j <= a->columns; j++) {
      const double x = static_cast<double>(mat_elm(a, i, j));
      EXPECT_NEAR(x, static_cast<double>(mat_elm(b, i, j)), std::fabs(x) * kTight)
          << "row " << i << " column " << j;
    }
}

// The stored bounds of two models agree, up to rounding.
void expect_same_bounds(lp_model* a, lp_model* b) {
  ASSERT_EQ(a->sum, b->sum);
  for (int v = 1; v <= a->sum; v++) {
    const double up = static_cast<double>(a->orig_upbo[v]);
    EXPECT_NEAR(up, static_cast<double>(b->orig_upbo[v]), std::fabs(up) * kTight) << "upbo " << v;
    const double lo = static_cast<double>(a->orig_lowbo[v]);
    EXPECT_NEAR(lo, static_cast<double>(b->orig_lowbo[v]), std::fabs(lo) * kTight) << "lowbo " << v;
  }
}

TEST(MinmaxToScale, ReciprocalOfTheGeometricMean) {
  const struct {
    Real min, max;
    double factor;
  } cases[] = {
      {0, 5, 1}, {5, 0, 1}, {0, 0, 1}, {4, 4, 0.25}, {1, 100, 0.1}, {2, 8, 0.25}, {0.01, 1, 10},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(static_cast<double>(minmax_to_scale(c.min, c.max)), c.factor, c.factor * kTight)
        << static_cast<double>(c.min) << " " << static_cast<double>(c.max);
}

TEST(AutoScale, WorkedExample) {
  lp_model* lp = worked_example();
  auto_scale(lp);
  EXPECT_TRUE(lp->scaling_active);
  EXPECT_TRUE(lp->cols_scaled);
  EXPECT_FALSE(lp->eta_ok);
  expect_near_rel(lp->scale[0], 1, "objective row factor");
  expect_near_rel(lp->scale[1], 0.1, "row factor");
  expect_near_rel(lp->scale[2], 3.16228, "factor of x");
  expect_near_rel(lp->scale[3], 0.316228, "factor of y");
  expect_near_rel(stored(lp, 0, 1), 3.16228, "objective x");
  expect_near_rel(stored(lp, 0, 2), 0.316228, "objective y");
  expect_near_rel(stored(lp, 1, 1), 0.316228, "row x");
  expect_near_rel(stored(lp, 1, 2), 3.16228, "row y");
  expect_near_rel(lp->orig_rh[1], 5, "right-hand side");
  expect_near_rel(lp->orig_upbo[2], 1.26491, "upper bound of x");
  EXPECT_EQ(lp->orig_upbo[3], lp->infinite);  // no bound stays no bound
  EXPECT_EQ(lp->orig_lowbo[2], 0);
  EXPECT_EQ(lp->orig_upbo[1], lp->infinite);  // row bounds are never scaled
  delete_lp(lp);
}

// While scaled, the editing operations take caller units and the read
// operations give them back.
TEST(AutoScale, InterfaceConvertsBothWays) {
  lp_model* lp = worked_example();
  auto_scale(lp);
  const Real r1 = lp->scale[1], cx = lp->scale[2], cy = lp->scale[3];

  EXPECT_NEAR(static_cast<double>(mat_elm(lp, 1, 2)), 100, 1e-9);
  Real row[3];
  get_row(lp, 1, row);
  EXPECT_NEAR(static_cast<double>(row[1]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(row[2]), 100, 1e-9);
  Real column[2];
  get_column(lp, 2, column);
  EXPECT_NEAR(static_cast<double>(column[0]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(column[1]), 100, 1e-9);

  set_mat(lp, 1, 1, 7);
  EXPECT_NEAR(static_cast<double>(stored(lp, 1, 1)), static_cast<double>(7 * r1 * cx), 1e-12);
  set_rh(lp, 1, 30);
  EXPECT_NEAR(static_cast<double>(lp->orig_rh[1]), static_cast<double>(30 * r1), 1e-12);
  set_upbo(lp, 2, 6);
  EXPECT_NEAR(static_cast<double>(lp->orig_upbo[3]), static_cast<double>(6 / cy), 1e-12);
  set_lowbo(lp, 2, 2);
  EXPECT_NEAR(static_cast<double>(lp->orig_lowbo[3]), static_cast<double>(2 / cy), 1e-12);
  set_upbo(lp, 1, lp->infinite);
  EXPECT_EQ(lp->orig_upbo[2], lp->infinite);

  // A new row gets factor 1 and its coefficients the column factors; the
  // column factors move up one place.
  Real new_row[] = {0, 2, 3};
  add_constraint(lp, new_row, ROW_GE, 9);
  ASSERT_EQ(lp->rows, 2);
  EXPECT_EQ(lp->scale[2], 1);
  EXPECT_EQ(lp->scale[3], cx);
  EXPECT_EQ(lp->scale[4], cy);
  EXPECT_NEAR(static_cast<double>(stored(lp, 2, 1)), static_cast<double>(-2 * cx), 1e-12);
  EXPECT_NEAR(static_cast<double>(mat_elm(lp, 2, 2)), 3, 1e-12);
  EXPECT_EQ(lp->orig_rh[2], -9);

  // A new column gets factor 1 and its coefficients the row factors.
  Real new_column[] = {5, 10, 1};
  add_column(lp, new_column);
  EXPECT_EQ(lp->scale[5], 1);
  EXPECT_NEAR(static_cast<double>(stored(lp, 1, 3)), static_cast<double>(10 * r1), 1e-12);
  EXPECT_NEAR(static_cast<double>(stored(lp, 2, 3)), -1, 1e-12);
  EXPECT_NEAR(static_cast<double>(mat_elm(lp, 1, 3)), 10, 1e-12);

  // Deleting a row or column moves the later factors down.
  del_constraint(lp, 1);
  EXPECT_EQ(lp->scale[1], 1);
  EXPECT_EQ(lp->scale[2], cx);
  del_column(lp, 1);
  EXPECT_EQ(lp->scale[2], cy);
  EXPECT_EQ(lp->scale[3], 1);
  EXPECT_NEAR(static_cast<double>(mat_elm(lp, 1, 1)), 3, 1e-12);
  delete_lp(lp);
}

TEST(AutoScale, EmptyAndSingletonRowsAndColumns) {
  lp_model* lp = make_lp(0, 3);
  Real r1[] = {0, 0, -8, 0};  // one entry
  add_constraint(lp, r1, ROW_LE, 4);
  Real r2[] = {0, 0, 0, 0};  // no entry
  add_constraint(lp, r2, ROW_LE, 3);
  auto_scale(lp);
  EXPECT_EQ(lp->scale[0], 1);  // an objective without coefficients
  EXPECT_NEAR(static_cast<double>(lp->scale[1]), 0.125, 1e-15);
  EXPECT_EQ(lp->scale[2], 1);
  EXPECT_EQ(lp->orig_rh[2], 3);
  EXPECT_EQ(lp->scale[3], 1);  // column 1 has no entry
  EXPECT_EQ(lp->scale[5], 1);  // nor has column 3
  EXPECT_NEAR(static_cast<double>(stored(lp, 1, 2)), -1, 1e-15);
  delete_lp(lp);
}

TEST(AutoScale, IntegerColumnKeepsRowFactorsOnly) {
  lp_model* lp = worked_example();
  set_int(lp, 2, TRUE);
  set_lowbo(lp, 2, 3);
  auto_scale(lp);
  EXPECT_TRUE(lp->scaling_active);
  EXPECT_FALSE(lp->cols_scaled);
  EXPECT_FALSE(lp->eta_ok);
  EXPECT_NEAR(static_cast<double>(lp->scale[1]), 0.1, 1e-15);
  EXPECT_EQ(lp->scale[2], 1);
  EXPECT_EQ(lp->scale[3], 1);
  EXPECT_EQ(lp->orig_upbo[2], 4);  // column bounds untouched
  EXPECT_EQ(lp->orig_lowbo[3], 3);
  EXPECT_NEAR(static_cast<double>(stored(lp, 1, 2)), 10, 1e-12);
  EXPECT_NEAR(static_cast<double>(lp->orig_rh[1]), 5, 1e-12);
  delete_lp(lp);
}

TEST(AutoScale, BoundsOfZeroAndInfinityStayAndMinusInfinityIsDivided) {
  lp_model* lp = worked_example();
  set_lowbo(lp, 2, -lp->infinite);
  lp->orig_upbo[1] = 20;  // a range on the row
  auto_scale(lp);
  EXPECT_EQ(lp->orig_lowbo[2], 0);
  EXPECT_EQ(lp->orig_upbo[3], lp->infinite);
  EXPECT_NEAR(static_cast<double>(lp->orig_lowbo[3]),
              static_cast<double>(-lp->infinite / lp->scale[3]), 1e12);
  EXPECT_NE(lp->orig_lowbo[3], -lp->infinite);
  // The range is in the scaled row's units, as its right-hand side.
  EXPECT_NEAR(static_cast<double>(lp->orig_upbo[1]), static_cast<double>(20 * lp->scale[1]),
              1e-12);
  delete_lp(lp);
}

TEST(SetInt, MarkingIntegerUndoesColumnFactors) {
  lp_model* lp = worked_example();
  auto_scale(lp);
  const Real r1 = lp->scale[1];
  set_int(lp, 1, FALSE);  // unmarking changes nothing
  EXPECT_TRUE(lp->cols_scaled);
  lp->eta_ok = TRUE;
  set_int(lp, 2, TRUE);
  EXPECT_FALSE(lp->cols_scaled);
  EXPECT_TRUE(lp->scaling_active);
  EXPECT_FALSE(lp->eta_ok);
  EXPECT_EQ(lp->scale[1], r1);  // row factors stay
  EXPECT_EQ(lp->scale[2], 1);
  EXPECT_EQ(lp->scale[3], 1);
  EXPECT_NEAR(static_cast<double>(lp->orig_upbo[2]), 4, 1e-15);
  EXPECT_NEAR(static_cast<double>(stored(lp, 1, 2)), 10, 1e-12);
  EXPECT_NEAR(static_cast<double>(stored(lp, 0, 1)), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(mat_elm(lp, 1, 2)), 100, 1e-12);
  // A later row gets no column factor in its coefficients.
  Real row[] = {0, 3, 4};
  add_constraint(lp, row, ROW_LE, 1);
  EXPECT_EQ(stored(lp, 2, 1), 3);
  delete_lp(lp);
}

// Neither unscaling has anything to undo on a model never scaled.
TEST(Unscale, UnscaledModelIsLeftAlone) {
  lp_model* lp = worked_example();
  lp_model* before = copy_lp(lp);
  lp->eta_ok = TRUE;
  unscale(lp);
  unscale_columns(lp);
  EXPECT_TRUE(lp->eta_ok);
  EXPECT_FALSE(lp->scaling_active);
  for (int k = 0; k < lp->non_zeros; k++) EXPECT_EQ(lp->mat[k].value, before->mat[k].value);
  EXPECT_EQ(lp->orig_rh, before->orig_rh);
  EXPECT_EQ(lp->orig_upbo, before->orig_upbo);
  delete_lp(before);
  delete_lp(lp);
}

// A model with a bit of everything: both row kinds that are stored negated,
// an equality, bounds of every sort, a maximised objective.
lp_model* mixed_model() {
  lp_model* lp = make_lp(0, 4);
  Real obj[] = {0, 3, -0.02, 700, 1};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  Real r1[] = {0, 1e-3, 4, 0, 250};
  add_constraint(lp, r1, ROW_GE, 12);
  Real r2[] = {0, 6, 0, -0.5, 9};
  add_constraint(lp, r2, ROW_EQ, -3);
  Real r3[] = {0, 1, 1, 1, 1};
  add_constraint(lp, r3, ROW_LE, 1e4);
  set_upbo(lp, 1, 40);
  set_lowbo(lp, 1, 2);
  set_lowbo(lp, 2, -7);
  set_upbo(lp, 3, 0.5);
  return lp;
}

TEST(Unscale, GivesBackTheModel) {
  for (int calls = 1; calls <= 2; calls++) {
    lp_model* lp = mixed_model();
    lp_model* before = copy_lp(lp);
    for (int k = 0; k < calls; k++) auto_scale(lp);
    expect_same_coefficients(lp, before);  // the interface hides the factors
    unscale(lp);
    EXPECT_FALSE(lp->scaling_active);
    EXPECT_FALSE(lp->cols_scaled);
    EXPECT_FALSE(lp->eta_ok);
    EXPECT_TRUE(lp->scale.empty());
    for (int k = 0; k < lp->non_zeros; k++)
      EXPECT_NEAR(static_cast<double>(lp->mat[k].value), static_cast<double>(before->mat[k].value),
                  std::fabs(static_cast<double>(before->mat[k].value)) * kTight);
    for (int i = 0; i <= lp->rows; i++)
      EXPECT_NEAR(static_cast<double>(lp->orig_rh[i]), static_cast<double>(before->orig_rh[i]),
                  std::fabs(static_cast<double>(before->orig_rh[i])) * kTight);
    expect_same_bounds(lp, before);
    delete_lp(before);
    delete_lp(lp);
  }
}

TEST(AutoScale, SecondCallCompoundsTheFactors) {
  lp_model* lp = mixed_model();
  auto_scale(lp);
  const std::vector<Real> first = lp->scale;
  // The second call's row factor of row 1 comes from the values now stored.
  Real lo = lp->infinite, hi = 0;
  for (int k = 0; k < lp->non_zeros; k++)
    if (lp->mat[k].row_nr == 1 && lp->mat[k].value != 0) {
      lo = std::min(lo, std::fabs(lp->mat[k].value));
      hi = std::max(hi, std::fabs(lp->mat[k].value));
    }
  const Real change = minmax_to_scale(lo, hi);
  auto_scale(lp);
  EXPECT_NEAR(static_cast<double>(lp->scale[1]), static_cast<double>(first[1] * change),
              std::fabs(static_cast<double>(first[1])) * kTight);
  // Stored values stay consistent with the compound factors.
  for (int j = 1; j <= lp->columns; j++)
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const int i = lp->mat[k].row_nr;
      const Real caller = mat_elm(lp, i, j) * lp->scale[i] * lp->scale[lp->rows + j];
      const Real sign = lp->row_negated[i] ? -1 : 1;
      EXPECT_NEAR(static_cast<double>(lp->mat[k].value), static_cast<double>(sign * caller),
                  std::fabs(static_cast<double>(caller)) * kTight);
    }
  delete_lp(lp);
}

TEST(UnscaleColumns, KeepsRowFactors) {
  lp_model* lp = mixed_model();
  lp_model* before = copy_lp(lp);
  auto_scale(lp);
  const std::vector<Real> factors = lp->scale;
  unscale_columns(lp);
  EXPECT_TRUE(lp->scaling_active);
  EXPECT_FALSE(lp->cols_scaled);
  for (int i = 0; i <= lp->rows; i++) EXPECT_EQ(lp->scale[i], factors[i]);
  for (int v = lp->rows + 1; v <= lp->sum; v++) EXPECT_EQ(lp->scale[v], 1);
  expect_same_coefficients(lp, before);
  expect_same_bounds(lp, before);  // column bounds are back in caller units
  delete_lp(before);
  delete_lp(lp);
}

// The factor array of a model with room for 2^28 variables does not fit
// in an address space of 1 GiB.
TEST(AutoScaleDeath, FailedAllocationIsReportedAsMalloc) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs a larger address space";
#endif
  lp_model* lp = worked_example();
  const int sum_alloc = lp->sum_alloc;
  lp->sum_alloc = 1 << 28;
  auto scale_in_small_space = [lp] {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1 << 30;
    setrlimit(RLIMIT_AS, &limit);
    auto_scale(lp);
  };
  EXPECT_EXIT(scale_in_small_space(), testing::ExitedWithCode(255),
              "^malloc failed on line [0-9]+ of file scaling\\.cpp\n$");
  lp->sum_alloc = sum_alloc;
  delete_lp(lp);
}

TEST(AutoScale, CopyCarriesTheFactorsAndGrowthKeepsThem) {
  lp_model* lp = worked_example();
  auto_scale(lp);
  lp_model* copy = copy_lp(lp);
  EXPECT_TRUE(copy->scaling_active);
  EXPECT_EQ(copy->scale, lp->scale);
  // Enough new rows and columns to grow every array.
  for (int k = 0; k < 15; k++) {
    Real row[] = {0, 1, 2};
    add_constraint(copy, row, ROW_LE, k);
  }
  for (int k = 0; k < 15; k++) {
    std::vector<Real> column(copy->rows + 1, 1);
    add_column(copy, column.data());
  }
  EXPECT_GE(copy->scale.size(), static_cast<size_t>(copy->sum_alloc + 1));
  EXPECT_EQ(copy->scale[1], lp->scale[1]);
  EXPECT_EQ(copy->scale[copy->rows + 1], lp->scale[2]);
  EXPECT_EQ(copy->scale[copy->rows + 2], lp->scale[3]);
  EXPECT_NEAR(static_cast<double>(mat_elm(copy, 16, 2)), 2, 1e-12);
  EXPECT_NEAR(static_cast<double>(mat_elm(copy, 1, 2)), 100, 1e-9);
  delete_lp(copy);
  delete_lp(lp);
}

}  // namespace

namespace {

// max 3x + 2y + 0.05z over rows of very different magnitudes: a capacity
// row, a tiny greater-or-equal row, an equality and a bounded x.
lp_model* badly_scaled_lp(bool integer_y) {
  lp_model* lp = make_lp(0, 3);
  Real obj[] = {0, 3, 2, 0.05};
  set_obj_fn(lp, obj);
  set_maxim(lp);
  Real r1[] = {0, 1, 100, 10};
  add_constraint(lp, r1, ROW_LE, 500);
  Real r2[] = {0, 0.01, 0.02, 0};
  add_constraint(lp, r2, ROW_GE, 0.05);
  Real r3[] = {0, 200, 100, 1000};
  add_constraint(lp, r3, ROW_EQ, 30000);
  set_upbo(lp, 1, 120);
  if (integer_y) set_int(lp, 2, TRUE);
  return lp;
}

TEST(ScaledSolve, SameSolutionAndDualsAsUnscaled) {
  for (bool integer_y : {false, true}) {
    lp_model* plain = badly_scaled_lp(integer_y);
    lp_model* scaled = badly_scaled_lp(integer_y);
    auto_scale(scaled);
    ASSERT_EQ(scaled->cols_scaled, integer_y ? FALSE : TRUE);
    ASSERT_EQ(solve(plain), STAT_OPTIMUM) << integer_y;
    ASSERT_EQ(solve(scaled), STAT_OPTIMUM) << integer_y;
    for (int i = 0; i <= plain->sum; i++) {
      const double want = static_cast<double>(plain->best_solution[i]);
      EXPECT_NEAR(static_cast<double>(scaled->best_solution[i]), want, 1e-9 * (1 + std::fabs(want)))
          << "integer y " << integer_y << ", entry " << i;
    }
    for (int i = 1; i <= plain->rows; i++) {
      const double want = static_cast<double>(plain->duals[i]);
      EXPECT_NEAR(static_cast<double>(scaled->duals[i]), want, 1e-9 * (1 + std::fabs(want)))
          << "integer y " << integer_y << ", dual " << i;
    }
    delete_lp(plain);
    delete_lp(scaled);
  }
}

// A range that binds: minimise x + y with 10 <= x + 100y <= 50 (the row
// 1x + 100y <= 50 with range 40), optimum y = 0.1. Scaled, the range must
// keep its meaning (an unscaled range would leave x + 100y >= -350 of the
// scaled row, and the optimum 0), for both methods, and go back unchanged.
TEST(ScaledSolve, RangedRowKeepsItsMeaning) {
  for (const short method : {LP_METHOD_SPECIFIED, LP_METHOD_DUAL}) {
    lp_model* lp = worked_example();
    set_upbo(lp, 1, lp->infinite);
    lp->orig_upbo[1] = 40;
    set_lp_method(lp, method);
    auto_scale(lp);
    ASSERT_EQ(solve(lp), STAT_OPTIMUM) << method;
    EXPECT_NEAR(static_cast<double>(lp->best_solution[0]), 0.1, 1e-12) << method;
    unscale(lp);
    EXPECT_NEAR(static_cast<double>(lp->orig_upbo[1]), 40, 40 * kTight) << method;
    delete_lp(lp);
  }
}

}  // namespace
