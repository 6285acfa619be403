// Input: the model formats and the model's stream, a file or standard
// input, gzip-compressed or not.
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tabsolve.h"

namespace tabsolve {

// Model formats. Without an option naming one, the format is found from
// the content; the suffix of the file name (after a ".gz") only says what
// the user expects, so that a format other than that one is announced.
// Standard input is expected to be LP text.

const model_format kFormats[] = {
    {"lp", ".lp", "read LP text", file_format::lp_text},
    {"mps", ".mps", "read fixed-column MPS", file_format::fixed_mps},
    {"free-mps", nullptr, "read free-format MPS", file_format::free_mps},
    {"common-lp", nullptr, "read the common LP dialect (Minimize, Subject To, Bounds, ... End)",
     file_format::common_lp},
};
const int kFormatCount = sizeof kFormats / sizeof kFormats[0];

lp_model* read_the_model(const options& o) {
  FILE* input = open_model(o.file);
  const file_format named = o.format >= 0 ? kFormats[o.format].format : file_format::detect;
  read_report report;
  lp_model* lp = read_model(input, named, &report);
  if (input != stdin) std::fclose(input);
  // The reader's warnings and notes, as it would have printed them.
  std::fputs(report.diagnostics.c_str(), stderr);
  const std::string label = std::strcmp(o.file, "-") == 0 ? "standard input" : o.file;
  if (lp == nullptr) {
    if (!report.message.empty()) std::fprintf(stderr, "%s\n", report.message.c_str());
    // Misuse of the library while building the model is the library's
    // fatal error, as in the converters.
    if (report.status < 0) terminate_process(-1);
    if (report.line > 0)
      fail(kExitUnreadable, "%s: could not read the model (%s, line %d)", label.c_str(),
           file_format_name(report.format), report.line);
    fail(kExitUnreadable, "%s: could not read the model (%s)", label.c_str(),
         file_format_name(report.format));
  }
  if (report.guessed && report.format != kFormats[o.expected_format].format)
    std::fprintf(stderr, "%s\n", report.note.c_str());
  // A fixed MPS file that stopped before its ENDATA line, such as a
  // download cut off, would be solved in part as if it were all.
  if (report.format == file_format::fixed_mps && !mps_endata_read())
    fail(kExitUnreadable, "the MPS file looks cut short: it ends before its ENDATA line");
  return lp;
}

// ---------------------------------------------------------------------------
// Input: a file or standard input, gzip-compressed or not

constexpr unsigned char kGzipMagic[2] = {0x1f, 0x8b};
constexpr std::size_t kChunk = 1 << 16;

FILE* temporary_file() {
  FILE* temp = std::tmpfile();
  if (temp == nullptr)
    fail(kExitUnreadable, "cannot create a temporary file: %s", std::strerror(errno));
  return temp;
}

void write_temp(FILE* temp, const unsigned char* data, std::size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, temp) != size)
    fail(kExitUnreadable, "cannot write a temporary file: %s", std::strerror(errno));
}

// Inflates the gzip stream (one member or several in a row) whose first
// bytes `head` were already read from `input` into a temporary file, and
// returns that file positioned at its start.
FILE* inflate_to_temp(FILE* input, const char* label, const unsigned char* head,
                      std::size_t head_size) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) fail(kExitUnreadable, "cannot start decompressing");
  FILE* temp = temporary_file();
  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::memcpy(in.data(), head, head_size);
  zs.next_in = in.data();
  zs.avail_in = static_cast<uInt>(head_size);
  bool member_done = false;
  bool output_full = false;  // zlib may hold more output without more input
  for (;;) {
    if (zs.avail_in == 0 && !output_full) {
      const std::size_t got = std::fread(in.data(), 1, in.size(), input);
      if (got == 0) break;
      zs.next_in = in.data();
      zs.avail_in = static_cast<uInt>(got);
    }
    if (member_done) {
      inflateReset(&zs);
      member_done = false;
    }
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const uInt before = zs.avail_in;
    const int result = inflate(&zs, Z_NO_FLUSH);
    const std::size_t produced = out.size() - zs.avail_out;
    const bool stuck =
        result == Z_BUF_ERROR && before > 0 && zs.avail_in == before && produced == 0;
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || stuck) {
      inflateEnd(&zs);
      fail(kExitUnreadable, "%s: corrupt compressed data", label);
    }
    write_temp(temp, out.data(), produced);
    member_done = result == Z_STREAM_END;
    output_full = !member_done && zs.avail_out == 0;
  }
  inflateEnd(&zs);
  if (std::ferror(input)) fail(kExitUnreadable, "cannot read %s: %s", label, std::strerror(errno));
  if (!member_done) fail(kExitUnreadable, "%s: compressed data end too early", label);
  std::rewind(temp);
  return temp;
}

// Copies the rest of `input`, after the bytes `head` already read, into a
// temporary file and returns it positioned at its start.
FILE* copy_to_temp(FILE* input, const char* label, const unsigned char* head,
                   std::size_t head_size) {
  FILE* temp = temporary_file();
  write_temp(temp, head, head_size);
  std::vector<unsigned char> buffer(kChunk);
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), input)) != 0)
    write_temp(temp, buffer.data(), got);
  if (std::ferror(input)) fail(kExitUnreadable, "cannot read %s: %s", label, std::strerror(errno));
  std::rewind(temp);
  return temp;
}

// Opens the model's stream: the file or standard input, decompressed when
// it starts with the gzip signature. Only the first byte is pushed back on
// plain input, so a pipe works as well as a file.
FILE* open_model(const char* path) {
  const bool is_stdin = std::strcmp(path, "-") == 0;
  std::string label = is_stdin ? std::string("standard input") : "'" + std::string(path) + "'";
  FILE* input = is_stdin ? stdin : std::fopen(path, "rb");
  if (input == nullptr)
    fail(kExitUnreadable, "cannot open %s: %s", label.c_str(), std::strerror(errno));
  struct stat info;
  if (fstat(fileno(input), &info) == 0 && S_ISDIR(info.st_mode))
    fail(kExitUnreadable, "cannot read %s: %s", label.c_str(), std::strerror(EISDIR));

  unsigned char head[2];
  std::size_t head_size = 0;
  int c = std::getc(input);
  if (c == EOF) {
    if (std::ferror(input))
      fail(kExitUnreadable, "cannot read %s: %s", label.c_str(), std::strerror(errno));
    return input;  // empty input: the reader decides what that means
  }
  head[head_size++] = static_cast<unsigned char>(c);
  if (c != kGzipMagic[0]) {
    std::ungetc(c, input);
    return input;
  }
  c = std::getc(input);
  if (c != EOF) head[head_size++] = static_cast<unsigned char>(c);
  FILE* result = head_size == 2 && c == kGzipMagic[1]
                     ? inflate_to_temp(input, label.c_str(), head, head_size)
                     : copy_to_temp(input, label.c_str(), head, head_size);
  if (!is_stdin) std::fclose(input);
  return result;
}

}  // namespace tabsolve
