// The LP reader: the meaning of each construct, the record it builds, its
// warnings and its fatal errors, with their line numbers.
#include "lp_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lp_scanner.h"
#include "model_internal.h"
#include "tabmodel.h"
#include "test_support.h"

namespace {

// Puts the text in an anonymous temporary file and rewinds it, so the reader gets a real stdio
// stream positioned at its first byte. The caller owns the returned model and has to end it with
// delete_lp.
lp_model* read_text(const std::string& text, short verbose = FALSE,
                    const char* name = "from_lp_file") {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  return read_lp_file(stream, verbose, name);  // closes the stream
}

// %g keeps six significant digits, which gives short text such as 1e+24 for the default upper
// bound. Sums that differ only in late digits print alike, so tests about exact digits compare
// Real values instead of using this. The cast is needed because %g takes a double.
std::string g(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The model in the caller's terms: sense, rows with kind and right-hand
// side, columns in order with bounds, integer mark and coefficients.
std::string summary(lp_model* lp) {
  std::ostringstream out;
  out << (lp->maximise ? "max" : "min") << "\n";
  for (int i = 1; i <= lp->rows; i++) {
    // The upper bound is tested first: a row whose upper bound is 0 is an equality whatever its
    // negation mark says. Only then does row_negated tell >= from <=.
    const char* kind = lp->orig_upbo[i] == 0 ? "=" : lp->row_negated[i] ? ">=" : "<=";
    // Rows marked as negated hold their right-hand side with the sign turned, so it is turned back
    // here: c: x + y >= 1 is stored with -1 and printed as ">= 1".
    const Real rh = lp->row_negated[i] ? -lp->orig_rh[i] : lp->orig_rh[i];
    out << lp->row_names[i] << " " << kind << " " << g(rh) << "\n";
  }
  // One slot more than there are rows, because row 0 is the objective.
  std::vector<Real> column(lp->rows + 1);
  for (int j = 1; j <= lp->columns; j++) {
    // Bounds and integer marks of rows and columns share one index range, rows first. With 2 rows,
    // column 1 is therefore found at index 3.
    const int k = lp->rows + j;
    out << lp->col_names[j] << " [" << g(lp->orig_lowbo[k]) << "," << g(lp->orig_upbo[k]) << "]";
    if (lp->must_be_int[k]) out << " int";
    // The dense copy has the signs as the user wrote them, also for >= rows and a maximised
    // objective, so the expected texts can use the coefficients of the input directly. Zeros are
    // left out of the printed line.
    get_column(lp, j, column.data());
    for (int i = 0; i <= lp->rows; i++)
      if (column[i] != 0) out << " " << lp->row_names[i] << ":" << g(column[i]);
    out << "\n";
  }
  return out.str();
}

// Both expected texts are compared whole. An empty warnings text therefore demands that the
// reading prints nothing on standard error.
struct ReadCase {
  const char* text;
  const char* model;     // summary() of the result
  const char* warnings;  // standard error
};

// Reads the case's text and compares the model and the warnings.
void check_case(const ReadCase& c) {
  // The capture has to begin before the reading and is fetched straight after it, so that it holds
  // the reader's messages alone. The checks are EXPECT ones, so a mismatch still reaches delete_lp
  // and the next case still runs.
  testing::internal::CaptureStderr();
  lp_model* lp = read_text(c.text);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings) << c.text;
  EXPECT_EQ(summary(lp), c.model) << c.text;
  delete_lp(lp);
}

// A row without a label is named after its row number in six digits, so the second constraint
// becomes r_000002 and the objective r_000000. The constraint x <= 3 makes no row: it turns into
// the upper bound of x.
TEST(LpReader, ReadsTheExampleModel) {
  lp_model* lp = read_text("max: 3x + 2y;\nc1: x + y <= 4;\nx + 3y <= 6;\nx <= 3;\nint x, y;\n");
  EXPECT_EQ(summary(lp),
            "max\n"
            "c1 <= 4\n"
            "r_000002 <= 6\n"
            "x [0,3] int r_000000:3 c1:1 r_000002:1\n"
            "y [0,1e+24] int r_000000:2 c1:1 r_000002:3\n");
  EXPECT_EQ(lp->row_names[0], "r_000000");
  EXPECT_EQ(lp->model_name, "from_lp_file");
  delete_lp(lp);
}

// Columns are numbered by hash value and not by first appearance. A single letter hashes to its
// character code, and a further letter shifts the sum by four bits: "aa" gives 97 * 16 + 97 =
// 1649.
TEST(LpReader, ColumnsFollowTheHashBuckets) {
  EXPECT_EQ(lpread::hashval("x"), 120);
  EXPECT_EQ(lpread::hashval("y"), 121);
  EXPECT_EQ(lpread::hashval("b"), 98);
  EXPECT_EQ(lpread::hashval("aa"), 1649);
  // The ELF hash folds the high nibble back in once names grow long.
  EXPECT_EQ(lpread::hashval("abcdefghijklmnopqrstuvwx"), 0x8d1d8 % lpread::kHashSize);

  // aa is met first, yet b becomes column 1, since 98 comes before 1649.
  lp_model* lp = read_text("max: aa + b;\nc: aa + b >= 1;\n");
  EXPECT_EQ(lp->col_names[1], "b");
  EXPECT_EQ(lp->col_names[2], "aa");
  delete_lp(lp);
}

// Variables with equal hash values come out in reverse order of their first appearance. The
// colliding pair is searched for at run time, so the test does not depend on a particular table
// size.
TEST(LpReader, NewestVariableFirstWithinABucket) {
  // Two names in one bucket: find one by search over short names.
  std::string first = "a";
  // Empty means that no partner has been found yet. The loops test it in their conditions, so the
  // first hit ends all of them at once.
  std::string second;
  for (char c1 = 'a'; c1 <= 'z' && second.empty(); c1++)
    for (char c2 = 'a'; c2 <= 'z' && second.empty(); c2++)
      for (char c3 = 'a'; c3 <= 'z' && second.empty(); c3++) {
        const std::string name{c1, c2, c3};
        if (lpread::hashval(name) == lpread::hashval(first)) second = name;
      }
  if (second.empty()) {
    // Three letters reach at most 26*26*26 hashes; widen the first name.
    first = "qq";
    for (char c1 = 'a'; c1 <= 'z' && second.empty(); c1++)
      for (char c2 = 'a'; c2 <= 'z' && second.empty(); c2++)
        for (char c3 = 'a'; c3 <= 'z' && second.empty(); c3++)
          for (char c4 = 'a'; c4 <= 'z' && second.empty(); c4++) {
            const std::string name{c1, c2, c3, c4};
            if (name != first && lpread::hashval(name) == lpread::hashval(first)) second = name;
          }
  }
  // This has to stop the test: with an empty second name the text below would read "a + ;" in the
  // objective, a syntax error that ends the whole process instead of failing one check.
  ASSERT_FALSE(second.empty());
  lp_model* lp =
      read_text("min: " + first + " + " + second + ";\nc: " + first + " + " + second + " >= 1;\n");
  // The objective names first before second, so second is the newer entry of the bucket and
  // becomes column 1.
  EXPECT_EQ(lp->col_names[1], second);
  EXPECT_EQ(lp->col_names[2], first);
  delete_lp(lp);
}

// The names agree in their first two, eight or nine characters, so a comparison cut short anywhere
// would merge them and change the sums. abcdefghij occurs twice in c, giving 3 + 5 = 8, and ab_ is
// first met in the constraint.
TEST(LpReader, NamesThatShareTheirStartStayApart) {
  lp_model* lp = read_text(
      "min: abcdefgh + abcdefghi + abcdefghij + ab;\n"
      "c: abcdefgh + 2 abcdefghi + 3 abcdefghij + 4 ab + 5 abcdefghij + 6 ab_ >= 1;\n");
  // Collected by name because the column numbers depend on the hash values. Row 1 is c, the sole
  // constraint.
  std::map<std::string, Real> in_c;
  for (int j = 1; j <= lp->columns; j++) in_c[lp->col_names[j]] = mat_elm(lp, 1, j);
  EXPECT_EQ(in_c,
            (std::map<std::string, Real>{
                {"abcdefgh", 1}, {"abcdefghi", 2}, {"abcdefghij", 8}, {"ab", 4}, {"ab_", 6}}));
  delete_lp(lp);
}

TEST(LpReader, StoredEntriesRunFromTheHighestRowDown) {
  lp_model* lp = read_text("min: 2x + y;\nc1: x + y >= 1;\nc2: 3x + y <= 7;\nc3: x - y = 0;\n");
  ASSERT_EQ(lp->col_names[1], "x");
  std::vector<int> rows;
  // The entries of column j lie from col_end[j - 1] up to, but not including, col_end[j]; column 1
  // thus begins at col_end[0]. With rows 3, 2, 1, 0 in that order, mat[2] below is the entry of
  // row 1.
  for (int k = lp->col_end[0]; k < lp->col_end[1]; k++) rows.push_back(lp->mat[k].row_nr);
  EXPECT_EQ(rows, (std::vector<int>{3, 2, 1, 0}));
  // The stored form: >= rows negated, equality rows with upper bound 0.
  EXPECT_EQ(lp->mat[2].value, -1);  // row 1 (>=) of x
  EXPECT_EQ(lp->orig_rh[1], -1);
  EXPECT_TRUE(lp->row_negated[1]);
  EXPECT_EQ(lp->orig_upbo[3], 0);
  // A plain <= row has no lower limit, which is stored as an infinite upper bound on the row,
  // where an equality has 0.
  EXPECT_EQ(lp->orig_upbo[2], lp->infinite);
  delete_lp(lp);
}

// The arrays are sized exactly. x stands in the objective and c1, y in all three rows, z in the
// objective and c2, which makes 2 + 3 + 2 = 7 entries; sum is 2 rows + 3 columns = 5.
TEST(LpReader, RecordHasTheDefaultsNamesAndExactMatrix) {
  lp_model* lp = read_text("max: x + y + z;\nc1: x + y <= 4;\nc2: y + z >= 1;\n", FALSE,
                           "a_model_name_longer_than_24_characters");
  // The name is cut after 24 characters without any message, unlike a variable or constraint name,
  // where 25 characters end the reading.
  EXPECT_EQ(lp->model_name, "a_model_name_longer_than");
  EXPECT_EQ(lp->rows, 2);
  EXPECT_EQ(lp->columns, 3);
  EXPECT_EQ(lp->rows_alloc, 2);
  EXPECT_EQ(lp->columns_alloc, 3);
  EXPECT_EQ(lp->sum, 5);
  EXPECT_EQ(lp->non_zeros, 7);
  EXPECT_EQ(lp->mat_alloc, 7);
  EXPECT_EQ(lp->mat.size(), 7u);
  // One slot more than there are entries. The name tables below also have an extra slot: row 0 is
  // the objective, while column names start at index 1.
  EXPECT_EQ(lp->col_no.size(), 8u);
  EXPECT_TRUE(lp->has_names);
  EXPECT_EQ(lp->row_names.size(), 3u);
  EXPECT_EQ(lp->col_names.size(), 4u);
  EXPECT_TRUE(lp->maximise);
  // A maximised objective is marked as negated, in the same way as a >= row.
  EXPECT_TRUE(lp->row_negated[0]);
  EXPECT_FALSE(lp->basis_ok);
  EXPECT_FALSE(lp->eta_ok);
  EXPECT_EQ(lp->eta_alloc, 10000);
  EXPECT_EQ(lp->epsilon, Real(0.001));
  EXPECT_EQ(lp->col_end[3], 7);
  // Nothing is bound; the counters stay with the reader.
  EXPECT_EQ(Lp, nullptr);
  EXPECT_FALSE(lp->is_loaded);
  // The global counters keep the sizes of the model just read even though Lp is null, so they must
  // not be taken as a sign that a model is bound.
  EXPECT_EQ(Rows, 2);
  EXPECT_EQ(Columns, 3);
  EXPECT_EQ(Non_zeros, 7);
  EXPECT_EQ(Sum, 5);
  delete_lp(lp);
}

// Reading a new model takes the binding away from the current one: Lp becomes null and the old
// model loses its loaded mark. Its own data stay as they were, and both models remain for the
// caller to delete.
TEST(LpReader, UnbindsTheCurrentModel) {
  lp_model* bound = make_lp(3, 4);
  set_globals(bound);
  // Checked first, since the later check for an unloaded model would prove nothing if set_globals
  // had not loaded it.
  ASSERT_TRUE(bound->is_loaded);
  lp_model* lp = read_text("min: x;\nc: x + y >= 2;\n");
  EXPECT_EQ(Lp, nullptr);
  EXPECT_FALSE(bound->is_loaded);
  EXPECT_EQ(bound->rows, 3);
  delete_lp(lp);
  delete_lp(bound);
}

TEST(LpReader, ConstructsAndTheirMeaning) {
  const ReadCase cases[] = {
      // Sense: max:, min:, and no keyword (maximise).
      {"min: 2x + 3y;\nc: x + y >= 1;\n",
       "min\nc >= 1\nx [0,1e+24] r_000000:2 c:1\n"
       "y [0,1e+24] r_000000:3 c:1\n",
       ""},
      {"2x + 3y;\nc: x + y >= 1;\n",
       "max\nc >= 1\nx [0,1e+24] r_000000:2 c:1\n"
       "y [0,1e+24] r_000000:3 c:1\n",
       ""},
      // Variables left, constants right: 3x + 2 >= 4y - 1 is 3x - 4y >= -3.
      {"min: x;\nc: 3 x + 2 >= 4 y - 1;\n",
       "min\nc >= -3\nx [0,1e+24] r_000000:1 c:3\n"
       "y [0,1e+24] c:-4\n",
       ""},
      {"min: x;\nc: 3 >= x + y;\n",
       "min\nc >= -3\nx [0,1e+24] r_000000:1 c:-1\n"
       "y [0,1e+24] c:-1\n",
       ""},
      // Sign runs and the three term forms.
      {"min: x - -y;\nc: -x - +y + 2 z + 3*z <= -2 - -4;\n",
       "min\nc <= 2\nx [0,1e+24] r_000000:1 c:-1\ny [0,1e+24] r_000000:1 c:-1\n"
       "z [0,1e+24] c:5\n",
       ""},
      // Repeated terms of one row are summed.
      {"min: x + x;\nc: x + y + x + y + y = 1;\n",
       "min\nc = 1\nx [0,1e+24] r_000000:2 c:2\ny [0,1e+24] c:3\n", ""},
      // Single-variable constraints are bounds.
      {"min: x + y;\nc: x + y >= 1;\n3 x >= 2 x + 1;\n-y >= -10;\n",
       "min\nc >= 1\nx [1,1e+24] r_000000:1 c:1\ny [0,10] r_000000:1 c:1\n", ""},
      {"min: x + y;\nc: x + y >= 1;\nx <= 3;\nx <= 5;\n",
       "min\nc >= 1\nx [0,3] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "Ineffective upper bound on line 5, ignored\n"},
      {"min: x + y;\nc: x + y >= 1;\nx >= 0;\nx >= -2;\ny = 0;\n",
       "min\nc >= 1\nx [0,1e+24] r_000000:1 c:1\ny [0,0] r_000000:1 c:1\n",
       "Warning on line 4: useless bound; variables are always >= 0\n"
       "Ineffective lower bound on line 4, ignored\n"
       "Warning on line 5: useless bound; variables are always >= 0\n"
       "Ineffective lower bound on line 5, ignored\n"
       "Ineffective lower bound on line 6, ignored\n"},
      {"min: x + y;\nc: x + y >= 1;\nR1: 2 x = 3;\nx <= 1.5;\n",
       "min\nc >= 1\nx [1.5,1.5] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "Ineffective upper bound on line 5, ignored\n"},
      // A variable that only has a bound is a column without entries.
      {"min: x + y;\nc: x + y >= 1;\nw <= 4;\n",
       "min\nc >= 1\nw [0,4]\nx [0,1e+24] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n", ""},
      // Constraints without variables are dropped.
      {"min: x + y;\n3 >= 2;\n\nc: x + y >= 1;\n",
       "min\nc >= 1\nx [0,1e+24] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "WARNING line 4: constraint contains no variables\n"},
      // Zero coefficients: a pending one is dropped, a stored sum stays.
      {"min: x + y;\nc1: 0 x + y >= 1;\nc2: x + y - y >= 1;\n",
       "min\nc1 >= 1\nc2 >= 1\nx [0,1e+24] r_000000:1 c2:1\ny [0,1e+24] r_000000:1 c1:1\n",
       "Warning, variable x has an effective coefficient of 0 on line 2. Ignored.\n"},
      {"min: 0 x + y;\nc: x + y >= 1;\n",
       "min\nc >= 1\nx [0,1e+24] c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "(store) Warning, variable x has an effective coefficient of 0 on line 1. Ignored.\n"},
      {"min: x + y;\nc: x + y + 0 z >= 1;\n",
       "min\nc >= 1\nx [0,1e+24] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "(store) Warning, variable z has an effective coefficient of 0 on line 2. Ignored.\n"},
      // Integer declarations, with every form of the first word.
      {"min: x + y;\nc: x + y >= 1;\ninteger x y;\nfoo y, x;\n",
       "min\nc >= 1\nx [0,1e+24] int r_000000:1 c:1\ny [0,1e+24] int r_000000:1 c:1\n",
       "Variable y declared integer more than once on line 4\n"
       "Variable x declared integer more than once on line 4\n"},
      {"min: x + y;\nc: x + y >= 1;\nw <= 1;\nint z, w;\n",
       "min\nc >= 1\nw [0,1] int\nx [0,1e+24] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\n",
       "Unknown variable z declared integer on line 4, ignored\n"},
      // Names at the length limit, and an angle-bracketed tail.
      {"min: abcdefghijklmnopqrstuvwx + y;\nc: abcdefghijklmnopqrstuvwx + y >= 1;\n",
       "min\nc >= 1\ny [0,1e+24] r_000000:1 c:1\n"
       "abcdefghijklmnopqrstuvwx [0,1e+24] r_000000:1 c:1\n",
       ""},
      {"min: x + y;\nc: x + y >= 1;\nx<y>=3;\n",
       "min\nc >= 1\nx [0,1e+24] r_000000:1 c:1\ny [0,1e+24] r_000000:1 c:1\nx<y> [3,3]\n", ""},
  };
  for (const ReadCase& c : cases) check_case(c);
}

// Default names follow the row number, not the number of constraints read: after the bound b1 the
// unlabelled x + y <= 4 is still r_000001. A blank before the colon makes max a label, whereas
// "max:" is the keyword that opens an objective.
TEST(LpReader, LabelsNameOnlyTheRowsTheirConstraintsBecome) {
  // The label of a bound or of a dropped constraint names nothing: the
  // next row keeps its own label, and a label after the last row is
  // harmless.
  const ReadCase cases[] = {
      {"min: x + y;\nb1: x <= 3;\nc2: x + y <= 4;\n",
       "min\nc2 <= 4\nx [0,3] r_000000:1 c2:1\ny [0,1e+24] r_000000:1 c2:1\n", ""},
      {"min: x + y;\nb1: x <= 3;\nx + y <= 4;\n",
       "min\nr_000001 <= 4\nx [0,3] r_000000:1 r_000001:1\ny [0,1e+24] r_000000:1 r_000001:1\n",
       ""},
      {"min: x + y;\nnone: 1 >= 0;\nc1: x + y <= 4;\nlast: x <= 3;\nalso: 2 <= 3;\n",
       "min\nc1 <= 4\nx [0,3] r_000000:1 c1:1\ny [0,1e+24] r_000000:1 c1:1\n",
       "WARNING line 3: constraint contains no variables\n"
       "WARNING line 6: constraint contains no variables\n"},
      // A row named max (blank before the colon).
      {"min: x + y;\nmax : x + y <= 4;\n",
       "min\nmax <= 4\nx [0,1e+24] r_000000:1 max:1\ny [0,1e+24] r_000000:1 max:1\n", ""},
  };
  for (const ReadCase& c : cases) check_case(c);
}

// Coefficients, and the sums of repeated terms, keep every digit of their
// double conversion, as right-hand sides and bounds do.
TEST(LpReader, CoefficientsKeepEveryDigit) {
  lp_model* lp =
      read_text("min: 2.123456789 x + 1e12 y;\nc: 0.1 x + 0.2 x + y >= 0.1;\nd: x + y <= 4;\n");
  // mat_elm takes column numbers, so the order of x and y has to be certain before the
  // coefficients are looked up.
  ASSERT_EQ(lp->col_names[1], "x");
  ASSERT_EQ(lp->col_names[2], "y");
  // Compared with == on Real, without tolerance. A detour through a narrower type or through
  // printed digits would show here.
  EXPECT_EQ(mat_elm(lp, 0, 1), Real(2.123456789));
  EXPECT_EQ(mat_elm(lp, 0, 2), Real(1e12));
  EXPECT_EQ(mat_elm(lp, 1, 1), Real(0.1) + Real(0.2));  // summed in Real
  // The right-hand side keeps the double conversion (stored negated).
  EXPECT_EQ(lp->orig_rh[1], -Real(0.1));
  delete_lp(lp);
}

// The echo gives the entries of a column from the highest row down, as they are stored, but with
// the signs of the input. Both columns stand in the objective, c1 and c2, hence 6 nonzeros. The
// echo goes to standard output and the note on the integer declaration to standard error.
TEST(LpReader, VerboseEchoesTheModelAsRead) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lp_model* lp =
      read_text("max: 2x + 3y;\nc1: x + y >= 2;\nc2: x - y = 0.5;\ny <= 4;\nint y;\n", TRUE);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "int: y\n");
  EXPECT_EQ(out,
            "\n**********Data read**********\n"
            "Rows    : 2\n"
            "Columns : 2\n"
            "Nonnuls : 6\n"
            "NAME          LPPROB\n"
            "ROWS\n"
            " N  r_000000\n"
            " G  c1\n"
            " E  c2\n"
            "COLUMNS\n"
            "    x         c2        1\n"
            "    x         c1        1\n"
            "    x         r_000000  2\n"
            "    y         c2        -1\n"
            "    y         c1        1\n"
            "    y         r_000000  3\n"
            "RHS\n"
            "    RHS       r_000000  0\n"
            "    RHS       c1        2\n"
            "    RHS       c2        0.5\n"
            "BOUNDS\n"
            " UP BND       y         4\n"
            "ENDATA\n");
  delete_lp(lp);

  // With verbose off the same constructs, the integer declaration among them, must leave both
  // streams empty.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lp = read_text("max: 2x + 3y;\nc1: x + y >= 2;\nint y;\n", FALSE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  delete_lp(lp);
}

TEST(LpReader, EveryReadingStartsAfresh) {
  // The comment is still open at the end of this input, which the reader accepts. If that state
  // lasted, the whole second text would be skipped as comment.
  lp_model* first = read_text("min: a + b;\nc: a + b >= 1;\n/* left open\n");
  // No variables, labels or comment state of the first reading remain.
  testing::internal::CaptureStderr();
  // The variable a is known to the first reading alone, so declaring it here must give the
  // unknown-variable warning. Its line number 4 also shows that counting began again at 1, and
  // r_000001 shows that the label c was forgotten.
  lp_model* second = read_text("min: x + y;\n\nx + y >= 1;\nint a;\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unknown variable a declared integer on line 4, ignored\n");
  EXPECT_EQ(summary(second),
            "min\nr_000001 >= 1\nx [0,1e+24] r_000000:1 r_000001:1\n"
            "y [0,1e+24] r_000000:1 r_000001:1\n");
  delete_lp(first);
  delete_lp(second);
}

// A reader that recursed once per term would go 100000 calls deep here. The columns are x, y and
// v0 to v19999, 20002 in all.
TEST(LpReader, ManyRepeatsAndManyVariables) {
  // Deeply repeated terms of one row, and a row over many variables.
  std::string text = "min: x;\nc: y";
  for (int k = 0; k < 100000; k++) text += " + x";
  text += " >= 1;\nd: ";
  for (int k = 0; k < 20000; k++) text += " + v" + std::to_string(k);
  text += " <= 5;\n";
  lp_model* lp = read_text(text);
  EXPECT_EQ(lp->rows, 2);
  EXPECT_EQ(lp->columns, 20002);
  Real x_in_c = 0;
  // x is looked up by name, as its position among 20002 columns depends on the hash values.
  for (int j = 1; j <= lp->columns; j++)
    if (lp->col_names[j] == "x") x_in_c = mat_elm(lp, 1, j);
  // Exact equality is sound, since adding ones gives whole numbers that floating point holds
  // without rounding.
  EXPECT_EQ(x_in_c, 100000);
  delete_lp(lp);
}

TEST(LpReader, AReadingEndedByAnExitHookLeavesNothingBehind) {
  // A harness that turns the fatal end into an exception can go on reading:
  // the next reading starts afresh and closes the stream left open.
  struct Ended {};
  // The hook throws, so control leaves read_lp_file at the point where the process would otherwise
  // exit. The previous hook is kept and put back after the failed reading.
  const exit_hook previous = set_exit_hook([](int) { throw Ended{}; });
  FILE* stream = std::tmpfile();
  // The descriptor number is noted now, because the FILE pointer must not be used once the stream
  // is closed.
  const int descriptor = fileno(stream);
  std::fputs("min: x + y;\nc: x + y >= 1;\nbad: x + y >= ;\n", stream);
  std::rewind(stream);
  testing::internal::CaptureStderr();
  EXPECT_THROW(read_lp_file(stream, FALSE, "first"), Ended);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "PARSING ERROR: parse error on line 3, quiting\n");
  set_exit_hook(previous);

  // Succeeds only if nothing of the broken reading is left: neither x, y and c nor the half-read
  // constraint may appear in the summary.
  lp_model* lp = read_text("max: a + b;\nd: a + b <= 2;\n");
  EXPECT_EQ(summary(lp), "max\nd <= 2\na [0,1e+24] r_000000:1 d:1\nb [0,1e+24] r_000000:1 d:1\n");
  delete_lp(lp);
  // F_GETFD fails with -1 on a descriptor that is not open. The temporary file of the second
  // reading was opened while this one was still open and so got another number, which means that
  // the -1 speaks for the first stream.
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
}

// The text is a std::string because some cases are joined from pieces at run time. The message is
// the complete standard error expected.
struct FatalCase {
  std::string text;
  const char* message;
};

TEST(LpReaderDeathTest, InputErrorsEndTheReading) {
  // 25 letters, one more than the limit; the 24-letter name in the constructs test is accepted.
  const std::string name25 = "abcdefghijklmnopqrstuvwxy";
  const FatalCase cases[] = {
      {"min: x + y;\nc: x + y >= 1;\nx - x >= 2;\n",
       "Error, variable x has an effective coefficient of 0 in bound on line 4. Exiting.\n"},
      {"min: x + y;\nc1: 3 x1 <= -3;\nx + y >= 1;\n",
       "Error on line 3: variables must always be non-negative\n"},
      {"min: x + y;\nc: x + y >= 1;\nx >= 4;\n\nx <= 3;\n",
       "Error: bound on line 6 contradicts earlier bounds, exiting\n"},
      {"min: x + " + name25 + ";\nc: x + y >= 1;\n",
       "Variable name too long, at most 24 characters allowed\n"},
      {"min: x + y;\n" + name25 + ": x + y >= 1;\n",
       "Constraint name too long, at most 24 characters allowed\n"},
      {"", "PARSING ERROR: parse error on line 1, quiting\n"},
      {"\n\n", "PARSING ERROR: parse error on line 3, quiting\n"},
      {"max: ;\nc: x + y >= 1;\n", "PARSING ERROR: parse error on line 1, quiting\n"},
      {"max: 3x + 2;\nc: x + y >= 1;\n", "PARSING ERROR: parse error on line 1, quiting\n"},
      {"max: 3x;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\nmax: x + y >= 1;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\nc: x + y =< 1;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\nc: x + y >= 1;\nint;\n", "PARSING ERROR: parse error on line 3, quiting\n"},
      {"max: 3x;\nc: x + y >= 1;\nint x;\nd: x + y <= 3;\n",
       "PARSING ERROR: parse error on line 4, quiting\n"},
      {"max: 3x;\nint x;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\n>= 2;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\nc: x + y >= ;\n", "PARSING ERROR: parse error on line 2, quiting\n"},
      {"max: 3x;\nc: x + y >= 1\n", "PARSING ERROR: parse error on line 3, quiting\n"},
      {"max: 3 * ;\n", "PARSING ERROR: parse error on line 1, quiting\n"},
      {"max: x/*c*/ + y;\nc: x + y >= 1;\n", "PARSING ERROR: parse error on line 1, quiting\n"},
  };
  // EXPECT_EXIT runs the statement in a child process, so the fatal exit does not end the test
  // program and no reader state passes from one case to the next.
  for (const FatalCase& c : cases)
    EXPECT_EXIT(read_text(c.text), testing::ExitedWithCode(1), exactly(c.message)) << c.text;
}

TEST(LpReaderDeathTest, MessagesBeforeTheErrorComeFirst) {
  // The bound's warning is given (with the look-ahead's line) before the
  // syntax error that follows it.
  EXPECT_EXIT(read_text("min: x + y;\nc: x + y >= 1;\nx >= 0;\n\n: x;\n"),
              testing::ExitedWithCode(1),
              exactly("Warning on line 5: useless bound; variables are always >= 0\n"
                      "Ineffective lower bound on line 5, ignored\n"
                      "PARSING ERROR: parse error on line 5, quiting\n"));
}

}  // namespace
