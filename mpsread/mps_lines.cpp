// Line pieces and fixed-column fields of MPS data lines.
#include "mps_lines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = 1 << 20;  // bytes read from the stream at a time

// The column windows of a data line, counted from 0.
struct FieldWindow {
  int first;
  int width;
};
constexpr FieldWindow kWindows[6] = {{0, 4}, {4, 10}, {14, 10}, {24, 15}, {39, 10}, {49, 15}};

// Copies the first word inside a window (leading white space skipped) into
// name, which holds kMpsFieldNameLength characters and a terminator.
void window_word(std::string_view line, FieldWindow w, char* name) {
  std::size_t p = w.first;
  const std::size_t end = std::min<std::size_t>(line.size(), w.first + w.width);
  while (p < end && is_mps_space(line[p])) p++;
  int n = 0;
  while (p < end && !is_mps_space(line[p])) name[n++] = line[p++];
  name[n] = '\0';
}

// A plain decimal ("-12.375", at most the window's fifteen characters, no
// exponent) followed by white space or the window's end: its digits form an
// integer below 2^53 and the power of ten is exact, so one division gives
// the correctly rounded value, the same as the formatted-input conversion.
bool plain_decimal(const char* p, const char* end, double* value) {
  const bool negative = p < end && *p == '-';
  if (negative) p++;
  std::int64_t mantissa = 0;
  int digits = 0;
  int decimals = -1;  // digits after the point; -1 while there is no point
  for (; p < end && !is_mps_space(*p); p++) {
    if (*p >= '0' && *p <= '9') {
      mantissa = mantissa * 10 + (*p - '0');
      digits++;
      if (decimals >= 0) decimals++;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  constexpr double kTens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double v = static_cast<double>(mantissa);
  if (decimals > 0) v /= kTens[decimals];
  *value = negative ? -v : v;
  return true;
}

// The number that starts a window, read as "%lf" reads it; 0 when there is
// none. Plain decimals take a fast exact path; anything else (a sign '+',
// an exponent, hexadecimal, inf, nan, overflow, trailing letters) goes
// through the formatted-input conversion itself.
double window_number(std::string_view line, FieldWindow w, bool* read = nullptr) {
  if (read != nullptr) *read = false;
  if (static_cast<std::size_t>(w.first) >= line.size()) return 0;
  const std::size_t n = std::min<std::size_t>(line.size() - w.first, w.width);
  const char* p = line.data() + w.first;
  const char* const end = p + n;
  while (p < end && is_mps_space(*p)) p++;
  double value;
  if (read != nullptr) *read = true;
  if (plain_decimal(p, end, &value)) return value;
  char text[16];
  std::memcpy(text, p, end - p);
  text[end - p] = '\0';
  value = 0;
  if (std::sscanf(text, "%lf", &value) != 1) {
    if (read != nullptr) *read = false;
    return 0;
  }
  return value;
}

// Whether the line holds anything but white space from `first` on, up to
// `last` (exclusive).
bool holds_text(std::string_view line, std::size_t first, std::size_t last) {
  for (std::size_t p = first; p < std::min(last, line.size()); p++)
    if (!is_mps_space(line[p])) return true;
  return false;
}

}  // namespace

MpsLineSource::MpsLineSource(FILE* input) : input_(input), buffer_(kBlockSize) {}

void MpsLineSource::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (!at_end_ && end_ < buffer_.size()) {
    errno = 0;
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, input_);
    if (got == 0) at_end_ = true;
    if (got == 0 && std::ferror(input_)) read_error_ = errno != 0 ? errno : EIO;
    end_ += got;
  }
}

bool MpsLineSource::next(std::string_view* line) {
  if (end_ - begin_ < static_cast<std::size_t>(kMpsPieceLength) && !at_end_) refill();
  const std::size_t available = end_ - begin_;
  if (available == 0) return false;
  const char* start = buffer_.data() + begin_;
  std::size_t length = std::min<std::size_t>(available, kMpsPieceLength);
  if (const void* newline = std::memchr(start, '\n', length))
    length = static_cast<const char*>(newline) - start + 1;
  begin_ += length;
  // A NUL byte ends the line as far as the reader can see it.
  if (const void* nul = std::memchr(start, '\0', length))
    length = static_cast<const char*>(nul) - start;
  *line = std::string_view(start, length);
  return true;
}

int scan_line(std::string_view line, char* field1, char* field2, char* field3, double* field4,
              char* field5, double* field6) {
  int items = 1;
  for (int k = 1; k < 6; k++)
    if (line.size() >= static_cast<std::size_t>(kWindows[k].first) + 1) items++;
  window_word(line, kWindows[0], field1);
  window_word(line, kWindows[1], field2);
  window_word(line, kWindows[2], field3);
  *field4 = window_number(line, kWindows[3]);
  window_word(line, kWindows[4], field5);
  *field6 = window_number(line, kWindows[5]);
  return items;
}

int scan_line(std::string_view line, MpsFields* f) {
  int items = 1;
  for (int k = 1; k < 6; k++)
    if (line.size() >= static_cast<std::size_t>(kWindows[k].first) + 1) items++;
  window_word(line, kWindows[0], f->field1);
  window_word(line, kWindows[1], f->field2);
  window_word(line, kWindows[2], f->field3);
  f->field4 = window_number(line, kWindows[3], &f->number4_read);
  window_word(line, kWindows[4], f->field5);
  f->field6 = window_number(line, kWindows[5], &f->number6_read);
  f->text_in = 0;
  for (int k = 0; k < 6; k++)
    if (holds_text(line, kWindows[k].first, kWindows[k].first + kWindows[k].width))
      f->text_in |= field_bit(k + 1);
  const std::size_t after = kWindows[5].first + kWindows[5].width;
  if (holds_text(line, after, line.size())) f->text_in |= kTextAfterFields;
  return items;
}
