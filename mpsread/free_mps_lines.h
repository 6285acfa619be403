// The free-format MPS reader's view of its input: whole lines of any
// length, cut into blank-separated fields, and numbers read from a field.
#ifndef TABMODEL_FREE_MPS_LINES_H
#define TABMODEL_FREE_MPS_LINES_H

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// Reads a stream in large blocks and hands out one whole line at a time,
// however long: the buffer grows to hold the longest line.
class FreeMpsLineSource {
 public:
  explicit FreeMpsLineSource(FILE* input);
  // The next line without its line feed (a final line without one counts
  // too). The view stays valid until the next call. False at the end of the
  // input; a read error counts as the end.
  bool next(std::string_view* line);
  // What the buffer already holds after the line that next() gave, without
  // reading more: a look ahead (possibly cut anywhere), valid until next().
  std::string_view buffered() const {
    return std::string_view(buffer_.data() + begin_, end_ - begin_);
  }

 private:
  bool fill();  // reads more input behind end_; false when none came
  FILE* input_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

// Fields are separated by blanks and tabs; a carriage return, vertical tab
// or form feed separates too, so CRLF line ends are harmless.
inline bool is_free_mps_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The fields of one line: the first kMaxFields of them, and how many there
// are in all.
struct FreeMpsFields {
  static constexpr int kMaxFields = 6;
  std::string_view field[kMaxFields];
  int count = 0;
};
void split_fields(std::string_view line, FreeMpsFields* fields);

// The value of a field that must be a whole number in decimal notation
// (sign, digits, point, exponent; "inf" and "infinity" in any case for an
// infinite value; a value too large for double precision is infinite, one
// too small 0). False for anything else, NaN included.
bool parse_free_mps_number(std::string_view text, double* value);

#endif  // TABMODEL_FREE_MPS_LINES_H
