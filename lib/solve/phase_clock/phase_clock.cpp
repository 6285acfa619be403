/*
 * Each PhaseTimer adds its lifetime on the steady clock to its phase's slot, and the report takes
 * the search time as what the slots leave of the time since reset.
 */
#include "phase_clock.h"

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// The enumerator count serves only as the array's size.
double spent[static_cast<int>(SearchPhase::count)] = {};
Clock::time_point started = Clock::now();

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

void reset_phase_clock() {
  for (double& s : spent) s = 0;
  started = Clock::now();
}

double phase_seconds(SearchPhase phase) { return spent[static_cast<int>(phase)]; }

double seconds_since_reset() { return since(started); }

void report_phase_clock() {
  double rest = seconds_since_reset();
  // Timers that overlap count the same seconds twice, so rest can turn negative; it then prints as
  // 0.
  for (const double s : spent) rest -= s;
  std::fprintf(
      stderr,
      "time: presolve %.2f s, root LP %.2f s, cuts %.2f s, heuristics %.2f s, search %.2f s\n",
      phase_seconds(SearchPhase::presolve), phase_seconds(SearchPhase::root_lp),
      phase_seconds(SearchPhase::cuts), phase_seconds(SearchPhase::heuristics),
      rest > 0 ? rest : 0);
}

PhaseTimer::PhaseTimer(SearchPhase phase) : phase_(phase), start_(Clock::now()) {}

// Adding lets several timers of one phase sum up.
PhaseTimer::~PhaseTimer() { spent[static_cast<int>(phase_)] += since(start_); }
