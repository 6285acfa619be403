// The selection rules, called directly on a freshly inverted basis: their
// choices, tie rules, tolerances and the flags they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver_fixtures.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

// Both sizes are read from the globals Sum and Rows at construction, so each test builds its Work
// after prepare_root. The extra element makes room for index 0, as variables count from 1: the
// rows' slacks first, then column j at Rows + j.
struct Work {
  std::vector<Real> cost_row, pivot_row, pcol;
  Work() : cost_row(Sum + 1), pivot_row(Sum + 1), pcol(Rows + 1) {}
};

}  // namespace

// Columns 2 and 3 tie at -2, so a later equal price must not replace the first one found. With one
// row the expected number is 1 + 2 = 3.
TEST(Colprim, EqualMostNegativeReducedCostsGoToTheLowerNumber) {
  lp_model* lp = build_model(3, "1 -2 -2", {{"1 1 1", ROW_LE, 4}});
  prepare_root(lp);
  Work w;
  int colnr = -1;
  EXPECT_TRUE(colprim(&colnr, FALSE, w.cost_row.data()));
  EXPECT_EQ(colnr, Rows + 2);
  EXPECT_EQ(d(w.cost_row[Rows + 2]), -2);
  EXPECT_EQ(d(w.cost_row[1]), 0);  // the slack's price
  delete_lp(lp);
}

TEST(Colprim, AtUpperBoundTheReducedCostCountsNegated) {
  lp_model* lp = build_model(2, "-1 3", {{"1 1", ROW_LE, 4}});
  set_upbo(lp, 2, 1);
  lp->lower[lp->rows + 2] = FALSE;  // column 2 sits at its bound 1 with cost 3
  prepare_root(lp);
  Work w;
  int colnr = 0;
  EXPECT_TRUE(colprim(&colnr, FALSE, w.cost_row.data()));
  EXPECT_EQ(colnr, Rows + 2);  // -3 beats -1
  delete_lp(lp);
}

// The comparison with -Epsd is strict: a price equal to it does not qualify, and the call reports
// an optimum instead of an entering column.
TEST(Colprim, ReducedCostOfExactlyMinusEpsdIsOptimal) {
  lp_model* lp = build_model(1, "-0.000001", {{"1", ROW_LE, 4}});
  prepare_root(lp);
  Work w;
  int colnr = -1;
  // Both flags start as TRUE and Status as running, so the values checked below can only come from
  // the call itself.
  Doiter = TRUE;
  DoInvert = TRUE;
  Status = STAT_RUNNING;
  Warn_count = kMaxRoundingWarnings;  // the value is close to Epsd: silence it
  EXPECT_FALSE(colprim(&colnr, FALSE, w.cost_row.data()));
  // Warn_count is global; putting it back keeps the silencing from carrying over into later tests.
  Warn_count = 0;
  EXPECT_EQ(colnr, 0);
  EXPECT_EQ(Status, STAT_OPTIMUM);
  EXPECT_EQ(Doiter, FALSE);
  EXPECT_EQ(DoInvert, FALSE);
  delete_lp(lp);
}

TEST(Colprim, FixedVariablesNeverEnterAndFlipReusesPrices) {
  lp_model* lp = build_model(2, "-5 -1", {{"1 1", ROW_LE, 4}});
  // An upper bound of 0 leaves column 1 no room to move, so its cost of -5 is passed over and
  // column 2 enters with -1.
  set_upbo(lp, 1, 0);
  prepare_root(lp);
  Work w;
  int colnr = 0;
  EXPECT_TRUE(colprim(&colnr, FALSE, w.cost_row.data()));
  EXPECT_EQ(colnr, Rows + 2);
  // With bound_flip the stored prices are used as they are (recomputing
  // them would give -1 again); the fixed column never qualifies.
  w.cost_row[Rows + 2] = 7;
  // If fixed columns were not skipped, -9 would win here. The 7 planted for column 2 is no
  // candidate at a lower bound, so nothing is left to choose.
  w.cost_row[Rows + 1] = -9;
  EXPECT_FALSE(colprim(&colnr, TRUE, w.cost_row.data()));
  EXPECT_EQ(colnr, 0);
  delete_lp(lp);
}

TEST(Colprim, TracesItsChoice) {
  lp_model* lp = build_model(1, "-2", {{"1", ROW_LE, 4}});
  lp->trace_pivots = TRUE;
  prepare_root(lp);
  Work w;
  int colnr = 0;
  CaptureStderr();
  colprim(&colnr, FALSE, w.cost_row.data());
  Lower[colnr] = FALSE;  // as if it had moved to a bound where it is optimal
  // Passing TRUE keeps the stored price of -2. With Lower now FALSE it counts as +2, so this call
  // takes the optimality branch and prints the second line.
  colprim(&colnr, TRUE, w.cost_row.data());
  EXPECT_EQ(GetCapturedStderr(),
            "col_prim:      2, reduced cost:      -2.0000000000\n"
            "col_prim: no negative reduced costs found, optimality!\n");
  delete_lp(lp);
}

// The quotients are 6/2, 3/1 and 3/1, all equal to 3, so only the tie rule decides between the
// rows.
TEST(Rowprim, EqualQuotientsLeaveTheLowestRow) {
  lp_model* lp = build_model(1, "-1", {{"2", ROW_LE, 6}, {"1", ROW_LE, 3}, {"1", ROW_LE, 3}});
  prepare_root(lp);
  Work w;
  // rowprim reads the entering column from pcol, so setpivcol has to fill it first. Its first
  // argument matches the variable's Lower flag: TRUE while it sits at its lower bound.
  setpivcol(TRUE, Rows + 1, w.pcol.data());
  int row_nr = 0;
  Real theta = 0;
  EXPECT_TRUE(rowprim(Rows + 1, &row_nr, &theta, w.pcol.data()));
  EXPECT_EQ(row_nr, 1);
  EXPECT_EQ(d(theta), 3);
  EXPECT_EQ(Doiter, TRUE);
  delete_lp(lp);
}

// Row 2 gives 1e-6 / 1000 = 1e-9, which is rounded to a step of exactly 0 and still beats row 1's
// quotient of 4. Theta starts at 1 so that the 0 is seen to be written.
TEST(Rowprim, QuotientBelowEpselCountsAsZero) {
  lp_model* lp = build_model(1, "-1", {{"1", ROW_LE, 4}, {"1000", ROW_LE, 1e-6}});
  prepare_root(lp);
  Work w;
  setpivcol(TRUE, Rows + 1, w.pcol.data());
  int row_nr = 0;
  Real theta = 1;
  Warn_count = kMaxRoundingWarnings;
  EXPECT_TRUE(rowprim(Rows + 1, &row_nr, &theta, w.pcol.data()));
  Warn_count = 0;
  EXPECT_EQ(row_nr, 2);
  EXPECT_EQ(d(theta), 0);
  delete_lp(lp);
}

// A negative pivot entry makes the basic variable grow, so its limit is the distance to its upper
// bound: (5 - 2) / 1 = 3 in row 1, against 10 / 1 = 10 in row 2.
TEST(Rowprim, BasicVariableRisingToItsUpperBoundLimitsTheStep) {
  lp_model* lp = build_model(1, "-1", {{"-1", ROW_LE, 2}, {"1", ROW_LE, 10}});
  lp->orig_upbo[1] = 5;  // slack of row 1 rises from 2 to at most 5
  prepare_root(lp);
  Work w;
  setpivcol(TRUE, Rows + 1, w.pcol.data());
  int row_nr = 0;
  Real theta = 0;
  EXPECT_TRUE(rowprim(Rows + 1, &row_nr, &theta, w.pcol.data()));
  EXPECT_EQ(row_nr, 1);
  EXPECT_EQ(d(theta), 3);
  delete_lp(lp);
}

// Both entries are negative and the slacks have no upper bound, so no row limits the step and
// theta stays Infinite. A finite bound of 3 on the entering variable still gives TRUE with row 1;
// a bound of 1e24 counts as none, and the model is unbounded.
TEST(Rowprim, UnlimitedEnteringVariableFlipsOrIsUnbounded) {
  struct Case {
    double upper;
    short chosen;
    int row_nr;
    int status;
  };
  const Case cases[] = {{3, TRUE, 1, STAT_RUNNING}, {1e24, FALSE, 0, STAT_UNBOUNDED}};
  for (const Case& c : cases) {
    lp_model* lp = build_model(1, "-1", {{"-1", ROW_LE, 5}, {"-2", ROW_LE, 5}});
    set_upbo(lp, 1, c.upper);
    prepare_root(lp);
    Work w;
    setpivcol(TRUE, Rows + 1, w.pcol.data());
    int row_nr = -1;
    Real theta = 0;
    Status = STAT_RUNNING;
    Doiter = FALSE;
    EXPECT_EQ(rowprim(Rows + 1, &row_nr, &theta, w.pcol.data()), c.chosen);
    EXPECT_EQ(row_nr, c.row_nr);
    EXPECT_EQ(Status, c.status);
    EXPECT_EQ(Doiter, c.chosen);
    EXPECT_EQ(theta, Infinite);
    delete_lp(lp);
  }
}

// Column 1 has no entry in the row, so no pivot is needed: rowprim itself switches Lower and
// updates Rhs[0], then returns FALSE with Doiter FALSE because the basis is unchanged.
TEST(Rowprim, ColumnOutsideEveryRowMovesToItsOtherBound) {
  lp_model* lp = build_model(2, "-2 0", {{"0 1", ROW_LE, 5}});
  set_upbo(lp, 1, 4);
  prepare_root(lp);
  Work w;
  const int v = Rows + 1;
  setpivcol(TRUE, v, w.pcol.data());
  int row_nr = -1;
  Real theta = 0;
  EXPECT_FALSE(rowprim(v, &row_nr, &theta, w.pcol.data()));
  EXPECT_EQ(Lower[v], FALSE);
  EXPECT_EQ(d(Rhs[0]), 8);  // 0 - 4 * (-2)
  EXPECT_EQ(Doiter, FALSE);
  // Chosen again from its upper bound (its cost turned positive), it moves
  // back to 0 rather than staying flagged at the upper bound.
  setpivcol(FALSE, v, w.pcol.data());
  EXPECT_FALSE(rowprim(v, &row_nr, &theta, w.pcol.data()));
  EXPECT_EQ(Lower[v], TRUE);
  EXPECT_EQ(d(Rhs[0]), 0);
  delete_lp(lp);
}

TEST(Rowprim, NegativeStepIsReportedAndTaken) {
  lp_model* lp = build_model(1, "-1", {{"1", ROW_LE, 2}});
  lp->orig_upbo[1] = 4;
  lp->trace_pivots = TRUE;
  prepare_root(lp);
  // Overwritten after prepare_root to plant a basic value below zero. The quotient -0.5 / 1
  // triggers the warning, yet the row is still chosen and theta keeps its negative value.
  Rhs[1] = -0.5;
  Work w;
  setpivcol(TRUE, Rows + 1, w.pcol.data());
  int row_nr = 0;
  Real theta = 0;
  CaptureStderr();
  EXPECT_TRUE(rowprim(Rows + 1, &row_nr, &theta, w.pcol.data()));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: Numerical instability, qout = -0.500000\n"
            "pcol[1] =       1.0000000000, rhs[1] =        -0.50000000 , upbo =  4.000000\n"
            "row_prim:      1, pivot element:      1.0000000000\n");
  EXPECT_EQ(d(theta), -0.5);
  delete_lp(lp);
}

// The slack of an equality row has a range of zero, so its value of 0.5 must leave the basis. Row
// 2 wins although rows 1 and 3 are violated by far more, 10 and 20.
TEST(Rowdual, NonzeroBasicVariableFixedAtZeroIsChosenAtOnce) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, -10}, {"1", ROW_EQ, 0.5}, {"1", ROW_LE, -20}});
  prepare_root(lp);
  int row_nr = 0;
  EXPECT_TRUE(rowdual(&row_nr));
  EXPECT_EQ(row_nr, 2);
  delete_lp(lp);
}

TEST(Rowdual, MostViolatedRowWinsAndEpsbIsTolerated) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, -1}, {"1", ROW_LE, 3}, {"1", ROW_LE, -1}});
  lp->orig_upbo[2] = 1;  // basic value 3 above its bound 1 by 2
  prepare_root(lp);
  int row_nr = 0;
  EXPECT_TRUE(rowdual(&row_nr));
  EXPECT_EQ(row_nr, 2);
  Rhs[1] = -Epsb;  // a violation of exactly Epsb does not count
  // Row 2 now sits exactly on its bound of 1 and row 3 on 0, so row 1's deviation is the only one
  // left to judge.
  Rhs[2] = 1;
  Rhs[3] = 0;
  EXPECT_FALSE(rowdual(&row_nr));
  EXPECT_EQ(row_nr, 0);
  delete_lp(lp);
}

TEST(Rowdual, TracesTheRowAndItsBound) {
  lp_model* lp = build_model(1, "1", {{"1", ROW_LE, 3}});
  lp->orig_upbo[1] = 1;
  lp->trace_pivots = TRUE;
  prepare_root(lp);
  int row_nr = 0;
  CaptureStderr();
  rowdual(&row_nr);
  // 0.5 lies between 0 and the bound of 1, so the second call finds nothing to repair and prints
  // the last line.
  Rhs[1] = 0.5;
  rowdual(&row_nr);
  EXPECT_EQ(GetCapturedStderr(),
            "row_dual:      1, rhs of selected row:                 3.0000000000\n"
            "               upper bound of basis variable:          1.0000000000\n"
            "row_dual: no infeasibilities found\n");
  delete_lp(lp);
}

TEST(Coldual, EqualRatiosGoToTheLargerPivotThenTheLowerNumber) {
  struct Case {
    const char* objective;
    const char* row;
    int expected_column;
  };
  const Case cases[] = {
      {"1 2", "1 2", 2},      // ratios 1 and 1: |pivot| 2 beats 1
      {"3 3 1", "3 3 1", 1},  // ratio 1 everywhere, pivots 3, 3, 1: lower number
      {"1 4", "1 2", 1},      // ratio 1 beats 2
  };
  for (const Case& c : cases) {
    // The column count comes from the text length, which works only while every coefficient is a
    // single character: "3 3 1" has 5 characters, and (5 + 1) / 2 = 3.
    lp_model* lp = build_model(static_cast<int>(std::string(c.objective).size() + 1) / 2,
                               c.objective, {{c.row, ROW_GE, 4}});
    prepare_root(lp);
    Work w;
    int row_nr = 0;
    // A >= row is stored negated, so its basic value starts at -4 and rowdual must pick it.
    // coldual needs that row number.
    ASSERT_TRUE(rowdual(&row_nr));
    int colnr = 0;
    EXPECT_TRUE(coldual(row_nr, &colnr, FALSE, w.pivot_row.data(), w.cost_row.data()));
    EXPECT_EQ(colnr, Rows + c.expected_column) << c.objective;
    EXPECT_EQ(Doiter, TRUE);
    delete_lp(lp);
  }
}

TEST(Coldual, PricesWithTheDualShiftAndFindsNoneWhenRowCannotMove) {
  // The row asks for x1 + x2 <= -2 while both columns are at 0. Raising either one pushes the
  // slack further below zero, so no column can repair the row.
  lp_model* lp = build_model(2, "-3 1", {{"1 1", ROW_LE, -2}});
  prepare_root(lp);
  Extrad = -3;
  Work w;
  int colnr = 7;
  EXPECT_FALSE(coldual(1, &colnr, FALSE, w.pivot_row.data(), w.cost_row.data()));
  EXPECT_EQ(colnr, 0);
  EXPECT_EQ(Doiter, FALSE);
  EXPECT_EQ(d(w.cost_row[Rows + 1]), 0);  // -3 - (-3)
  EXPECT_EQ(d(w.cost_row[Rows + 2]), 4);  // 1 - (-3)
  EXPECT_EQ(d(w.pivot_row[Rows + 1]), 1);
  // Extrad is global and would shift the prices of later tests if left at -3.
  Extrad = 0;
  delete_lp(lp);
}

// The bit-level shortcuts of the pricing passes against the expressions
// they stand for, over values of every encoding.
TEST(PricingBits, NotBelowHoldsOnlyWhereNeitherSignedValueIsBelowBest) {
  const Real nan = real_from_bits(std::uint64_t{3} << 62, 0x7fff);
  const Real bests[] = {-1e-9, -3.5, -real_from_bits(std::uint64_t{1} << 63, 1), -1e30L,
                        -real_from_bits(5, 0), -Real(0), 0, 1, nan, -HUGE_VALL};
  for (const Real best : bests) {
    const NotBelow not_below(best);
    // The values are built around the size of best, where a wrong comparison would show. A best
    // that is not negative, NaN included, uses 1e-9 instead.
    for (const Real x : special_reals(best < 0 ? -best : Real(1e-9))) {
      std::uint64_t m;
      std::uint16_t se;
      real_bits(x, &m, &se);
      for (const bool negate : {false, true}) {
        // Only one direction is checked: a true answer must be right, while a false one merely
        // means that the shortcut does not decide.
        if (not_below.bits(m, se, negate)) {
          EXPECT_FALSE((negate ? -x : x) < best) << d(x) << " " << d(best) << " " << negate;
        }
      }
    }
  }
  // These plain cases must be decided by the shortcut; without them, one that always answered
  // false would pass the loop above. A value equal to best counts as not below.
  const NotBelow not_below(-1e-9);
  const auto bits = [&](Real x, bool negate) {
    std::uint64_t m;
    std::uint16_t se;
    real_bits(x, &m, &se);
    return not_below.bits(m, se, negate);
  };
  EXPECT_TRUE(bits(0, false));
  EXPECT_TRUE(bits(5, false));
  EXPECT_TRUE(bits(-5, true));
  EXPECT_TRUE(bits(-Real(1e-9), false));
  EXPECT_FALSE(bits(-5, false));
  EXPECT_FALSE(bits(5, true));
  // The key is 0 for each best here, none of which is a negative normal number: a zero, a positive
  // value, a NaN, a subnormal and an infinity.
  for (const Real best : {Real(-0.0), Real(1), nan, -real_from_bits(5, 0), -HUGE_VALL})
    EXPECT_EQ(NotBelow(best).key, 0) << d(best);
}

TEST(PricingBits, NegativeScaledIsTheSignOfTheProduct) {
  for (const Real p : {Real(1.5), Real(-1.5), real_from_bits(std::uint64_t{1} << 63, 1),
                       -real_from_bits(std::uint64_t{1} << 63, 1), LDBL_MAX, -LDBL_MAX})
    for (const bool lower : {false, true})
      for (const Real g : {Real(1), Real(-1)}) {
        std::uint64_t m;
        std::uint16_t se;
        real_bits(p, &m, &se);
        // With p = -1.5, lower FALSE and g = 1, s is -1 and the product is +1.5, so the answer
        // must be false. Factors of 1 and -1 keep the product exact even at the ends of the range.
        const Real s = lower ? 1 : -1;
        EXPECT_EQ(negative_scaled(se, lower, g < 0), s * g * p < 0) << d(p) << lower << d(g);
      }
}

// Where the floor is reached, the dual ratio test's quotient -s d / h (here
// s = 1, h = -p) neither beats best nor ties with it; the plain cases are
// caught.
TEST(PricingBits, QuotientFloorReachedOnlyWhereTheRatioCannotWinOrTie) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  const Real nan = real_from_bits(top | (top >> 1), 0x7fff);
  const Real bests[] = {1e24L, 1, 0.75, 3, real_from_bits(~std::uint64_t{0}, 0x3fff),
                        real_from_bits(top, 1), real_from_bits(7, 0), 0, -Real(0), -2,
                        LDBL_MAX, HUGE_VALL, nan};
  const Real pivots[] = {1, 1.5, 0.7L, 3e-5L, 4e20L, real_from_bits(top, 1), real_from_bits(~std::uint64_t{0}, 0x7ffe)};
  for (const Real best : bests) {
    QuotientFloor floor;
    floor.above(best);
    for (const Real p : pivots) {
      std::vector<Real> ds = {Real(1), Real(2), LDBL_MAX, real_from_bits(top, 1)};
      // At d = best * p the quotient d / p ties with best, up to rounding. The loops below step to
      // the neighbouring values on both sides, where an error in the last bit would show.
      const Real base = best * p;
      for (Real x = base, n = 0; n < 3; n++, x = std::nextafter(x, Real(0))) ds.push_back(x);
      for (Real x = base, n = 0; n < 3; n++, x = std::nextafter(x, HUGE_VALL)) ds.push_back(x);
      ds.push_back(4 * base);
      for (const Real dv : ds) {
        std::uint64_t md, mp;
        std::uint16_t sed, sep;
        real_bits(dv, &md, &sed);
        real_bits(p, &mp, &sep);
        if (!is_normal_bits(md, sed) || !is_normal_bits(mp, sep) || dv < 0) continue;
        const Real s = 1, h = -p;
        // With s = 1 and h = -p the two signs cancel and q is simply dv / p.
        const Real q = -s * dv / h;
        if (floor.reached(md, sed, mp, sep)) {
          EXPECT_FALSE(q < best || q == best) << d(dv) << " " << d(p) << " " << d(best);
        }
      }
    }
  }
  const auto reached = [](Real best, Real dv, Real p) {
    QuotientFloor floor;
    floor.above(best);
    std::uint64_t md, mp;
    std::uint16_t sed, sep;
    real_bits(dv, &md, &sed);
    real_bits(p, &mp, &sep);
    return floor.reached(md, sed, mp, sep);
  };
  EXPECT_TRUE(reached(1, 4, 1));
  // One unit in the last place above the tie is already enough to reach the floor.
  EXPECT_TRUE(reached(1, std::nextafter(Real(1), Real(2)), 1));
  EXPECT_TRUE(reached(0, 1e-30L, 1));
  // best is the largest value below 2, so d = 2 is the very next number and has a larger exponent;
  // the comparison has to carry across that step.
  EXPECT_TRUE(reached(real_from_bits(~std::uint64_t{0}, 0x3fff), 2, 1));
  EXPECT_FALSE(reached(1, 1, 1));
  // 3 / 4 = 0.75 is below best = 1 and would win, so the floor must not be reported as reached.
  EXPECT_FALSE(reached(1, 3, 4));
  EXPECT_FALSE(reached(real_from_bits(~std::uint64_t{0}, 0x3fff),
                       std::nextafter(Real(2), Real(0)), 1));
  // This quotient overflows to infinity and could not win, but the floor may leave such a case
  // undecided.
  EXPECT_FALSE(reached(LDBL_MAX, LDBL_MAX, real_from_bits(top, 1)));
  EXPECT_FALSE(reached(HUGE_VALL, LDBL_MAX, 1));
  EXPECT_FALSE(reached(nan, 4, 1));
}
