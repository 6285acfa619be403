// The monitored solve: limits, Ctrl-C and the progress line, all through
// the library's break-off hook, which the solver polls once per simplex
// iteration and at every branch-and-bound node.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "tabsolve.h"

namespace tabsolve {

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

// The incumbent's value, or "none" while there is none.
void incumbent_text(const lp_model* lp, const solve_monitor& m, char (&text)[32]) {
  const Real best = lp->best_solution[0];
  if (best == m.no_incumbent)
    std::snprintf(text, sizeof text, "none");
  else
    std::snprintf(text, sizeof text, "%.10g", static_cast<double>(best));
}

// The bound is "none" before the root is solved, the gap "none" without an incumbent.
bound_texts bound_and_gap(const lp_model* lp, const solve_monitor& m) {
  bound_texts t;
  if (!(std::fabs(lp->best_bound) < lp->infinite)) return t;
  std::snprintf(t.bound, sizeof t.bound, "%.10g", static_cast<double>(lp->best_bound));
  if (lp->best_solution[0] != m.no_incumbent)
    std::snprintf(t.gap, sizeof t.gap, "%.2f%%", 100 * static_cast<double>(search_gap(lp)));
  return t;
}

void print_progress(lp_model* lp, solve_monitor& m, double elapsed) {
  char best[32];
  incumbent_text(lp, m, best);
  // The recovery path restarts the count of the relaxation it solves
  // again: the line shows the most seen so far.
  m.iterations_shown = std::max(m.iterations_shown, lp->iterations_total + lp->iteration_count);
  m.nodes_shown = std::max(m.nodes_shown, lp->nodes_solved);
  const int iterations = m.iterations_shown;
  if (lp->search == SEARCH_BEST_BOUND) {
    const bound_texts b = bound_and_gap(lp, m);
    std::fprintf(console(),
                 "%6.0f s  iterations %10d  nodes %8d  open %8d  best %s  bound %s  gap %s\n",
                 elapsed, iterations, m.nodes_shown, lp->nodes_open, best, b.bound, b.gap);
    return;
  }
  std::fprintf(console(), "%6.0f s  iterations %10d  nodes %8d  depth %5d  best %s\n", elapsed,
               iterations, m.nodes_shown, Level, best);
}

bool within_gap(const lp_model* lp, const solve_monitor& m) {
  if (lp->best_solution[0] == m.no_incumbent || !(std::fabs(lp->best_bound) < lp->infinite))
    return false;
  const Real gap = std::fabs(lp->best_solution[0] - lp->best_bound);
  return (m.abs_gap >= 0 && gap <= m.abs_gap) || (m.mip_gap >= 0 && search_gap(lp) <= m.mip_gap);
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
  if ((m.mip_gap >= 0 || m.abs_gap >= 0) && within_gap(lp, m)) {
    m.reason = stop_reason::gap;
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

}  // namespace tabsolve
