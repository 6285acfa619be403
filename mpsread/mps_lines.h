// The MPS reader's view of its input: lines taken in pieces of bounded
// length, and the cutting of a data line into its six fixed-column fields.
#ifndef TABMODEL_MPS_LINES_H
#define TABMODEL_MPS_LINES_H

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// A line is taken at most this many characters at a time, its line end
// included; the rest of a longer physical line arrives as further lines.
constexpr int kMpsPieceLength = 4094;

// A name field holds at most this many characters (field 2, 3 and 5 are
// ten columns wide; field 1 four).
constexpr int kMpsFieldNameLength = 10;

// Reads a stream in large blocks and hands out one piece at a time.
class MpsLineSource {
 public:
  explicit MpsLineSource(FILE* input);
  // The next piece: up to and including the next line feed, but never more
  // than kMpsPieceLength characters. Bytes after a NUL byte of the piece are
  // not part of the line (as a C string would end there). False at the end
  // of the input; a read error ends the input too (see read_error).
  bool next(std::string_view* line);
  // The system error (an errno value) that ended the input, 0 when the
  // input simply ended.
  int read_error() const { return read_error_; }

 private:
  void refill();
  FILE* input_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  int read_error_ = 0;
};

// The six fields of a data line. Names are NUL-terminated.
struct MpsFields {
  char field1[kMpsFieldNameLength + 1];
  char field2[kMpsFieldNameLength + 1];
  char field3[kMpsFieldNameLength + 1];
  double field4;
  char field5[kMpsFieldNameLength + 1];
  double field6;
  // Where the line holds text: bit k - 1 for field k (1..6), and
  // kTextAfterFields for text after column 64. Filled by scan_line.
  unsigned text_in = 0;
  bool number4_read = false;  // field 4 starts with a readable number
  bool number6_read = false;  // field 6 likewise
};
constexpr unsigned kTextAfterFields = 1u << 6;
constexpr unsigned field_bit(int field) { return 1u << (field - 1); }

// Cuts a data line (its line end included) into the six destinations and
// returns the item count, which depends on the line's length alone: 1, and
// one more for each field window that starts inside the line. A window
// beyond the line, or without a word or a readable number, gives the empty
// name or 0.
int scan_line(std::string_view line, char* field1, char* field2, char* field3, double* field4,
              char* field5, double* field6);

// The same, and where the line holds text and numbers (text_in,
// number4_read, number6_read).
int scan_line(std::string_view line, MpsFields* f);

// The white-space characters of the C locale: blank, \t, \n, \v, \f, \r.
inline bool is_mps_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

#endif  // TABMODEL_MPS_LINES_H
