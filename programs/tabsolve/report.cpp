// The solve and its answer: the settings, the status line, the report and the exit status.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>

#include "tabsolve.h"

namespace tabsolve {

const char* reason_text(stop_reason reason) {
  switch (reason) {
    case stop_reason::time_limit:
      return "the time limit";
    case stop_reason::node_limit:
      return "the node limit";
    case stop_reason::interrupt:
      return "an interrupt";
    case stop_reason::gap:
      return "the gap limit";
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

void apply_solver_settings(lp_model* lp, const options& o) {
  if (o.epsilon > 0) lp->epsilon = o.epsilon;
  if (o.ceiling) lp->floor_first = FALSE;
  if (o.random_branching) lp->random_branching = TRUE;
  if (o.lp_relax)
    for (int j = 1; j <= lp->columns; j++) set_int(lp, j, FALSE);
  set_search(lp, o.search_given || has_integer_columns(lp) ? o.search : SEARCH_DEPTH_FIRST);
  set_lp_method(lp, o.lp_method);
  set_presolve(lp, o.presolve ? TRUE : FALSE);
  set_cuts(lp, o.cuts ? TRUE : FALSE);
  set_node_cuts(lp, o.node_cuts ? TRUE : FALSE);
  set_heuristics(lp, o.heuristics ? TRUE : FALSE);
  if (o.stop_at) {
    lp->stop_at_value = TRUE;
    lp->stop_value = o.stop_value;
  }
  if (o.cutoff_given) lp->cutoff = o.cutoff;
  if (o.trace) lp->trace_pivots = TRUE;
  lp->verbose = o.verbose && !o.quiet;
}

// --ranges: the ranges of the optimum just reported, or why there are none.
void print_ranges_report(lp_model* lp, const options& o) {
  if (compute_ranges(lp) != STAT_OPTIMUM)
    std::fprintf(stderr, "tabsolve: no ranges: the optimal basis did not pass its check\n");
  print_ranges(lp, o.digits);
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
  monitor.mip_gap = o.mip_gap;
  monitor.abs_gap = o.abs_gap;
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
    if (lp->search != SEARCH_BEST_BOUND) return;
    const bound_texts b = bound_and_gap(lp, monitor);
    std::printf("Best bound %s, gap %s\n", b.bound, b.gap);
  };
  int status = result;
  const char* word = nullptr;  // the solution file's status word
  switch (result) {
    case STAT_OPTIMUM:
      if (stopped_at_value) {
        std::printf("Stopped at a solution better than %.10g: best found, not proven optimal\n",
                    static_cast<double>(o.stop_value));
        print_bound();
        status = STAT_LIMIT_FEASIBLE;
        word = "stopped_feasible";
      } else {
        std::printf("Optimal solution\n");
      }
      print_solution_report(lp, o);
      if (o.ranges && !stopped_at_value) print_ranges_report(lp, o);
      break;
    case STAT_LIMIT_FEASIBLE:
      if (monitor.reason == stop_reason::gap) {
        const bound_texts b = bound_and_gap(lp, monitor);
        std::printf("Optimal solution within the gap (bound %s, gap %s)\n", b.bound, b.gap);
        status = STAT_OPTIMUM;
        word = "optimal_within_gap";
      } else {
        std::printf("Stopped by %s: best solution found, not proven optimal\n",
                    reason_text(monitor.reason));
        print_bound();
      }
      print_solution_report(lp, o);
      break;
    case STAT_LIMIT_NONE:
      std::printf("Stopped by %s: no feasible solution found\n", reason_text(monitor.reason));
      word = "stopped_none";
      print_bound();
      break;
    case STAT_WORSE:
    case STAT_INFEASIBLE:
      // With a cutoff, a search that finds nothing cannot tell infeasible
      // from "nothing better than the cutoff".
      std::printf(o.cutoff_given ? "No feasible solution better than the cutoff\n"
                                 : "This problem is infeasible\n");
      status = STAT_INFEASIBLE;
      word = "infeasible";
      break;
    case STAT_UNBOUNDED:
      std::printf("This problem is unbounded\n");
      word = "unbounded";
      break;
    default:
      // A search some of whose nodes nothing could solve proves nothing,
      // but its best point is still one the model's check accepted.
      if (lp->best_solution[0] != monitor.no_incumbent && has_integer_columns(lp)) {
        std::printf("Numerical failure: best solution found, not proven optimal\n");
        print_bound();
        print_solution_report(lp, o);
      } else {
        std::printf("Numerical failure: no solution found\n");
      }
      status = STAT_FAILED;
      word = "failed";
      break;
  }
  if (o.write_solution != nullptr) {
    const bool has_solution = status == STAT_OPTIMUM || status == STAT_LIMIT_FEASIBLE;
    if (word == nullptr) word = status == STAT_OPTIMUM ? "optimal" : "stopped_feasible";
    write_solution_file(lp, o.write_solution, word, status, has_solution);
  }
  return status;
}

}  // namespace tabsolve
