// The LP text scanner: longest match with the kinds in priority order, the
// values it records, line counting, foreign characters and its limits.
#include "lp_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

using namespace lpread;

// A stream holding exactly the given bytes (NUL bytes included).
FILE* open_text(const std::string& text) {
  // The stream must be rewound between writing and reading, or the scan would start at the end of
  // the data. Writing size() bytes instead of a C string keeps an embedded NUL in the input.
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  return stream;
}

// Reads the scanner's shared values f, Sign, Last_var and yytext(), so it has to run right after
// the yylex() call that returned the token, before the next call changes them.
std::string describe(int token) {
  char number[64];
  switch (token) {
    case kMinimise:
      return "min:";
    case kMaximise:
      return "max:";
    case kNumber:
      // %g needs a double and prints six significant digits, so the value read from "2e+5" shows
      // as 200000 and the one from "2E-3" as 0.002.
      std::snprintf(number, sizeof number, "num:%g", static_cast<double>(f));
      return number;
    case kSign:
      return Sign ? "sign:-" : "sign:+";
    case kName:
      return "name:" + Last_var;
    case kColon:
      return ":";
    case kTimes:
      return "*";
    case kRelation:
      return "rel:" + yytext();
    case kEnd:
      return ";";
    case kComma:
      return ",";
  }
  // A token code without a case shows up as "?" in the sequence, so the comparison fails visibly
  // instead of dropping the token.
  return "?";
}

// The whole token sequence of a text, one description per token.
std::string scan_all(const std::string& text, bool with_lines = false) {
  FILE* stream = open_text(text);
  start_scan(stream);
  std::string tokens;
  // The end-of-input token stops the loop and is not described, so an input without tokens gives
  // an empty string.
  for (int token; (token = yylex()) != kEndOfInput;) {
    if (!tokens.empty()) tokens += ' ';
    tokens += describe(token);
    if (with_lines) tokens.append("@").append(std::to_string(yylineno));
  }
  // The scan is ended while its stream is still open; the stream is closed afterwards.
  end_scan();
  std::fclose(stream);
  return tokens;
}

// Both members are C strings, so this table cannot hold a text with a NUL byte; the
// foreign-character table uses std::string for that.
struct ScanCase {
  const char* text;
  const char* tokens;
};

TEST(LpScanner, TokensByLongestMatchAndPriority) {
  const ScanCase cases[] = {
      {"3 x1", "num:3 name:x1"},
      {"3 * x1", "num:3 * name:x1"},
      {"3x1", "num:3 name:x1"},
      {"3x1e2", "num:3 name:x1e2"},
      {"2e", "num:2 name:e"},
      {"2e+5x", "num:200000 name:x"},
      {"2E-3y", "num:0.002 name:y"},
      {".5x 12.25", "num:0.5 name:x num:12.25"},
      {"1.5.5", "num:1.5 num:0.5"},
      {"x - -y", "name:x sign:+ name:y"},
      {"x + +y", "name:x sign:+ name:y"},
      {"x - +y", "name:x sign:- name:y"},
      {"-\t- -3", "sign:- num:3"},
      {"max: MAX: Max: min: MIN: mIn:", "max: max: max: min: min: min:"},
      {"max :", "name:max :"},
      {"maxim: min", "name:maxim : name:min"},
      {"x<y>=3", "name:x<y> rel:= num:3"},
      {"x<y;", "name:x rel:< name:y ;"},
      {"x<y>z", "name:x<y> name:z"},
      {"x<>", "name:x rel:< rel:>"},
      {"x<y", "name:x rel:< name:y"},
      {"=< => == <> <= >=", "rel:= rel:< rel:= rel:> rel:= rel:= rel:< rel:> rel:<= rel:>="},
      {"a_b[1]{2}&#$%~'^@./c", "name:a_b[1]{2}&#$%~'^@./c"},
      {"x /*c*/ y", "name:x name:y"},
      {"/* a /* b */ c", "name:c"},
      {"/**/x /***/", "name:x"},
      {"a,b:c;d*e", "name:a , name:b : name:c ; name:d * name:e"},
      {"int x, y;", "name:int name:x , name:y ;"},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(scan_all(c.text), c.tokens) << c.text;
}

TEST(LpScanner, ForeignCharactersAreReportedAndSkipped) {
  const struct {
    std::string text;
    const char* tokens;
    std::string messages;
  } cases[] = {
      {"_a", "name:a", "LEX ERROR : _ lineno 1 \n"},
      {"1.e5", "num:1 name:e5", "LEX ERROR : . lineno 1 \n"},
      {"x/*c*/", "name:x/ * name:c *", "LEX ERROR : / lineno 1 \n"},
      {"a\r\nb\r\n", "name:a name:b", "LEX ERROR : \r lineno 1 \nLEX ERROR : \r lineno 2 \n"},
      {std::string("a\0b", 3), "name:a name:b", "LEX ERROR :  lineno 1 \n"},
      {"(x)!\"?\\`|\x7f\xc3\xa9", "name:x",
       "LEX ERROR : ( lineno 1 \nLEX ERROR : ) lineno 1 \nLEX ERROR : ! lineno 1 \n"
       "LEX ERROR : \" lineno 1 \nLEX ERROR : ? lineno 1 \nLEX ERROR : \\ lineno 1 \n"
       "LEX ERROR : ` lineno 1 \nLEX ERROR : | lineno 1 \nLEX ERROR : \x7f lineno 1 \n"
       "LEX ERROR : \xc3 lineno 1 \nLEX ERROR : \xa9 lineno 1 \n"},
  };
  for (const auto& c : cases) {
    // Capturing has to start before the scan, which writes its messages while it runs, and is
    // ended again in each round so that messages of different cases do not mix.
    testing::internal::CaptureStderr();
    EXPECT_EQ(scan_all(c.text), c.tokens) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.text;
  }
}

TEST(LpScanner, CountsTheNewlinesOfEverythingConsumed) {
  // White space, comments, sign tokens: every newline counts, and a sign
  // token takes the newlines around its signs with it.
  EXPECT_EQ(scan_all("a\n\nb /* 1\n2\n */ c 3 -\n- 2\n", true),
            "name:a@1 name:b@3 name:c@5 num:3@5 sign:+@6 num:2@6");
  // The sign token takes two newlines before the minus and two after it: 1 + 4 = 5, and x follows
  // on the same line.
  EXPECT_EQ(scan_all("\n\n-\n\nx", true), "sign:-@5 name:x@5");
}

TEST(LpScanner, EveryScanStartsAfresh) {
  // An unterminated comment and the line count do not carry over.
  EXPECT_EQ(scan_all("a\n\n/* never closed\n"), "name:a");
  // If the open comment were still in force, b would be swallowed; if the count were, its line
  // would be above 1.
  EXPECT_EQ(scan_all("b", true), "name:b@1");
}

TEST(LpScanner, TokensUpToTheLengthLimitAreAccepted) {
  // One x and kMaxTokenLength - 1 times y make a name of exactly the limit; the death test below
  // adds one character more.
  const std::string name = "x" + std::string(kMaxTokenLength - 1, 'y');
  EXPECT_EQ(scan_all(name + " 1"), "name:" + name + " num:1");
  // White space yields no token but its run is held to the same limit.
  EXPECT_EQ(scan_all("a" + std::string(kMaxTokenLength, ' ') + "b"), "name:a name:b");
  // A long comment is no token.
  EXPECT_EQ(scan_all("/*" + std::string(100000, 'c') + "*/z"), "name:z");
}

TEST(LpScannerDeathTest, TooLongTokensEndTheProcess) {
  const std::string message = "token too large, exceeds YYLMAX\n";
  EXPECT_EXIT(scan_all("x" + std::string(kMaxTokenLength, 'y')), testing::ExitedWithCode(1),
              exactly(message));
  EXPECT_EXIT(scan_all("a" + std::string(kMaxTokenLength + 1, ' ') + "b"),
              testing::ExitedWithCode(1), exactly(message));
  // The white space around a sign belongs to the sign token, so this is one match of 5000 + 1 +
  // 5000 = 10001 characters.
  EXPECT_EXIT(scan_all("a" + std::string(5000, ' ') + "-" + std::string(5000, '\n')),
              testing::ExitedWithCode(1), exactly(message));
  EXPECT_EXIT(scan_all(std::string(10000, '9')), testing::ExitedWithCode(1), exactly(message));
}

TEST(LpScannerDeathTest, TokensBeyondTheInputWindowEndTheProcess) {
  const std::string message =
      "input buffer overflow, can't enlarge buffer because scanner uses REJECT\n";
  // A match that outgrows the input window is reported as a buffer overflow, before the token
  // length is judged; the message tells the two limits apart.
  EXPECT_EXIT(scan_all(std::string(1000000, ' ')), testing::ExitedWithCode(1), exactly(message));
  EXPECT_EXIT(scan_all("x" + std::string(kInputBufferSize, 'q')), testing::ExitedWithCode(1),
              exactly(message));
  // The limit does not depend on where the token lies in the input.
  std::string after_many_lines;
  // 35000 lines of two bytes put 70000 bytes in front of the token, so it starts well into the
  // input instead of at its first byte.
  for (int k = 0; k < 35000; k++) after_many_lines.append("a\n");
  for (const std::string& prefix : {std::string(), after_many_lines}) {
    std::string fits = prefix;
    // The name has 1 + (kInputBufferSize - 3) characters, two fewer than the window size, and
    // still fits, so the token length limit is what ends the process. One more character, as in
    // outgrows, hits the window limit instead.
    fits.append("x").append(kInputBufferSize - 3, 'q').append(" y");
    EXPECT_EXIT(scan_all(fits), testing::ExitedWithCode(1),
                exactly("token too large, exceeds YYLMAX\n"));
    std::string outgrows = prefix;
    outgrows.append("x").append(kInputBufferSize - 2, 'q').append(" y");
    EXPECT_EXIT(scan_all(outgrows), testing::ExitedWithCode(1), exactly(message));
  }
}

TEST(LpScannerDeathTest, AFailedReadEndsTheProcess) {
  // On Linux a directory can be opened for reading but each read from it fails, which gives a read
  // error instead of an end of input.
  FILE* directory = std::fopen("/", "r");
  ASSERT_NE(directory, nullptr);
  EXPECT_EXIT(
      {
        start_scan(directory);
        yylex();
      },
      testing::ExitedWithCode(1), exactly("input in flex scanner failed\n"));
  // The scan ran in the child process of the death test, so the parent still owns an untouched
  // stream.
  std::fclose(directory);
}

}  // namespace
