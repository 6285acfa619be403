// Reading a model with errors reported instead of fatal: the try_read_
// readers, and read_model, which finds the format from the content.
//
// Detection, from the text alone (the stream is read into memory once, so
// a pipe works and every attempt reads the same bytes):
// - MPS when the first line that is neither blank nor a '*' comment starts
//   with NAME, ROWS or OBJSENSE; the common LP dialect when the text starts
//   with '\' or with a sense word ("Maximize", "min", ...) not followed by a
//   colon; LP text otherwise ("max:" and "min:" carry their colon).
// - MPS is tried as fixed MPS first unless the text shows free MPS: a bound
//   of type UI, LI or BV, an OBJSENSE section, text running across the
//   boundaries of the column windows (a name longer than its window, fields
//   set apart by single blanks), text beyond column 64, or text in the first
//   window of a COLUMNS, RHS or RANGES line.
// - When the first read fails the other reader of the family is tried, then
//   those of the other family (a text whose first word misled the guess);
//   the first that succeeds wins, and when all fail the first one's error is
//   the answer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "tabmodel.h"

namespace {

constexpr const char* kLpTextModelName = "from_lp_file";

lp_model* read_lp_text(FILE* input) { return read_lp_file(input, FALSE, kLpTextModelName); }
lp_model* read_fixed(FILE* input) { return read_mps(input, FALSE); }
lp_model* read_free(FILE* input) { return read_free_mps(input, FALSE); }

// The readers by format. A reader that closes its stream says so (a format
// without a reader in a build would have nullptr here).
struct format_reader {
  file_format format;
  const char* name;
  lp_model* (*read)(FILE* input);
  bool closes_stream;
};
constexpr format_reader kReaders[] = {
    {file_format::lp_text, "LP text", read_lp_text, true},
    {file_format::common_lp, "common LP", read_common_lp, false},
    {file_format::fixed_mps, "fixed MPS", read_fixed, false},
    {file_format::free_mps, "free MPS", read_free, false},
};

const format_reader& reader_of(file_format format) {
  for (const format_reader& r : kReaders)
    if (r.format == format) return r;
  return kReaders[0];
}

// The first line number a message names ("line 12", "lineno 12"), or 0.
int line_named(const std::string& message) {
  for (std::size_t at = message.find("line"); at != std::string::npos;
       at = message.find("line", at + 1)) {
    std::size_t k = at + 4;
    if (message.compare(k, 2, "no") == 0) k += 2;
    while (k < message.size() && message[k] == ' ') k++;
    int line = 0;
    bool any = false;
    for (; k < message.size() && message[k] >= '0' && message[k] <= '9'; k++) {
      if (line < 100000000) line = line * 10 + (message[k] - '0');
      any = true;
    }
    if (any) return line;
  }
  return 0;
}

// A stream over the text (the readers read FILE*). fmemopen refuses an
// empty buffer, so an empty text gets an empty scratch file.
FILE* text_stream(const std::string& text) {
  if (text.empty()) return std::tmpfile();
  return fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

// One read of the text in one format; *report gets the outcome.
lp_model* attempt(const std::string& text, file_format format, read_report* report) {
  const format_reader& reader = reader_of(format);
  report->format = format;
  report->status = 0;
  report->message.clear();
  report->line = 0;
  report->diagnostics.clear();
  if (reader.read == nullptr) {
    report->status = 1;
    report->message = std::string("this build has no reader for ") + reader.name;
    return nullptr;
  }
  error_capture capture;
  FILE* stream = text_stream(text);
  if (stream == nullptr) {
    report->status = 1;
    report->message = std::string("cannot open the text in memory: ") + std::strerror(errno);
    return nullptr;
  }
  lp_model* lp = nullptr;
  try {
    lp = reader.read(stream);
  } catch (const lp_error& e) {
    report->status = e.status();
    report->message = e.what();
    report->line = line_named(report->message);
  }
  if (!reader.closes_stream) std::fclose(stream);
  report->diagnostics = capture.take_diagnostics();
  return lp;
}

// The text of a stream up to its end; false on a read error.
bool read_all(FILE* input, std::string* text) {
  // A regular file tells its size: room for all of it at once, so the text
  // is not copied again and again as it grows. The size is a hint only.
  struct stat info;
  const int descriptor = fileno(input);
  if (descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size > 0 && static_cast<unsigned long long>(info.st_size) < text->max_size())
    try {
      text->reserve(static_cast<std::size_t>(info.st_size) + 1);
    } catch (const std::exception&) {
      // No room at once: the text grows as it comes, as for a pipe.
    }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, input)) != 0) text->append(buffer, got);
  return !std::ferror(input);
}

// --- Detection ---------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Calls f(line, number) for each line of the text (without its '\n');
// stops when f returns false.
template <class F>
void for_each_line(std::string_view text, F f) {
  int number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!f(text.substr(at, end - at), ++number)) return;
    at = end + 1;
  }
}

std::string_view first_word(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) start++;
  std::size_t end = start;
  while (end < line.size() && !is_blank(line[end])) end++;
  return line.substr(start, end - start);
}

bool blank_line(std::string_view line) {
  for (char c : line)
    if (!is_blank(c)) return false;
  return true;
}

bool same_word(std::string_view a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t k = 0; k < n; k++)
    if ((a[k] | 0x20) != (b[k] | 0x20)) return false;
  return true;
}

constexpr const char* kMpsHeaders[] = {"NAME", "ROWS", "OBJSENSE"};
constexpr const char* kSenseWords[] = {"maximize", "maximise", "maximum", "max",
                                       "minimize", "minimise", "minimum", "min"};

// The family the text belongs to, by its first significant line.
file_format family_of(std::string_view text) {
  file_format found = file_format::lp_text;
  for_each_line(text, [&](std::string_view line, int) {
    if (blank_line(line) || line[0] == '*') return true;
    std::size_t k = 0;
    while (k < line.size() && is_blank(line[k])) k++;
    if (line[k] == '\\') {
      found = file_format::common_lp;
      return false;
    }
    const std::string_view word = first_word(line);
    if (k == 0)
      for (const char* header : kMpsHeaders)
        if (word == header) found = file_format::fixed_mps;
    if (found == file_format::lp_text)
      for (const char* sense : kSenseWords)
        if (same_word(word, sense)) found = file_format::common_lp;
    return false;
  });
  return found;
}

// Where each column window of a fixed MPS data line begins (0-based), and
// the column after the last one.
constexpr std::size_t kWindowStarts[] = {4, 14, 24, 39, 49};
constexpr std::size_t kWindowsEnd = 64;
constexpr const char* kFreeOnlyBounds[] = {"UI", "LI", "BV"};

// What in the text shows free MPS, or "" when nothing does.
std::string free_mps_sign(std::string_view text) {
  std::string sign;
  std::string_view section;
  for_each_line(text, [&](std::string_view line, int number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '*') return true;
    const std::string at = " on line " + std::to_string(number);
    if (line[0] != ' ' && line[0] != '\t') {
      section = first_word(line);
      if (section == "OBJSENSE") sign = "an OBJSENSE section" + at;
      return sign.empty();
    }
    if (blank_line(line)) return true;
    if (section == "BOUNDS")
      for (const char* type : kFreeOnlyBounds)
        if (first_word(line) == type) sign = std::string("a bound of type ") + type + at;
    for (std::size_t start : kWindowStarts)
      if (line.size() > start && !is_blank(line[start - 1]) && !is_blank(line[start]))
        sign = "text across the column windows" + at;
    for (std::size_t k = kWindowsEnd; k < line.size() && sign.empty(); k++)
      if (!is_blank(line[k])) sign = "text beyond column 64" + at;
    if (section == "COLUMNS" || section == "RHS" || section == "RANGES")
      for (std::size_t k = 1; k < 4 && k < line.size(); k++)
        if (!is_blank(line[k])) sign = "text in the first column window" + at;
    return sign.empty();
  });
  return sign;
}

}  // namespace

const char* file_format_name(file_format format) {
  return format == file_format::detect ? "detect" : reader_of(format).name;
}

lp_model* try_read_mps(FILE* input, short debug, std::string* message) {
  lp_model* lp = nullptr;
  try_call([&] { lp = read_mps(input, debug); }, message);
  return lp;
}

lp_model* try_read_free_mps(FILE* input, short debug, std::string* message) {
  lp_model* lp = nullptr;
  try_call([&] { lp = read_free_mps(input, debug); }, message);
  return lp;
}

lp_model* try_read_lp_file(FILE* input, short verbose, const char* lp_name,
                           std::string* message) {
  lp_model* lp = nullptr;
  try_call([&] { lp = read_lp_file(input, verbose, lp_name); }, message);
  return lp;
}

lp_model* read_model(FILE* input, file_format format, read_report* report) {
  *report = read_report();
  std::string text;
  if (!read_all(input, &text)) {
    report->format = format;
    report->status = 1;
    report->message = std::string("cannot read the model: ") + std::strerror(errno);
    return nullptr;
  }
  if (format != file_format::detect) return attempt(text, format, report);

  // The two formats of the family, in the order to try them, then the
  // other family's (a text whose first word misled the guess).
  file_format order[4];
  std::string reason;
  switch (family_of(text)) {
    case file_format::fixed_mps:
      reason = free_mps_sign(text);
      order[0] = reason.empty() ? file_format::fixed_mps : file_format::free_mps;
      order[1] = reason.empty() ? file_format::free_mps : file_format::fixed_mps;
      order[2] = file_format::lp_text;
      order[3] = file_format::common_lp;
      break;
    case file_format::common_lp:
      order[0] = file_format::common_lp;
      order[1] = file_format::lp_text;
      order[2] = file_format::fixed_mps;
      order[3] = file_format::free_mps;
      break;
    default:
      order[0] = file_format::lp_text;
      order[1] = file_format::common_lp;
      order[2] = file_format::fixed_mps;
      order[3] = file_format::free_mps;
      break;
  }
  lp_model* lp = attempt(text, order[0], report);
  for (int k = 1; k < 4 && lp == nullptr; k++) {
    read_report next;
    lp = attempt(text, order[k], &next);
    if (lp != nullptr) {
      reason = std::string("the ") + file_format_name(order[0]) + " read failed: " +
               report->message;
      *report = next;
    }
  }
  report->guessed = true;
  if (lp != nullptr) {
    report->note = std::string("note: read as ") + file_format_name(report->format) +
                   ", found from the content";
    if (!reason.empty()) report->note += " (" + reason + ")";
  }
  return lp;
}
