// tabsolve: reads a model (LP text, the common LP dialect, fixed or free MPS,
// any of them gzip-compressed), solves it and prints the answer.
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

#include <cstdio>
#include <cstring>
#include <new>

#include "alloc.h"
#include "tabsolve.h"

using namespace tabsolve;

namespace {

int run(int argc, char** argv) {
  const options o = parse_command_line(argc, argv);
  if (o.quiet)
    silence_stderr();
  else if (!o.verbose && !o.trace)
    start_warning_filter();

  lp_model* lp = read_the_model(o);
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
  if (o.write_free_mps != nullptr) write_model(lp, o.write_free_mps, write_free_mps);
  if (o.write_common_lp != nullptr) write_model(lp, o.write_common_lp, write_common_lp);
  if (o.print_model) print_lp(lp);
  const int status = o.parse_only ? 0 : solve_and_report(lp, o);
  finish_output(stdout, "standard output");
  finish_warning_filter();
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
