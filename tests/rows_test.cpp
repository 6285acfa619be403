// Rows and objective: adding, deleting, kinds, signs, right-hand sides, the
// sense of optimisation and the Lagrangean constraints.
#include <gtest/gtest.h>

#include <cmath>

#include "tabmodel.h"
#include "test_support.h"

using ::testing::ExitedWithCode;

namespace {


// The coefficients of row i with the signs the caller gave, as doubles. Columns count from 1, so
// the buffer needs columns + 1 places and place 0 is dropped: element j - 1 of the result belongs
// to column j. Tests set this beside column_entries, which shows the stored signs.
std::vector<double> row_of(lp_model* lp, int i) {
  std::vector<Real> row(lp->columns + 1);
  get_row(lp, i, row.data());
  return std::vector<double>(row.begin() + 1, row.end());
}


}  // namespace

TEST(AddConstraint, ModelWithoutColumnsGetsARowWithoutEntries) {
  lp_model* lp = make_lp(0, 0);
  // Even without columns the row array has its place 0, because coefficients are counted from 1.
  Real row[1] = {0};
  add_constraint(lp, row, ROW_EQ, 4);
  EXPECT_EQ(lp->rows, 1);
  EXPECT_EQ(lp->non_zeros, 0);
  EXPECT_EQ(lp->orig_rh[1], 4);
  // An equality is an upper bound of 0 on the row's logical variable, which leaves it no room to
  // move.
  EXPECT_EQ(lp->orig_upbo[1], 0);
  delete_lp(lp);
}

TEST(AddConstraint, AllZeroRowStoresOnlyKindAndRightHandSide) {
  lp_model* lp = make_lp(0, 2);
  Real row[3] = {0, 0, 0};
  add_constraint(lp, row, ROW_LE, 2.5);
  EXPECT_EQ(lp->non_zeros, 0);
  EXPECT_EQ(lp->orig_rh[1], Real(2.5));
  EXPECT_EQ(lp->orig_upbo[1], lp->infinite);
  EXPECT_EQ(lp->row_negated[1], FALSE);
  delete_lp(lp);
}

// A row 1x + 2y >= 3 is kept as -1x - 2y <= -3. The matrix and orig_rh hold the turned signs,
// row_negated remembers the turn, and get_row, get_column and mat_elm use it to give back 1, 2 and
// 3's side of the row as the caller wrote it.
TEST(AddConstraint, GreaterOrEqualRowIsStoredNegated) {
  lp_model* lp = make_lp(0, 2);
  Real row[3] = {0, 1, 2};
  add_constraint(lp, row, ROW_GE, 3);
  EXPECT_EQ(column_entries(lp, 1), (Entries{{1, -1}}));
  EXPECT_EQ(column_entries(lp, 2), (Entries{{1, -2}}));
  EXPECT_EQ(lp->orig_rh[1], -3);
  EXPECT_EQ(lp->row_negated[1], TRUE);
  EXPECT_EQ(row_of(lp, 1), (std::vector<double>{1, 2}));
  Real column[2];
  get_column(lp, 2, column);
  EXPECT_EQ(column[1], 2);
  EXPECT_EQ(mat_elm(lp, 1, 1), 1);

  add_constraint(lp, row, ROW_GE, 0);  // a zero right-hand side stays +0
  EXPECT_EQ(lp->orig_rh[2], 0);
  // Turning the sign of 0 would give -0, which still compares equal to 0, so only the sign bit can
  // show the difference.
  EXPECT_FALSE(std::signbit(static_cast<double>(lp->orig_rh[2])));
  delete_lp(lp);
}

TEST(AddConstraint, EachColumnGetsItsNewEntryAtItsEnd) {
  lp_model* lp = make_lp(1, 0);
  Real c1[2] = {1, 2}, c2[2] = {0, 3}, c3[2] = {4, 0};
  add_column(lp, c1);
  add_column(lp, c2);
  add_column(lp, c3);
  Real row[4] = {0, 5, 0, 6};
  add_constraint(lp, row, ROW_LE, 1);
  // Entries of a column stay in ascending row order, with the objective as row 0. The zero
  // coefficient in column 2 adds no entry, so 4 stored values grow to 6.
  EXPECT_EQ(column_entries(lp, 1), (Entries{{0, 1}, {1, 2}, {2, 5}}));
  EXPECT_EQ(column_entries(lp, 2), (Entries{{1, 3}}));
  EXPECT_EQ(column_entries(lp, 3), (Entries{{0, 4}, {2, 6}}));
  EXPECT_EQ(lp->non_zeros, 6);
  EXPECT_EQ(lp->mat_alloc, 6);
  // Column j occupies mat from col_end[j - 1] up to but not including col_end[j]. Each new entry
  // shifts the columns behind it: the ends 2, 3, 4 become 3, 4, 6.
  EXPECT_EQ(std::vector<int>(lp->col_end.begin(), lp->col_end.begin() + 4),
            (std::vector<int>{0, 3, 4, 6}));
  delete_lp(lp);
}

// Rows and columns share one numbering, rows first, so column j has index rows + j. A second row
// moves column 1 from index 2 to 3 and column 2 from 3 to 4, and every array indexed this way has
// to move with it, as do the indices held in bas.
TEST(AddConstraint, ColumnsKeepBoundsMarksAndBasisUnderNewNumbers) {
  lp_model* lp = make_lp(1, 2);
  set_upbo(lp, 1, 8);
  set_lowbo(lp, 2, 3);
  set_int(lp, 2, TRUE);
  // The basis is set by hand, so the flags in basis and the index in bas must agree: variable 3
  // comes in and the logical variable of row 1 goes out.
  lp->basis[3] = TRUE;  // column 2 basic in position 1
  lp->bas[1] = 3;
  lp->basis[1] = FALSE;
  lp->lower[2] = FALSE;  // column 1 nonbasic at its upper bound
  Real row[3] = {0, 1, 1};
  add_constraint(lp, row, ROW_LE, 4);
  EXPECT_EQ(lp->orig_upbo[3], 8);
  EXPECT_EQ(lp->orig_lowbo[4], 3);
  EXPECT_EQ(lp->must_be_int[4], TRUE);
  EXPECT_EQ(lp->must_be_int[3], FALSE);
  EXPECT_EQ(lp->lower[3], FALSE);
  EXPECT_EQ(lp->basis[4], TRUE);
  EXPECT_EQ(lp->bas[1], 4);
  // The new row's logical variable is basic in the new last position.
  EXPECT_EQ(lp->bas[2], 2);
  EXPECT_EQ(lp->basis[2], TRUE);
  EXPECT_EQ(lp->lower[2], TRUE);
  EXPECT_EQ(lp->orig_upbo[2], lp->infinite);
  EXPECT_EQ(lp->orig_lowbo[2], 0);
  delete_lp(lp);
}

TEST(AddConstraint, FlagsAndDefaultName) {
  lp_model* lp = make_lp(1, 1);
  set_row_name(lp, 1, "first");
  lp->row_end_ok = TRUE;
  Real row[2] = {0, 1};
  add_constraint(lp, row, ROW_EQ, 0);
  EXPECT_EQ(lp->row_names[2], "r_2");
  // The basis stays usable because the new row brings its own basic variable, but a factor made
  // for fewer rows does not fit any more.
  EXPECT_EQ(lp->basis_ok, TRUE);
  EXPECT_EQ(lp->eta_ok, FALSE);
  EXPECT_EQ(lp->row_end_ok, FALSE);
  delete_lp(lp);
}

TEST(AddConstraintDeath, UnknownKind) {
  lp_model* lp = make_lp(0, 1);
  Real row[2] = {0, 1};
  // EXPECT_EXIT runs the call in a child process, so the model here is still intact and has to be
  // deleted.
  EXPECT_EXIT(add_constraint(lp, row, 3, 0), ExitedWithCode(255), exactly("Wrong constraint type\n"));
  delete_lp(lp);
}

// With three columns exactly three numbers are read. Spaces and tabs both separate them, and the 7
// and the word behind it are never needed.
TEST(StrAddConstraint, ReadsColumnsNumbersAndIgnoresTheRest) {
  lp_model* lp = make_lp(0, 3);
  char text[] = " 1  -2.5e0\t3 7 junk";
  str_add_constraint(lp, text, ROW_LE, 1);
  EXPECT_EQ(row_of(lp, 1), (std::vector<double>{1, -2.5, 3}));
  delete_lp(lp);
}

// The count needed depends on the call: one number per column for a row, objective or Lagrangean
// constraint (3 here), one per row for the right-hand sides (2), and rows + 1 for a column, whose
// first number is the objective's (3). A null string ends the same way as a short one.
TEST(StrOperationsDeath, MissingOrMalformedNumbers) {
  lp_model* lp = make_lp(2, 3);
  char two[] = "1 2";
  char bad[] = "1 x 3";
  EXPECT_EXIT(str_add_constraint(lp, two, ROW_LE, 0), ExitedWithCode(255),
              exactly("Bad string in str_add_constr\n"));
  EXPECT_EXIT(str_set_obj_fn(lp, bad), ExitedWithCode(255),
              exactly("Bad string in str_set_obj_fn\n"));
  EXPECT_EXIT(str_add_lag_con(lp, two, ROW_LE, 0), ExitedWithCode(255),
              exactly("Bad string in str_add_lag_con\n"));
  char one[] = "5";
  EXPECT_EXIT(str_set_rh_vec(lp, one), ExitedWithCode(255),
              exactly("Bad string in str_set_rh_vec\n"));
  EXPECT_EXIT(str_add_column(lp, two), ExitedWithCode(255),
              exactly("Bad string in str_add_column\n"));
  EXPECT_EXIT(str_add_constraint(lp, nullptr, ROW_LE, 0), ExitedWithCode(255),
              exactly("Bad string in str_add_constr\n"));
  delete_lp(lp);
}

TEST(StrSetters, ObjectiveAndRightHandSides) {
  lp_model* lp = make_lp(2, 2);
  char objective[] = "3 -4";
  str_set_obj_fn(lp, objective);
  EXPECT_EQ(row_of(lp, 0), (std::vector<double>{3, -4}));
  // The kind must be set before the right-hand sides are read, so that the 2 for this row is
  // stored as -2.
  set_constr_type(lp, 2, ROW_GE);
  char rhs[] = "1.5 2";
  str_set_rh_vec(lp, rhs);
  EXPECT_EQ(lp->orig_rh[1], Real(1.5));
  EXPECT_EQ(lp->orig_rh[2], -2);
  delete_lp(lp);
}

TEST(DelConstraint, MiddleRowGoesAndLaterRowsMoveDown) {
  lp_model* lp = make_lp(0, 2);
  Real r1[3] = {0, 1, 2}, r2[3] = {0, 3, 0}, r3[3] = {0, 5, 6};
  add_constraint(lp, r1, ROW_LE, 1);
  add_constraint(lp, r2, ROW_EQ, 2);
  add_constraint(lp, r3, ROW_GE, 3);
  set_row_name(lp, 3, "third");
  set_int(lp, 2, TRUE);
  set_upbo(lp, 1, 9);
  del_constraint(lp, 2);
  EXPECT_EQ(lp->rows, 2);
  // The three rows store 2 + 1 + 2 values, and the deleted one takes its single value along.
  EXPECT_EQ(lp->non_zeros, 4);
  EXPECT_EQ(column_entries(lp, 1), (Entries{{1, 1}, {2, -5}}));
  EXPECT_EQ(column_entries(lp, 2), (Entries{{1, 2}, {2, -6}}));
  EXPECT_EQ(lp->orig_rh[2], -3);
  EXPECT_EQ(lp->row_negated[2], TRUE);
  EXPECT_EQ(lp->row_names[2], "third");
  EXPECT_EQ(lp->orig_upbo[2], lp->infinite);  // the >= row's logical variable
  // With one row fewer, column 1 moves from index 4 to 3 and column 2 from 5 to 4.
  EXPECT_EQ(lp->orig_upbo[3], 9);
  EXPECT_EQ(lp->must_be_int[4], TRUE);
  EXPECT_EQ(lp->bas[1], 1);
  EXPECT_EQ(lp->bas[2], 2);
  EXPECT_EQ(lp->basis_ok, FALSE);
  EXPECT_EQ(lp->row_end_ok, FALSE);
  delete_lp(lp);
}

TEST(DelConstraintDeath, RowOutsideTheModel) {
  lp_model* lp = make_lp(2, 1);
  // Row 0 is the objective, which cannot be deleted as a constraint.
  EXPECT_EXIT(del_constraint(lp, 0), ExitedWithCode(255), exactly("There is no constraint nr. 0\n"));
  EXPECT_EXIT(del_constraint(lp, 3), ExitedWithCode(255), exactly("There is no constraint nr. 3\n"));
  delete_lp(lp);
}

TEST(SetRh, SignAndObjectiveWarning) {
  lp_model* lp = make_lp(2, 1);
  set_constr_type(lp, 2, ROW_GE);
  set_rh(lp, 1, 4);
  set_rh(lp, 2, 4);
  EXPECT_EQ(lp->orig_rh[1], 4);
  EXPECT_EQ(lp->orig_rh[2], -4);
  // Set by hand so that a reset by the ignored call would show.
  lp->eta_ok = TRUE;
  testing::internal::CaptureStderr();
  set_rh(lp, 0, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: attempt to set RHS of objective function, ignored\n");
  EXPECT_EQ(lp->orig_rh[0], 0);
  EXPECT_EQ(lp->eta_ok, TRUE);
  EXPECT_EXIT(set_rh(lp, 3, 1), ExitedWithCode(255), exactly("Row out of Range\n"));
  EXPECT_EXIT(set_rh(lp, -1, 1), ExitedWithCode(255), exactly("Row out of Range\n"));
  delete_lp(lp);
}

TEST(Sense, MaximiseTwiceThenMinimiseKeepsTheCallersSigns) {
  lp_model* lp = make_lp(0, 2);
  Real objective[3] = {0, 2, -3};
  set_obj_fn(lp, objective);
  set_maxim(lp);
  EXPECT_EQ(mat_elm(lp, 0, 1), 2);
  // There are no constraints, so mat[0] is the objective entry of column 1. Maximising is stored
  // as minimising the negated objective, while mat_elm still answers 2.
  EXPECT_EQ(lp->mat[0].value, -2);
  set_maxim(lp);
  // A second call must not turn the sign again, or the model would minimise what the caller wants
  // maximised.
  EXPECT_EQ(lp->mat[0].value, -2);
  EXPECT_EQ(lp->row_negated[0], TRUE);
  EXPECT_EQ(row_of(lp, 0), (std::vector<double>{2, -3}));
  set_minim(lp);
  EXPECT_EQ(lp->maximise, FALSE);
  EXPECT_EQ(lp->row_negated[0], FALSE);
  EXPECT_EQ(lp->mat[0].value, 2);
  EXPECT_EQ(lp->mat[1].value, -3);
  lp->eta_ok = TRUE;
  set_minim(lp);  // no change of sense: the factor stays valid
  EXPECT_EQ(lp->eta_ok, TRUE);
  delete_lp(lp);
}

TEST(SetConstrType, TurnsSignsAndInvalidatesTheBasis) {
  lp_model* lp = make_lp(0, 2);
  Real row[3] = {0, 1, -2};
  add_constraint(lp, row, ROW_LE, 5);

  set_constr_type(lp, 1, ROW_GE);
  EXPECT_EQ(column_entries(lp, 1), (Entries{{1, -1}}));
  EXPECT_EQ(column_entries(lp, 2), (Entries{{1, 2}}));
  EXPECT_EQ(lp->orig_rh[1], -5);
  EXPECT_EQ(lp->basis_ok, FALSE);

  lp->basis_ok = TRUE;
  lp->eta_ok = TRUE;
  set_constr_type(lp, 1, ROW_GE);  // no sign change, but the basis goes
  EXPECT_EQ(lp->orig_rh[1], -5);
  EXPECT_EQ(lp->basis_ok, FALSE);
  // The stored numbers did not change, so the factor keeps its mark although the basis loses its
  // own.
  EXPECT_EQ(lp->eta_ok, TRUE);

  // Only >= rows are stored negated, so leaving that kind turns the signs back: -1 becomes 1 and
  // -5 becomes 5.
  set_constr_type(lp, 1, ROW_EQ);
  EXPECT_EQ(column_entries(lp, 1), (Entries{{1, 1}}));
  EXPECT_EQ(lp->orig_rh[1], 5);
  EXPECT_EQ(lp->orig_upbo[1], 0);
  EXPECT_EQ(lp->row_negated[1], FALSE);

  // From = to <= no sign turns; only the logical variable's upper bound opens from 0 to infinite.
  set_constr_type(lp, 1, ROW_LE);
  EXPECT_EQ(lp->orig_upbo[1], lp->infinite);
  EXPECT_EQ(lp->orig_rh[1], 5);
  EXPECT_EXIT(set_constr_type(lp, 2, ROW_LE), ExitedWithCode(255), exactly("Row out of Range\n"));
  EXPECT_EXIT(set_constr_type(lp, 1, 7), ExitedWithCode(255),
              exactly("Constraint type not (yet) implemented\n"));
  delete_lp(lp);
}

TEST(LagCon, StoredBesideTheMatrixWithItsSign) {
  lp_model* lp = make_lp(1, 2);
  Real row[3] = {0, 1, 2};
  add_lag_con(lp, row, ROW_GE, 3);
  add_lag_con(lp, row, ROW_EQ, 4);
  EXPECT_EQ(lp->lag_count, 2);
  // Lagrangean constraints count from 0, unlike rows, while place 0 of their coefficients stays
  // unused. A >= constraint is negated as a row would be, and = is told apart by lag_equal alone.
  EXPECT_EQ(lp->lag_coef[0], (std::vector<Real>{0, -1, -2}));
  EXPECT_EQ(lp->lag_rh[0], -3);
  EXPECT_EQ(lp->lag_equal[0], FALSE);
  EXPECT_EQ(lp->lag_coef[1], (std::vector<Real>{0, 1, 2}));
  EXPECT_EQ(lp->lag_equal[1], TRUE);
  // Each constraint adds one entry to lambda, starting at 0.
  EXPECT_EQ(lp->lambda, (std::vector<Real>{0, 0}));
  EXPECT_EQ(lp->non_zeros, 0);
  char text[] = "5 6";
  str_add_lag_con(lp, text, ROW_LE, 1);
  EXPECT_EQ(lp->lag_coef[2], (std::vector<Real>{0, 5, 6}));
  EXPECT_EXIT(add_lag_con(lp, row, 3, 0), ExitedWithCode(255),
              exactly("con_type not implemented\n\n"));
  delete_lp(lp);
}

TEST(LagCon, LaterColumnsGetCoefficientZeroAndDeletedOnesGo) {
  lp_model* lp = make_lp(0, 3);
  Real row[4] = {0, 1, 2, 3};
  add_lag_con(lp, row, ROW_LE, 0);
  // Without rows a column consists of its objective coefficient only.
  Real column[1] = {1};
  add_column(lp, column);
  EXPECT_EQ(lp->lag_coef[0], (std::vector<Real>{0, 1, 2, 3, 0}));
  del_column(lp, 2);
  // Each coefficient array keeps columns + 1 places. Removing column 2 closes the gap, so the 3
  // moves to place 2 and the 0 of the added column to place 3.
  EXPECT_EQ(lp->lag_coef[0], (std::vector<Real>{0, 1, 3, 0}));
  delete_lp(lp);
}
