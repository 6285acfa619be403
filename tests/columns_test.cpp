// Columns, bounds, integer marks, names and element access.
#include <gtest/gtest.h>

#include "model_internal.h"
#include "tabmodel.h"
#include "test_support.h"

using ::testing::ExitedWithCode;

namespace {

// Two rows (the second >=) and three columns with a few entries.
lp_model* small_model() {
  // Gives four stored entries: 1 in column 1, 2 and -3 in column 2, -4 in column 3. Coefficients
  // of the >= row are stored negated, which is why the tests below expect opposite signs from
  // column_entries and from mat_elm.
  lp_model* lp = make_lp(0, 3);
  Real r1[4] = {0, 1, 2, 0}, r2[4] = {0, 0, 3, 4};
  add_constraint(lp, r1, ROW_LE, 5);
  add_constraint(lp, r2, ROW_GE, 6);
  return lp;
}
}  // namespace

// A new entry goes to the end of its column, whatever its row number: column 3 holds row 2 before
// row 1.
TEST(SetMat, StoresZerosAndReplacesExistingValues) {
  lp_model* lp = small_model();
  set_mat(lp, 1, 3, 0);  // a missing element: a new entry holding 0
  EXPECT_EQ(lp->non_zeros, 5);
  EXPECT_EQ(column_entries(lp, 3), (Entries{{2, -4}, {1, 0}}));
  // The end of the last column equals the number of entries, now 5.
  EXPECT_EQ(lp->col_end[3], 5);
  set_mat(lp, 1, 3, 7);
  set_mat(lp, 1, 3, 8);
  EXPECT_EQ(lp->non_zeros, 5);
  EXPECT_EQ(mat_elm(lp, 1, 3), 8);
  set_mat(lp, 2, 1, 9);  // new entry in the middle of the matrix, >= row
  EXPECT_EQ(column_entries(lp, 1), (Entries{{1, 1}, {2, -9}}));
  // Column 2 had to move up one place to make room in column 1, and must arrive unchanged.
  EXPECT_EQ(column_entries(lp, 2), (Entries{{1, 2}, {2, -3}}));
  EXPECT_EQ(mat_elm(lp, 2, 1), 9);
  EXPECT_EQ(lp->mat_alloc, 6);
  delete_lp(lp);
}

// Maximising flips the sign of the stored objective row, so 3 is kept as -3; mat_elm and get_row
// turn it back.
TEST(SetMat, ObjectiveWhileMaximisingIsStoredNegated) {
  lp_model* lp = small_model();
  set_maxim(lp);
  set_mat(lp, 0, 2, 3);
  EXPECT_EQ(column_entries(lp, 2).back(), (std::pair<int, double>{0, -3}));
  EXPECT_EQ(mat_elm(lp, 0, 2), 3);
  Real row[4];
  get_row(lp, 0, row);
  EXPECT_EQ(row[2], 3);
  EXPECT_EQ(row[1], 0);
  delete_lp(lp);
}

// The flags are set by hand between the calls, so that each expectation shows what one set_mat did
// to them.
TEST(SetMat, ValidityFlags) {
  lp_model* lp = small_model();
  lp->basis[lp->rows + 2] = TRUE;  // column 2 basic
  lp->row_end_ok = TRUE;
  // This adds an entry to column 2, which clears row_end_ok; the next call only overwrites a value
  // and leaves the flag alone.
  set_mat(lp, 0, 2, 1);  // an objective coefficient never touches the basis
  EXPECT_EQ(lp->basis_ok, TRUE);
  EXPECT_EQ(lp->eta_ok, FALSE);
  EXPECT_EQ(lp->row_end_ok, FALSE);
  lp->row_end_ok = TRUE;
  set_mat(lp, 1, 1, 4);  // existing element of a nonbasic column
  EXPECT_EQ(lp->basis_ok, TRUE);
  EXPECT_EQ(lp->row_end_ok, TRUE);
  set_mat(lp, 1, 2, 4);  // constraint coefficient of a basic column
  EXPECT_EQ(lp->basis_ok, FALSE);
  delete_lp(lp);
}

// The zero for row 1 is not stored, and the 2 for the >= row becomes -2. Rows come before columns
// in the bound and basis arrays, so the new last column is found at index sum.
TEST(AddColumn, StoresNonzerosInRowOrderWithTheRowSigns) {
  lp_model* lp = small_model();
  Real column[3] = {7, 0, 2};
  add_column(lp, column);
  EXPECT_EQ(lp->columns, 4);
  EXPECT_EQ(column_entries(lp, 4), (Entries{{0, 7}, {2, -2}}));
  EXPECT_EQ(lp->orig_upbo[lp->sum], lp->infinite);
  EXPECT_EQ(lp->orig_lowbo[lp->sum], 0);
  EXPECT_EQ(lp->basis[lp->sum], FALSE);
  EXPECT_EQ(lp->lower[lp->sum], TRUE);
  EXPECT_EQ(lp->must_be_int[lp->sum], FALSE);
  EXPECT_EQ(lp->basis_ok, TRUE);
  delete_lp(lp);
}

TEST(AddColumn, ModelWithoutRowsKeepsOnlyTheObjectiveCoefficient) {
  lp_model* lp = make_lp(0, 0);
  Real with[1] = {3}, without[1] = {0};
  add_column(lp, with);
  add_column(lp, without);
  EXPECT_EQ(column_entries(lp, 1), (Entries{{0, 3}}));
  EXPECT_TRUE(column_entries(lp, 2).empty());
  delete_lp(lp);
}

// With two rows, three numbers are read: the objective's 1, then 0 and -5. The 99 is left unread,
// and -5 in the >= row is stored as 5.
TEST(StrAddColumn, ReadsRowsPlusOneNumbers) {
  lp_model* lp = small_model();
  char text[] = "1 0 -5 99";
  str_add_column(lp, text);
  EXPECT_EQ(column_entries(lp, 4), (Entries{{0, 1}, {2, 5}}));
  delete_lp(lp);
}

TEST(DelColumn, LaterColumnsMoveDownWithEverythingTheyOwn) {
  lp_model* lp = small_model();
  Real lag[4] = {0, 10, 20, 30};
  add_lag_con(lp, lag, ROW_LE, 1);
  set_col_name(lp, 3, "last");
  set_upbo(lp, 3, 11);
  set_lowbo(lp, 3, 2);
  set_int(lp, 3, TRUE);
  // bas holds indices that count the rows first, then the columns. Deleting column 2 must turn the
  // entry for column 3 from rows + 3 into rows + 2.
  lp->bas[1] = lp->rows + 3;  // column 3 basic, column 2 basic
  lp->bas[2] = lp->rows + 2;
  del_column(lp, 2);
  EXPECT_EQ(lp->columns, 2);
  EXPECT_EQ(lp->non_zeros, 2);
  EXPECT_EQ(column_entries(lp, 2), (Entries{{2, -4}}));
  EXPECT_EQ(lp->col_names[2], "last");
  EXPECT_EQ(lp->orig_upbo[lp->rows + 2], 11);
  EXPECT_EQ(lp->orig_lowbo[lp->rows + 2], 2);
  EXPECT_EQ(lp->must_be_int[lp->rows + 2], TRUE);
  EXPECT_EQ(lp->lag_coef[0], (std::vector<Real>{0, 10, 30}));
  EXPECT_EQ(lp->bas[1], lp->rows + 2);
  EXPECT_EQ(lp->basis_ok, FALSE);  // the deleted column was basic
  // EXPECT_EXIT runs the call in a child process, so the exit leaves this record usable. Column 3
  // is out of range now that two columns remain.
  EXPECT_EXIT(del_column(lp, 3), ExitedWithCode(255),
              exactly("Column out of range in del_column\n"));
  delete_lp(lp);
}

// The model has no rows, so column 1 sits at index 1 of the bound arrays.
TEST(Bounds, MayMeetButNotCross) {
  lp_model* lp = make_lp(0, 1);
  set_upbo(lp, 1, 0);  // a fresh column accepts any upper bound of 0 or more
  set_upbo(lp, 1, 5);
  set_lowbo(lp, 1, 5);  // equal bounds are accepted
  EXPECT_EQ(lp->orig_lowbo[1], 5);
  EXPECT_EXIT(set_upbo(lp, 1, 4), ExitedWithCode(255),
              exactly("Upperbound must be >= lowerbound\n"));
  EXPECT_EXIT(set_lowbo(lp, 1, 6), ExitedWithCode(255),
              exactly("Upperbound must be >= lowerbound\n"));
  // Set by hand to show that marking a column as integer changes neither its bounds nor this flag,
  // while a new upper bound clears the flag.
  lp->eta_ok = TRUE;
  set_int(lp, 1, TRUE);
  EXPECT_EQ(lp->orig_upbo[1], 5);
  EXPECT_EQ(lp->orig_lowbo[1], 5);
  EXPECT_EQ(lp->eta_ok, TRUE);
  set_upbo(lp, 1, 6);
  EXPECT_EQ(lp->eta_ok, FALSE);
  delete_lp(lp);
}

// The >= row is stored as -3 and -4 but must read back as 3 and 4. Missing entries read as 0, and
// slot 0 of a column is the objective.
TEST(ReadBack, GetRowAndGetColumnUndoTheSign) {
  lp_model* lp = small_model();
  Real row[4];
  get_row(lp, 2, row);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 3);
  EXPECT_EQ(row[3], 4);
  Real column[3];
  get_column(lp, 2, column);
  EXPECT_EQ(column[0], 0);
  EXPECT_EQ(column[1], 2);
  EXPECT_EQ(column[2], 3);
  EXPECT_EQ(mat_elm(lp, 0, 1), 0);
  delete_lp(lp);
}

// Naming one column fills in default names for all the others and for the rows, with r_0 for the
// objective row. A column added later gets its default at once.
TEST(Names, FirstNamingGivesEveryRowAndColumnItsDefault) {
  lp_model* lp = make_lp(2, 3);
  set_col_name(lp, 2, "middle");
  EXPECT_EQ(lp->has_names, TRUE);
  EXPECT_EQ(lp->row_names[0], "r_0");
  EXPECT_EQ(lp->row_names[2], "r_2");
  EXPECT_EQ(lp->col_names[1], "var_1");
  EXPECT_EQ(lp->col_names[2], "middle");
  EXPECT_EQ(lp->col_names[3], "var_3");
  Real column[3] = {0, 0, 0};
  add_column(lp, column);
  EXPECT_EQ(lp->col_names[4], "var_4");
  delete_lp(lp);
}

// The name has 30 characters and the first 24 are kept.
TEST(Names, LongNamesAreCutAndNumbersOutsideTheModelRefused) {
  lp_model* lp = make_lp(1, 1);
  set_row_name(lp, 1, "a_name_of_thirty_characters___");
  EXPECT_EQ(lp->row_names[1], "a_name_of_thirty_charact");
  EXPECT_EQ(lp->row_names[1].size(), 24u);
  EXPECT_EXIT(set_row_name(lp, 2, "x"), ExitedWithCode(255),
              exactly("Row out of range in set_row_name\n"));
  EXPECT_EXIT(set_col_name(lp, 0, "x"), ExitedWithCode(255),
              exactly("Column out of range in set_col_name\n"));
  delete_lp(lp);
}

struct RangeCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*call)(lp_model*);
  const char* message;
};

class RangeErrors : public ::testing::TestWithParam<RangeCase> {};

// Each case gets a fresh model of 2 rows and 2 columns, which makes row 3 and column 3 the first
// numbers past the end.
TEST_P(RangeErrors, EndTheProcessWithTheOperationsOwnMessage) {
  lp_model* lp = make_lp(2, 2);
  EXPECT_EXIT(GetParam().call(lp), ExitedWithCode(255), exactly(GetParam().message));
  delete_lp(lp);
}

// At file scope because the captureless lambdas could not reach a local array.
static Real vec[8];
// mat_elm_row_first passes a bad row and a bad column together, and expects the row's message: the
// row is checked first.
INSTANTIATE_TEST_SUITE_P(
    Operations, RangeErrors,
    ::testing::Values(
        RangeCase{"set_mat_row", [](lp_model* lp) { set_mat(lp, 3, 1, 1); }, "Row out of range\n"},
        RangeCase{"set_mat_column", [](lp_model* lp) { set_mat(lp, 1, 0, 1); },
                  "Column out of range\n"},
        RangeCase{"set_upbo", [](lp_model* lp) { set_upbo(lp, 3, 1); }, "Column out of range\n"},
        RangeCase{"set_lowbo", [](lp_model* lp) { set_lowbo(lp, 0, 1); }, "Column out of range\n"},
        RangeCase{"set_int", [](lp_model* lp) { set_int(lp, 3, 1); }, "Column out of range\n"},
        RangeCase{"mat_elm_row_first",
                  [](lp_model* lp) { mat_elm(lp, 3, 9); }, "Row out of range in mat_elm\n"},
        RangeCase{"mat_elm_column",
                  [](lp_model* lp) { mat_elm(lp, 0, 3); }, "Column out of range in mat_elm\n"},
        RangeCase{"get_row",
                  [](lp_model* lp) { get_row(lp, -1, vec); }, "Row nr. out of range in get_row\n"},
        RangeCase{"get_column", [](lp_model* lp) { get_column(lp, 0, vec); },
                  "Col. nr. out of range in get_column\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ReserveColumnSpace, LeavesTheRecordAsColumnByColumnGrowthDoes) {
  // The same columns added with and without room made ahead: every array
  // the record shows must hold the same.
  auto build = [](bool reserve) {
    lp_model* lp = small_model();
    set_col_name(lp, 1, "first");
    // Room for 50 columns is reserved but 60 are added, so the reserved model also has to grow
    // beyond its reservation.
    if (reserve) reserve_column_space(lp, 50, 120);
    for (int j = 0; j < 60; j++) {
      const int rows[] = {0, 1, 2};
      const Real values[] = {Real(j), 1, Real(-j - 1)};
      // Odd j skips the objective by starting one place further on: j = 1 adds rows 1 and 2 with
      // values 1 and -2, while even j passes all three rows.
      add_column_sparse(lp, rows + (j % 2), values + (j % 2), 3 - j % 2);
      set_col_name(lp, lp->columns, ("c" + std::to_string(j)).c_str());
    }
    return lp;
  };
  lp_model* plain = build(false);
  lp_model* reserved = build(true);
  ASSERT_EQ(reserved->columns, plain->columns);
  EXPECT_EQ(reserved->non_zeros, plain->non_zeros);
  // The allocation counts must agree too: a reservation may not show in them.
  EXPECT_EQ(reserved->mat_alloc, plain->mat_alloc);
  EXPECT_EQ(reserved->columns_alloc, plain->columns_alloc);
  EXPECT_EQ(reserved->sum_alloc, plain->sum_alloc);
  for (int j = 1; j <= plain->columns; j++) {
    EXPECT_EQ(column_entries(reserved, j), column_entries(plain, j)) << j;
  }
  EXPECT_EQ(reserved->orig_upbo, plain->orig_upbo);
  EXPECT_EQ(reserved->orig_lowbo, plain->orig_lowbo);
  EXPECT_EQ(reserved->col_end, plain->col_end);
  EXPECT_EQ(reserved->col_names, plain->col_names);
  delete_lp(plain);
  delete_lp(reserved);
}
