// The scanner of the common LP dialect (see common_lp_scanner.h).
#include "common_lp_scanner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tabmodel.h"

namespace {

// Cuts an in-memory text into tokens on demand and judges whether a string can serve as a name.
// Both next() and peek() draw on scan(), which skips blanks and comments and then classifies a
// token from its first one or two characters; peek() keeps what it scans in a small queue that
// next() empties first. The position, line number and line-start flag move with scanning, so after
// a peek() they can be ahead of the token that next() hands out. The name checks use the same
// character tests as the scanner, so both agree on what a name may contain.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string printable_char(char c) {
  char text[16];
  // Where char is signed, a byte such as 0xe9 would otherwise be widened with its sign and print
  // as 0xffffffe9.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u > 32 && u < 127)
    std::snprintf(text, sizeof text, "'%c'", c);
  else
    std::snprintf(text, sizeof text, "byte 0x%02x", u);
  return text;
}

}  // namespace

bool is_common_lp_name_char(char c) {
  if (is_letter(c) || is_digit(c)) return true;
  // strchr also finds the terminating NUL of its string, so a NUL byte has to be ruled out first
  // or it would pass as a name character.
  return c != '\0' && std::strchr("!\"#$%&()/,.;?@_`'{}|~", c) != nullptr;
}

bool is_common_lp_name_start(char c) { return is_common_lp_name_char(c) && !is_digit(c) && c != '.'; }

namespace {

bool is_reserved_word(std::string_view name) {
  static const char* const kWords[] = {
      "minimize", "minimise", "minimum", "min",      "maximize", "maximise", "maximum",
      "max",      "subject",  "such",    "st",       "s.t.",     "bounds",   "bound",
      "general",  "generals", "gen",     "integer",  "integers", "binary",   "binaries",
      "bin",      "end",      "semi",    "semis",    "sos",      "sos1",     "sos2",
      "lazy",     "user",     "free",    "inf",      "infinity"};
  // The longest words in the table have 8 letters, so a longer name needs neither the copy nor the
  // search.
  if (name.size() > 8) return false;
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* w : kWords)
    if (lower == w) return true;
  return false;
}

}  // namespace

bool is_common_lp_name(std::string_view name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(NAME_LEN)) return false;
  if (!is_common_lp_name_start(name[0])) return false;
  for (char c : name)
    if (!is_common_lp_name_char(c)) return false;
  return !is_reserved_word(name);
}

// The reference points into the look-ahead queue, which next() shifts; copy the lexeme if it must
// outlast that call.
const CommonLpLexeme& CommonLpScanner::peek(int ahead) {
  if (ahead >= kLookAhead) ahead = kLookAhead - 1;  // the parser never looks further
  while (ahead_count_ <= ahead) ahead_[ahead_count_++] = scan();
  return ahead_[ahead];
}

CommonLpLexeme CommonLpScanner::next() {
  if (ahead_count_ == 0) return scan();
  CommonLpLexeme first = ahead_[0];
  for (int k = 1; k < ahead_count_; k++) ahead_[k - 1] = ahead_[k];
  ahead_count_--;
  return first;
}

void CommonLpScanner::skip_blanks_and_comments() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\r') {
      pos_++;
    } else if (c == '\n') {
      pos_++;
      line_++;
      at_line_start_ = true;
    } else if (c == '\\') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != '\n') pos_++;
      // A token scanned by peek() counts too: from the first real token on, comments are skipped
      // but not kept.
      if (!any_token_) {
        leading_comments_.append(text_.substr(start, pos_ - start));
        leading_comments_.push_back('\n');
      }
    } else {
      return;
    }
  }
}

CommonLpLexeme CommonLpScanner::scan() {
  skip_blanks_and_comments();
  CommonLpLexeme t;
  t.line = line_;
  t.line_start = at_line_start_;
  // At the end of input the default kind goes out and the position stays put, so further calls
  // give the end token again.
  if (pos_ >= text_.size()) return t;
  at_line_start_ = false;
  any_token_ = true;
  const std::size_t start = pos_;
  const char c = text_[pos_];
  const char d = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  auto single = [&](CommonLpToken kind, std::size_t length) {
    t.kind = kind;
    pos_ += length;
    t.text = text_.substr(start, length);
    return t;
  };
  if (is_digit(c) || (c == '.' && is_digit(d))) {
    while (pos_ < text_.size() && is_digit(text_[pos_])) pos_++;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      pos_++;
      while (pos_ < text_.size() && is_digit(text_[pos_])) pos_++;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      // The exponent is taken only if a digit follows: "2e+5" is one number, while "2e+x" gives
      // the number 2, the name "e", a plus and the name "x".
      std::size_t e = pos_ + 1;
      if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) e++;
      if (e < text_.size() && is_digit(text_[e])) {
        pos_ = e;
        while (pos_ < text_.size() && is_digit(text_[pos_])) pos_++;
      }
    }
    t.kind = CommonLpToken::number;
    t.text = text_.substr(start, pos_ - start);
    // strtod needs a terminated string, and the view does not end in a NUL.
    const std::string digits(t.text);
    t.value = std::strtod(digits.c_str(), nullptr);
    return t;
  }
  if (is_common_lp_name_start(c)) {
    while (pos_ < text_.size() && is_common_lp_name_char(text_[pos_])) pos_++;
    t.kind = CommonLpToken::name;
    t.text = text_.substr(start, pos_ - start);
    return t;
  }
  switch (c) {
    case '+':
      return single(CommonLpToken::plus, 1);
    case '-':
      if (d == '>') return single(CommonLpToken::indicator, 2);
      return single(CommonLpToken::minus, 1);
    case ':':
      return single(CommonLpToken::colon, 1);
    case '[':
      return single(CommonLpToken::bracket, 1);
    case '<':
      return single(CommonLpToken::less, d == '=' ? 2 : 1);
    case '>':
      return single(CommonLpToken::greater, d == '=' ? 2 : 1);
    case '=':
      if (d == '<') return single(CommonLpToken::less, 2);
      if (d == '>') return single(CommonLpToken::greater, 2);
      return single(CommonLpToken::equal, 1);
    default:
      break;
  }
  fail_(line_, "Unexpected character " + printable_char(c));
  return t;  // not reached: fail_ does not return
}
