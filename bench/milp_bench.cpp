// The two branch-and-bound searches on the shared MIPLIB models: per model
// the nodes, seconds (solve only, reading excluded) and objective of the
// best-bound search and of the depth-first one, each stopped through the
// break-off hook at a time limit so the benchmark ends, and the wall time
// of cbc on the same file (reading included) where it is installed, as a
// yardstick.
//
//   build/bin/milp_bench --benchmark_counters_tabular=true --benchmark_filter='p0033|lseu'
//   build/bin/milp_bench --limit=60 --no-depth-first --no-cbc
//   build/bin/milp_bench --limit=60 --no-depth-first --no-cbc --method=dual
//
// Counters: bb_* the best-bound search, df_* the depth-first one; *_st the
// solve status (0 optimum, 6 stopped with an incumbent, 7 stopped without,
// -1 the solver ended the process), *_ok 1 when the objective matches the
// known optimum (relative difference below 1e-6), bb_gap the best-bound
// search's remaining gap, *_rec the relaxations the recovery path solved
// again, cbc_s cbc's seconds (-1 when it failed or timed out).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tabmodel.h"

namespace {

const std::string kDataDir = TABMODEL_DATA_DIR;

struct Options {
  double limit = 60;  // seconds per search and model
  bool depth_first = true;
  bool cbc = true;
  short lp_method = LP_METHOD_SPECIFIED;  // --method=dual: the dual simplex solves every LP
};
Options options;

struct Model {
  std::string name;
  double known;
};

std::vector<Model> milp_models() {
  std::vector<Model> models;
  std::ifstream in(kDataDir + "/miplib3/optima.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Model m;
    std::string rows, columns, integers;
    if (fields >> m.name >> rows >> columns >> integers >> m.known) models.push_back(m);
  }
  return models;
}

struct FatalEnd : std::runtime_error {
  FatalEnd() : std::runtime_error("the solver ended the process") {}
};
[[noreturn]] void throw_instead(int) { throw FatalEnd(); }

bool have_cbc() { return std::system("command -v cbc >/dev/null 2>&1") == 0; }

// cbc's wall time on the model, killed after the time limit (then -1).
double cbc_seconds(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "timeout " + std::to_string(static_cast<int>(options.limit) + 5) +
                              " cbc '" + path + "' solve >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

// Standard error goes to /dev/null while a model is read and solved: the
// reader's notes and the rounding warnings would drown the table.
struct QuietStderr {
  int saved;
  QuietStderr() {
    std::fflush(stderr);
    saved = dup(2);
    FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 2);
    std::fclose(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }
};

using Clock = std::chrono::steady_clock;

short past_deadline(lp_model*, void* data) {
  return Clock::now() >= *static_cast<const Clock::time_point*>(data) ? TRUE : FALSE;
}

struct Outcome {
  int status = -1;
  int nodes = 0, recoveries = 0;
  double seconds = 0, objective = 0, gap = -1;
};

Outcome run(const std::string& path, short search) {
  Outcome out;
  QuietStderr quiet;
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return out;
  lp_model* lp = read_mps(in, FALSE);
  std::fclose(in);
  set_search(lp, search);
  set_lp_method(lp, options.lp_method);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.limit));
  set_break_off(lp, past_deadline, const_cast<Clock::time_point*>(&deadline));
  set_exit_hook(throw_instead);
  try {
    out.status = solve(lp);
  } catch (const FatalEnd&) {
    out.status = -1;
  }
  set_exit_hook(nullptr);
  out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  out.nodes = lp->nodes_solved;
  out.recoveries = lp->recoveries;
  out.objective = static_cast<double>(lp->best_solution[0]);
  if (search == SEARCH_BEST_BOUND) out.gap = static_cast<double>(search_gap(lp));
  delete_lp(lp);
  return out;
}

bool matches(const Outcome& o, double known) {
  if (o.status != STAT_OPTIMUM && o.status != STAT_LIMIT_FEASIBLE) return false;
  return std::fabs(o.objective - known) / std::max(1.0, std::fabs(known)) < 1e-6;
}

void BM_Milp(benchmark::State& state, const Model& model, bool cbc) {
  const std::string path = kDataDir + "/miplib3/" + model.name + ".mps";
  Outcome best, depth;
  for (auto _ : state) {
    best = run(path, SEARCH_BEST_BOUND);
    state.SetIterationTime(best.seconds);
    if (options.depth_first) depth = run(path, SEARCH_DEPTH_FIRST);
  }
  state.counters["bb_nodes"] = best.nodes;
  state.counters["bb_s"] = best.seconds;
  state.counters["bb_obj"] = best.objective;
  state.counters["bb_st"] = best.status;
  state.counters["bb_ok"] = matches(best, model.known);
  state.counters["bb_gap"] = best.gap;
  state.counters["bb_rec"] = best.recoveries;
  if (options.depth_first) {
    state.counters["df_nodes"] = depth.nodes;
    state.counters["df_s"] = depth.seconds;
    state.counters["df_obj"] = depth.objective;
    state.counters["df_st"] = depth.status;
    state.counters["df_ok"] = matches(depth, model.known);
    state.counters["df_rec"] = depth.recoveries;
  }
  if (cbc) state.counters["cbc_s"] = cbc_seconds(path);
}

// Takes this benchmark's own options out of argv.
void parse_options(int* argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; i++) {
    if (std::strncmp(argv[i], "--limit=", 8) == 0)
      options.limit = std::atof(argv[i] + 8);
    else if (std::strcmp(argv[i], "--no-depth-first") == 0)
      options.depth_first = false;
    else if (std::strcmp(argv[i], "--method=dual") == 0)
      options.lp_method = LP_METHOD_DUAL;
    else if (std::strcmp(argv[i], "--no-cbc") == 0)
      options.cbc = false;
    else
      argv[kept++] = argv[i];
  }
  *argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  parse_options(&argc, argv);
  const bool cbc = options.cbc && have_cbc();
  for (const Model& m : milp_models()) {
    benchmark::RegisterBenchmark(("milp/" + m.name).c_str(),
                                 [m, cbc](benchmark::State& s) { BM_Milp(s, m, cbc); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
