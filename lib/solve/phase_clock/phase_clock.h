// Where the best-bound search spends its time: a clock per phase (presolve,
// the root LP, the root's cut rounds, the primal heuristics), summed over
// one solve and shown with the verbose output, so that a slow model tells
// which phase to look at. The rest of the solve is the search itself.
#ifndef TABMODEL_PHASE_CLOCK_H
#define TABMODEL_PHASE_CLOCK_H

#include <chrono>

enum class SearchPhase { presolve, root_lp, cuts, heuristics, count };

// Clears every phase's time and starts the clock of the whole solve.
void reset_phase_clock();
// Seconds spent in the phase since the last reset.
double phase_seconds(SearchPhase phase);
// Seconds since the last reset.
double seconds_since_reset();
// The line "time: ..." of the verbose output, on standard error.
void report_phase_clock();

// Adds the time of its own lifetime to a phase.
class PhaseTimer {
 public:
  explicit PhaseTimer(SearchPhase phase);
  ~PhaseTimer();
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  SearchPhase phase_;
  std::chrono::steady_clock::time_point start_;
};

#endif  // TABMODEL_PHASE_CLOCK_H
