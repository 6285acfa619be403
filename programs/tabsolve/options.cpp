// The command line: options, their values, the help text and the model format.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tabsolve.h"

namespace tabsolve {

namespace {

// Turns the command line into an options value. parse_command_line walks the arguments once,
// splits each long option at its '=', and passes the name, the value and the following argument to
// apply_option, which searches the format table and then kOptions, whose entries convert the text
// and store it. A bad value ends the process in bad_usage, so the converters have no error result
// to hand back. Checks that span several options wait until the loop is over, because options may
// come in any order. The two tables also supply the option list of the help text.
bool ends_with(std::string_view text, std::string_view suffix) {
  // Keeps the unsigned subtraction below from wrapping: for "lp" and ".lp" it would be 2 - 3, a
  // huge index.
  if (text.size() < suffix.size()) return false;
  // Only `text` is lowered, so a suffix must be given in lower case: "MODEL.LP" matches ".lp", but
  // a suffix ".LP" would match nothing. The cast is needed because tolower is undefined for most
  // negative values, which a plain char of a non-ASCII name can have.
  for (std::size_t i = 0; i < suffix.size(); i++)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        suffix[i])
      return false;
  return true;
}

void usage_line(FILE* out) { std::fprintf(out, "Usage: tabsolve [OPTIONS] [FILE]\n"); }

// A bad command line: the message and the usage, status 64.
[[noreturn]] __attribute__((format(printf, 1, 2))) void bad_usage(const char* format, ...) {
  // Goes through vmessage rather than fail, which would end the process before the usage lines are
  // printed.
  va_list args;
  va_start(args, format);
  vmessage(format, args);
  va_end(args);
  usage_line(stderr);
  std::fprintf(stderr, "Try 'tabsolve --help' for the options and exit statuses.\n");
  terminate_process(kExitUsage);
}

// The whole text must be one number: strtod leaves `end` at the first character it cannot use, so
// "0.5x" is refused there, and an empty text by end == text. isfinite turns away "inf" and "nan",
// which strtod accepts, and "1e999", which overflows to infinity.
Real real_value(const char* option, const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value))
    bad_usage("option '--%s' needs a number, not '%s'", option, text);
  return value;
}

// Zero is refused too: poll_solve takes a time limit of 0 to mean that there is none.
Real positive_value(const char* option, const char* text) {
  const Real value = real_value(option, text);
  if (!(value > 0)) bad_usage("option '--%s' needs a positive number, not '%s'", option, text);
  return value;
}

// Zero is a real request here, to stop once incumbent and bound meet. A negative gap must not
// pass, since the tests for >= 0 in parse_command_line and poll_solve read it as no gap limit, and
// the option would be silently ignored.
Real nonnegative_value(const char* option, const char* text) {
  const Real value = real_value(option, text);
  if (value < 0) bad_usage("option '--%s' needs a number of at least 0, not '%s'", option, text);
  return value;
}

// No errno check is needed: a number too large for long comes back as LONG_MAX or LONG_MIN, both
// outside 1 to 17. The same range makes the narrowing to int lossless.
int digits_value(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 17)
    bad_usage("option '--digits' needs a whole number from 1 to 17, not '%s'", text);
  return static_cast<int>(value);
}

long count_value(const char* option, const char* text) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
  // make a good number look bad.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The upper end of 2000000000 still fits a 32-bit int, whose largest value is 2147483647.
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

// Has the signature of option_entry::apply, so the table names it directly. Names match exactly,
// case included, and when the option is repeated the last one wins.
void set_search_by_name(options& o, const char* text) {
  for (const search_name& s : kSearches)
    if (std::strcmp(text, s.name) == 0) {
      o.search = s.search;
      // Records that the user chose a search, which `search` alone cannot tell when the choice
      // equals the default.
      o.search_given = true;
      return;
    }
  bad_usage("option '--search' needs 'depth-first' or 'best-bound', not '%s'", text);
}

// The LP methods by their command-line names.
struct method_name {
  const char* name;
  short method;
};
constexpr method_name kMethods[] = {
    {"specified", LP_METHOD_SPECIFIED},
    {"dual", LP_METHOD_DUAL},
};

void set_method_by_name(options& o, const char* text) {
  for (const method_name& m : kMethods)
    if (std::strcmp(text, m.name) == 0) {
      o.lp_method = m.method;
      return;
    }
  bad_usage("option '--method' needs 'specified' or 'dual', not '%s'", text);
}

// The sign carries the sense: -1 minimises, +1 maximises, and 0 leaves the model's own sense alone
// in run(). Repeating the same option is harmless; only the opposite one is an error.
void set_sense(options& o, int sense) {
  if (o.sense != 0 && o.sense != sense) bad_usage("options '--min' and '--max' exclude each other");
  o.sense = sense;
}

// One row serves both the parser and the help text, so a new option needs nothing else here. The
// lambdas capture nothing, as a plain function pointer requires; a row whose converter reports
// errors therefore repeats its own name as a literal, and the two must be kept equal.
struct option_entry {
  const char* name;
  const char* value_name;  // nullptr for a switch
  const char* help;
  // `value` is nullptr for a switch and never for an option with a value, though it may be empty,
  // as in "--write-lp=". File names are stored as pointers into argv, not copied.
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
  {"search", "NAME", "best-bound (the default): best open bound first, or depth-first",
   set_search_by_name},
  {"method", "NAME", "dual (the default): the dual simplex, or specified: the classic simplex",
   set_method_by_name},
  {"no-presolve", nullptr, "no presolve before the best-bound search",
   [](options& o, const char*) { o.presolve = false; }},
  {"cuts", nullptr, "cut rounds at the root of the best-bound search (the default)",
   [](options& o, const char*) { o.cuts = true; }},
  {"no-cuts", nullptr, "no cut rounds before the best-bound search branches",
   [](options& o, const char*) { o.cuts = false; }},
  {"node-cuts", nullptr, "best-bound search: cuts at a few nodes too, not only at the root",
   [](options& o, const char*) { o.node_cuts = true; }},
  {"no-heuristics", nullptr, "best-bound search: no diving, feasibility pump or local search",
   [](options& o, const char*) { o.heuristics = false; }},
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
  {"mip-gap", "REL", "best-bound search: stop at a relative gap of REL (e.g. 0.01 for 1%)",
   [](options& o, const char* v) { o.mip_gap = nonnegative_value("mip-gap", v); }},
  {"abs-gap", "ABS", "best-bound search: stop at an absolute gap of ABS",
   [](options& o, const char* v) { o.abs_gap = nonnegative_value("abs-gap", v); }},
  {"lp-relax", nullptr, "ignore the integer marks: solve the LP relaxation",
   [](options& o, const char*) { o.lp_relax = true; }},
  {"constraints", nullptr, "print the constraint activities", [](options& o, const char*) { o.constraints = true; }},
  {"duals", nullptr, "print the dual values", [](options& o, const char*) { o.duals = true; }},
  {"ranges", nullptr, "print the cost and right-hand-side ranges of an LP optimum (see below)",
   [](options& o, const char*) { o.ranges = true; }},
  {"print-all", nullptr, "list every column (and row), not only the nonzero ones",
   [](options& o, const char*) { o.print_all = true; }},
  {"digits", "N", "print N significant digits (1 to 17, default 5)",
   [](options& o, const char* v) { o.digits = digits_value(v); }},
  {"write-solution", "FILE", "write status, rows and columns in full precision to FILE",
   [](options& o, const char* v) { o.write_solution = v; }},
  {"print-model", nullptr, "print the model as a table before solving",
   [](options& o, const char*) { o.print_model = true; }},
  {"trace", nullptr, "trace every pivot on standard error", [](options& o, const char*) { o.trace = true; }},
  {"verbose", nullptr, "sizes, timing and one line per node on standard error",
   [](options& o, const char*) { o.verbose = true; }},
  {"write-lp", "FILE", "write the model as LP text to FILE ('-': standard output)",
   [](options& o, const char* v) { o.write_lp = v; }},
  {"write-mps", "FILE", "write the model as fixed-column MPS to FILE ('-': standard output)",
   [](options& o, const char* v) { o.write_mps = v; }},
  {"write-free-mps", "FILE", "write the model as free-format MPS, no digit lost, to FILE",
   [](options& o, const char* v) { o.write_free_mps = v; }},
  {"write-common-lp", "FILE", "write the model in the common LP dialect to FILE ('-': standard output)",
   [](options& o, const char* v) { o.write_common_lp = v; }},
  {"parse-only", nullptr, "read (and write) the model, but do not solve it",
   [](options& o, const char*) { o.parse_only = true; }},
  {"quiet", nullptr, "nothing on standard error but errors", [](options& o, const char*) { o.quiet = true; }},
  {"progress", nullptr, "a progress line every second, even when standard error is no terminal",
   [](options& o, const char*) { o.progress = true; }},
};
// clang-format on

void print_help() {
  usage_line(stdout);
  // This text is itself the printf format, as is the longer one below, so a percent sign added to
  // either must be doubled. The help strings in the tables are arguments and need no such care.
  std::printf(
      "Solves the linear or mixed-integer program in FILE (standard input when FILE is '-'\n"
      "or absent) and prints a status line and the solution on standard output.\n"
      "The format (LP text, the common LP dialect, fixed or free MPS) is found from the\n"
      "content unless an option names it; a note says so when it is not the one the name\n"
      "(.lp, .mps, either with .gz) or, for standard input, LP text would suggest.\n"
      "gzip-compressed input is recognised by its contents.\n\nOptions:\n");
  // Pads the left part to 26 characters. The longest now, "  --write-common-lp FILE", takes 24; a
  // longer one would not be cut but would push its help text out of the column.
  auto line = [](const char* name, const char* value_name, const char* help) {
    std::string left = std::string("  --") + name;
    if (value_name != nullptr) left += std::string(" ") + value_name;
    std::printf("%-26s %s\n", left.c_str(), help);
  };
  for (int f = 0; f < kFormatCount; f++) line(kFormats[f].option, nullptr, kFormats[f].help);
  for (const option_entry& o : kOptions) line(o.name, o.value_name, o.help);
  // These two are handled in parse_command_line and stand in no table, so they are listed by hand.
  line("help", nullptr, "print this help and exit (also -h)");
  line("version", nullptr, "print the version and exit (also -V)");
  std::printf(
      "\nExit status:\n"
      "  0   optimal solution found (or, with --mip-gap or --abs-gap, one within the gap)\n"
      "  1   the model could not be read, or an output could not be written\n"
      "  2   infeasible, or no solution better than the cutoff\n"
      "  3   unbounded\n"
      "  4   numerical failure\n"
      "  6   stopped by a limit (or --stop-at, or Ctrl-C) with a feasible solution,\n"
      "      printed as the best found, not proven optimal\n"
      "  7   stopped by a limit (or Ctrl-C) without a feasible solution\n"
      "  64  bad command line\n"
      "  255 a fatal error inside the library (its message on standard error)\n"
      "\nCtrl-C once stops the solve like a limit; a second Ctrl-C ends at once.\n"
      "\nThe report lists the nonzero values only (--print-all: every one).\n"
      "The solution file of --write-solution has one item a line, fields separated by\n"
      "blanks, numbers in full precision ('inf', '-inf' for no bound), the name last:\n"
      "  tabsolve solution 1\n"
      "  status WORD EXIT_STATUS\n"
      "  objective VALUE\n"
      "  rows COUNT\n"
      "  row INDEX ACTIVITY LOWER UPPER DUAL STATUS NAME\n"
      "  columns COUNT\n"
      "  column INDEX VALUE LOWER UPPER REDUCED_COST STATUS NAME\n"
      "WORD: optimal, optimal_within_gap, stopped_feasible, stopped_none, infeasible,\n"
      "unbounded or failed (without a solution the file ends after the status line).\n"
      "STATUS: basic, lower, upper or fixed (the end a nonbasic item stands at), '-' for\n"
      "a model with integer columns.\n"
      "\n--ranges prints, after the solution, one line per column and then per row:\n"
      "  NAME VALUE LOWER UPPER ENTER-LOW LEAVE-LOW ENTER-UP LEAVE-UP\n"
      "VALUE is the objective coefficient (the right-hand side for a row); LOWER..UPPER the\n"
      "range over which the optimal basis stays optimal (feasible, for a row), the others\n"
      "fixed; \"-inf\" and \"inf\" for open ends. At each end, the variables that enter and\n"
      "leave the basis when the value moves past it (a row's name for its logical variable,\n"
      "\"-\" for none; the entering one named as leaving too when it only moves to its other\n"
      "bound). With integer columns, the ranges are those of the final LP: every integer\n"
      "column fixed at its value.\n");
}

// Finds the option `name` (without its dashes) and applies it; `value` is
// the text after '=', or nullptr; `next` the following argument.
// Returns whether `next` was used.
bool apply_option(options& o, std::string_view name, const char* value, const char* next) {
  for (int f = 0; f < kFormatCount; f++) {
    if (name != kFormats[f].option) continue;
    if (value != nullptr) bad_usage("option '--%s' takes no value", kFormats[f].option);
    // A negative format means none was named yet. "--mps --mps" passes, while "--mps --free-mps"
    // arrives with format 1 and f 2 and is refused.
    if (o.format >= 0 && o.format != f)
      bad_usage("options '--%s' and '--%s' exclude each other", kFormats[o.format].option,
                kFormats[f].option);
    // Stores the index into kFormats, with which read_the_model looks up the format, so the order
    // of that table is free but the index must stay in range.
    o.format = f;
    return false;
  }
  for (const option_entry& entry : kOptions) {
    if (name != entry.name) continue;
    if (entry.value_name == nullptr) {
      // "--quiet=1" is refused rather than taken as a plain "--quiet".
      if (value != nullptr) bad_usage("option '--%s' takes no value", entry.name);
      entry.apply(o, nullptr);
      return false;
    }
    // A value after '=' leaves `next` alone: in "--digits=7 model.lp" the file name is still there
    // for the caller's loop. An empty value is not nullptr and goes to the converter.
    if (value != nullptr) {
      entry.apply(o, value);
      return false;
    }
    if (next == nullptr) bad_usage("option '--%s' needs a value", entry.name);
    // `next` is taken even when it starts with a dash, which is what lets "--stop-at -5" work.
    entry.apply(o, next);
    return true;
  }
  // The name may be a view that stops at '=', with no terminator there, so the precision limits
  // what is printed: "--foo=3" is reported as '--foo'.
  bad_usage("unknown option '--%.*s'", static_cast<int>(name.size()), name.data());
}

}  // namespace

options parse_command_line(int argc, char** argv) {
  options o;
  bool file_given = false;
  bool options_ended = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    // A lone "-" is no option but the file name for standard input.
    const bool is_option = !options_ended && arg[0] == '-' && arg[1] != '\0';
    if (is_option && std::strcmp(arg, "--") == 0) {
      // From here on every argument is a file name, so "-- -x.lp" opens a file whose name starts
      // with a dash, and a second "--" is a name as well.
      options_ended = true;
      continue;
    }
    // The two short options stand for --help and --version.
    const bool short_help = is_option && std::strcmp(arg, "-h") == 0;
    const bool short_version = is_option && std::strcmp(arg, "-V") == 0;
    if (is_option && arg[1] != '-' && !short_help && !short_version)
      bad_usage("unknown option '%s'", arg);
    if (is_option) {
      // For "-h" and "-V" this points at the terminating zero, a valid empty view that the next
      // lines replace.
      std::string_view name(arg + 2);
      if (short_help) name = "help";
      if (short_version) name = "version";
      const char* value = nullptr;
      // The first '=' splits, so a value may hold others: "--write-lp=a=b.lp" gives the value
      // "a=b.lp".
      if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
        // For "--digits=7" eq is 6, counted after the dashes, so the value starts at arg + 9.
        value = arg + 2 + eq + 1;
        name = name.substr(0, eq);
      }
      // Acts at once: later arguments are not looked at, but an error in an earlier one has
      // already ended the process.
      if (name == "help" || name == "version") {
        if (value != nullptr)
          bad_usage("option '--%.*s' takes no value", static_cast<int>(name.size()), name.data());
        if (name == "help")
          print_help();
        else
          std::printf("tabsolve (tabmodel) %s\n", TABMODEL_VERSION);
        // Buffered output may fail only when flushed, so the check comes before the exit;
        // otherwise a full disk would still give status 0.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
          fail(kExitUnreadable, "error writing standard output: %s", std::strerror(errno));
        std::exit(0);
      }
      // Skips the following argument when the option took it as its value, so that it is not read
      // again as a file or an option.
      if (apply_option(o, name, value, i + 1 < argc ? argv[i + 1] : nullptr)) i++;
      continue;
    }
    if (file_given) bad_usage("only one model file, not '%s' after '%s'", arg, o.file);
    o.file = arg;
    file_given = true;
  }
  // Without a format option the content decides; the name's suffix only
  // says which format is expected, so that another one is announced.
  o.expected_format = kLpText;
  if (std::strcmp(o.file, "-") != 0) {
    std::string_view name(o.file);
    // The compression suffix goes first, so "model.mps.gz" is judged as "model.mps" and expects
    // fixed MPS. A name with no known suffix keeps LP text.
    if (ends_with(name, ".gz")) name.remove_suffix(3);
    for (int f = 0; f < kFormatCount; f++)
      if (kFormats[f].suffix != nullptr && ends_with(name, kFormats[f].suffix)) {
        o.expected_format = f;
        break;
      }
  }
  // Comes after the suffix search so that a named format overrides what the file name suggests.
  if (o.format >= 0) o.expected_format = o.format;
  // Tested after the loop because "--mip-gap 0.01" may come before the "--search" that decides
  // whether it is allowed.
  if ((o.mip_gap >= 0 || o.abs_gap >= 0) && o.search != SEARCH_BEST_BOUND)
    bad_usage("options '--mip-gap' and '--abs-gap' need the best-bound search");
  return o;
}

}  // namespace tabsolve
