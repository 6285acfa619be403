// The common LP reader: each feature of the dialect on a small inline
// model, each refusal with its message and line, and hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// The record in a few words: sense, each row as "name: coefficients kind
// rh [range R]", each column as "name [lower, upper] int".
std::string describe(lp_model* lp) {
  // Builds the whole description in one string, which the tests compare as text. Row 0 is the
  // objective, so its name goes into the heading together with the model's name and the sense, and
  // the loop below adds only its terms.
  std::string s = lp->model_name + (lp->maximise ? " max " : " min ") + lp->row_names[0] + ":";
  // Columns are numbered from 1, so the buffer needs one place more than there are columns; place
  // 0 is not looked at here.
  std::vector<Real> row(lp->columns + 1);
  // Large enough for a %g number and a name of the 24 characters the reader allows; snprintf would
  // cut anything longer rather than overrun.
  char text[64];
  for (int i = 0; i <= lp->rows; i++) {
    // Row 0 already has its name in the heading, so the separator and label start with row 1.
    if (i > 0) s += " | " + lp->row_names[i] + ":";
    // The coefficients are printed just as get_row hands them over, with no sign change here,
    // while the right-hand side of a negated row is turned back below.
    get_row(lp, i, row.data());
    // Zero coefficients are left out, so a row such as "0 x >= -3" shows its relation straight
    // after its label.
    for (int j = 1; j <= lp->columns; j++)
      if (row[j] != 0) {
        std::snprintf(text, sizeof text, " %g %s", static_cast<double>(row[j]),
                      lp->col_names[j].c_str());
        s += text;
      }
    // The objective has no relation or right-hand side to print.
    if (i == 0) continue;
    // The range width is tested first: a width of 0 means both limits coincide, so the row is an
    // equality whatever its sign mark says. Only then does row_negated tell >= from <=.
    const char* kind = lp->orig_upbo[i] == 0 ? "=" : lp->row_negated[i] ? ">=" : "<=";
    // A greater-or-equal row is stored with its sign turned, so "x >= 1" holds -1 in orig_rh and
    // is negated again to print 1.
    const Real rh = lp->row_negated[i] ? -lp->orig_rh[i] : lp->orig_rh[i];
    std::snprintf(text, sizeof text, " %s %g", kind, static_cast<double>(rh));
    s += text;
    // Printed only for a finite width other than 0. For example, -3 <= x + y <= 8 gives "<= 8
    // range 11", since 8 - (-3) = 11, and 8 >= x + y >= 1 gives ">= 1 range 7".
    if (lp->orig_upbo[i] != 0 && lp->orig_upbo[i] < lp->infinite) {
      std::snprintf(text, sizeof text, " range %g", static_cast<double>(lp->orig_upbo[i]));
      s += text;
    }
  }
  for (int j = 1; j <= lp->columns; j++) {
    // The bound and integer arrays hold the rows first and then the columns, so with 2 rows column
    // 1 is at index 3.
    const int k = lp->rows + j;
    s += " ; " + lp->col_names[j];
    // The default bounds, 0 and infinite, are not printed. If either differs both are shown, so a
    // column with only a lower bound of -5 reads "[-5, 1e+24]", the upper figure being the
    // record's infinity.
    if (lp->orig_lowbo[k] != 0 || lp->orig_upbo[k] < lp->infinite) {
      std::snprintf(text, sizeof text, " [%g, %g]", static_cast<double>(lp->orig_lowbo[k]),
                    static_cast<double>(lp->orig_upbo[k]));
      s += text;
    }
    if (lp->must_be_int[k]) s += " int";
  }
  return s;
}

// One accepted input. The reader's result is turned into text by describe and must equal the
// expected text exactly, blanks included.
struct Case {
  const char* what;
  const char* text;
  // Objectives and rows without a label appear here as r_0, r_1 and so on, and a model without a
  // name as "unnamed". Constants have already moved: "3 x + 2 - y >= 5" is expected as ">= 3". A
  // column with -inf <= y <= 4 is expected as y- with its coefficient's sign turned and a lower
  // bound of -4.
  const char* model;
};

// clang-format off
const Case kCases[] = {
  {"sense, labels, terms and a bound",
   "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\nBounds\n x <= 3\nEnd\n",
   "unnamed max obj: 3 x 2 y | c1: 1 x 1 y <= 4 | c2: 1 x 3 y <= 6 ; x [0, 3] ; y"},
  {"abbreviations and synonyms, any case",
   "MIN\n x\nst\n x >= 1\nbound\n x <= 2\nEND\n",
   "unnamed min r_0: 1 x | r_1: 1 x >= 1 ; x [0, 2]"},
  {"such that, minimum, s.t. never needed twice",
   "minimum\n a\nsuch that\n r: a >= 2\nend",
   "unnamed min r_0: 1 a | r: 1 a >= 2 ; a"},
  {"maximum and s.t.",
   "maximum\n a\ns.t.\n a <= 2\nend\n",
   "unnamed max r_0: 1 a | r_1: 1 a <= 2 ; a"},
  {"constants on the left move to the right",
   "Minimize\n x\nSubject To\n c: 3 x + 2 - y >= 5\nEnd\n",
   "unnamed min r_0: 1 x | c: 3 x -1 y >= 3 ; x ; y"},
  {"a constant on the left of the relation",
   "Minimize\n x\nSubject To\n c: 5 <= x + y\n d: 4 >= x\n e: 2 = y\nEnd\n",
   "unnamed min r_0: 1 x | c: 1 x 1 y >= 5 | d: 1 x <= 4 | e: 1 y = 2 ; x ; y"},
  {"ranges either way round",
   "Minimize\n x\nSubject To\n r: -3 <= x + y <= 8\n s: 8 >= x + y >= 1\nEnd\n",
   "unnamed min r_0: 1 x | r: 1 x 1 y <= 8 range 11 | s: 1 x 1 y >= 1 range 7 ; x ; y"},
  {"a range with an infinite end is one relation",
   "Minimize\n x\nSubject To\n r: -inf <= x + y <= 8\n s: 2 <= x + y <= +infinity\nEnd\n",
   "unnamed min r_0: 1 x | r: 1 x 1 y <= 8 | s: 1 x 1 y >= 2 ; x ; y"},
  {"bounds: negative, both, fixed, either way round, infinities",
   "Minimize\n a + b + c + d + e\nSubject To\n a + b + c + d + e >= 1\nBounds\n"
   " a >= -5\n -2 <= b <= 3\n c = 4\n 7 >= d\n e <= +inf\n 1e30 >= a\nEnd\n",
   "unnamed min r_0: 1 a 1 b 1 c 1 d 1 e | r_1: 1 a 1 b 1 c 1 d 1 e >= 1"
   " ; a [-5, 1e+24] ; b [-2, 3] ; c [4, 4] ; d [0, 7] ; e"},
  {"a free column is split as the MPS readers split it",
   "Minimize\n x - y\nSubject To\n c: x + y >= 1\nBounds\n y free\nEnd\n",
   "unnamed min r_0: 1 x -1 y 1 y_ | c: 1 x 1 y -1 y_ >= 1 ; x ; y ; y_"},
  {"no lower bound but an upper one: the mirrored column",
   "Minimize\n x\nSubject To\n c: x + y >= 1\nBounds\n -inf <= y <= 4\nEnd\n",
   "unnamed min r_0: 1 x | c: 1 x -1 y- >= 1 ; x ; y- [-4, 1e+24]"},
  {"General and Binary; comments; the model's name",
   "\\ Problem name: knap\nMaximize \\ the value\n v: 5 a + 4 b + 3 c\nSubject To\n w: 2 a + 3 b + c <= 5\n"
   "Bounds\n a <= 4\nGeneral\n a\nBinary\n b c\nEnd\n",
   "knap max v: 5 a 4 b 3 c | w: 2 a 3 b 1 c <= 5 ; a [0, 4] int ; b [0, 1] int ; c [0, 1] int"},
  {"an empty objective, a variable twice in a row, a row without variables",
   "Minimize\n obj:\nSubject To\n c: x + 2 x - y + y >= 1\n d: 0 x >= -3\nEnd\n",
   "unnamed min obj: | c: 3 x >= 1 | d: >= -3 ; x ; y"},
  {"a column met first in the bounds; CRLF, tabs and no final newline",
   "Minimize\r\n\tx\r\nSubject To\r\n c: x >= 1\r\nBounds\r\n z <= 2\r\nEnd",
   "unnamed min r_0: 1 x | c: 1 x >= 1 ; x ; z [0, 2]"},
  {"nothing after End is read",
   "Minimize\n x\nSubject To\n x >= 1\nEnd\nthis is not read [ x ^ 2 ]\n",
   "unnamed min r_0: 1 x | r_1: 1 x >= 1 ; x"},
  {"the layout other tools write: a boxed comment, blank lines, wrapped sums, 0 <= x <= u",
   "\\* Problem: boxed *\\\n\nMinimize\n cost: + 2 x_1\n + 3 ~r_2\n\nSubject To\n r_1: - x_1\n"
   " + ~r_2 >= -2.5e+01\n\nBounds\n 0 <= x_1 <= 3\n -1 <= ~r_2 <= +1\n\nEnd\n",
   "boxed min cost: 2 x_1 3 ~r_2 | r_1: -1 x_1 1 ~r_2 >= -25 ; x_1 [0, 3] ; ~r_2 [-1, 1]"},
  {"punctuation in names, a keyword as a row label",
   "Minimize\n x.1 + y_2#\nSubject To\n bounds: x.1 + y_2# >= 1\nEnd\n",
   "unnamed min r_0: 1 x.1 1 y_2# | bounds: 1 x.1 1 y_2# >= 1 ; x.1 ; y_2#"},
};
// clang-format on

TEST(CommonLpReader, ReadsEachFeature) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The reader writes notes to stderr for some of these inputs, such as the free column. They
    // are caught and dropped here; the next test checks their wording.
    testing::internal::CaptureStderr();
    lp_model* lp = read_common_lp_text(c.text);
    testing::internal::GetCapturedStderr();
    // EXPECT rather than ASSERT, so that a mismatch still reaches delete_lp and the remaining
    // cases run.
    EXPECT_EQ(describe(lp), c.model);
    delete_lp(lp);
  }
}

// Inputs that are accepted with a loss or a change: the model is still returned, and stderr says
// what became of it.
TEST(CommonLpReader, NotesWhatTheRecordCannotHold) {
  testing::internal::CaptureStderr();
  lp_model* lp =
      read_common_lp_text("Minimize\n x + 4.5\nSubject To\n x >= 1\nBounds\n x free\nEnd\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "note: columns without a lower bound are split as the MPS readers split them (x, and "
            "x_ or x-): 1 column (first: x)\n"
            "note: the model record holds no objective constant: 4.5 on line 2 is dropped\n");
  delete_lp(lp);
}

// One refused input and the message expected for it.
struct Refusal {
  const char* what;
  // A std::string and not a char pointer, because one case holds a NUL byte, where a C string
  // would end, and others are put together from a shared head.
  std::string text;
  const char* message;
};

// A refusal ends the process instead of returning an error, hence the death test; GoogleTest runs
// suites whose names end in DeathTest ahead of the others.
TEST(CommonLpReaderDeathTest, RefusesWithTheLine) {
  const std::string head = "Minimize\n x + y\nSubject To\n c: x + y >= 1\n";
  // Far over the limit of 24; the message is expected to quote only the first 24 characters,
  // followed by dots.
  const std::string long_name(300, 'n');
  // clang-format off
  const Refusal kRefusals[] = {
    {"quadratic terms", "Minimize\n x + [ x ^ 2 ] / 2\nSubject To\n x >= 1\nEnd\n",
     "Quadratic terms are not supported: the model record holds linear models only on line 2\n"},
    {"semi-continuous", head + "Semi-continuous\n x\nEnd\n",
     "Semi-continuous columns are not supported by the model record on line 5\n"},
    {"SOS", head + "SOS\n s1: S1:: x:1 y:2\nEnd\n",
     "Special ordered sets (SOS) are not supported by the model record on line 5\n"},
    {"user cuts", head + "User Cuts\n u1: x + y >= 2\nEnd\n",
     "User cuts are not supported by the model record on line 5\n"},
    {"indicator", "Minimize\n x\nSubject To\n c: b = 1 -> x + y <= 2\nEnd\n",
     "Indicator constraints are not supported by the model record on line 4\n"},
    {"General column not in the model", head + "General\n z\nEnd\n",
     "General column z is not in the model on line 6\n"},
    {"Binary column not in the model", head + "Binary\n x\n w\nEnd\n",
     "Binary column w is not in the model on line 7\n"},
    {"no End", head, "The input ends without End on line 5\n"},
    {"empty input", "", "The model must begin with Minimize or Maximize on line 1\n"},
    {"the toolkit's own LP text", "max: 3x + 2y;\nc1: x + y <= 4;\n",
     "The model must begin with Minimize or Maximize on line 1\n"},
    {"garbage", "Minimize\n x\nSubject To\n x ^= 3\nEnd\n", "Unexpected character '^' on line 4\n"},
    {"a NUL byte", std::string("Minimize\n x\nSub\0ject To\n", 22),
     "Unexpected character byte 0x00 on line 3\n"},
    {"a byte above 127", "Minimize\n x\xe9\nEnd\n", "Unexpected character byte 0xe9 on line 2\n"},
    {"a name longer than the record holds", "Minimize\n " + long_name + "\nEnd\n",
     "Name longer than 24 characters: nnnnnnnnnnnnnnnnnnnnnnnn... on line 2\n"},
    {"a label longer than the record holds",
     "Minimize\n x\nSubject To\n abcdefghijklmnopqrstuvwxyz: x >= 1\nEnd\n",
     "Name longer than 24 characters: abcdefghijklmnopqrstuvwx... on line 4\n"},
    {"crossing bounds", head + "Bounds\n x >= 3\n x <= 2\nEnd\n",
     "Bad bounds of column x (lower 3, upper 2) on line 7\n"},
    {"a row without a finite limit", "Minimize\n x\nSubject To\n c: x + y <= inf\nEnd\n",
     "The row has no finite limit on line 4\n"},
    {"a range with relations both ways", "Minimize\n x\nSubject To\n c: 1 <= x + y >= 0\nEnd\n",
     "A range needs two relations the same way round on line 4\n"},
    {"a row name twice", "Minimize\n x\nSubject To\n c: x >= 1\n c: x <= 3\nEnd\n",
     "The row name c is used twice on line 5\n"},
    {"a relation missing", "Minimize\n x\nSubject To\n c: x + y\nEnd\n",
     "A relation was expected, not 'End' on line 5\n"},
    {"a second objective", "Minimize\n x\nMaximize\n y\nEnd\n",
     "A second objective is not supported on line 3\n"},
    {"an infinite coefficient", "Minimize\n 1e999 x\nEnd\n", "Coefficient out of range on line 2\n"},
    {"a taken name for the negative part", head + "Bounds\n x free\n x_ <= 1\nEnd\n",
     "No name for the negative part of column x: x_ is too long or taken on line 6\n"},
  };
  // clang-format on
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.what);
    // The read runs in a child process, so its exit with code 1 leaves this loop running. A read
    // that returned normally would fail the case.
    EXPECT_EXIT(read_common_lp_text(r.text), testing::ExitedWithCode(1), exactly(r.message));
  }
}

// No time is measured: a reader whose work grew with the square of the line length would show in
// how long the test runs, while the expectations check that no term is lost.
TEST(CommonLpReader, ReadsLongLinesInLinearTime) {
  // One objective line of 200,000 terms, and a row of them.
  std::string terms;
  // The coefficients cycle through 1 to 7, so none is zero, and each name is new, so no terms
  // merge. The counts below depend on both.
  for (int j = 0; j < 200000; j++)
    terms += " + " + std::to_string(j % 7 + 1) + " x" + std::to_string(j);
  lp_model* lp =
      read_common_lp_text("Minimize\n" + terms + "\nSubject To\n c:" + terms + " >= 1\nEnd\n");
  // The row names the same columns as the objective, so reading it must add none.
  EXPECT_EQ(lp->columns, 200000);
  // The objective's entries count as well as the row's: 200,000 each.
  EXPECT_EQ(lp->non_zeros, 400000);
  delete_lp(lp);
}

}  // namespace
