// The LP text scanner. At each position it takes the longest text that
// forms a token, white space or a comment opener; between kinds that match
// equally long text the first of this list wins: "/*", white space, ",",
// min:, max:, number, sign, name, ":", "*", relation, ";", foreign.
//
// Rules that users trip over:
// - A sign token is a whole run of blanks, newlines, "+" and "-" holding at
//   least one sign, so "x - -y" is x, one positive sign, y.
// - Numbers need no separator before a name: "3x1" is 3 and x1, "2e" is 2
//   and e (an exponent needs a digit), "1.e5" is 1, a foreign ".", e5.
// - A name starts with a letter and may end in an angle-bracketed part:
//   "x<y>=3" is the name x<y>, "=" and 3.
// - "max:" and "min:" are keywords only with the colon attached.
// - "/*" opens a comment only where a token could begin: in "x/*" the "/"
//   belongs to the name. Comments do not nest; an unterminated one simply
//   runs to the end of the input.
// - Characters that start no token (carriage return, NUL, bytes above 127,
//   a name punctuation character, a lone "." or "/") are reported as
//   "LEX ERROR" and skipped.
#include "lp_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"

namespace lpread {

std::string Last_var;
Real f;
short Sign;
int yylineno;

namespace {

enum class CharClass : unsigned char {
  kForeign,
  kBlank,
  kNewline,
  kSign,
  kDigit,
  kLetter,
  kNamePunctuation,
  kDotSlash,
  kOperator,
};

constexpr std::array<CharClass, 256> make_char_classes() {
  std::array<CharClass, 256> table{};  // everything not listed is foreign
  table[' '] = table['\t'] = CharClass::kBlank;
  table['\n'] = CharClass::kNewline;
  table['+'] = table['-'] = CharClass::kSign;
  for (int c = '0'; c <= '9'; c++) table[c] = CharClass::kDigit;
  for (int c = 'A'; c <= 'Z'; c++) table[c] = CharClass::kLetter;
  for (int c = 'a'; c <= 'z'; c++) table[c] = CharClass::kLetter;
  for (unsigned char c : {'_', '[', ']', '{', '}', '&', '#', '$', '%', '~', '\'', '^', '@'})
    table[c] = CharClass::kNamePunctuation;
  table['.'] = table['/'] = CharClass::kDotSlash;
  for (unsigned char c : {'<', '=', '>', '*', ',', ':', ';'}) table[c] = CharClass::kOperator;
  return table;
}
constexpr std::array<CharClass, 256> kCharClass = make_char_classes();

constexpr int kEof = -1;

inline CharClass class_of(int c) { return kCharClass[static_cast<unsigned char>(c)]; }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_space_or_sign(int c) {
  if (c == kEof) return false;
  const CharClass k = class_of(c);
  return k == CharClass::kBlank || k == CharClass::kNewline || k == CharClass::kSign;
}
// Letters, digits, name punctuation, "." and "/": the characters after a
// name's first letter.
inline bool is_name_char(int c) {
  if (c == kEof) return false;
  const CharClass k = class_of(c);
  return k == CharClass::kLetter || k == CharClass::kDigit || k == CharClass::kNamePunctuation ||
         k == CharClass::kDotSlash;
}

[[noreturn]] void scanner_fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  terminate_process(1);
}

// A sliding window on the input. Text is looked at relative to the start
// of the token being scanned; the window holds the token and what follows.
struct InputWindow {
  FILE* input = nullptr;
  std::vector<char> buffer;
  std::size_t pos = 0;  // start of the token being scanned
  std::size_t end = 0;  // one past the last character read
  bool at_eof = false;

  // Reads more input behind `end`, moving the unconsumed text to the front.
  void refill() {
    if (pos > 0) {
      std::memmove(buffer.data(), buffer.data() + pos, end - pos);
      end -= pos;
      pos = 0;
    }
    if (input == nullptr) {
      at_eof = true;
      return;
    }
    const std::size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, input);
    if (got == 0) {
      if (std::ferror(input)) scanner_fatal("input in flex scanner failed");
      at_eof = true;
    }
    end += got;
  }

  // Character k places past the token start, or kEof. A token that would
  // need to look further than the window reaches cannot be scanned, however
  // much of the input happens to be read already.
  int at(std::size_t k) {
    if (k >= static_cast<std::size_t>(kInputBufferSize - 1))
      scanner_fatal("input buffer overflow, can't enlarge buffer because scanner uses REJECT");
    if (pos + k < end) return static_cast<unsigned char>(buffer[pos + k]);
    while (pos + k >= end && !at_eof) refill();
    if (pos + k < end) return static_cast<unsigned char>(buffer[pos + k]);
    return kEof;
  }

  const char* text() const { return buffer.data() + pos; }
  void consume(std::size_t n) { pos += n; }
};

InputWindow window;
bool in_comment = false;
std::string last_text;  // yytext() of the last token handed out

// Reading block size; the window always has room for a whole token of
// kInputBufferSize characters behind any consumed text.
constexpr std::size_t kReadBlock = 1 << 16;

// Skips comment text up to and including "*/", or to the end of the input.
void skip_comment() {
  for (;;) {
    const int c = window.at(0);
    if (c == kEof) return;
    if (c == '*' && window.at(1) == '/') {
      window.consume(2);
      in_comment = false;
      return;
    }
    if (c == '\n') yylineno++;
    window.consume(1);
  }
}

// Length of the number starting at the token start, 0 if none: digits,
// or digits "." digits, then an optional exponent with at least one digit.
std::size_t number_length() {
  std::size_t n = 0;
  while (is_digit(window.at(n))) n++;
  if (window.at(n) == '.' && is_digit(window.at(n + 1))) {
    n += 2;
    while (is_digit(window.at(n))) n++;
  }
  if (n == 0) return 0;
  const int e = window.at(n);
  if (e == 'e' || e == 'E') {
    std::size_t m = n + 1;
    if (window.at(m) == '+' || window.at(m) == '-') m++;
    if (is_digit(window.at(m))) {
      while (is_digit(window.at(m))) m++;
      n = m;
    }
  }
  return n;
}

// Length of the name starting with a letter at the token start, including
// an angle-bracketed tail "<" name-chars ">" when one closes.
std::size_t name_length() {
  std::size_t n = 1;
  while (is_name_char(window.at(n))) n++;
  if (window.at(n) == '<' && is_name_char(window.at(n + 1))) {
    std::size_t m = n + 2;
    while (is_name_char(window.at(m))) m++;
    if (window.at(m) == '>') n = m + 1;
  }
  return n;
}

// m, a, x (or m, i, n) in any case, then ":".
int keyword_at_start() {
  const int c1 = window.at(1) | 0x20;
  const int c2 = window.at(2) | 0x20;
  if (window.at(3) != ':') return kEndOfInput;
  if (c1 == 'a' && c2 == 'x') return kMaximise;
  if (c1 == 'i' && c2 == 'n') return kMinimise;
  return kEndOfInput;
}

void check_token_length(std::size_t n) {
  if (n > static_cast<std::size_t>(kMaxTokenLength))
    scanner_fatal("token too large, exceeds YYLMAX");
}

// Hands out a token of n characters whose text the parser may look at.
int emit(int kind, std::size_t n) {
  check_token_length(n);
  last_text.assign(window.text(), n);
  window.consume(n);
  return kind;
}

// A run of blanks, newlines and signs: white space (returns kEndOfInput,
// meaning "no token") or one sign token.
int space_or_sign() {
  std::size_t n = 0;
  int minus = 0;
  int plus = 0;
  int newlines = 0;
  for (int c; is_space_or_sign(c = window.at(n)); n++) {
    if (c == '-') minus++;
    if (c == '+') plus++;
    if (c == '\n') newlines++;
  }
  check_token_length(n);
  const bool is_sign = minus + plus > 0;
  if (is_sign) last_text.assign(window.text(), n);
  window.consume(n);
  yylineno += newlines;
  if (!is_sign) return kEndOfInput;
  Sign = (minus % 2 == 1) ? TRUE : FALSE;
  return kSign;
}

constexpr double kExactPowersOfTen[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::size_t kExactDigits = 15;  // any 15 decimal digits make an exact double

// The value of a number of at most kExactDigits digits and no exponent,
// as the quotient of two exact doubles: correctly rounded, like any full
// conversion. False for other numbers.
bool short_number_value(const char* text, std::size_t n, double& value) {
  std::uint64_t digits = 0;
  std::size_t count = 0;
  std::size_t decimals = 0;
  bool after_point = false;
  for (std::size_t k = 0; k < n; k++) {
    const char c = text[k];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!is_digit(c) || ++count > kExactDigits) return false;
    digits = 10 * digits + static_cast<std::uint64_t>(c - '0');
    decimals += after_point;
  }
  value = static_cast<double>(digits) / kExactPowersOfTen[decimals];
  return true;
}

int number_token(std::size_t n) {
  check_token_length(n);
  const char* text = window.text();
  double value = 0;
  if (short_number_value(text, n, value)) {
    f = value;
    return emit(kNumber, n);
  }
  const auto result = std::from_chars(text, text + n, value);
  if (result.ec != std::errc()) {
    // Out of range: the ordinary conversion's infinity or (near) zero.
    const std::string copy(text, n);
    value = std::strtod(copy.c_str(), nullptr);
  }
  f = value;
  return emit(kNumber, n);
}

void report_foreign() {
  const char c[2] = {window.text()[0], '\0'};
  std::fprintf(stderr, "LEX ERROR : %s lineno %d \n", c, yylineno);
  window.consume(1);
}

}  // namespace

void start_scan(FILE* input) {
  // A reading that never returned (its end was intercepted by an exit hook)
  // left its stream open; it is closed here, as that reading would have.
  if (window.input != nullptr && window.input != input) std::fclose(window.input);
  window.input = input;
  if (window.buffer.size() < kReadBlock + kInputBufferSize)
    allocate_or_die([] {
      window.buffer.assign(kReadBlock + kInputBufferSize, 0);
      return 0;
    });
  window.pos = window.end = 0;
  window.at_eof = false;
  in_comment = false;
  last_text.clear();
  Last_var.clear();
  f = 0;
  Sign = FALSE;
  yylineno = 1;
}

void end_scan() {
  window.input = nullptr;
  std::vector<char>().swap(window.buffer);
  window.pos = window.end = 0;
}

FILE* scan_stream() { return window.input; }

const std::string& yytext() { return last_text; }

std::string_view upcoming_name() {
  constexpr std::size_t kLookAhead = 48;  // a sign, a number and a blank or two
  const char* const text = window.buffer.data();
  const std::size_t limit = std::min(window.end, window.pos + kLookAhead);
  std::size_t k = window.pos;
  for (; k < limit; k++) {
    const int c = static_cast<unsigned char>(text[k]);
    if (class_of(c) != CharClass::kLetter) continue;
    const bool exponent = (c == 'e' || c == 'E') && k > window.pos && is_digit(text[k - 1]);
    if (!exponent) break;
  }
  std::size_t n = k;
  while (n < limit && is_name_char(static_cast<unsigned char>(text[n]))) n++;
  return std::string_view(text + k, n - k);
}

int yylex() {
  for (;;) {
    if (in_comment) {
      skip_comment();
      if (in_comment) return kEndOfInput;
      continue;
    }
    const int c = window.at(0);
    if (c == kEof) return kEndOfInput;
    switch (class_of(c)) {
      case CharClass::kBlank:
      case CharClass::kNewline:
      case CharClass::kSign:
        if (const int token = space_or_sign(); token != kEndOfInput) return token;
        continue;
      case CharClass::kDigit:
        return number_token(number_length());
      case CharClass::kLetter: {
        if (c == 'm' || c == 'M')
          if (const int keyword = keyword_at_start(); keyword != kEndOfInput)
            return emit(keyword, 4);
        const int token = emit(kName, name_length());
        Last_var = last_text;
        return token;
      }
      case CharClass::kDotSlash:
        if (c == '/' && window.at(1) == '*') {
          window.consume(2);
          in_comment = true;
          continue;
        }
        if (c == '.' && is_digit(window.at(1))) return number_token(number_length());
        report_foreign();
        continue;
      case CharClass::kOperator:
        switch (c) {
          case ',':
            return emit(kComma, 1);
          case ':':
            return emit(kColon, 1);
          case '*':
            return emit(kTimes, 1);
          case ';':
            return emit(kEnd, 1);
          case '=':
            return emit(kRelation, 1);
          default:  // < or >, optionally followed by =
            return emit(kRelation, window.at(1) == '=' ? 2 : 1);
        }
      case CharClass::kNamePunctuation:
      case CharClass::kForeign:
        report_foreign();
        continue;
    }
  }
}

}  // namespace lpread
