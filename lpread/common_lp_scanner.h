// The scanner of the common LP dialect: the whole input held in memory and
// cut into tokens on demand, with a few tokens of look-ahead.
//
// Characters: letters, digits, the name punctuation, the operators
// "+ - : < <= =< > >= => =", "[" (which only quadratic terms use), "->" (only
// indicator constraints), blanks, tabs, carriage returns and line feeds.
// A backslash starts a comment that runs to the end of the line. Any other
// byte (a NUL, a control character, a byte above 127) is an input error.
// Names of the dialect start with a letter or name punctuation other than
// "."; numbers with a digit or "." followed by a digit.
#ifndef COMMON_LP_SCANNER_H
#define COMMON_LP_SCANNER_H

#include <cstddef>
#include <string>
#include <string_view>

enum class CommonLpToken : unsigned char {
  end,        // end of input
  name,       // text in `text`
  number,     // value in `value`, text in `text`
  plus,
  minus,
  less,       // "<" or "<=" or "=<"
  greater,    // ">" or ">=" or "=>"
  equal,      // "="
  colon,
  bracket,    // "[": a quadratic term
  indicator,  // "->": an indicator constraint
};

struct CommonLpLexeme {
  CommonLpToken kind = CommonLpToken::end;
  std::string_view text;
  double value = 0;
  int line = 1;
  bool line_start = false;  // the first token of its line
};

// Whether c may stand in a name of the dialect (letters, digits and the
// punctuation ! " # $ % & ( ) / , . ; ? @ _ ` ' { } | ~), and whether it
// may begin one (not a digit nor ".").
bool is_common_lp_name_char(char c);
bool is_common_lp_name_start(char c);
// Whether the text is a name that reads back as itself: of those
// characters, at most NAME_LEN of them, and no word that the reader takes
// for a keyword or infinity ("end", "free", "inf", "st", ...) in any case.
bool is_common_lp_name(std::string_view name);

class CommonLpScanner {
 public:
  // Scans `text`, which must outlive the scanner. Input errors go to
  // `fail(line, message)`, which does not return.
  using fail_func = void (*)(int line, const std::string& message);
  CommonLpScanner(std::string_view text, fail_func fail) : text_(text), fail_(fail) {}

  // The token `ahead` places ahead (0: the next one), not consumed.
  const CommonLpLexeme& peek(int ahead = 0);
  CommonLpLexeme next();
  // The line of the last character scanned so far (for errors at the end).
  int line() const { return line_; }
  // The comments met before the first token, joined by newlines.
  const std::string& leading_comments() const { return leading_comments_; }

 private:
  static constexpr int kLookAhead = 3;
  CommonLpLexeme scan();
  void skip_blanks_and_comments();

  std::string_view text_;
  fail_func fail_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool at_line_start_ = true;
  bool any_token_ = false;
  std::string leading_comments_;
  CommonLpLexeme ahead_[kLookAhead];
  int ahead_count_ = 0;
};

#endif  // COMMON_LP_SCANNER_H
