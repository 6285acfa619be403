// The basis factor: rounding rule, ftran/btran, invert's three placement
// steps, eta file growth, and the validity check with its row index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(RoundingRule, ZeroesBelowTheToleranceAndWarnsNearIt) {
  struct Case {
    double value, tol, expected;
    bool warns;
  };
  const Case cases[] = {
      {1e-8, 1e-8, 1e-8, true},        // equal to the tolerance: kept, close
      {0.99e-8, 1e-8, 0, true},        // just below: zeroed, still close
      {-0.4e-8, 1e-8, 0, false},       // far below: zeroed silently
      {0.5e-8, 1e-8, 0, false},        // the lower warning limit is strict
      {2e-8, 1e-8, 2e-8, false},       // so is the upper one
      {-1.5e-6, 1e-6, -1.5e-6, true},  // negative values use the magnitude
      {3.0, 1e-8, 3.0, false},        {0.0, 1e-8, 0.0, false},
  };
  for (const Case& c : cases) {
    Warn_count = 0;
    CaptureStderr();
    const Real got = round_to_zero(c.value, c.tol);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(d(got), c.expected) << c.value;
    if (c.warns) {
      char line[128];
      std::snprintf(line, sizeof line, "Warning Value close to epsilon V: %e E: %e\n",
                    std::fabs(c.value), c.tol);
      EXPECT_EQ(err, line);
    } else {
      EXPECT_EQ(err, "") << c.value;
    }
  }
  Warn_count = 0;
}

TEST(RoundingRule, TwentiethWarningIsFollowedBySuppressionLine) {
  Warn_count = 18;
  CaptureStderr();
  round_to_zero(1e-8, 1e-8);
  round_to_zero(1e-8, 1e-8);
  round_to_zero(1e-8, 1e-8);  // the 21st: silent
  const std::string err = GetCapturedStderr();
  const std::string warning = "Warning Value close to epsilon V: 1.000000e-08 E: 1.000000e-08\n";
  EXPECT_EQ(err, warning + warning + "*** Surpressing further rounding warnings\n");
  EXPECT_EQ(Warn_count, 20);
  Warn_count = 0;
}

// The shortcut decides only where round_in_place and round_to_zero leave
// the value's bits as they are and print nothing; it takes the common
// cases, and no tolerance it cannot use.
TEST(RoundingRule, KeptOnTheBitsOnlyWhereTheRuleKeepsTheValueSilently) {
  const Real denormal_tol = real_from_bits(std::uint64_t{1} << 40, 0);
  const Real nan = real_from_bits(std::uint64_t{3} << 62, 0x7fff);
  const Real tols[] = {1e-11L, 1e-9,          0,   -1e-6, real_from_bits(std::uint64_t{1} << 63, 1),
                       denormal_tol, LDBL_MAX, nan, real_from_bits(std::uint64_t{1} << 63, 0x7fff)};
  for (const Real tol : tols) {
    for (const Real x : special_reals(tol > 0 ? tol : Real(1e-6))) {
      if (!KeptByRounding(tol)(x)) continue;
      Warn_count = 0;
      Real y = x;
      CaptureStderr();
      round_in_place(y, tol);
      const Real z = round_to_zero(x, tol);
      EXPECT_EQ(GetCapturedStderr(), "") << d(x) << " " << d(tol);
      EXPECT_TRUE(same_bits(y, x)) << d(x) << " " << d(tol);
      EXPECT_TRUE(same_bits(z, x)) << d(x) << " " << d(tol);
    }
  }
  Warn_count = 0;
  const KeptByRounding kept(1e-9);
  EXPECT_TRUE(kept(Real(0)));
  EXPECT_TRUE(kept(2 * Real(1e-9)));
  EXPECT_TRUE(kept(-3.5));
  EXPECT_FALSE(kept(std::nextafter(2 * Real(1e-9), Real(0))));
  EXPECT_FALSE(kept(-Real(0)));
  EXPECT_FALSE(kept(nan));
  for (const Real tol : {Real(0), Real(-1e-6), denormal_tol, LDBL_MAX, nan})
    EXPECT_FALSE(KeptByRounding(tol).usable()) << d(tol);
}

namespace {

// Four basic columns that exercise each placement step of invert:
// c1 is the only basic column of r1 (row singleton), c2 has one entry in
// r2 (column singleton once c1 is placed), c3 and c4 share r3 and r4 and
// need a transformation. The slacks of r5 and r6 stay basic; c5 is
// nonbasic at its upper bound 2.
lp_model* mixed_basis_model() {
  lp_model* lp = build_model(5, "1 2 3 4 5",
                             {{"2 0 0 0 1", ROW_LE, 4},
                              {"1 1 1 0 0", ROW_LE, 5},
                              {"0 0 2 1 0", ROW_LE, 6},
                              {"0 0 1 3 1", ROW_LE, 7},
                              {"1 1 1 1 1", ROW_LE, 20},
                              {"0 1 0 0 1", ROW_LE, 9}});
  set_upbo(lp, 5, 2);
  const int rows = lp->rows;
  for (int r = 1; r <= 4; r++) {
    lp->basis[r] = FALSE;
    lp->bas[r] = rows + r;
    lp->basis[rows + r] = TRUE;
  }
  lp->lower[rows + 5] = FALSE;
  return lp;
}

// Value of variable v's (shifted) column in row i.
Real entry(int v, int i) {
  if (v <= Rows) return v == i ? 1 : 0;
  const int j = v - Rows;
  Real x = 0;
  for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
    if (Mat[k].row_nr == i) x = Mat[k].value;
  return i == 0 ? x - Extrad : x;
}

// B^-1 B = I over rows 0..Rows, and B Rhs = Rh minus the upper-bound terms.
void expect_factor_matches_basis() {
  std::vector<Real> vec(Rows + 1);
  for (int r = 1; r <= Rows; r++) {
    setpivcol(TRUE, Bas[r], vec.data());
    for (int i = 0; i <= Rows; i++)
      EXPECT_NEAR(d(vec[i]), i == r ? 1 : 0, 1e-15) << "basic row " << r << " entry " << i;
  }
  for (int i = 1; i <= Rows; i++) {
    Real lhs = 0;
    for (int r = 1; r <= Rows; r++) lhs += entry(Bas[r], i) * Rhs[r];
    for (int v = 1; v <= Sum; v++)
      if (!Basis[v] && !Lower[v]) lhs += entry(v, i) * Upbo[v];
    EXPECT_NEAR(d(lhs), d(Rh[i]), 1e-15) << "row " << i;
  }
}

}  // namespace

TEST(Invert, SlackBasisMakesNoEtaColumnAndSubtractsUpperBounds) {
  lp_model* lp = build_model(2, "1 1", {{"1 2", ROW_LE, 10}, {"3 0", ROW_LE, 20}});
  lp->orig_upbo[2] = 5;  // ranged row, its slack at the bound
  lp->lower[2] = FALSE;
  set_upbo(lp, 2, 4);  // column 2 at its upper bound 4
  lp->lower[lp->rows + 2] = FALSE;
  prepare_root(lp);
  EXPECT_EQ(Eta_size, 0);
  EXPECT_EQ(d(Rhs[0]), -4);  // 0 - 4 * objective coefficient 1
  EXPECT_EQ(d(Rhs[1]), 2);   // 10 - 4 * 2
  EXPECT_EQ(d(Rhs[2]), 15);  // 20 - 5
  EXPECT_EQ(JustInverted, TRUE);
  EXPECT_EQ(DoInvert, FALSE);
  delete_lp(lp);
}

TEST(Invert, FactorInvertsTheBasisWithAndWithoutDualShift) {
  for (Real shift : {Real(0), Real(-2)}) {
    lp_model* lp = mixed_basis_model();
    set_globals(lp);
    Isvalid(lp);
    for (int v = 0; v <= Sum; v++) Upbo[v] = Orig_upbo[v];
    for (int r = 0; r <= Rows; r++) Rh[r] = Orig_rh[r];
    Extrad = shift;
    invert();
    EXPECT_EQ(Eta_size, 4);
    EXPECT_EQ(Num_inv, 0);
    // Each column went to the row the placement rules give it.
    EXPECT_EQ(Bas[1], Rows + 1);
    EXPECT_EQ(Bas[2], Rows + 2);
    EXPECT_EQ(Bas[3], Rows + 3);
    EXPECT_EQ(Bas[4], Rows + 4);
    EXPECT_EQ(Bas[5], 5);
    expect_factor_matches_basis();
    // btran of a unit row gives that row of B^-1: times the basic columns, a unit row.
    for (int r = 1; r <= Rows; r++) {
      std::vector<Real> y(Rows + 1, 0);
      y[r] = 1;
      btran(y.data());
      for (int k = 1; k <= Rows; k++) {
        Real dot = 0;
        for (int i = 0; i <= Rows; i++) dot += y[i] * entry(Bas[k], i);
        EXPECT_NEAR(d(dot), k == r ? 1 : 0, 1e-15);
      }
    }
    Extrad = 0;
    delete_lp(lp);
  }
}

TEST(Invert, BasicColumnWithoutPivotInOpenRowsIsLeftOutAndReported) {
  // Columns 1 and 2 are equal: the second finds no pivot once the first has
  // taken row 1. It leaves the basis, row 2 keeps its slack, and the solve
  // goes on (the recovery path finishes it).
  lp_model* lp = build_model(2, "-1 -1", {{"1 1", ROW_LE, 1}, {"1 1", ROW_LE, 1}});
  const auto both_columns_basic = [lp] {
    for (int r = 1; r <= 2; r++) {
      lp->basis[r] = FALSE;
      lp->bas[r] = 2 + r;
      lp->basis[2 + r] = TRUE;
    }
  };
  both_columns_basic();
  Solve_trouble = Trouble::none;
  prepare_root(lp);
  EXPECT_EQ(Solve_trouble, Trouble::singular_basis);
  EXPECT_EQ(Eta_size, 1);
  EXPECT_EQ(Bas[1], 3);
  EXPECT_EQ(Bas[2], 2);
  EXPECT_FALSE(Basis[4]);
  EXPECT_EQ(d(Rhs[1]), 1);
  EXPECT_EQ(d(Rhs[2]), 0);
  both_columns_basic();
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(d(lp->best_solution[0]), -1);
  EXPECT_EQ(lp->recoveries, 1);
  EXPECT_EQ(lp->recovery_failures, 0);
  delete_lp(lp);
}

TEST(Invert, CarefulInversionPivotsOnTheLargestEntry) {
  // Both columns are neither row nor column singletons; the careful rule
  // pivots column 1 on row 2 (|3| > |1e-6|) where the specified one takes row 1.
  lp_model* lp = build_model(2, "1 1", {{"1e-6 1", ROW_LE, 1}, {"3 1", ROW_LE, 1}});
  for (int r = 1; r <= 2; r++) {
    lp->basis[r] = FALSE;
    lp->bas[r] = 2 + r;
    lp->basis[2 + r] = TRUE;
  }
  prepare_root(lp);
  EXPECT_EQ(Bas[1], 3);
  careful_invert();
  EXPECT_EQ(Bas[2], 3);
  EXPECT_EQ(Bas[1], 4);
  delete_lp(lp);
}

TEST(Invert, CarefulFactorInvertsTheBasisItKeepsAndLeavesOutADependentColumn) {
  // Column 2 is twice column 1 in the rows they share, so one of them
  // leaves for a slack; every column that stays transforms to its unit
  // vector, and Rhs holds the basic values (column 4 at its upper bound 1,
  // the slack of row 4 basic from the start).
  lp_model* lp = build_model(4, "1 1 1 1", {{"1 2 0 1", ROW_LE, 4},
                                              {"2 4 1 0", ROW_LE, 8},
                                              {"0 0 3 1", ROW_LE, 5},
                                              {"1 1 1 1", ROW_LE, 9}});
  set_upbo(lp, 4, 1);
  for (int r = 1; r <= 3; r++) {
    lp->basis[r] = FALSE;
    lp->bas[r] = 4 + r;  // columns 1, 2, 3
    lp->basis[4 + r] = TRUE;
  }
  lp->lower[8] = FALSE;
  prepare_root(lp);
  for (int v = 0; v <= Sum; v++) Lower[v] = lp->lower[v];
  Bas[1] = 5, Bas[2] = 6, Bas[3] = 7, Bas[4] = 4;
  for (int v = 1; v <= Sum; v++) Basis[v] = v == 4 || (v >= 5 && v <= 7);
  careful_invert();
  int basic_columns = 0;
  for (int r = 1; r <= Rows; r++) {
    std::vector<Real> col(Rows + 1);
    careful_setpivcol(TRUE, Bas[r], col.data());
    for (int i = 1; i <= Rows; i++) EXPECT_NEAR(d(col[i]), i == r ? 1 : 0, 1e-12) << r << " " << i;
    if (Bas[r] > Rows) basic_columns++;
  }
  EXPECT_EQ(basic_columns, 2);
  EXPECT_TRUE(Basis[7] && !Basis[8] && Basis[4]);
  // B x_B = b - a_4 (column 4 at 1): check every row's activity.
  std::vector<Real> x(Sum + 1, 0);
  for (int r = 1; r <= Rows; r++) x[Bas[r]] = Rhs[r];
  x[8] = 1;
  const Real rhs[] = {0, 4, 8, 5, 9};
  for (int i = 1; i <= Rows; i++) {
    Real activity = x[i];
    for (int j = 1; j <= Columns; j++)
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
        if (Mat[k].row_nr == i) activity += Mat[k].value * x[Rows + j];
    EXPECT_NEAR(d(activity), d(rhs[i]), 1e-12) << i;
  }
  delete_lp(lp);
}

TEST(Ftran, VectorZeroInEveryPivotRowIsUnchanged) {
  lp_model* lp = mixed_basis_model();
  prepare_root(lp);
  std::vector<Real> vec(Rows + 1, 0);
  vec[0] = 7;
  vec[5] = 3;  // row 5 is no eta column's pivot row
  ftran(1, Eta_size, vec.data());
  for (int i = 0; i <= Rows; i++) EXPECT_EQ(d(vec[i]), i == 0 ? 7 : i == 5 ? 3 : 0);
  delete_lp(lp);
}

TEST(Ftran, RoundsTheResultWithEpsel) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, 1}, {"1", ROW_LE, 1}});
  prepare_root(lp);
  std::vector<Real> vec = {0, Real(4e-9), 1};
  Warn_count = kMaxRoundingWarnings;  // silence
  ftran(1, Eta_size, vec.data());
  Warn_count = 0;
  EXPECT_EQ(d(vec[1]), 0);
  EXPECT_EQ(d(vec[2]), 1);
  delete_lp(lp);
}

TEST(Rhsmincol, RowBeyondTheLastEndsTheProcess) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, 1}});
  prepare_root(lp);
  EXPECT_EXIT(rhsmincol(1, 9, 2), ExitedWithCode(1),
              "^Error: rhsmincol called with row_nr: 9, rows: 1\n"
              "This indicates numerical instability\n$");
  delete_lp(lp);
}

TEST(EtaFile, GrowsByDoublingAndStoresTheNewArraysInTheModel) {
  // A dense 12 x 12 system solved from a file with room for 8 values.
  const int n = 12;
  std::string obj;
  std::vector<RowText> rows;
  for (int j = 0; j < n; j++) obj += std::to_string(-(j % 3 + 1)) + " ";
  for (int i = 0; i < n; i++) {
    std::string coefs;
    for (int j = 0; j < n; j++)
      coefs += std::to_string((i * 7 + j * 3) % 5 + 1 + (i == j ? 9 : 0)) + " ";
    rows.push_back({coefs, ROW_LE, 10.0 + i});
  }
  lp_model* reference = build_model(n, obj, rows);
  lp_model* small = copy_lp(reference);
  small->eta_alloc = 8;
  small->eta_value.resize(8);
  small->eta_row_nr.resize(8);
  ASSERT_EQ(solve(reference), STAT_OPTIMUM);
  ASSERT_EQ(solve(small), STAT_OPTIMUM);
  EXPECT_GT(small->eta_alloc, 8);
  EXPECT_EQ(small->eta_alloc & (small->eta_alloc - 1), 0) << "a power of two times 8";
  EXPECT_EQ(static_cast<int>(small->eta_value.size()), small->eta_alloc);
  EXPECT_EQ(static_cast<int>(small->eta_row_nr.size()), small->eta_alloc);
  for (int i = 0; i <= reference->sum; i++)
    EXPECT_NEAR(d(small->best_solution[i]), d(reference->best_solution[i]), 1e-12);
  EXPECT_EQ(reference->eta_alloc, 10000);
  EXPECT_EQ(small->eta_size, Eta_size);
  delete_lp(reference);
  delete_lp(small);
}

TEST(Isvalid, BuildsTheRowIndexInColumnOrder) {
  lp_model* lp = build_model(3, "1 0 1", {{"1 0 2", ROW_LE, 1}, {"0 3 0", ROW_LE, 1}});
  set_mat(lp, 1, 2, 5);  // appended at the end of column 2, after row 2
  set_mat(lp, 2, 1, 4);
  ASSERT_EQ(lp->row_end_ok, FALSE);
  CaptureStderr();
  EXPECT_EQ(Isvalid(lp), TRUE);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(lp->row_end_ok, TRUE);
  EXPECT_EQ(lp->row_end[0], 0);
  EXPECT_EQ(lp->row_end[1], 3);
  EXPECT_EQ(lp->row_end[2], 5);
  const std::vector<int> cols(lp->col_no.begin() + 1, lp->col_no.begin() + 6);
  EXPECT_EQ(cols, (std::vector<int>{1, 2, 3, 1, 2}));
  delete_lp(lp);
}

TEST(Isvalid, ReportsColumnsWithoutEntriesOnce) {
  struct Case {
    bool named;
    const char* expected;
  };
  const Case cases[] = {
      {false, "Warning: Variable 2 not used in any constaints\n"},
      {true, "Warning: Variable idle not used in any constraints\n"},
  };
  for (const Case& c : cases) {
    lp_model* lp = make_lp(0, 3);  // no objective: set_obj_fn would store zeros
    char row[] = "1 0 1";
    str_add_constraint(lp, row, ROW_LE, 1);
    if (c.named) set_col_name(lp, 2, "idle");
    CaptureStderr();
    Isvalid(lp);
    Isvalid(lp);
    EXPECT_EQ(GetCapturedStderr(), c.expected);
    EXPECT_EQ(lp->empty_cols_reported, TRUE);
    delete_lp(lp);
  }
}

namespace {

// The eta file applied one Real at a time, in the order the method is
// defined by: the yardstick for ftran and btran, which may keep copies of
// the numbers in other forms but must give the same bits.
void reference_ftran(std::vector<Real>& vec) {
  for (int j = 1; j <= Eta_size; j++) {
    const int begin = Eta_col_end[j - 1], pivot = Eta_col_end[j] - 1;
    const int r = Eta_row_nr[pivot];
    if (vec[r] == 0) continue;  // a zero stays zero; rounding makes it +0
    const Real x = vec[r];
    for (int k = begin; k < pivot; k++) vec[Eta_row_nr[k]] += x * Eta_value[k];
    vec[r] *= Eta_value[pivot];
  }
  for (Real& x : vec) x = round_to_zero(x, Epsel);
}

void reference_btran(std::vector<Real>& vec) {
  for (int j = Eta_size; j >= 1; j--) {
    Real s = 0;
    for (int k = Eta_col_end[j - 1]; k < Eta_col_end[j]; k++)
      s += vec[Eta_row_nr[k]] * Eta_value[k];
    vec[Eta_row_nr[Eta_col_end[j] - 1]] = round_to_zero(s, Epsel);
  }
}

bool same_reals(const std::vector<Real>& a, const std::vector<Real>& b) {
  for (std::size_t i = 0; i < a.size(); i++)
    if (!same_bits(a[i], b[i])) return false;
  return true;
}

// Every entry scale * (i + round) / 7 - 1 but for a zero in every third
// row, and entry 3 set to odd when that is nonzero.
std::vector<Real> test_vector(Real scale, Real odd, int round) {
  std::vector<Real> vec(Rows + 1);
  for (int i = 0; i <= Rows; i++) vec[i] = (i % 3 == 1 ? 0 : scale * (Real(i + round) / 7 - 1));
  if (odd != 0) vec[3] = odd;
  return vec;
}

// ftran, btran (where asked) and btran_pair of vec against the references,
// bit for bit. An odd round first runs an ftran that applies nothing, so
// that the ftran checked starts on the Reals and changes to the split copy
// part way through the file.
void expect_reference_products(const std::vector<Real>& vec, int round, bool single_btran,
                               const char* what) {
  if (round % 2 == 1) {
    std::vector<Real> zeros(Rows + 1);
    ftran(1, Eta_size, zeros.data());
  }
  std::vector<Real> expected = vec, got = vec;
  reference_ftran(expected);
  ftran(1, Eta_size, got.data());
  EXPECT_TRUE(same_reals(got, expected)) << what << " ftran, round " << round;
  expected = vec, got = vec;
  reference_btran(expected);
  if (single_btran) {
    btran(got.data());
    EXPECT_TRUE(same_reals(got, expected)) << what << " btran, round " << round;
    got = vec;
  }
  std::vector<Real> got2 = vec;
  for (Real& x : got2) x = -x / 3;
  std::vector<Real> expected2 = got2;
  reference_btran(expected2);
  btran_pair(got.data(), got2.data());
  EXPECT_TRUE(same_reals(got, expected) && same_reals(got2, expected2))
      << what << " btran_pair, round " << round;
}

// Twelve rows and columns, every column basic and dense enough that invert
// transforms most of them: an eta file of well over a hundred entries.
lp_model* dense_basis_model() {
  const int n = 12;
  std::vector<RowText> rows;
  for (int i = 0; i < n; i++) {
    std::string coefs;
    for (int j = 0; j < n; j++) {
      const int a = (7 * i + 3 * j + i * j) % 11;
      coefs += std::to_string(a == 0 && i != j ? 0 : a + 1) + (j + 1 < n ? " " : "");
    }
    rows.push_back({coefs, ROW_LE, 10.0 + i});
  }
  lp_model* lp = build_model(n, "1 2 3 4 5 6 7 8 9 10 11 12", rows);
  for (int r = 1; r <= n; r++) {
    lp->basis[r] = FALSE;
    lp->bas[r] = n + r;
    lp->basis[n + r] = TRUE;
  }
  return lp;
}

}  // namespace

// Vectors of every kind, each transformed many times in a row (so every
// way ftran and btran may take is taken): ordinary values, values beyond
// the range of doubles in the vector, and values whose sums leave it. Odd
// rounds follow an ftran that applies nothing, so ftran starts on the Reals
// and changes to the split copy part way through the file.
TEST(EtaFile, FtranAndBtranGiveTheReferenceBitForBit) {
  lp_model* lp = dense_basis_model();
  prepare_root(lp);
  ASSERT_GT(Eta_col_end[Eta_size], 8 * (Rows + 1));
  struct Case {
    const char* what;
    Real scale;  // every entry times this
    Real odd;    // entry 3 set to this when nonzero
  };
  const Case cases[] = {
      {"ordinary", 1, 0},
      {"tiny entry", 1, 1e-4000L},
      {"huge entry", 1, 1e4000L},
      {"sums above doubles", 1e308L, 0},
      {"sums below doubles", 0x1p-1000L, 0},
      {"infinite entry", 1, HUGE_VALL},
  };
  Warn_count = kMaxRoundingWarnings;  // silence
  for (const Case& c : cases)
    for (int round = 0; round < 4; round++)
      expect_reference_products(test_vector(c.scale, c.odd, round), round, true, c.what);
  Warn_count = 0;
  delete_lp(lp);
}

namespace {

// Appends an eta column the way a pivot does: condensed from a dense
// column whose row i holds value(i), then transformed (a zero pivot is
// taken as 1).
template <class Value>
void add_eta_column(int pivot_row, const Value& value) {
  std::vector<Real> col(Rows + 1);
  for (int i = 0; i <= Rows; i++) col[i] = value(i);
  if (col[pivot_row] == 0) col[pivot_row] = 1;
  condensecol(pivot_row, col.data());
  addetacol();
}

// 300 rows, enough for long columns to be held dense, prepared on the
// slack basis: an empty file to append columns to.
lp_model* slack_basis_model() {
  std::vector<RowText> text(300, RowText{"1", ROW_LE, 1});
  lp_model* lp = build_model(1, "1", text);
  prepare_root(lp);
  return lp;
}

// Appends an eta column as the careful factor may write one: its rows in
// the given order, then the pivot.
void add_raw_eta_column(const std::vector<int>& rows, Real value, int pivot_row, Real pivot) {
  while (Eta_alloc - Eta_col_end[Eta_size] < static_cast<int>(rows.size()) + 2) resize_eta();
  int k = Eta_col_end[Eta_size];
  for (const int r : rows) {
    Eta_row_nr[k] = r;
    Eta_value[k++] = value * (r % 7 + 1);
  }
  Eta_row_nr[k] = pivot_row;
  Eta_value[k++] = pivot;
  Eta_col_end[++Eta_size] = k;
}

}  // namespace

// A file of columns that cover most rows, in runs of one to six: pivot
// rows taken twice, a column lacking the next one's pivot row, sparse
// columns between the runs and a long column whose rows descend. The
// vectors hold zeros in pivot rows before and inside a run, and values
// that leave the range of doubles.
TEST(EtaFile, RunsOfDenseColumnsGiveTheReferenceBitForBit) {
  lp_model* lp = slack_basis_model();
  ASSERT_EQ(Eta_size, 0);
  auto dense = [](int seed, int lacking) {
    return [seed, lacking](int i) -> Real {
      if (i == lacking) return 0;
      return Real((i * 37 + seed * 11) % 23 - 11) / 7;  // zero at one row in 23
    };
  };
  auto sparse = [](std::vector<int> at) {
    return [at](int i) -> Real {
      for (const int r : at)
        if (r == i) return Real(r % 5 + 1) / 3;
      return 0;
    };
  };
  struct Column {
    int pivot_row, seed, lacking;
  };
  const Column run1[] = {{5, 1, 9}, {9, 2, -1}, {5, 3, -1}, {17, 4, -1}, {30, 5, -1}, {31, 6, -1}};
  for (const Column& c : run1) add_eta_column(c.pivot_row, dense(c.seed, c.lacking));
  add_eta_column(40, sparse({5, 9, 100, 40}));
  add_eta_column(41, sparse({41}));
  for (const int r : {50, 51, 52}) add_eta_column(r, dense(r, -1));
  add_eta_column(60, [](int i) -> Real { return i % 5 < 3 || i == 60 ? Real(i % 7 + 1) : 0; });
  add_eta_column(61, dense(61, -1));
  add_eta_column(62, sparse({62}));
  add_eta_column(63, dense(63, -1));
  std::vector<int> descending;
  for (int i = Rows; i >= 0; i--)
    if (i != 70) descending.push_back(i);
  add_raw_eta_column(descending, Real(1) / 64, 70, Real(3) / 2);
  add_eta_column(71, dense(71, -1));

  struct Case {
    const char* what;
    Real scale;                  // every entry times this
    std::vector<int> zero_rows;  // rows set to zero
    Real odd;                    // entry 3 set to this when nonzero
  };
  const Case cases[] = {
      {"ordinary", 1, {}, 0},
      {"zero before a run", 1, {5}, 0},
      {"zero inside a run", 1, {9}, 0},
      {"zeros at every pivot row",
       1,
       {5, 9, 17, 30, 31, 40, 41, 50, 51, 52, 60, 61, 62, 63, 70, 71},
       0},
      {"tiny entry", 1, {}, 1e-4000L},
      {"huge entry", 1, {}, 1e4000L},
      {"sums above doubles", 1e307L, {}, 0},
  };
  Warn_count = kMaxRoundingWarnings;  // silence
  for (const Case& c : cases) {
    for (int round = 0; round < 4; round++) {
      std::vector<Real> vec = test_vector(c.scale, c.odd, round);
      for (const int r : c.zero_rows) vec[r] = 0;
      expect_reference_products(vec, round, false, c.what);
    }
  }
  Warn_count = 0;
  delete_lp(lp);
}

// Eta values that no pair of doubles gives back (beyond the range of
// doubles, below it, infinite, and -0 beside its +0 sum), in columns long
// enough to be held dense: such a column is read as Reals, and every
// product still gives the reference's bits.
TEST(EtaFile, ValuesNoPairOfDoublesHoldsAreReadAsReals) {
  lp_model* lp = slack_basis_model();
  ASSERT_EQ(Eta_size, 0);
  // Pivot rows and row 8 hold nonzeros in every test vector.
  const struct {
    Real value;
    int pivot_row;
  } odd_columns[] = {{1e-4000L, 11}, {-0.0L, 21}, {1e4000L, 32}, {HUGE_VALL, 41}};
  for (const auto& c : odd_columns) {
    std::vector<int> all;
    for (int i = 0; i <= Rows; i++)
      if (i != c.pivot_row) all.push_back(i);
    add_raw_eta_column(all, Real(1) / 64, c.pivot_row, Real(3) / 2);
    Eta_value[Eta_col_end[Eta_size - 1] + 8] = c.value;  // row 8 of the column
  }
  Warn_count = kMaxRoundingWarnings;  // silence
  for (int round = 0; round < 4; round++)
    expect_reference_products(test_vector(1, 0, round), round, true, "odd eta values");
  Warn_count = 0;
  delete_lp(lp);
}
