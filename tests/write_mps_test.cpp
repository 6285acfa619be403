// The MPS writer: layout, markers, named and unnamed forms, the orientation
// of values, and agreement with a column-by-column dense expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// Runs a writer on a memory stream and returns what it wrote.
template <class Writer>
std::string capture(Writer write) {
  // fclose brings the pointer and size up to date, so both are read only afterwards. The string is
  // built from the size and the malloc'ed buffer is then freed here.
  char* text = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  write(stream);
  std::fclose(stream);
  std::string result(text, size);
  std::free(text);
  return result;
}

std::string mps_of(lp_model* lp) {
  return capture([lp](FILE* out) { write_MPS(lp, out); });
}

// A zero as the writers print it: without a sign.
double unsigned_zero(Real v) { return v == 0 ? 0.0 : static_cast<double>(v); }

// A number as it fits the 12 columns of its field, zeros without a sign.
std::string fitted(Real v) { return printf_fitted(unsigned_zero(v), 12); }

// The writer's algorithm written out with get_column, one dense vector per
// column, and fprintf for every line (zeros without a sign).
std::string dense_reference(lp_model* lp) {
  return capture([lp](FILE* out) {
    auto numbered = [](const char* prefix, int number) {
      return std::string(prefix).append(std::to_string(number));
    };
    auto row_name = [&](int i) { return lp->has_names ? lp->row_names[i] : numbered("r_", i); };
    auto col_name = [&](int j) { return lp->has_names ? lp->col_names[j] : numbered("var_", j); };
    std::fprintf(out, "NAME          %s\nROWS\n", lp->model_name.c_str());
    for (int i = 0; i <= lp->rows; i++) {
      const char* kind = i == 0                  ? " N  "
                         : lp->orig_upbo[i] == 0 ? " E  "
                         : lp->row_negated[i]    ? " G  "
                                                 : " L  ";
      std::fprintf(out, "%s%s\n", kind, row_name(i).c_str());
    }
    std::fprintf(out, "COLUMNS\n");
    int counter = 0;
    std::vector<Real> column(lp->rows + 1);
    const char* marker = "    MARK%04d  'MARKER'                 '%s'\n";
    for (int j = 1; j <= lp->columns; j++) {
      const bool is_int = lp->must_be_int[lp->rows + j];
      if (is_int && counter % 2 == 0) std::fprintf(out, marker, counter++, "INTORG");
      if (!is_int && counter % 2 == 1) std::fprintf(out, marker, counter++, "INTEND");
      get_column(lp, j, column.data());
      for (int i = 0; i <= lp->rows; i++) {
        if (column[i] == 0) continue;
        const Real value = (i == 0 && lp->maximise) ? -column[i] : column[i];
        std::fprintf(out, "    %-8s  %-8s  %s\n", col_name(j).c_str(), row_name(i).c_str(),
                     fitted(value).c_str());
      }
    }
    if (counter % 2 == 1) std::fprintf(out, marker, counter, "INTEND");
    std::fprintf(out, "RHS\n");
    for (int i = 1; i <= lp->rows; i++) {
      Real value = lp->orig_rh[i];
      if (lp->row_negated[i] && value != 0) value = -value;
      std::fprintf(out, "    RHS       %-8s  %s\n", row_name(i).c_str(), fitted(value).c_str());
    }
    bool ranges = false;
    for (int i = 1; i <= lp->rows; i++) {
      if (lp->orig_upbo[i] == lp->infinite || lp->orig_upbo[i] == 0) continue;
      if (!ranges) std::fprintf(out, "RANGES\n");
      ranges = true;
      std::fprintf(out, "    RGS       %-8s  %s\n", row_name(i).c_str(),
                   fitted(lp->orig_upbo[i]).c_str());
    }
    std::fprintf(out, "BOUNDS\n");
    for (int j = 1; j <= lp->columns; j++) {
      const int k = lp->rows + j;
      // A negative upper bound after the lower one, which the reader needs first.
      const bool low_first = lp->orig_upbo[k] < 0;
      auto lower = [&] {
        if (lp->orig_lowbo[k] != 0)
          std::fprintf(out, " LO BND       %-8s  %s\n", col_name(j).c_str(),
                       fitted(lp->orig_lowbo[k]).c_str());
      };
      if (low_first) lower();
      if (lp->orig_upbo[k] < lp->infinite)
        std::fprintf(out, " UP BND       %-8s  %s\n", col_name(j).c_str(),
                     fitted(lp->orig_upbo[k]).c_str());
      if (!low_first) lower();
    }
    std::fprintf(out, "ENDATA\n");
  });
}

// Lets tests list coefficients from column 1 on, while the library counts from index 1: {1, -1} is
// passed as {0, 1, -1}. The vector is taken by value, so the insertion does not touch the
// caller's.
void add_row(lp_model* lp, std::vector<Real> row, short kind, Real rh) {
  row.insert(row.begin(), 0);  // index 0 carries nothing
  add_constraint(lp, row.data(), kind, rh);
}

// The worked example: cost = 2x + 3y, c1: x + y >= 2, c2: x - y <= 4,
// y integer, x <= 10, y >= 1.
lp_model* sample(bool named) {
  // The model starts without rows, so the two calls of add_row create rows 1 and 2, and these
  // numbers are used for the names below. The caller has to release the model with delete_lp.
  lp_model* lp = make_lp(0, 2);
  Real objective[] = {0, 2, 3};
  set_obj_fn(lp, objective);
  add_row(lp, {1, 1}, ROW_GE, 2);
  add_row(lp, {1, -1}, ROW_LE, 4);
  set_int(lp, 2, TRUE);
  set_upbo(lp, 1, 10);
  set_lowbo(lp, 2, 1);
  if (named) {
    lp->model_name = "sample";
    set_row_name(lp, 0, "cost");
    set_row_name(lp, 1, "c1");
    set_row_name(lp, 2, "c2");
    set_col_name(lp, 1, "x");
    set_col_name(lp, 2, "y");
  }
  return lp;
}

// The integer column y is the last one, so its closing marker comes from the end of the section
// and not from a following column. The expected text also fixes the padding of names to eight
// characters, followed by two blanks.
TEST(WriteMps, WritesTheWorkedExample) {
  lp_model* lp = sample(true);
  EXPECT_EQ(mps_of(lp),
            "NAME          sample\n"
            "ROWS\n"
            " N  cost\n"
            " G  c1\n"
            " L  c2\n"
            "COLUMNS\n"
            "    x         cost      2\n"
            "    x         c1        1\n"
            "    x         c2        1\n"
            "    MARK0000  'MARKER'                 'INTORG'\n"
            "    y         cost      3\n"
            "    y         c1        1\n"
            "    y         c2        -1\n"
            "    MARK0001  'MARKER'                 'INTEND'\n"
            "RHS\n"
            "    RHS       c1        2\n"
            "    RHS       c2        4\n"
            "BOUNDS\n"
            " UP BND       x         10\n"
            " LO BND       y         1\n"
            "ENDATA\n");
  delete_lp(lp);
}

TEST(WriteMps, UnnamedModelsUseNumberedNames) {
  lp_model* lp = sample(false);
  const std::string text = mps_of(lp);
  // The pieces pin down the numbered names in each section literally. The comparison with the
  // reference afterwards covers the remaining text, but alone it would miss a mistake made in both
  // places.
  EXPECT_NE(text.find("NAME          unnamed\nROWS\n N  r_0\n G  r_1\n L  r_2\n"),
            std::string::npos);
  EXPECT_NE(text.find("    var_1     r_0       2\n"), std::string::npos);
  EXPECT_NE(text.find("    RHS       r_1       2\n"), std::string::npos);
  EXPECT_NE(text.find(" UP BND       var_1     10\n"), std::string::npos);
  EXPECT_EQ(text, dense_reference(lp));
  delete_lp(lp);
}

TEST(WriteMps, EdgeCasesOfLayoutAndValues) {
  // No rows at all: only the objective's line and entries; RHS is bare.
  lp_model* lp = make_lp(0, 1);
  // The objective is row 0, so an entry can be set even though the model has no constraints.
  set_mat(lp, 0, 1, 5);
  EXPECT_EQ(mps_of(lp),
            "NAME          unnamed\nROWS\n N  r_0\nCOLUMNS\n    var_1     r_0       5\n"
            "RHS\nBOUNDS\nENDATA\n");
  delete_lp(lp);

  // No columns: RHS still lists every row, zeros included.
  lp = make_lp(2, 0);
  // Row 1 is left as make_lp creates it, less-or-equal with right-hand side 0, to show that such a
  // row is still listed.
  set_rh(lp, 2, 7);
  EXPECT_EQ(mps_of(lp),
            "NAME          unnamed\nROWS\n N  r_0\n L  r_1\n L  r_2\nCOLUMNS\nRHS\n"
            "    RHS       r_1       0\n    RHS       r_2       7\nBOUNDS\nENDATA\n");
  delete_lp(lp);

  // An all-zero integer column at the end: no element line, its bounds,
  // and the closing marker before RHS.
  lp = make_lp(1, 2);
  // A tiny value is not a zero: it must be written as 1e-09 and not be dropped by some tolerance.
  set_mat(lp, 1, 1, 1e-9);
  set_mat(lp, 0, 2, 0);  // an explicit zero entry is not written
  set_int(lp, 2, TRUE);
  // An upper bound of 0 is finite and needs its line, while the lower bound of 0 gives none.
  set_upbo(lp, 2, 0);
  EXPECT_EQ(mps_of(lp),
            "NAME          unnamed\nROWS\n N  r_0\n L  r_1\nCOLUMNS\n"
            "    var_1     r_1       1e-09\n"
            "    MARK0000  'MARKER'                 'INTORG'\n"
            "    MARK0001  'MARKER'                 'INTEND'\n"
            "RHS\n    RHS       r_1       0\nBOUNDS\n UP BND       var_2     0\nENDATA\n");
  delete_lp(lp);
}

TEST(WriteMps, OrientationOfValues) {
  lp_model* lp = make_lp(0, 4);
  Real objective[] = {0, 2, 0, 0, 1234567};
  set_obj_fn(lp, objective);
  set_maxim(lp);
  add_row(lp, {3, 0, 0, 0}, ROW_GE, 6);   // written G, 3 and 6
  add_row(lp, {0, 1, 1, 0}, ROW_GE, 0);   // zero right-hand side stays 0
  add_row(lp, {0, 0, 1, 1}, ROW_LE, -2);  // a finite range: an L row and its range
  lp->orig_upbo[3] = 5;
  set_upbo(lp, 1, 3);
  set_lowbo(lp, 1, 3);      // equal bounds: both lines, no FX
  set_lowbo(lp, 2, -1e24);  // minus infinity is written
  set_lowbo(lp, 3, -5);     // written first: the negative upper bound needs it
  set_upbo(lp, 3, -4);
  set_int(lp, 1, TRUE);
  set_int(lp, 3, TRUE);  // alternating runs: one block each
  EXPECT_EQ(mps_of(lp),
            "NAME          unnamed\nROWS\n N  r_0\n G  r_1\n G  r_2\n L  r_3\nCOLUMNS\n"
            "    MARK0000  'MARKER'                 'INTORG'\n"
            "    var_1     r_0       -2\n"
            "    var_1     r_1       3\n"
            "    MARK0001  'MARKER'                 'INTEND'\n"
            "    var_2     r_2       1\n"
            "    MARK0002  'MARKER'                 'INTORG'\n"
            "    var_3     r_2       1\n"
            "    var_3     r_3       1\n"
            "    MARK0003  'MARKER'                 'INTEND'\n"
            "    var_4     r_0       -1234567\n"
            "    var_4     r_3       1\n"
            "RHS\n"
            "    RHS       r_1       6\n"
            "    RHS       r_2       0\n"
            "    RHS       r_3       -2\n"
            "RANGES\n"
            "    RGS       r_3       5\n"
            "BOUNDS\n"
            " UP BND       var_1     3\n"
            " LO BND       var_1     3\n"
            " LO BND       var_2     -1e+24\n"
            " LO BND       var_3     -5\n"
            " UP BND       var_3     -4\n"
            "ENDATA\n");
  delete_lp(lp);
}

TEST(WriteMps, LongNamesWidenTheirFields) {
  lp_model* lp = sample(true);
  // The field width of 8 is a minimum, so a name of 18 characters is written in full and pushes
  // the later fields ten places to the right.
  set_col_name(lp, 1, "a_rather_long_name");
  EXPECT_NE(mps_of(lp).find("    a_rather_long_name  cost      2\n"), std::string::npos);
  delete_lp(lp);
}

TEST(WriteMps, PrintsNumbersAsPrintfDoes) {
  const double values[] = {0.1,
                           0.0,
                           -0.0,
                           999999,
                           -999999,
                           1e15,
                           -3,
                           7,
                           1.0 / 3,
                           2.5,
                           1e24,
                           -1e24,
                           1e-5,
                           1e-4,
                           123456,
                           1234565,
                           999999.5,
                           9.999995e5,
                           1e100,
                           5e-324,
                           0.000123456789,
                           -0.5,
                           100000,
                           1e6,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    lp_model* lp = make_lp(1, 0);
    lp->orig_rh[1] = v;
    char expected[64];
    std::snprintf(expected, sizeof expected, "    RHS       r_1       %s\n", fitted(v).c_str());
    EXPECT_NE(mps_of(lp).find(expected), std::string::npos) << v;
    delete_lp(lp);
  }
}

// Numbers around six-digit rounding ties and around the limits where "%g"
// changes notation, many thousands of them, each line against snprintf.
TEST(WriteMps, PrintsTiesAndNotationLimitsAsPrintfDoes) {
  std::mt19937_64 random(7);
  std::vector<double> values;
  for (int exponent = -12; exponent <= 12; exponent++)
    for (int k = 0; k < 400; k++) {
      const long digits = 1000000 + static_cast<long>(random() % 9000000);  // seven digits
      char text[64];
      std::snprintf(text, sizeof text, "%ld5e%d", digits / 10, exponent - 6);  // a tie
      const double tie = std::strtod(text, nullptr);
      for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300),
                       static_cast<double>(digits) * std::pow(10.0, exponent - 6)}) {
        values.push_back(v);
        values.push_back(-v);
      }
    }
  for (double limit : {1e-5, 1e-4, 1e5, 1e6, 1e7})
    for (double v = limit, up = limit, k = 0; k < 8; k++) {
      values.push_back(v = std::nextafter(v, 0.0));
      values.push_back(up = std::nextafter(up, 1e300));
    }
  lp_model* lp = make_lp(static_cast<int>(values.size()), 0);
  for (std::size_t i = 0; i < values.size(); i++) lp->orig_rh[i + 1] = values[i];
  const std::string text = mps_of(lp);
  std::size_t at = text.find("RHS\n") + 4;
  for (std::size_t i = 0; i < values.size(); i++) {
    char expected[80];
    std::snprintf(expected, sizeof expected, "    RHS       r_%-6d  %s\n", static_cast<int>(i + 1),
                  fitted(values[i]).c_str());
    const std::size_t end = text.find('\n', at) + 1;
    ASSERT_EQ(text.substr(at, end - at), expected) << values[i];
    at = end;
  }
  delete_lp(lp);
}

// Random models of every shape, built through the library (set_mat leaves
// entries out of row order), some scaled, some maximised, some unnamed.
TEST(WriteMps, AgreesWithTheDenseExpansion) {
  std::mt19937 random(20261222);
  // Gives 0 to n - 1 and needs n above 0, which is why calls that depend on the number of columns
  // are guarded.
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const Real values[] = {1, -1, 0.5, 3, -2.25, 1e-9, 1234567, 0.1, -7e5, 42};
  for (int trial = 0; trial < 300; trial++) {
    const int rows = pick(6);
    const int columns = pick(7);
    lp_model* lp = make_lp(0, columns);
    for (int i = 0; i < rows; i++) {
      std::vector<Real> row(columns);
      for (Real& v : row) v = pick(3) == 0 ? values[pick(10)] : 0;
      // In about half the rows the factor is 0. A negative value times 0 gives -0, so signed zeros
      // occur here as well.
      add_row(lp, row, static_cast<short>(pick(3)), values[pick(10)] * pick(2));
      // After the row is added, lp->rows is its own index. The value may be negative; being finite
      // is enough to make an E row.
      if (pick(5) == 0) lp->orig_upbo[lp->rows] = values[pick(10)];
    }
    // Row 0 is included, so objective entries come about here too. A quarter of the calls set an
    // explicit zero, possibly over an entry that exists already.
    for (int k = 0; k < 4 && columns > 0; k++)
      set_mat(lp, pick(rows + 1), 1 + pick(columns), pick(4) == 0 ? 0 : values[pick(10)]);
    for (int j = 1; j <= columns; j++) {
      if (pick(3) == 0) set_int(lp, j, TRUE);
      // The absolute value keeps the upper bound above zero, so it crosses neither the default
      // lower bound of 0 nor the -1e24 set next.
      if (pick(3) == 0) set_upbo(lp, j, std::fabs(values[pick(10)]));
      if (pick(4) == 0) set_lowbo(lp, j, -1e24);
    }
    if (pick(2) == 0) set_maxim(lp);
    if (pick(2) == 0) {
      lp->model_name = std::to_string(trial);
      for (int i = 0; i <= lp->rows; i++)
        set_row_name(lp, i, std::string("row").append(std::to_string(i)).c_str());
      for (int j = 1; j <= columns; j++)
        set_col_name(lp, j, std::string("c").append(std::to_string(j)).c_str());
    }
    // Scaling comes last, when entries, bounds and ranges are in place, and is left out for a
    // model without rows or columns. The text must still match the reference, which reads its
    // entries through get_column.
    if (pick(3) == 0 && columns > 0 && lp->rows > 0) auto_scale(lp);
    EXPECT_EQ(mps_of(lp), dense_reference(lp)) << "trial " << trial;
    delete_lp(lp);
  }
}

// A greater-or-equal row given the right-hand side 0 stores it as -0.
TEST(WriteMps, ZeroRightHandSideOfAGreaterOrEqualRowPrintsWithoutSign) {
  lp_model* lp = make_lp(0, 1);
  add_row(lp, {1}, ROW_GE, 3);
  // The change from 3 to 0 goes through set_rh. Passed to printf unchanged, the stored -0 would
  // come out as "-0".
  set_rh(lp, 1, 0);
  EXPECT_NE(mps_of(lp).find("RHS\n    RHS       r_1       0\n"), std::string::npos);
  delete_lp(lp);
}

// The text of the model is thrown away and only standard error is returned. The test framework
// allows one capture of that stream at a time, so this must not be called inside another capture.
std::string notes_of(lp_model* lp) {
  testing::internal::CaptureStderr();
  mps_of(lp);
  return testing::internal::GetCapturedStderr();
}

// What only a model built through the library can hold: crossing bounds, a
// maximised objective. Ranges, negative ones too, and negative upper bounds
// (after their lower bound) are carried.
TEST(WriteMps, NotesOnWhatTheFileCannotCarry) {
  lp_model* lp = make_lp(0, 3);
  Real objective[] = {0, 1, 1, 0};
  set_obj_fn(lp, objective);
  add_row(lp, {1, 1, 0}, ROW_LE, 4);
  add_row(lp, {1, -1, 0}, ROW_GE, 1);
  add_row(lp, {0, 1, 0}, ROW_LE, 2);
  lp->orig_upbo[2] = 3;
  lp->orig_upbo[3] = -1;  // a range is stored as read, sign included
  set_lowbo(lp, 2, -5);
  set_upbo(lp, 2, -1);
  set_upbo(lp, 3, 7);  // no coefficients, a bound
  set_maxim(lp);
  lp->orig_lowbo[lp->rows + 1] = 2;  // crossing bounds, set past the library's check
  lp->orig_upbo[lp->rows + 1] = 1;
  EXPECT_EQ(notes_of(lp),
            "note: MPS holds no sense of optimisation, the maximised objective is written negated\n"
            "note: the MPS reader refuses bounds of a column without coefficients: 1 column "
            "(first: var_3)\n"
            "note: the MPS reader refuses an upper bound below the lower bound: 1 column (first: "
            "var_1)\n");
  delete_lp(lp);
}

// Alternating integer and continuous columns: the ten-thousandth marker is
// MARK10000, nine characters, written in full (and told, like the long
// column names).
TEST(WriteMps, MarkerNamesKeepAllTheirDigits) {
  // Each column switches between integer and continuous, so column j is preceded by marker number
  // j - 1. MARK9999 closes before column 10000 and MARK10000 opens before column 10001. The five
  // long names are var_10000 to var_10002, MARK10000 and MARK10001.
  const int columns = 10002;
  lp_model* lp = make_lp(1, columns);
  for (int j = 1; j <= columns; j++) {
    // Without an entry the columns would give no element lines, and the text would hold little but
    // markers.
    set_mat(lp, 1, j, 1);
    if (j % 2 == 1) set_int(lp, j, TRUE);
  }
  testing::internal::CaptureStderr();
  const std::string text = mps_of(lp);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "note: names longer than 8 characters or holding a blank shift the fixed MPS fields: "
            "5 names (first: var_10000)\n");
  EXPECT_NE(text.find("    MARK9999  'MARKER'                 'INTEND'\n"), std::string::npos);
  EXPECT_NE(text.find("    MARK10000  'MARKER'                 'INTORG'\n"), std::string::npos);
  delete_lp(lp);
}

TEST(WriteMps, LeavesTheModelUnchanged) {
  lp_model* lp = sample(true);
  // The state is copied before the write. Row numbers are compared position by position along with
  // the values, so a writer that sorted the entries of a column in place would be noticed.
  const lp_model before = *lp;
  mps_of(lp);
  EXPECT_EQ(lp->mat.size(), before.mat.size());
  for (std::size_t k = 0; k < lp->mat.size(); k++) {
    EXPECT_EQ(lp->mat[k].row_nr, before.mat[k].row_nr);
    EXPECT_EQ(lp->mat[k].value, before.mat[k].value);
  }
  EXPECT_EQ(lp->orig_rh, before.orig_rh);
  EXPECT_EQ(lp->is_loaded, before.is_loaded);
  delete_lp(lp);
}

}  // namespace

namespace {

lp_model* read_mps_text(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  lp_model* lp = read_mps(stream, FALSE);
  std::fclose(stream);
  return lp;
}

// Ranged rows keep their kind and their range through the MPS reader, and
// the model solves to the same optimum; a number too long for its field
// comes back as the rounded text states it.
TEST(WriteMps, RangesAndFittedNumbersReadBack) {
  lp_model* lp = make_lp(0, 2);
  Real objective[] = {0, -1, -2};
  set_obj_fn(lp, objective);
  add_row(lp, {1, 1}, ROW_LE, 4);
  add_row(lp, {1, -1}, ROW_GE, 1.0 / 3);
  add_row(lp, {0, 1}, ROW_LE, 2.5);
  lp->orig_upbo[1] = 1.5;  // 2.5 <= x + y <= 4
  lp->orig_upbo[2] = 2;    // 1/3 <= x - y <= 7/3
  set_row_name(lp, 0, "cost");
  lp_model* back = read_mps_text(mps_of(lp));
  ASSERT_EQ(back->rows, 3);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(back->row_negated[i], lp->row_negated[i]) << i;
    EXPECT_EQ(back->orig_upbo[i], lp->orig_upbo[i]) << i;
  }
  EXPECT_EQ(-back->orig_rh[2], static_cast<Real>(0.3333333333));  // its twelve columns
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_EQ(solve(back), STAT_OPTIMUM);
  EXPECT_NEAR(static_cast<double>(back->best_solution[0]),
              static_cast<double>(lp->best_solution[0]), 1e-9);
  delete_lp(back);
  delete_lp(lp);
}

}  // namespace
