// Whole lines, fields and numbers of free-format MPS text.
#include "free_mps_lines.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"

namespace {
constexpr std::size_t kBlockSize = 1 << 16;  // bytes read from the stream at a time
}

FreeMpsLineSource::FreeMpsLineSource(FILE* input) : input_(input) {
  resize_or_die(buffer_, kBlockSize);
}

bool FreeMpsLineSource::fill() {
  if (at_end_) return false;
  if (begin_ > 0) {  // the unread rest moves to the front
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Room for a block beyond the unread rest: a long line doubles the buffer,
  // so each byte is moved a bounded number of times on average.
  if (buffer_.size() - end_ < kBlockSize) resize_or_die(buffer_, 2 * buffer_.size());
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, input_);
  if (got == 0) at_end_ = true;
  end_ += got;
  return got > 0;
}

bool FreeMpsLineSource::next(std::string_view* line) {
  std::size_t scanned = 0;  // bytes of the current line known to hold no line feed
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    if (const void* newline = std::memchr(start + scanned, '\n', available - scanned)) {
      const std::size_t length = static_cast<const char*>(newline) - start;
      *line = std::string_view(start, length);
      begin_ += length + 1;
      return true;
    }
    scanned = available;
    if (!fill()) break;
  }
  if (end_ == begin_) return false;
  *line = std::string_view(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return true;
}

void split_fields(std::string_view line, FreeMpsFields* fields) {
  fields->count = 0;
  std::size_t p = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (p < n && is_free_mps_blank(line[p])) p++;
    if (p == n) return;
    const std::size_t start = p;
    while (p < n && !is_free_mps_blank(line[p])) p++;
    if (fields->count < FreeMpsFields::kMaxFields)
      fields->field[fields->count] = line.substr(start, p - start);
    fields->count++;
  }
}

bool parse_free_mps_number(std::string_view text, double* value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool plus = p < end && *p == '+';  // from_chars takes only a minus sign
  if (plus) p++;
  if (p == end || *p == '+' || (plus && *p == '-')) return false;
  // Hexadecimal is no decimal notation, and from_chars would read "0x1" as 0.
  const char* digits = p + (*p == '-');
  if (end - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
  double v = 0;
  const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ptr != end) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small: the conversion with strtod tells which.
    const std::string copy(p, end);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (r.ec != std::errc()) {
    return false;
  }
  if (std::isnan(v)) return false;
  *value = v;
  return true;
}
