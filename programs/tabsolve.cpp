// tabsolve: reads a model (LP text or fixed-column MPS, either possibly
// gzip-compressed), solves it and prints the answer.
//
// Standard output carries the answer: one status line, then the library's
// solution report. Everything else (errors, warnings, progress, timing)
// goes to standard error. The exit status tells the outcome:
//   0 optimum, 1 the model could not be read or an output could not be
//   written, 2 infeasible (or nothing better than the cutoff), 3 unbounded,
//   4 numerical failure, 6 stopped by a limit with a feasible solution,
//   7 stopped by a limit without one, 64 a bad command line, and 255 when
//   the library ends the process on a fatal error of its own.
//
// Limits, Ctrl-C and the progress line all work through the library's
// break-off hook, which the solver polls once per simplex iteration and at
// every branch-and-bound node. --search best-bound runs the library's
// best-bound search, whose progress line and stopped answer show its bound.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "tabmodel.h"

#ifndef TABMODEL_VERSION
#define TABMODEL_VERSION "unknown"
#endif

namespace {

// Exit statuses beyond the solve results.
constexpr int kExitUnreadable = 1;  // model not read, or an output not written
constexpr int kExitUsage = 64;      // bad command line

// ---------------------------------------------------------------------------
// Messages

// "tabsolve: " and the message, one line on standard error.
void vmessage(const char* format, va_list args) {
  std::fprintf(stderr, "tabsolve: ");
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

// The message, then the end of the process with `status`.
[[noreturn]] __attribute__((format(printf, 2, 3))) void fail(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vmessage(format, args);
  va_end(args);
  terminate_process(status);
}

// ---------------------------------------------------------------------------
// Model formats. The first one whose suffix ends the file name (after a
// ".gz") is read unless an option names a format; standard input is LP
// text. A format without a suffix is only chosen by its option.

lp_model* read_lp_text(FILE* input) {
  return read_lp_file(input, FALSE, "from_lp_file");  // closes the stream
}

// A read error looks like the end of the input to the reader: it would
// hand back part of the model as if it were all.
lp_model* read_mps_checked(FILE* input, lp_model* (*reader)(FILE*, short)) {
  lp_model* lp = reader(input, FALSE);
  if (std::ferror(input)) fail(kExitUnreadable, "cannot read the model: %s", std::strerror(errno));
  std::fclose(input);
  return lp;
}

lp_model* read_fixed_mps(FILE* input) { return read_mps_checked(input, read_mps); }
lp_model* read_free_format_mps(FILE* input) { return read_mps_checked(input, read_free_mps); }

struct model_format {
  const char* option;  // --lp, --mps, --free-mps
  const char* suffix;  // chosen by file name, or nullptr
  const char* help;
  lp_model* (*read)(FILE* input);  // reads and closes the stream
};

constexpr model_format kFormats[] = {
    {"lp", ".lp", "read LP text (the default for standard input)", read_lp_text},
    {"mps", ".mps", "read fixed-column MPS", read_fixed_mps},
    // free format is never guessed: a .mps name stays fixed-column
    {"free-mps", nullptr, "read free-format MPS", read_free_format_mps},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];
constexpr int kLpText = 0;

bool ends_with(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); i++)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        suffix[i])
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Command line

struct options {
  const char* file = "-";
  int format = -1;    // index into kFormats, -1 while none is given
  int sense = 0;      // +1 --max, -1 --min, 0 the model's own
  Real epsilon = -1;  // integer tolerance, < 0 for the default
  bool scale = false;
  bool ceiling = false;
  bool random_branching = false;
  short search = SEARCH_DEPTH_FIRST;
  bool stop_at = false;
  Real stop_value = 0;
  bool cutoff_given = false;
  Real cutoff = 0;
  double time_limit = 0;  // seconds, 0 for none
  long node_limit = 0;    // 0 for none
  bool constraints = false;
  bool duals = false;
  bool print_model = false;
  bool trace = false;
  bool verbose = false;
  const char* write_lp = nullptr;
  const char* write_mps = nullptr;
  bool parse_only = false;
  bool quiet = false;
  bool progress = false;
};

void usage_line(FILE* out) { std::fprintf(out, "Usage: tabsolve [OPTIONS] [FILE]\n"); }

// A bad command line: the message and the usage, status 64.
[[noreturn]] __attribute__((format(printf, 1, 2))) void bad_usage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vmessage(format, args);
  va_end(args);
  usage_line(stderr);
  std::fprintf(stderr, "Try 'tabsolve --help' for the options and exit statuses.\n");
  terminate_process(kExitUsage);
}

Real real_value(const char* option, const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value))
    bad_usage("option '--%s' needs a number, not '%s'", option, text);
  return value;
}

Real positive_value(const char* option, const char* text) {
  const Real value = real_value(option, text);
  if (!(value > 0)) bad_usage("option '--%s' needs a positive number, not '%s'", option, text);
  return value;
}

long count_value(const char* option, const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 1 || value > 2000000000L)
    bad_usage("option '--%s' needs a whole number of at least 1, not '%s'", option, text);
  return value;
}

// The searches by their command-line names.
struct search_name {
  const char* name;
  short search;
};
constexpr search_name kSearches[] = {
    {"depth-first", SEARCH_DEPTH_FIRST},
    {"best-bound", SEARCH_BEST_BOUND},
};

void set_search_by_name(options& o, const char* text) {
  for (const search_name& s : kSearches)
    if (std::strcmp(text, s.name) == 0) {
      o.search = s.search;
      return;
    }
  bad_usage("option '--search' needs 'depth-first' or 'best-bound', not '%s'", text);
}

void set_sense(options& o, int sense) {
  if (o.sense != 0 && o.sense != sense) bad_usage("options '--min' and '--max' exclude each other");
  o.sense = sense;
}

struct option_entry {
  const char* name;
  const char* value_name;  // nullptr for a switch
  const char* help;
  void (*apply)(options& o, const char* value);
};

// clang-format off
constexpr option_entry kOptions[] = {
  {"min", nullptr, "minimise, whatever the model says", [](options& o, const char*) { set_sense(o, -1); }},
  {"max", nullptr, "maximise, whatever the model says", [](options& o, const char*) { set_sense(o, +1); }},
  {"epsilon", "X", "integer tolerance (default 0.001)",
   [](options& o, const char* v) { o.epsilon = positive_value("epsilon", v); }},
  {"scale", nullptr, "scale the model before solving", [](options& o, const char*) { o.scale = true; }},
  {"ceiling", nullptr, "take the ceiling branch first", [](options& o, const char*) { o.ceiling = true; }},
  {"search", "NAME", "depth-first (the default), or best-bound: best open bound first",
   set_search_by_name},
  {"random-branching", nullptr, "branch on a fractional column drawn at random (depth-first only)",
   [](options& o, const char*) { o.random_branching = true; }},
  {"stop-at", "VALUE", "stop at the first integer solution better than VALUE",
   [](options& o, const char* v) { o.stop_at = true; o.stop_value = real_value("stop-at", v); }},
  {"cutoff", "VALUE", "accept only solutions better than VALUE",
   [](options& o, const char* v) { o.cutoff_given = true; o.cutoff = real_value("cutoff", v); }},
  {"time-limit", "SECONDS", "stop the solve after SECONDS seconds",
   [](options& o, const char* v) { o.time_limit = static_cast<double>(positive_value("time-limit", v)); }},
  {"node-limit", "N", "stop the search after N branch-and-bound nodes",
   [](options& o, const char* v) { o.node_limit = count_value("node-limit", v); }},
  {"constraints", nullptr, "print the constraint activities", [](options& o, const char*) { o.constraints = true; }},
  {"duals", nullptr, "print the dual values", [](options& o, const char*) { o.duals = true; }},
  {"print-model", nullptr, "print the model as a table before solving",
   [](options& o, const char*) { o.print_model = true; }},
  {"trace", nullptr, "trace every pivot on standard error", [](options& o, const char*) { o.trace = true; }},
  {"verbose", nullptr, "sizes, timing and one line per node on standard error",
   [](options& o, const char*) { o.verbose = true; }},
  {"write-lp", "FILE", "write the model as LP text to FILE ('-': standard output)",
   [](options& o, const char* v) { o.write_lp = v; }},
  {"write-mps", "FILE", "write the model as fixed-column MPS to FILE ('-': standard output)",
   [](options& o, const char* v) { o.write_mps = v; }},
  {"parse-only", nullptr, "read (and write) the model, but do not solve it",
   [](options& o, const char*) { o.parse_only = true; }},
  {"quiet", nullptr, "nothing on standard error but errors", [](options& o, const char*) { o.quiet = true; }},
  {"progress", nullptr, "a progress line every second, even when standard error is no terminal",
   [](options& o, const char*) { o.progress = true; }},
};
// clang-format on

void print_help() {
  usage_line(stdout);
  std::printf(
      "Solves the linear or mixed-integer program in FILE (standard input when FILE is '-'\n"
      "or absent) and prints a status line and the solution on standard output.\n"
      "The format follows the name (.lp, .mps, either with .gz) unless an option names it;\n"
      "gzip-compressed input is recognised by its contents.\n\nOptions:\n");
  auto line = [](const char* name, const char* value_name, const char* help) {
    std::string left = std::string("  --") + name;
    if (value_name != nullptr) left += std::string(" ") + value_name;
    std::printf("%-26s %s\n", left.c_str(), help);
  };
  for (const model_format& f : kFormats) line(f.option, nullptr, f.help);
  for (const option_entry& o : kOptions) line(o.name, o.value_name, o.help);
  line("help", nullptr, "print this help and exit");
  line("version", nullptr, "print the version and exit");
  std::printf(
      "\nExit status:\n"
      "  0   optimal solution found\n"
      "  1   the model could not be read, or an output could not be written\n"
      "  2   infeasible, or no solution better than the cutoff\n"
      "  3   unbounded\n"
      "  4   numerical failure\n"
      "  6   stopped by a limit (or --stop-at, or Ctrl-C) with a feasible solution,\n"
      "      printed as the best found, not proven optimal\n"
      "  7   stopped by a limit (or Ctrl-C) without a feasible solution\n"
      "  64  bad command line\n"
      "  255 a fatal error inside the library (its message on standard error)\n"
      "\nCtrl-C once stops the solve like a limit; a second Ctrl-C ends at once.\n");
}

// Finds the option `name` (without its dashes) and applies it; `value` is
// the text after '=', or nullptr; `next` the following argument.
// Returns whether `next` was used.
bool apply_option(options& o, std::string_view name, const char* value, const char* next) {
  for (int f = 0; f < kFormatCount; f++) {
    if (name != kFormats[f].option) continue;
    if (value != nullptr) bad_usage("option '--%s' takes no value", kFormats[f].option);
    if (o.format >= 0 && o.format != f)
      bad_usage("options '--%s' and '--%s' exclude each other", kFormats[o.format].option,
                kFormats[f].option);
    o.format = f;
    return false;
  }
  for (const option_entry& entry : kOptions) {
    if (name != entry.name) continue;
    if (entry.value_name == nullptr) {
      if (value != nullptr) bad_usage("option '--%s' takes no value", entry.name);
      entry.apply(o, nullptr);
      return false;
    }
    if (value != nullptr) {
      entry.apply(o, value);
      return false;
    }
    if (next == nullptr) bad_usage("option '--%s' needs a value", entry.name);
    entry.apply(o, next);
    return true;
  }
  bad_usage("unknown option '--%.*s'", static_cast<int>(name.size()), name.data());
}

options parse_command_line(int argc, char** argv) {
  options o;
  bool file_given = false;
  bool options_ended = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const bool is_option = !options_ended && arg[0] == '-' && arg[1] != '\0';
    if (is_option && std::strcmp(arg, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (is_option && arg[1] != '-') bad_usage("unknown option '%s'", arg);
    if (is_option) {
      std::string_view name(arg + 2);
      const char* value = nullptr;
      if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
        value = arg + 2 + eq + 1;
        name = name.substr(0, eq);
      }
      if (name == "help" || name == "version") {
        if (value != nullptr)
          bad_usage("option '--%.*s' takes no value", static_cast<int>(name.size()), name.data());
        if (name == "help")
          print_help();
        else
          std::printf("tabsolve (tabmodel) %s\n", TABMODEL_VERSION);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
          fail(kExitUnreadable, "error writing standard output: %s", std::strerror(errno));
        std::exit(0);
      }
      if (apply_option(o, name, value, i + 1 < argc ? argv[i + 1] : nullptr)) i++;
      continue;
    }
    if (file_given) bad_usage("only one model file, not '%s' after '%s'", arg, o.file);
    o.file = arg;
    file_given = true;
  }
  if (o.format < 0) {
    o.format = kLpText;
    if (std::strcmp(o.file, "-") != 0) {
      std::string_view name(o.file);
      if (ends_with(name, ".gz")) name.remove_suffix(3);
      int found = -1;
      for (int f = 0; f < kFormatCount && found < 0; f++)
        if (kFormats[f].suffix != nullptr && ends_with(name, kFormats[f].suffix)) found = f;
      if (found < 0)
        bad_usage(
            "cannot tell the format of '%s' from its name: give '--lp', '--mps' or '--free-mps'",
            o.file);
      o.format = found;
    }
  }
  return o;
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

// ---------------------------------------------------------------------------
// Output

// Flushes a finished output and reports a failed write.
void finish_output(FILE* out, const char* label) {
  if (std::fflush(out) != 0 || std::ferror(out))
    fail(kExitUnreadable, "error writing %s: %s", label, std::strerror(errno));
}

void write_model(lp_model* lp, const char* path, void (*writer)(lp_model*, FILE*)) {
  if (std::strcmp(path, "-") == 0) {
    writer(lp, stdout);  // checked with the rest of standard output
    return;
  }
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) fail(kExitUnreadable, "cannot write '%s': %s", path, std::strerror(errno));
  writer(lp, out);
  const std::string label = "'" + std::string(path) + "'";
  finish_output(out, label.c_str());
  if (std::fclose(out) != 0)
    fail(kExitUnreadable, "error writing %s: %s", label.c_str(), std::strerror(errno));
}

// --quiet: standard error goes to a temporary file while the model is read
// and solved, so the readers' and the solver's warnings do not show; when
// the process ends on an error, the file is copied to the real standard
// error so the message is not lost.
int quiet_saved_stderr = -1;
int quiet_capture = -1;

void replay_quiet_stderr(int /*status*/) {
  if (quiet_saved_stderr < 0) return;
  std::fflush(stderr);
  char buffer[4096];
  if (lseek(quiet_capture, 0, SEEK_SET) == 0) {
    ssize_t got;
    while ((got = read(quiet_capture, buffer, sizeof buffer)) > 0)
      if (write(quiet_saved_stderr, buffer, static_cast<std::size_t>(got)) != got) break;
  }
  dup2(quiet_saved_stderr, STDERR_FILENO);
  quiet_saved_stderr = -1;
}

void silence_stderr() {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  if (capture == nullptr || saved < 0) return;  // then warnings simply show
  quiet_capture = fileno(capture);
  quiet_saved_stderr = saved;
  dup2(quiet_capture, STDERR_FILENO);
  set_exit_hook(replay_quiet_stderr);
}

// ---------------------------------------------------------------------------
// The solve: limits, Ctrl-C and progress through the break-off hook

volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

// A first Ctrl-C asks the solve to stop; the handler then resets itself,
// so a second one ends the process at once. A Ctrl-C that the caller
// ignores stays ignored.
void catch_interrupt() {
  struct sigaction current;
  if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

// A monotonic clock cheap enough to read on every simplex iteration; its
// few milliseconds of resolution are plenty for limits in seconds.
double now_seconds() {
  timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

enum class stop_reason { none, time_limit, node_limit, interrupt };

struct solve_monitor {
  double start = 0;
  double time_limit = 0;  // 0: none
  long node_limit = 0;    // 0: none
  bool progress = false;
  double next_progress = 1;  // elapsed seconds of the next progress line
  Real no_incumbent = 0;     // Best_solution[0] while no solution has been found
  stop_reason reason = stop_reason::none;
};

// The incumbent's value, or "none" while there is none.
void incumbent_text(const lp_model* lp, const solve_monitor& m, char (&text)[32]) {
  const Real best = lp->best_solution[0];
  if (best == m.no_incumbent)
    std::snprintf(text, sizeof text, "none");
  else
    std::snprintf(text, sizeof text, "%.10g", static_cast<double>(best));
}

// The best-bound search's bound ("none" before the root is solved) and its
// gap to the incumbent ("none" without one).
struct bound_texts {
  char bound[32] = "none";
  char gap[32] = "none";
};

bound_texts bound_and_gap(const lp_model* lp, const solve_monitor& m) {
  bound_texts t;
  if (!(std::fabs(lp->best_bound) < lp->infinite)) return t;
  std::snprintf(t.bound, sizeof t.bound, "%.10g", static_cast<double>(lp->best_bound));
  if (lp->best_solution[0] != m.no_incumbent)
    std::snprintf(t.gap, sizeof t.gap, "%.2f%%", 100 * static_cast<double>(search_gap(lp)));
  return t;
}

void print_progress(lp_model* lp, const solve_monitor& m, double elapsed) {
  char best[32];
  incumbent_text(lp, m, best);
  const int iterations = lp->iterations_total + lp->iteration_count;
  if (lp->search == SEARCH_BEST_BOUND) {
    const bound_texts b = bound_and_gap(lp, m);
    std::fprintf(stderr,
                 "%6.0f s  iterations %10d  nodes %8d  open %8d  best %s  bound %s  gap %s\n",
                 elapsed, iterations, lp->nodes_solved, lp->nodes_open, best, b.bound, b.gap);
    return;
  }
  std::fprintf(stderr, "%6.0f s  iterations %10d  nodes %8d  depth %5d  best %s\n", elapsed,
               iterations, lp->nodes_solved, Level, best);
}

short poll_solve(lp_model* lp, void* data) {
  solve_monitor& m = *static_cast<solve_monitor*>(data);
  if (interrupted) {
    m.reason = stop_reason::interrupt;
    return TRUE;
  }
  // The hook is polled inside a node while the simplex driver is running
  // and between nodes otherwise: the limit of N nodes lets the N-th node
  // finish and stops before the next one starts.
  if (m.node_limit > 0 && (lp->nodes_solved > m.node_limit ||
                           (lp->nodes_solved == m.node_limit && Status != STAT_RUNNING))) {
    m.reason = stop_reason::node_limit;
    return TRUE;
  }
  if (m.time_limit > 0 || m.progress) {
    const double elapsed = now_seconds() - m.start;
    if (m.time_limit > 0 && elapsed >= m.time_limit) {
      m.reason = stop_reason::time_limit;
      return TRUE;
    }
    if (m.progress && elapsed >= m.next_progress) {
      print_progress(lp, m, elapsed);
      m.next_progress = std::floor(elapsed) + 1;
    }
  }
  return FALSE;
}

const char* reason_text(stop_reason reason) {
  switch (reason) {
    case stop_reason::time_limit:
      return "the time limit";
    case stop_reason::node_limit:
      return "the node limit";
    case stop_reason::interrupt:
      return "an interrupt";
    case stop_reason::none:
      break;
  }
  return "a limit";
}

bool has_integer_columns(const lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++)
    if (lp->must_be_int[lp->rows + j]) return true;
  return false;
}

// The constraint block of the solution report, in the report's own layout,
// for --constraints without --duals.
void print_constraint_values(const lp_model* lp) {
  std::printf("\nActual values of the constraints:\n");
  for (int i = 1; i <= lp->rows; i++) {
    const double value = static_cast<double>(lp->best_solution[i]);
    if (lp->has_names)
      std::printf("%-10s%16.5g\n", lp->row_names[i].c_str(), value);
    else
      std::printf("Row [%4d]  %16.5g\n", i, value);
  }
}

// The depth-first search accepts an integer column within the integer
// tolerance of an integer: a note says how far the answer's farthest one lies.
void note_non_integral(const lp_model* lp) {
  int worst = 0;
  double distance = 0;
  for (int j = 1; j <= lp->columns; j++) {
    if (!lp->must_be_int[lp->rows + j]) continue;
    const double x = static_cast<double>(lp->best_solution[lp->rows + j]);
    const double d = std::fabs(x - std::round(x));
    if (d > distance) {
      distance = d;
      worst = j;
    }
  }
  if (worst == 0) return;
  if (lp->has_names)
    std::fprintf(stderr, "note: integer column %s is %g from an integer (the farthest)\n",
                 lp->col_names[worst].c_str(), distance);
  else
    std::fprintf(stderr, "note: integer column %d is %g from an integer (the farthest)\n", worst,
                 distance);
}

void print_report(lp_model* lp, const options& o) {
  note_non_integral(lp);
  lp->verbose = o.constraints && o.duals;
  lp->show_duals = o.duals;
  print_solution(lp);
  if (o.constraints && !o.duals) print_constraint_values(lp);
}

void apply_solver_settings(lp_model* lp, const options& o) {
  if (o.epsilon > 0) lp->epsilon = o.epsilon;
  if (o.ceiling) lp->floor_first = FALSE;
  if (o.random_branching) lp->random_branching = TRUE;
  set_search(lp, o.search);
  if (o.stop_at) {
    lp->stop_at_value = TRUE;
    lp->stop_value = o.stop_value;
  }
  if (o.cutoff_given) lp->cutoff = o.cutoff;
  if (o.trace) lp->trace_pivots = TRUE;
  lp->verbose = o.verbose && !o.quiet;
}

// The incumbent value solve() starts from: the cutoff, an infinite one
// turned to the sense of optimisation.
Real starting_incumbent(const lp_model* lp) {
  if (lp->maximise && lp->cutoff == lp->infinite) return -lp->infinite;
  if (!lp->maximise && lp->cutoff == -lp->infinite) return lp->infinite;
  return lp->cutoff;
}

int solve_and_report(lp_model* lp, const options& o) {
  apply_solver_settings(lp, o);
  if (o.scale) auto_scale(lp);

  solve_monitor monitor;
  monitor.time_limit = o.time_limit;
  monitor.node_limit = o.node_limit;
  monitor.progress = !o.quiet && (o.progress || isatty(STDERR_FILENO));
  monitor.no_incumbent = starting_incumbent(lp);
  set_break_off(lp, poll_solve, &monitor);
  catch_interrupt();
  monitor.start = now_seconds();
  const int result = solve(lp);
  const double elapsed = now_seconds() - monitor.start;
  signal(SIGINT, SIG_DFL);
  set_break_off(lp, nullptr, nullptr);
  if (o.verbose && !o.quiet)
    std::fprintf(stderr, "solved in %.2f s: %d iterations, %d nodes, depth %d\n", elapsed,
                 lp->iterations_total, lp->nodes_solved, lp->depth_reached);

  // --stop-at breaks the search off inside the library without the hook;
  // only a model without integer columns is then known to be optimal.
  const bool stopped_at_value =
      result == STAT_OPTIMUM && o.stop_at && Break_bb && !lp->broken_off && has_integer_columns(lp);
  // A stopped best-bound search tells how far from optimal it may be.
  auto print_bound = [&] {
    if (o.search != SEARCH_BEST_BOUND) return;
    const bound_texts b = bound_and_gap(lp, monitor);
    std::printf("Best bound %s, gap %s\n", b.bound, b.gap);
  };
  int status = result;
  switch (result) {
    case STAT_OPTIMUM:
      if (stopped_at_value) {
        std::printf("Stopped at a solution better than %.10g: best found, not proven optimal\n",
                    static_cast<double>(o.stop_value));
        print_bound();
        status = STAT_LIMIT_FEASIBLE;
      } else {
        std::printf("Optimal solution\n");
      }
      print_report(lp, o);
      break;
    case STAT_LIMIT_FEASIBLE:
      std::printf("Stopped by %s: best solution found, not proven optimal\n",
                  reason_text(monitor.reason));
      print_bound();
      print_report(lp, o);
      break;
    case STAT_LIMIT_NONE:
      std::printf("Stopped by %s: no feasible solution found\n", reason_text(monitor.reason));
      print_bound();
      break;
    case STAT_WORSE:
    case STAT_INFEASIBLE:
      // With a cutoff, a search that finds nothing cannot tell infeasible
      // from "nothing better than the cutoff".
      std::printf(o.cutoff_given ? "No feasible solution better than the cutoff\n"
                                 : "This problem is infeasible\n");
      status = STAT_INFEASIBLE;
      break;
    case STAT_UNBOUNDED:
      std::printf("This problem is unbounded\n");
      break;
    default:
      // A search some of whose nodes nothing could solve proves nothing,
      // but its best point is still a checked feasible one.
      if (lp->best_solution[0] != monitor.no_incumbent && has_integer_columns(lp)) {
        std::printf("Numerical failure: best solution found, not proven optimal\n");
        print_bound();
        print_report(lp, o);
      } else {
        std::printf("Numerical failure: no solution found\n");
      }
      status = STAT_FAILED;
      break;
  }
  return status;
}

int run(int argc, char** argv) {
  const options o = parse_command_line(argc, argv);
  if (o.quiet) silence_stderr();

  const model_format& format = kFormats[o.format];
  lp_model* lp = format.read(open_model(o.file));
  if (lp == nullptr) fail(kExitUnreadable, "no model read from %s", o.file);
  if (o.sense > 0) set_maxim(lp);
  if (o.sense < 0) set_minim(lp);
  if (o.verbose && !o.quiet) {
    int integers = 0;
    for (int j = 1; j <= lp->columns; j++) integers += lp->must_be_int[lp->rows + j] != 0;
    std::fprintf(stderr, "%s: %d rows, %d columns (%d integer), %d nonzeros, %s\n",
                 lp->model_name.c_str(), lp->rows, lp->columns, integers, lp->non_zeros,
                 lp->maximise ? "maximising" : "minimising");
  }

  if (o.write_lp != nullptr) write_model(lp, o.write_lp, write_LP);
  if (o.write_mps != nullptr) write_model(lp, o.write_mps, write_MPS);
  if (o.print_model) print_lp(lp);
  const int status = o.parse_only ? 0 : solve_and_report(lp, o);
  finish_output(stdout, "standard output");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a pipe whose reader has gone then fails with "Broken pipe"
  // and is reported as a failed output, not a silent death by signal.
  signal(SIGPIPE, SIG_IGN);
  // Every allocation of the library reports its own failure; this only
  // catches one that slipped through, so that none ends in an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    alloc_failed("malloc");
  }
}
