// The LP text writer: the layout on small models, and the same text as the
// row-by-row algorithm (get_row for every row) on random models, scaled and
// unscaled, with and without names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// Captures what write_LP prints as a string, so that a test can compare whole texts. The buffer
// and length that open_memstream hands out are settled by fclose, which is why the stream is
// closed before the text is built, and the buffer is the caller's to free once it has been copied.
std::string lp_text(lp_model* lp) {
  char* buffer = nullptr;
  std::size_t length = 0;
  FILE* out = open_memstream(&buffer, &length);
  write_LP(lp, out);
  std::fclose(out);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

// A zero as the writers print it: without a sign.
double unsigned_zero(Real v) { return v == 0 ? 0.0 : static_cast<double>(v); }

// The writer's algorithm as it reads: every row fetched with get_row and
// every number printed with printf (the fewest digits, six or more, that
// read back), zeros without a sign.
std::string row_by_row_text(lp_model* lp) {
  char* buffer = nullptr;
  std::size_t length = 0;
  FILE* out = open_memstream(&buffer, &length);
  // One slot more than there are columns: get_row's values are read at 1 to columns, and the same
  // vector is reused for each row.
  std::vector<Real> row(lp->columns + 1);
  auto name = [&](int j) {
    if (lp->has_names)
      std::fprintf(out, "%s", lp->col_names[j].c_str());
    else
      std::fprintf(out, "x%d", j);
  };
  // Prints row i, with 0 as the objective. A coefficient of 1 or -1 shrinks to its bare sign, so
  // 1, -2.5 gives " +x -2.5 y". A NaN is not equal to 0, so it is printed and not skipped.
  auto terms = [&](int i) {
    get_row(lp, i, row.data());
    for (int j = 1; j <= lp->columns; j++) {
      const Real c = row[j];
      if (c == 0) continue;
      if (c == -1)
        std::fprintf(out, " -");
      else if (c == 1)
        std::fprintf(out, " +");
      else
        std::fprintf(out, " %s ", printf_exact(static_cast<double>(c), true).c_str());
      name(j);
    }
  };
  std::fprintf(out, lp->maximise ? "max:" : "min:");
  terms(0);
  std::fprintf(out, ";\n");
  for (int i = 1; i <= lp->rows; i++) {
    if (lp->has_names) std::fprintf(out, "%s:", lp->row_names[i].c_str());
    terms(i);
    // The order of the tests matters: a range of 0 makes the row an equality whatever its sign
    // flag says, so it is asked first. Other ranges leave no trace in the relation.
    std::fprintf(out, lp->orig_upbo[i] == 0 ? " =" : lp->row_negated[i] ? " >" : " <");
    // A greater-or-equal row keeps its right-hand side negated: ">= 2" is held as -2 and turned
    // back here. Zero is left alone so that the negation makes no -0, and unsigned_zero clears a
    // -0 that was already stored.
    const Real rh = lp->row_negated[i] && lp->orig_rh[i] != 0 ? -lp->orig_rh[i] : lp->orig_rh[i];
    std::fprintf(out, " %s;\n", printf_exact(unsigned_zero(rh)).c_str());
  }
  for (int j = 1; j <= lp->columns; j++) {
    // Rows and columns share one index space in the bound and integer arrays, columns after rows:
    // with 2 rows, column 2 sits at index 4.
    const int k = lp->rows + j;
    // Only bounds that differ from the defaults, 0 below and infinite above, get a line, the lower
    // one first. An upper bound of 0 is therefore written.
    if (lp->orig_lowbo[k] != 0) {
      name(j);
      std::fprintf(out, " > %s;\n", printf_exact(unsigned_zero(lp->orig_lowbo[k])).c_str());
    }
    if (lp->orig_upbo[k] != lp->infinite) {
      name(j);
      std::fprintf(out, " < %s;\n", printf_exact(unsigned_zero(lp->orig_upbo[k])).c_str());
    }
  }
  // Stays true when no column is integer, and then neither the "int" line nor its closing
  // semicolon appears.
  bool first = true;
  for (int j = 1; j <= lp->columns; j++) {
    if (!lp->must_be_int[lp->rows + j]) continue;
    if (first)
      std::fprintf(out, "\nint ");
    else
      std::fprintf(out, lp->has_names ? "," : ", ");
    name(j);
    first = false;
  }
  if (!first) std::fprintf(out, ";\n");
  std::fclose(out);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

TEST(WriteLp, TheWorkedExample) {
  lp_model* lp = make_lp(0, 2);
  set_col_name(lp, 1, "x");
  set_col_name(lp, 2, "y");
  Real c1[] = {0, 1, -2.5};
  Real c2[] = {0, 1, 1};
  add_constraint(lp, c1, ROW_GE, 2);
  add_constraint(lp, c2, ROW_EQ, 5);
  set_row_name(lp, 1, "c1");
  set_row_name(lp, 2, "c2");
  Real objective[] = {0, 1, 3};
  set_obj_fn(lp, objective);
  set_maxim(lp);
  // The upper bound is set first, yet the expected text has "y > 1" before "y < 4": the order
  // comes from the writer, not from the calls.
  set_upbo(lp, 2, 4);
  set_lowbo(lp, 2, 1);
  set_int(lp, 1, TRUE);
  EXPECT_EQ(lp_text(lp),
            "max: +x +3 y;\nc1: +x -2.5 y > 2;\nc2: +x +y = 5;\ny > 1;\ny < 4;\n\nint x;\n");
  delete_lp(lp);
}

TEST(WriteLp, EmptyModelAndTheNumberedForm) {
  lp_model* lp = make_lp(0, 0);
  EXPECT_EQ(lp_text(lp), "min:;\n");
  delete_lp(lp);

  lp = make_lp(0, 3);
  Real row[] = {0, 1.5, -2, 0};
  add_constraint(lp, row, ROW_LE, 4);
  set_int(lp, 1, TRUE);
  // x3 has neither a coefficient nor a bound, so the int list is the one place where it shows up.
  set_int(lp, 3, TRUE);
  set_upbo(lp, 2, 0);
  EXPECT_EQ(lp_text(lp), "min:;\n +1.5 x1 -2 x2 < 4;\nx2 < 0;\n\nint x1, x3;\n");
  delete_lp(lp);
}

// Without names the notes name rows by number and columns as the text
// does; a greater-or-equal row given the right-hand side 0 (stored -0)
// prints "> 0".
TEST(WriteLp, NotesOnAnUnnamedModel) {
  lp_model* lp = make_lp(0, 3);
  Real objective[] = {0, 1, 1, 0};
  set_obj_fn(lp, objective);
  Real two[] = {0, 1, 1, 0};
  Real none[] = {0, 0, 0, 0};
  Real one[] = {0, 0, -2, 0};
  add_constraint(lp, two, ROW_GE, 3);
  add_constraint(lp, none, ROW_LE, 1);
  add_constraint(lp, one, ROW_GE, 4);  // -2 x2 >= 4: x2 <= -2, refused
  add_constraint(lp, two, ROW_LE, 8);
  // Row 4 now means 6 <= x1 + x2 <= 8, but its line keeps just "< 8"; the lost side is what the
  // range note reports.
  lp->orig_upbo[4] = 2;
  set_rh(lp, 1, 0);
  set_lowbo(lp, 1, -1);
  // The notes go to stderr while the text is being written, so the capture has to start before
  // lp_text runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(lp_text(lp),
            "min: +x1 +x2;\n +x1 +x2 > 0;\n < 1;\n -2 x2 > 4;\n +x1 +x2 < 8;\nx1 > -1;\n");
  // The order of the notes is checked too. Row 3 is named in two of them: once for having a single
  // variable, and once because dividing 4 by -2 leaves a negative upper bound.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "note: LP text keeps no negative lower bound, the LP reader reads 0: 1 column (first: "
            "x1)\n"
            "note: LP text holds one relation per row, row ranges are lost: 1 row (first: row 4)\n"
            "note: rows with a single variable read back from LP text as bounds: 1 row (first: "
            "row 3)\n"
            "note: the LP reader refuses a row or objective without coefficients: 1 row (first: "
            "row 2)\n"
            "note: the LP reader refuses a negative upper bound: 1 bound (first: row 3)\n"
            "note: columns without coefficients or bounds are left out of LP text: 1 column "
            "(first: x3)\n");
  delete_lp(lp);
}

TEST(WriteLp, SpecialValuesPrintAsPrintfPrintsThem) {
  lp_model* lp = make_lp(0, 1);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {1e6, 1234567, 0.0001, 1e-5, 123456.5, -inf, nan, -nan, 5e-324, 1e300};
  // Each value serves both as a coefficient, printed with its sign, and as a right-hand side,
  // printed without a plus.
  for (double v : values) {
    Real row[] = {0, static_cast<Real>(v)};
    add_constraint(lp, row, ROW_LE, static_cast<Real>(v));
  }
  set_lowbo(lp, 1, -inf);
  set_upbo(lp, 1, nan);
  EXPECT_EQ(lp_text(lp), row_by_row_text(lp));
  // These literals do not depend on printf_exact, which the reference text uses. Plain six-digit
  // printing would turn 1234567 into 1.23457e+06 and lose the half of 123456.5.
  EXPECT_NE(lp_text(lp).find(" +1234567 x1 < 1234567;"), std::string::npos);
  EXPECT_NE(lp_text(lp).find(" +123456.5 x1 < 123456.5;"), std::string::npos);
  delete_lp(lp);
}

TEST(WriteLp, NumbersPrintAsPrintfPrintsThemOnManyValues) {
  // Short decimals around the switch between fixed and exponent form, the
  // six-digit rounding boundary, and arbitrary bit patterns.
  std::mt19937_64 rng(5);
  lp_model* lp = make_lp(0, 1);
  std::vector<double> values;
  for (int e = -8; e <= 8; e++)
    for (double m : {1.0, 9.99999, 9.999995, 9.9999951, 1.000005, 123456.0, 5.0, 2.5})
      values.push_back(m * std::pow(10.0, e));
  for (int k = 0; k < 3000; k++) {
    const std::uint64_t bits = rng();
    double v;
    // Copying the bytes is the defined way to view an integer's bits as a double; infinities and
    // NaNs can come out as well.
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    values.push_back(static_cast<double>(rng() % 10000000) / std::pow(10.0, rng() % 12));
    values.push_back(static_cast<double>(rng() % 100) * 5e-324);  // subnormal
  }
  values.push_back(0.0);
  values.push_back(-0.0);
  // The size is taken once, before the loop, because push_back makes the vector grow; testing
  // against values.size() would never end.
  for (std::size_t k = 0, n = values.size(); k < n; k++) values.push_back(-values[k]);
  // One row per value, 18276 in all, so a single comparison of texts covers the whole list. The
  // coefficient stays 2 and just the right-hand side varies.
  for (double v : values) {
    Real row[] = {0, 2};
    add_constraint(lp, row, ROW_LE, static_cast<Real>(v));
  }
  EXPECT_EQ(lp_text(lp), row_by_row_text(lp));
  delete_lp(lp);
}

// A random model built through the library, with every kind of row, both
// senses, zero entries from set_mat, bounds and integer columns.
lp_model* random_model(std::mt19937& rng, int rows, int columns, bool names) {
  std::uniform_real_distribution<double> uniform(-3, 3);
  std::uniform_int_distribution<int> pick(0, 9);
  lp_model* lp = make_lp(0, columns);
  std::vector<Real> row(columns + 1);
  for (int i = 1; i <= rows; i++) {
    for (int j = 1; j <= columns; j++) {
      const int p = pick(rng);
      // About half the entries are 0, and 1 and -1 get their own draws because they print as a
      // bare sign. The rest are multiples of 1/8, exact in binary: 1.234 becomes 123 / 8 = 15.375.
      row[j] = p < 5 ? 0 : p == 5 ? 1 : p == 6 ? -1 : std::round(uniform(rng) * 100) / 8;
    }
    add_constraint(lp, row.data(), static_cast<short>(i % 3), pick(rng) < 3 ? 0 : uniform(rng));
  }
  for (int j = 1; j <= columns; j++) {
    if (pick(rng) < 3) set_mat(lp, 0, j, pick(rng) < 5 ? 0 : uniform(rng));
    // The row 1 + j % rows lies between 1 and rows: with 4 rows, column 5 hits row 2. The test for
    // rows > 0 keeps the remainder from dividing by zero.
    if (pick(rng) == 0 && rows > 0) set_mat(lp, 1 + j % rows, j, 0);  // a stored zero
    // A single draw gives a column at most one of the four changes, so a random upper bound never
    // meets a random lower one.
    const int b = pick(rng);
    if (b == 0) set_upbo(lp, j, std::fabs(uniform(rng)));
    if (b == 1) set_lowbo(lp, j, uniform(rng));
    if (b == 2) set_upbo(lp, j, 0);
    if (b == 3) set_int(lp, j, TRUE);
  }
  if (pick(rng) < 5) set_maxim(lp);
  if (names) {
    for (int i = 0; i <= rows; i++) set_row_name(lp, i, ("row" + std::to_string(i)).c_str());
    // Only odd columns are named here, so a named model also shows what the writer prints for
    // columns nobody named.
    for (int j = 1; j <= columns; j += 2) set_col_name(lp, j, ("c" + std::to_string(j)).c_str());
  }
  return lp;
}

TEST(WriteLp, SameTextAsRowByRowOnRandomModels) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; round++) {
    // Sizes run over 1 to 9 rows and 1 to 13 columns. Even rounds have names; scaling and the
    // change of row type both fall on odd rounds, so they meet unnamed models here.
    lp_model* lp = random_model(rng, 1 + round % 9, 1 + (round * 7) % 13, round % 2 == 0);
    if (round % 4 == 1) auto_scale(lp);
    if (round % 8 == 3) set_constr_type(lp, 1, ROW_GE);
    EXPECT_EQ(lp_text(lp), row_by_row_text(lp)) << "round " << round;
    delete_lp(lp);
  }
}

TEST(WriteLp, SameTextWhenScaleFactorsAreDegenerate) {
  // A zero or undefined scale product makes get_row report every column
  // of the row, entry or not.
  const Real factors[] = {0, std::numeric_limits<Real>::quiet_NaN(),
                          std::numeric_limits<Real>::infinity(), 1e-4000L};
  std::mt19937 rng(11);
  for (Real f : factors)
    for (int where = 0; where < 3; where++) {
      lp_model* lp = random_model(rng, 4, 5, true);
      auto_scale(lp);
      // The scale array also holds rows first, then columns. With 4 rows the factor goes to row 2,
      // to column 3 (index 7) or to the objective at index 0.
      lp->scale[where == 0 ? 2 : where == 1 ? lp->rows + 3 : 0] = f;
      // Makes column 1 tiny as well: 1e-4000 times 1e-1000 is below the smallest 80-bit long
      // double, so in that format the product becomes 0 though neither factor is.
      if (where == 2) lp->scale[lp->rows + 1] = 1e-1000L;
      const std::string text = lp_text(lp);
      EXPECT_EQ(text, row_by_row_text(lp)) << static_cast<double>(f) << " " << where;
      // Equal texts alone would not show that the degenerate case was reached; a zero row factor
      // has to leave a visible nan.
      if (where == 0 && f == 0) {
        EXPECT_NE(text.find("nan"), std::string::npos) << text;
      }
      delete_lp(lp);
    }
}

TEST(WriteLp, LeavesTheModelUnchanged) {
  std::mt19937 rng(3);
  lp_model* lp = random_model(rng, 6, 8, true);
  // Scaled on purpose: a writer that unscaled the entries in place would change the values
  // compared below.
  auto_scale(lp);
  lp_model* copy = copy_lp(lp);
  lp_text(lp);
  EXPECT_EQ(lp->non_zeros, copy->non_zeros);
  for (int k = 0; k < lp->non_zeros; k++) EXPECT_EQ(lp->mat[k].value, copy->mat[k].value);
  EXPECT_EQ(lp->row_end_ok, copy->row_end_ok);
  EXPECT_EQ(lp->is_loaded, FALSE);
  delete_lp(copy);
  delete_lp(lp);
}

TEST(WriteLp, SameTextAsRowByRowOnRealModels) {
  if (!have_data()) GTEST_SKIP() << "no model folder at " << data_dir();
  int compared = 0;
  for (const char* folder : {"netlib", "miplib3"})
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/" + folder)) {
      if (entry.path().extension() != ".mps") continue;
      FILE* f = std::fopen(entry.path().c_str(), "rb");
      lp_model* lp = read_mps(f, FALSE);
      std::fclose(f);
      // get_row for every row costs rows x (columns + entries).
      if (static_cast<double>(lp->rows) * (lp->columns + lp->non_zeros) < 4e8) {
        EXPECT_EQ(lp_text(lp), row_by_row_text(lp)) << entry.path();
        compared++;
      }
      delete_lp(lp);
    }
  // Keeps the test from passing when nearly every model was passed over or the folders hold few
  // files.
  EXPECT_GT(compared, 50);
}

}  // namespace
