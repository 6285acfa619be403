// quorvel on hostile input: huge runs, long lines, binary bytes, truncated
// and mangled files. Each run ends in a converted model or in one of the
// reader's messages with status 1, never in a crash.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Feeds the quorvel program oversize, out-of-range, cut-off and random LP text and checks how each
// run ends. Tests with one known outcome compare status and output directly. Where conversion and
// refusal are both acceptable, the result goes to expect_clean_end, which matches the last line of
// standard error against the starts listed here. They are prefixes, because details such as a line
// number can follow; a fatal message that is not listed makes the run count as failed.
const char* const kFatalMessages[] = {
    "PARSING ERROR: parse error on line ",
    "token too large, exceeds YYLMAX",
    "input buffer overflow, can't enlarge buffer because scanner uses REJECT",
    "Variable name too long, at most 24 characters allowed",
    "Constraint name too long, at most 24 characters allowed",
    "Error, variable ",
    "Error on line ",
    "Error: bound on line ",
};

// The run ended properly: converted (status 0, an MPS text) or refused
// with one of the reader's messages as the last line (status 1).
void expect_clean_end(const RunResult& r, const std::string& what) {
  if (r.status == 0) {
    // rfind from position 0 can match only there, so this is a starts-with test that does not scan
    // the output.
    EXPECT_EQ(r.out.rfind("NAME          from_lp_file\n", 0), 0u) << what;
    EXPECT_GE(r.out.size(), 7u);
    EXPECT_EQ(r.out.substr(r.out.size() - 7), "ENDATA\n") << what;
    return;
  }
  // A failed ASSERT leaves only this function, so a calling loop still goes on to its remaining
  // inputs.
  ASSERT_EQ(r.status, 1) << what << "\n" << r.err.substr(0, 2000);
  EXPECT_EQ(r.out, "") << what;
  ASSERT_FALSE(r.err.empty()) << what;
  // Starting at size - 2 skips the line end that closes the text: for "a\nb\n" the search finds
  // index 1 and last becomes "b\n".
  const std::size_t start = r.err.rfind('\n', r.err.size() - 2);
  const std::string last = r.err.substr(start == std::string::npos ? 0 : start + 1);
  bool known = false;
  for (const char* message : kFatalMessages) known = known || last.rfind(message, 0) == 0;
  EXPECT_TRUE(known) << what << ": " << last;
}

TEST(Quorvel, AHundredMegabyteRunOfBlanksIsRefused) {
  const std::string path = temp_path(".lp");
  {
    // The inner block frees this text of over 100 MB before the program runs.
    std::string text = "min: x + y;\nc1: x + y >= 1;";
    text.append(100u << 20, ' ');
    text += "\n";
    write_file(path, text);
  }
  const RunResult r = run_program_on_file("quorvel", path);
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "reading lp file\n"
            "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n");
}

TEST(Quorvel, LongLinesAndDeepRepetitionConvert) {
  // One row with a million repeats of one variable, one with 200,000
  // distinct variables, all on single lines.
  std::string text = "min: x;\nc1: y";
  // The million terms have to be merged into one coefficient, hence the single entry 1e+06
  // expected below.
  for (int k = 0; k < 1000000; k++) text += " + x";
  text += " >= 1;\nc2: ";
  for (int k = 0; k < 200000; k++) text.append("+v").append(std::to_string(k)).append(" ");
  text += "<= 5;\n";
  const RunResult r = run_program("quorvel", text);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("    x         c1        1e+06\n"), std::string::npos);
  EXPECT_NE(r.out.find("    v199999   c2        1\n"), std::string::npos);
}

TEST(Quorvel, OutOfRangeNumbersDoNotCrash) {
  // 1e99999 is beyond the range of double and is expected back as inf, in the objective and in the
  // right-hand side.
  const RunResult r =
      run_program("quorvel", "min: 1e99999 x + y;\nc1: x + 1e-99999 y >= 1e99999;\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("    x         r_000000  inf\n"), std::string::npos);
  EXPECT_NE(r.out.find("    RHS       c1        inf\n"), std::string::npos);
  expect_clean_end(run_program("quorvel", "min: x + y;\nc1: x + y >= 1;\nx >= 1e99999;\n"),
                   "infinite bound");
}

TEST(Quorvel, BinaryAndMangledInputEndsCleanly) {
  // The fixed seed gives repeated runs of one build the same inputs, so a failure can be
  // reproduced.
  std::mt19937 random(4242);
  const std::string model =
      "/* m */ max: 3x + 2y - 4 z;\nc1: x + y <= 4;\nc2: 3 x1 + 2 * y >= 2 x - 1;\n"
      "x <= 3;\n-z >= -8;\nr_3: x<y> + x = 2;\nint x, y z;\n";
  // The NUL needs the count constructor, since the literal "\0" would make an empty string.
  const std::string pieces[] = {"x",  " ",  "+",  "-",    "3",   ".5", "e",
                                "<",  "=",  ">",  ";",    ":",   "*",  ",",
                                "\n", "/*", "*/", "max:", "int", "\r", std::string(1, '\0')};
  std::vector<std::string> inputs;
  // The <= takes in the uncut model; cut 0 gives the empty input.
  for (std::size_t cut = 0; cut <= model.size(); cut++) inputs.push_back(model.substr(0, cut));
  for (int k = 0; k < 60; k++) {
    std::string bytes(random() % 3000, ' ');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    inputs.push_back(bytes);
  }
  for (int k = 0; k < 120; k++) {
    std::string text = model;
    for (int edits = 1 + random() % 4; edits > 0; edits--)
      text.insert(random() % (text.size() + 1), pieces[random() % std::size(pieces)]);
    inputs.push_back(text);
  }
  for (const std::string& input : inputs) expect_clean_end(run_program("quorvel", input), input);
}

}  // namespace
