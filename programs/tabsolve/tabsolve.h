// tabsolve's parts, shared across its files: the exit statuses beyond the
// solve results, messages, the command line, input, output, the monitored
// solve and the report.
#ifndef TABSOLVE_TABSOLVE_H
#define TABSOLVE_TABSOLVE_H

#include <cstdarg>
#include <cstdio>

#include "tabmodel.h"

namespace tabsolve {

// Exit statuses beyond the solve results.
constexpr int kExitUnreadable = 1;  // model not read, or an output not written
constexpr int kExitUsage = 64;      // bad command line

// "tabsolve: " and the message, one line on standard error.
void vmessage(const char* format, va_list args);
// The message, then the end of the process with `status`.
[[noreturn]] __attribute__((format(printf, 2, 3))) void fail(int status, const char* format, ...);

// A model format: its option, the file-name suffix that chooses it, and its reader.
struct model_format {
  const char* option;  // --lp, --mps, --free-mps, --common-lp
  const char* suffix;  // the file-name suffix that makes it the expected format, or nullptr
  const char* help;
  file_format format;
};
extern const model_format kFormats[];
extern const int kFormatCount;
constexpr int kLpText = 0;  // index of LP text in kFormats

struct options {
  const char* file = "-";
  int format = -1;    // index into kFormats, -1 while none is given
  int expected_format = 0;  // the format the file's name suggests (LP text without one)
  int sense = 0;      // +1 --max, -1 --min, 0 the model's own
  Real epsilon = -1;  // integer tolerance, < 0 for the default
  bool scale = false;
  bool ceiling = false;
  bool random_branching = false;
  // tabsolve's own default: the best-bound search for a model with integer
  // columns; an LP is one node either way, left to the depth-first search
  // so that --method specified gives the classic simplex exactly.
  short search = SEARCH_BEST_BOUND;
  bool search_given = false;
  short lp_method = LP_METHOD_DUAL;  // tabsolve's own default; --method specified for the classic
  bool presolve = true;  // best-bound search: presolve a copy first
  bool cuts = true;      // best-bound search: cut rounds at the root
  bool node_cuts = false;  // best-bound search: cuts at a few nodes too
  bool heuristics = true;  // the best-bound search's primal heuristics
  bool stop_at = false;
  Real stop_value = 0;
  bool cutoff_given = false;
  Real cutoff = 0;
  double time_limit = 0;  // seconds, 0 for none
  long node_limit = 0;    // 0 for none
  bool constraints = false;
  bool duals = false;
  bool ranges = false;  // sensitivity ranges after the solution
  bool print_model = false;
  bool trace = false;
  bool verbose = false;
  const char* write_lp = nullptr;
  const char* write_mps = nullptr;
  const char* write_free_mps = nullptr;
  const char* write_common_lp = nullptr;
  bool parse_only = false;
  bool quiet = false;
  bool progress = false;
  bool print_all = false;  // every column and row in the report, zero or not
  int digits = 5;          // significant digits of the report's values
  const char* write_solution = nullptr;
  Real mip_gap = -1;  // stop at this relative gap (best-bound search), < 0 for none
  Real abs_gap = -1;  // stop at this absolute gap, < 0 for none
  bool lp_relax = false;  // integer marks ignored
};

// The options of the command line; prints --help or --version and exits,
// or ends with status 64 on a bad command line.
options parse_command_line(int argc, char** argv);

// Opens the model's stream (a file, or standard input for "-"),
// decompressed when it starts with the gzip signature.
FILE* open_model(const char* path);
// Reads the model in the format an option names, or the one its content
// shows; a read error is reported with the format and line, status 1.
lp_model* read_the_model(const options& o);

// Flushes a finished output and reports a failed write.
void finish_output(FILE* out, const char* label);
// Writes the model with `writer` to the file `path` ("-": standard output).
void write_model(lp_model* lp, const char* path, void (*writer)(lp_model*, FILE*));
// --quiet: standard error held back while reading and solving.
void silence_stderr();
// Every text on standard error once, repeats counted (warning_filter.cpp);
// finish prints the counts. console() is where tabsolve's own lines go
// meanwhile (progress), past the filter.
void start_warning_filter();
void finish_warning_filter();
FILE* console();

enum class stop_reason { none, time_limit, node_limit, interrupt, gap };

struct solve_monitor {
  double start = 0;
  double time_limit = 0;  // 0: none
  long node_limit = 0;    // 0: none
  Real mip_gap = -1;      // < 0: none
  Real abs_gap = -1;      // < 0: none
  bool progress = false;
  int iterations_shown = 0;  // the progress line's counters never go back
  int nodes_shown = 0;
  double next_progress = 1;  // elapsed seconds of the next progress line
  Real no_incumbent = 0;     // Best_solution[0] while no solution has been found
  stop_reason reason = stop_reason::none;
};

// Installs the Ctrl-C handler for the solve.
void catch_interrupt();
// A monotonic clock cheap enough to read on every simplex iteration.
double now_seconds();
// Whether the best-bound search's incumbent is within --mip-gap or
// --abs-gap of its bound.
bool within_gap(const lp_model* lp, const solve_monitor& m);
// The break-off hook: limits, Ctrl-C, the gap limits and the progress line.
short poll_solve(lp_model* lp, void* data);
// The best-bound search's bound and gap, as the progress line shows them.
struct bound_texts {
  char bound[32] = "none";
  char gap[32] = "none";
};
bound_texts bound_and_gap(const lp_model* lp, const solve_monitor& m);

// The solution report on standard output (the values of a solve that has a
// solution).
void print_solution_report(const lp_model* lp, const options& o);
// The solution file: status WORD and the exit status, and with a solution
// every row and column in full precision (layout in solution_output.cpp).
void write_solution_file(lp_model* lp, const char* path, const char* word, int exit_status,
                         bool has_solution);

// Solves the model with the options' settings, prints the status line and
// the report, and returns the exit status.
int solve_and_report(lp_model* lp, const options& o);

}  // namespace tabsolve

#endif  // TABSOLVE_TABSOLVE_H
