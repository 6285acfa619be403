// Solving the shared LP models: wall time of read_mps + solve, simplex
// iterations, microseconds per iteration (of solve alone), the status and
// the agreement with the known optimum. Where glpsol is on the PATH its
// whole-process wall time on the same file (default options) is shown
// beside ours, as a yardstick, and a last line totals both over the models
// solved to status 0.
//
//   build/bin/solve_bench --benchmark_counters_tabular=true --benchmark_filter='afiro|sc105'
//
// SOLVE_BENCH_SET=baseline keeps the models that solver_baseline.tsv lists
// with status 0 (those the simplex method as specified solves);
// SOLVE_BENCH_PEER=0 leaves glpsol out (for timing this process whole).
//
// The counter recoveries says how many relaxations the recovery path
// solved again (0: the specified method alone). Should the solver ever end
// the process, the model is reported with status -1 instead of ending the
// benchmark.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tabmodel.h"

namespace {

const std::string kDataDir = TABMODEL_DATA_DIR;

struct Model {
  std::string name;
  double known;
};

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string(v) == value;
}

// Netlib models with status 0 in the baseline file.
std::set<std::string> baseline_solved() {
  std::set<std::string> names;
  std::ifstream in(kDataDir + "/solver_baseline.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string set, name, status;
    if (fields >> set >> name >> status && set == "netlib" && status == "0") names.insert(name);
  }
  return names;
}

std::vector<Model> lp_models() {
  const bool baseline_only = env_is("SOLVE_BENCH_SET", "baseline");
  const std::set<std::string> solved = baseline_only ? baseline_solved() : std::set<std::string>{};
  std::vector<Model> models;
  std::ifstream in(kDataDir + "/netlib/optima.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Model m;
    std::string rows, columns, nonzeros;
    if (!(fields >> m.name >> rows >> columns >> nonzeros >> m.known)) continue;
    if (!baseline_only || solved.count(m.name)) models.push_back(m);
  }
  return models;
}

struct FatalEnd : std::runtime_error {
  FatalEnd() : std::runtime_error("the solver ended the process") {}
};
[[noreturn]] void throw_instead(int) { throw FatalEnd(); }

bool have_glpsol() { return std::system("command -v glpsol >/dev/null 2>&1") == 0; }

// glpsol replaces its solution file rather than writing into it, so it
// gets a scratch file of its own (never a device such as /dev/null).
double glpsol_seconds(const std::string& path) {
  char scratch[] = "/tmp/solve_bench_glpsol_XXXXXX";
  const int fd = mkstemp(scratch);
  if (fd < 0) return -1;
  close(fd);
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "glpsol --mps '" + path + "' -o '" + scratch + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::remove(scratch);
  return status == 0 ? seconds : -1;
}

// Standard error is sent to /dev/null while a model is read and solved:
// the reader's notes and the rounding warnings would drown the table.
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

// Sums over the models solved to status 0, for the closing line.
struct Totals {
  int models = 0;
  double ours = 0;    // read_mps + solve
  double glpsol = 0;  // whole process
  int glpsol_models = 0;
};
Totals totals;

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Solve(benchmark::State& state, const Model& model, bool glpsol) {
  const std::string path = kDataDir + "/netlib/" + model.name + ".mps";
  int status = 0, iterations = 0, recoveries = 0;
  double value = 0, seconds = 0, solve_seconds = 0;
  for (auto _ : state) {
    QuietStderr quiet;
    const auto start = std::chrono::steady_clock::now();
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
      state.SkipWithError("model file missing");
      return;
    }
    lp_model* lp = read_mps(in, FALSE);
    std::fclose(in);
    set_exit_hook(throw_instead);
    const auto solve_start = std::chrono::steady_clock::now();
    try {
      status = solve(lp);
    } catch (const FatalEnd&) {
      status = -1;
    }
    solve_seconds = since(solve_start);
    seconds = since(start);
    set_exit_hook(nullptr);
    state.SetIterationTime(seconds);
    iterations = lp->iterations_total;
    recoveries = lp->recoveries;
    value = static_cast<double>(lp->best_solution[0]);
    delete_lp(lp);
  }
  state.counters["iterations"] = iterations;
  state.counters["solve_ms"] = 1e3 * solve_seconds;
  state.counters["us_per_iter"] = iterations > 0 ? 1e6 * solve_seconds / iterations : 0;
  state.counters["status"] = status;
  state.counters["recoveries"] = recoveries;
  // Agreement with the known optimum in decimal digits (-log10 of the
  // relative difference, 16 for an exact match); -1 when not solved.
  const double relative = std::fabs(value - model.known) / std::max(1.0, std::fabs(model.known));
  state.counters["digits"] = status == 0 ? -std::log10(std::max(relative, 1e-16)) : -1;
  const double peer = glpsol ? glpsol_seconds(path) : -1;
  if (glpsol) state.counters["glpsol_ms"] = 1e3 * peer;
  if (status == 0) {
    totals.models++;
    totals.ours += seconds;
    if (peer >= 0) {
      totals.glpsol += peer;
      totals.glpsol_models++;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool glpsol = !env_is("SOLVE_BENCH_PEER", "0") && have_glpsol();
  for (const Model& m : lp_models()) {
    benchmark::RegisterBenchmark(("solve/" + m.name).c_str(),
                                 [m, glpsol](benchmark::State& s) { BM_Solve(s, m, glpsol); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("total over %d models solved: read_mps + solve %.3f s", totals.models, totals.ours);
  if (totals.glpsol_models == totals.models && totals.models > 0)
    std::printf(", glpsol %.3f s, ratio %.3f", totals.glpsol, totals.ours / totals.glpsol);
  std::printf("\n");
  return 0;
}
