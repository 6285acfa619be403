// The common LP writer: the text of a small model with each feature, the
// notes on what it replaces or cannot carry, and the read-back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

std::string written(lp_model* lp, std::string* notes) {
  FILE* out = std::tmpfile();
  testing::internal::CaptureStderr();
  write_common_lp(lp, out);
  *notes = testing::internal::GetCapturedStderr();
  std::rewind(out);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) != 0;) text.append(buffer, got);
  std::fclose(out);
  return text;
}

lp_model* read_back(const std::string& text) {
  FILE* in = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  std::rewind(in);
  testing::internal::CaptureStderr();
  lp_model* lp = read_common_lp(in);
  testing::internal::GetCapturedStderr();
  std::fclose(in);
  return lp;
}

// Rows: c1 (<=, coefficients 1 and 0.1), 2nd "1st" (>=, a name the dialect
// cannot take), r3 (<= with range 2.5), r4 (>= with range 3), r5 (=, no
// coefficients), r6 (>= with range 0). Columns: x (integer, [0, 4]),
// y ([-2, infinite]), "end" (a keyword, fixed at 3), w (no coefficient,
// named in the objective so that it reads back in its place).
lp_model* sample() {
  lp_model* lp = make_lp(0, 4);
  lp->model_name = "sample";
  Real row[5] = {0, 1, 0.1, 0, 0};
  add_constraint(lp, row, ROW_LE, 4);
  row[2] = -1;
  add_constraint(lp, row, ROW_GE, -2);
  row[3] = 1;
  add_constraint(lp, row, ROW_LE, 6);
  add_constraint(lp, row, ROW_GE, 1);
  Real none[5] = {0, 0, 0, 0, 0};
  add_constraint(lp, none, ROW_EQ, 0);
  add_constraint(lp, row, ROW_GE, 7);
  lp->orig_upbo[3] = 2.5;
  lp->orig_upbo[4] = 3;
  lp->orig_upbo[6] = 0;
  Real cost[5] = {0, 0, 2, 0, 0};  // the objective names only y
  set_obj_fn(lp, cost);
  set_maxim(lp);
  const char* rows[] = {"profit", "c1", "1st", "r3", "r4", "r5", "r6"};
  for (int i = 0; i <= 6; i++) set_row_name(lp, i, rows[i]);
  const char* columns[] = {"", "x", "y", "end", "w"};
  for (int j = 1; j <= 4; j++) set_col_name(lp, j, columns[j]);
  set_upbo(lp, 1, 4);
  set_int(lp, 1, TRUE);
  set_lowbo(lp, 2, -2);
  set_upbo(lp, 3, 3);
  set_lowbo(lp, 3, 3);
  return lp;
}

TEST(WriteCommonLp, WritesEachFeature) {
  lp_model* lp = sample();
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_EQ(text,
            "\\ Problem name: sample\n"
            "Maximize\n"
            " profit: + 0 x + 2 y + 0 var_3 + 0 w\n"
            "Subject To\n"
            " c1: + x + 0.1 y <= 4\n"
            " r_2: + x - y >= -2\n"
            " r3: 3.5 <= + x - y + var_3 <= 6\n"
            " r4: 1 <= + x - y + var_3 <= 4\n"
            " r5: 0 x = 0\n"
            " r6: + x - y + var_3 = 7\n"
            "Bounds\n"
            " x <= 4\n"
            " y >= -2\n"
            " var_3 = 3\n"
            "General\n"
            " x\n"
            "End\n");
  EXPECT_EQ(notes,
            "note: names the common LP dialect cannot take, or missing, are written as "
            "replacements: 2 names (first: 1st as r_2)\n"
            "note: greater-or-equal rows with a range read back from common LP as less-or-equal "
            "rows (or equalities) with the same limits: 2 rows (first: r4)\n");
  delete_lp(lp);
}

// Scaled, the model is written in its own units, ranges included.
TEST(WriteCommonLp, AScaledModelIsWrittenInItsOwnUnits) {
  lp_model* plain = sample();
  Real row[] = {0, 100, 400, 0, 0};  // a row whose factor is not 1, with a range
  add_constraint(plain, row, ROW_LE, 1000);
  plain->orig_upbo[plain->rows] = 300;
  lp_model* lp = copy_lp(plain);
  auto_scale(lp);
  ASSERT_TRUE(lp->scaling_active);
  std::string notes;
  EXPECT_EQ(written(lp, &notes), written(plain, &notes));
  delete_lp(plain);
  delete_lp(lp);
}

TEST(WriteCommonLp, ReadsBackToTheSameRecord) {
  lp_model* lp = sample();
  lp->orig_upbo[4] = lp->infinite;  // no greater-or-equal range: nothing changes kind
  lp->orig_upbo[6] = lp->infinite;
  std::string notes;
  const std::string text = written(lp, &notes);
  lp_model* again = read_back(text);
  ASSERT_EQ(again->rows, lp->rows);
  ASSERT_EQ(again->columns, lp->columns);
  EXPECT_EQ(again->model_name, "sample");
  EXPECT_EQ(again->maximise, TRUE);
  for (int i = 1; i <= lp->rows; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again->row_negated[i], lp->row_negated[i]);
    EXPECT_EQ(static_cast<double>(again->orig_rh[i]), static_cast<double>(lp->orig_rh[i]));
    EXPECT_EQ(static_cast<double>(again->orig_upbo[i]), static_cast<double>(lp->orig_upbo[i]));
  }
  for (int j = 1; j <= lp->columns; j++) {
    SCOPED_TRACE(j);
    const int k = lp->rows + j;
    std::vector<Real> a(lp->rows + 1), b(lp->rows + 1);
    get_column(lp, j, a.data());
    get_column(again, j, b.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(again->orig_lowbo[k], lp->orig_lowbo[k]);
    EXPECT_EQ(again->orig_upbo[k], lp->orig_upbo[k]);
    EXPECT_EQ(again->must_be_int[k], lp->must_be_int[k]);
  }
  // The same text once more: the replacements are names of the dialect.
  std::string notes_again;
  EXPECT_EQ(written(again, &notes_again), text);
  EXPECT_EQ(notes_again, "");
  delete_lp(lp);
  delete_lp(again);
}

TEST(WriteCommonLp, NumbersAreTheShortestThatReadBack) {
  lp_model* lp = make_lp(0, 1);
  Real row[2] = {0, 0.1};
  add_constraint(lp, row, ROW_LE, 1.0 / 3);
  row[1] = 1e-300;
  add_constraint(lp, row, ROW_GE, -123456789.125);
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_NE(text.find(" r_1: + 0.1 var_1 <= 0.3333333333333333\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" r_2: + 1e-300 var_1 >= -123456789.125\n"), std::string::npos) << text;
  // Without names every row and column is a replacement.
  EXPECT_EQ(notes,
            "note: names the common LP dialect cannot take, or missing, are written as "
            "replacements: 4 names (first: (none) as r_0)\n");
  lp_model* again = read_back(text);
  EXPECT_EQ(again->orig_rh[1], lp->orig_rh[1]);
  EXPECT_EQ(column_entries(again, 1), column_entries(lp, 1));
  delete_lp(lp);
  delete_lp(again);
}

TEST(WriteCommonLp, AnIntegerColumnWithoutCoefficientsIsDeclaredFirst) {
  // The reader refuses a General name it has not met: the objective names it.
  lp_model* lp = make_lp(0, 2);
  Real row[3] = {0, 1, 0};
  add_constraint(lp, row, ROW_LE, 3);
  set_int(lp, 2, TRUE);
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_NE(text.find(" r_0: + 0 var_1 + 0 var_2\n"), std::string::npos) << text;
  lp_model* again = read_back(text);
  EXPECT_EQ(again->must_be_int[again->rows + 2], TRUE);
  delete_lp(lp);
  delete_lp(again);
}

TEST(WriteCommonLp, NotesWhatTheTextCannotCarry) {
  lp_model* lp = make_lp(0, 2);
  Real row[3] = {0, 1, 1};
  add_constraint(lp, row, ROW_GE, 1);
  add_lag_con(lp, row, ROW_LE, 5);
  set_lowbo(lp, 1, -lp->infinite);  // no lower bound: the reader splits it
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  set_row_name(lp, 0, "obj");
  set_row_name(lp, 1, "c");
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_NE(text.find("Bounds\n x free\n"), std::string::npos) << text;
  EXPECT_EQ(notes,
            "note: columns without a lower bound read back from common LP split in two: 1 column "
            "(first: x)\n"
            "note: common LP holds no Lagrangean constraints, they are left out: 1 constraint "
            "(first: lag[0])\n");
  delete_lp(lp);
}

TEST(WriteCommonLp, RowsOfAModelWithoutColumns) {
  // No column to write "0 x" with: the relation is turned round instead.
  lp_model* lp = make_lp(0, 0);
  Real none[1] = {0};
  add_constraint(lp, none, ROW_GE, -1);
  add_constraint(lp, none, ROW_LE, 2);
  lp->orig_upbo[2] = 5;
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_NE(text.find("Subject To\n r_1: -1 <= 0\n r_2: -3 <= 0 <= 2\nEnd\n"), std::string::npos)
      << text;
  lp_model* again = read_back(text);
  ASSERT_EQ(again->rows, 2);
  EXPECT_EQ(again->row_negated[1], TRUE);
  EXPECT_EQ(again->orig_rh[1], 1);
  EXPECT_EQ(again->orig_rh[2], 2);
  EXPECT_EQ(again->orig_upbo[2], 5);
  delete_lp(lp);
  delete_lp(again);
}

TEST(WriteCommonLp, ColumnsComeBackInTheirOrder) {
  // b appears in the first row, a only in the second, c nowhere: the
  // objective names them all so the reader meets them in order.
  lp_model* lp = make_lp(0, 3);
  Real row[4] = {0, 0, 1, 0};
  add_constraint(lp, row, ROW_LE, 1);
  row[1] = 1;
  add_constraint(lp, row, ROW_LE, 2);
  const char* names[] = {"", "a", "b", "c"};
  for (int j = 1; j <= 3; j++) set_col_name(lp, j, names[j]);
  std::string notes;
  const std::string text = written(lp, &notes);
  EXPECT_NE(text.find(" r_0: + 0 a + 0 b + 0 c\n"), std::string::npos) << text;
  lp_model* again = read_back(text);
  for (int j = 1; j <= 3; j++) EXPECT_EQ(again->col_names[j], names[j]);
  delete_lp(lp);
  delete_lp(again);
}

}  // namespace
