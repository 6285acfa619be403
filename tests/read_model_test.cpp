// Errors reported instead of fatal (error_capture, try_call, the try_read_
// readers) and read_model's format detection: misuse and bad input come
// back as messages, the process lives on, and the next read and solve work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// Returns a stream open for both writing and reading, positioned at the start of the text. The
// caller closes it, except when it goes to try_read_lp_file, which closes the stream itself.
FILE* text_stream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // A stream open for update needs a positioning call between writing and reading; without it the
  // reader would also start at the end of the text.
  std::rewind(f);
  return f;
}

// One fixed MPS data line: the fields at the start of their windows.
std::string card(const std::string& f1, const std::string& f2, const std::string& f3 = "",
                 const std::string& f4 = "", const std::string& f5 = "",
                 const std::string& f6 = "") {
  // The starts count from 0: card("UP", "BND", "X", "1") puts UP at 1, BND at 4, X at 14 and 1 at
  // 24, which are columns 2, 5, 15 and 25 counted from one.
  std::string line(64, ' ');
  const std::string* fields[] = {&f1, &f2, &f3, &f4, &f5, &f6};
  const int starts[] = {1, 4, 14, 24, 39, 49};
  // As many blanks are removed as characters put in, so the line keeps its length and the later
  // starts stay right.
  for (int k = 0; k < 6; k++) line.replace(starts[k], fields[k]->size(), *fields[k]);
  // Trailing blanks are cut, so the line ends with its last field. A test that needs blanks at the
  // end of a line has to spell that line out.
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

// min x + 2y subject to x + y <= 4, x + y >= 1: optimum 1.
const std::string kFixed = "NAME          TINY\nROWS\n" + card("N", "COST") + card("L", "LIM1") +
                           card("G", "LIM2") + "COLUMNS\n" +
                           card("", "X", "COST", "1", "LIM1", "1") + card("", "X", "LIM2", "1") +
                           card("", "Y", "COST", "2", "LIM1", "1") + card("", "Y", "LIM2", "1") +
                           "RHS\n" + card("", "RHS", "LIM1", "4", "LIM2", "1") + "ENDATA\n";
// The same model as kFixed in LP syntax: x = 1, y = 0 meets c2 at cost 1, while y = 1 would cost
// 2.
const std::string kLpText = "min: x + 2y;\nc1: x + y <= 4;\nc2: x + y >= 1;\n";
const std::string kFree =
    "NAME TINY\nROWS\n N COST\n L LIM1\n G LIM2\nCOLUMNS\n X COST 1 LIM1 1\n X LIM2 1\n"
    " Y COST 2 LIM1 1\n Y LIM2 1\nRHS\n RHS LIM1 4 LIM2 1\nENDATA\n";

// Takes ownership of the model and deletes it. A null model ends only this helper, because
// ASSERT_NE returns from the function it stands in, and the calling test goes on.
void expect_solves_to_one(lp_model* lp) {
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_NEAR(static_cast<double>(lp->best_solution[0]), 1.0, 1e-9);
  delete_lp(lp);
}

TEST(ErrorCapture, MisuseBecomesAnExceptionWithTheMessage) {
  lp_model* lp = make_lp(1, 2);
  {
    // The block limits the capture's lifetime, so the try_call checks below run after it is gone
    // and show that try_call needs no capture around it.
    error_capture capture;
    try {
      set_upbo(lp, 7, 1);
      FAIL() << "set_upbo on a column outside the model returned";
    } catch (const lp_error& e) {
      EXPECT_STREQ(e.what(), "Column out of range");
      // Misuse of a call carries status -1; a failed read carries 1, as the next test expects.
      EXPECT_EQ(e.status(), -1);
    }
    EXPECT_EQ(capture.take_diagnostics(), "");
  }
  std::string message;
  int status = 0;
  // The comma runs set_lowbo first, so the lower bound is already 5 when set_upbo asks for 2 and
  // is refused.
  EXPECT_FALSE(try_call([&] { set_lowbo(lp, 1, 5), set_upbo(lp, 1, 2); }, &message, &status));
  EXPECT_EQ(message, "Upperbound must be >= lowerbound");
  EXPECT_EQ(status, -1);
  // The model must still take changes after the refused call: 9 lies above the lower bound of 5.
  // Message and status may be left out.
  EXPECT_TRUE(try_call([&] { set_upbo(lp, 1, 9); }));
  delete_lp(lp);
}

TEST(ErrorCapture, WarningsBeforeTheErrorStayAsDiagnosticsAndUntakenTextIsPassedOut) {
  // A dropped data line's note, then an unknown row: the note is a
  // diagnostic, the error the message.
  const std::string text = "NAME          T\nROWS\n" + card("N", "COST") + "COLUMNS\n" +
                           card("", "X", "COST", "1", "", "") + "    X         COST         1   \n" +
                           card("", "X", "NOROW", "1");
  // Must be created before the inner capture and outlive it, since it receives what the inner one
  // still holds when its block ends.
  error_capture outer;
  {
    error_capture capture;
    FILE* in = text_stream(text);
    try {
      read_mps(in, FALSE);
      FAIL() << "read_mps accepted an unknown row";
    } catch (const lp_error& e) {
      EXPECT_STREQ(e.what(), "Unknown row name (NOROW) on line 7");
      EXPECT_EQ(e.status(), 1);
    }
    // read_mps leaves the stream open even when it throws, so closing it is the test's task.
    std::fclose(in);
    std::fputs("left for the outer capture\n", stderr);
  }
  // The match is exact: nothing the failed read wrote may arrive here, only the line written after
  // the catch.
  EXPECT_EQ(outer.take_diagnostics(), "left for the outer capture\n");
}

// Bad input for each reader, then a good read and solve in the same process.
TEST(TryRead, AFailedReadReportsAndTheNextReadAndSolveWork) {
  struct Case {
    const char* what;
    // A plain function pointer; the lambdas below convert to it because they capture nothing, and
    // each fixes the reader's middle argument at FALSE.
    lp_model* (*read)(FILE*, std::string*);
    std::string bad, good, message;
  };
  const std::vector<Case> cases = {
      {"fixed MPS", [](FILE* f, std::string* m) { return try_read_mps(f, FALSE, m); },
       kFixed.substr(0, kFixed.find("RHS")) + "BOUNDS\n" + card("XX", "BND", "X", "1"), kFixed,
       "BOUND type XX on line 12 is not supported"},
      {"free MPS", [](FILE* f, std::string* m) { return try_read_free_mps(f, FALSE, m); },
       "NAME T\nROWS\n N COST\nCOLUMNS\n X NOROW 1\nENDATA\n", kFree,
       "Unknown row name (NOROW) on line 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message;
    FILE* in = text_stream(c.bad);
    EXPECT_EQ(c.read(in, &message), nullptr);
    std::fclose(in);
    EXPECT_EQ(message, c.message);
    in = text_stream(c.good);
    // The good text goes through the same reader straight after its failure, so state left over
    // from the bad read would show up here.
    expect_solves_to_one(c.read(in, &message));
    std::fclose(in);
  }
  // LP text: the reader closes its stream, whether it succeeds or fails.
  std::string message;
  EXPECT_EQ(try_read_lp_file(text_stream("min: x + ;\n c1: x >= 1;"), FALSE, "t", &message),
            nullptr);
  EXPECT_EQ(message, "PARSING ERROR: parse error on line 1, quiting");
  // The limits on x contradict each other, at least 3 and at most 2, and the read itself has to
  // fail instead of returning a model that cannot be solved.
  EXPECT_EQ(try_read_lp_file(text_stream("max: x;\nx >= 3;\nx <= 2;"), FALSE, "t", &message),
            nullptr);
  expect_solves_to_one(try_read_lp_file(text_stream(kLpText), FALSE, "t", &message));
}

TEST(TryRead, AFailedReadBetweenSolvesLeavesTheBoundModelUsable) {
  std::string message;
  lp_model* lp = try_read_lp_file(text_stream(kLpText), FALSE, "t", &message);
  ASSERT_NE(lp, nullptr);
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  // The solver keeps the bound model in globals, so a failed read could disturb a model that is
  // already solved. The changed right-hand side and second solve below would reveal that.
  EXPECT_EQ(try_read_lp_file(text_stream("min: 3 x y z ;;"), FALSE, "t", &message), nullptr);
  set_rh(lp, 2, 2);  // x + y >= 2: optimum 2
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  EXPECT_NEAR(static_cast<double>(lp->best_solution[0]), 2.0, 1e-9);
  delete_lp(lp);
}

struct DetectCase {
  const char* what;
  std::string text;
  file_format format;  // read as; detect: the read fails
  std::string note;    // part of the note
};

TEST(ReadModel, FindsTheFormatFromTheContent) {
  // The BOUNDS section comes after ENDATA, so it must neither fail the fixed read nor turn the
  // guess to another format.
  std::string fixed_after_endata = kFixed + "BOUNDS\n" + card("UP", "BND", "X", "1");
  const std::vector<DetectCase> cases = {
      {"LP text", kLpText, file_format::lp_text, "note: read as LP text, found from the content"},
      {"LP text with a comment first", "/* c */ " + kLpText, file_format::lp_text, ""},
      {"fixed MPS", kFixed, file_format::fixed_mps,
       "note: read as fixed MPS, found from the content"},
      {"fixed MPS after comments", "* a comment\n\n" + kFixed, file_format::fixed_mps, ""},
      {"free MPS: fields apart by one blank", kFree, file_format::free_mps,
       "(text across the column windows on line 3)"},
      {"free MPS: OBJSENSE", "NAME T\nOBJSENSE\n    MIN\n" + kFixed.substr(kFixed.find("ROWS")),
       file_format::free_mps, "(an OBJSENSE section on line 2)"},
      {"free MPS: a UI bound", kFixed.substr(0, kFixed.find("ENDATA")) + "BOUNDS\n" +
                                   card("UI", "BND", "X", "3") + "ENDATA\n",
       file_format::free_mps, "(a bound of type UI on line 14)"},
      {"free MPS: a long name",
       "NAME T\nROWS\n N  COST\nCOLUMNS\n    A_VERY_LONG_NAME  COST  1\nENDATA\n",
       file_format::free_mps, "(text across the column windows on line 5)"},
      {"fixed read fails, free succeeds: a name with a tab",
       "NAME T\nROWS\n N  COST\nCOLUMNS\n    X\tCOST\t1\nENDATA\n", file_format::free_mps,
       "(the fixed MPS read failed: "},
      {"fixed MPS: a section after ENDATA still reads as fixed", fixed_after_endata,
       file_format::fixed_mps, ""},
      {"both MPS readers fail", "NAME T\nROWS\n N  COST\n X  BAD\n", file_format::detect, ""},
      {"LP text whose first word looks like MPS", "ROWS + x;\nc1: x >= 1;\n",
       file_format::lp_text, "(the fixed MPS read failed: "},
      {"the common LP dialect", "\\ a comment\nMaximize\n obj: x\nSubject To\n c: x <= 1\nEnd\n",
       file_format::common_lp, "note: read as common LP, found from the content"},
      {"the common LP dialect without a comment", "min\n obj: x + y\nst\n c: x + y >= 1\nend\n",
       file_format::common_lp, ""},
      {"LP text with its colon", "max: x;\nc1: x <= 1;\n", file_format::lp_text, ""},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    read_report report;
    FILE* in = text_stream(c.text);
    lp_model* lp = read_model(in, file_format::detect, &report);
    std::fclose(in);
    // Set whenever the caller asks for detection, including the cases where no reader accepts the
    // text.
    EXPECT_TRUE(report.guessed);
    if (c.format == file_format::detect) {
      EXPECT_EQ(lp, nullptr);
      EXPECT_EQ(report.status, 1);
      EXPECT_FALSE(report.message.empty());
      EXPECT_EQ(report.note, "");
      continue;
    }
    ASSERT_NE(lp, nullptr) << report.message;
    EXPECT_EQ(report.format, c.format) << file_format_name(report.format);
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.note.find(c.note), std::string::npos) << report.note;
    delete_lp(lp);
  }
}

TEST(ReadModel, ANamedFormatIsReadAsNamedAndReportsTheLine) {
  read_report report;
  FILE* in = text_stream(kFree);
  lp_model* lp = read_model(in, file_format::fixed_mps, &report);
  std::fclose(in);
  EXPECT_EQ(lp, nullptr);
  EXPECT_FALSE(report.guessed);
  EXPECT_EQ(report.format, file_format::fixed_mps);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.message, "Wrong number of items (3) in COLUMNS section (line 7)");
  EXPECT_EQ(report.line, 7);

  in = text_stream(kFixed);
  // The report of the failed read is passed in again. Fields of the fixed layout are also
  // separated by blanks, so this text suits both MPS readers and the named format alone decides.
  lp = read_model(in, file_format::free_mps, &report);
  std::fclose(in);
  EXPECT_FALSE(report.guessed);
  EXPECT_EQ(report.note, "");
  expect_solves_to_one(lp);

  in = text_stream("Maximize\n x\nSubject To\n x <= [ 1 ]\nEnd\n");
  // The bracket stands on the fourth line of the text, and report.line has to point there.
  EXPECT_EQ(read_model(in, file_format::common_lp, &report), nullptr);
  std::fclose(in);
  EXPECT_EQ(report.format, file_format::common_lp);
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.line, 4) << report.message;
}

TEST(ReadModel, KeepsTheNotesOfTheReadThatCounts) {
  // A 5-item COLUMNS line without 'MARKER' is dropped with a note.
  const std::string text = kFixed.substr(0, kFixed.find("RHS")) +
                           "    Y         COST         1             \n" + kFixed.substr(kFixed.find("RHS"));
  // The added line is spelled out above because card would cut its trailing blanks, which run past
  // index 39, where the fifth window starts.
  read_report report;
  FILE* in = text_stream(text);
  lp_model* lp = read_model(in, file_format::detect, &report);
  std::fclose(in);
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(report.format, file_format::fixed_mps);
  EXPECT_NE(report.diagnostics.find("note: MPS data lines of 5 items"), std::string::npos)
      << report.diagnostics;
  delete_lp(lp);
}

// A pipe cannot be rewound, so detection has to keep what it has read in order to hand the text to
// a reader, or to a second one.
TEST(ReadModel, ReadsAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The whole text is written before anything reads it, which works in one thread only while it
  // fits the pipe's buffer; a much larger text would block here.
  ASSERT_EQ(write(fds[1], kFixed.data(), kFixed.size()), static_cast<ssize_t>(kFixed.size()));
  // The reader sees the end of the input only once the write end is closed; otherwise it would
  // wait for more.
  close(fds[1]);
  // The stream takes over the descriptor, so the fclose below closes the read end too.
  FILE* in = fdopen(fds[0], "r");
  read_report report;
  lp_model* lp = read_model(in, file_format::detect, &report);
  std::fclose(in);
  EXPECT_EQ(report.format, file_format::fixed_mps);
  expect_solves_to_one(lp);
}

// Every public model reads as fixed MPS, without a guess of free MPS, and
// to the same model as read_mps gives.
TEST(ReadModel, ThePublicModelsReadAsFixedMps) {
  SKIP_IF_HEAVY_EXCLUDED();
  if (!have_data()) GTEST_SKIP() << "no public models";
  for (const char* folder : {"netlib", "miplib3"}) {
    for (const KnownOptimum& m : known_optima(folder)) {
      SCOPED_TRACE(m.name);
      FILE* in = std::fopen(m.file.c_str(), "r");
      ASSERT_NE(in, nullptr);
      read_report report;
      lp_model* lp = read_model(in, file_format::detect, &report);
      std::fclose(in);
      ASSERT_NE(lp, nullptr) << report.message;
      EXPECT_EQ(report.format, file_format::fixed_mps) << report.note;
      EXPECT_TRUE(report.guessed);
      in = std::fopen(m.file.c_str(), "r");
      error_capture quiet;  // the reader's notices were seen above already
      lp_model* direct = read_mps(in, FALSE);
      std::fclose(in);
      // Taking the text discards it; left in place, it would be passed on when the capture ends.
      quiet.take_diagnostics();
      // The comparison covers the sizes and the count of nonzeros, not the coefficients
      // themselves.
      EXPECT_EQ(lp->rows, direct->rows);
      EXPECT_EQ(lp->columns, direct->columns);
      EXPECT_EQ(lp->non_zeros, direct->non_zeros);
      delete_lp(direct);
      delete_lp(lp);
    }
  }
}

}  // namespace
