// Sensitivity ranges on the shared Netlib models that the simplex method as
// specified solves (status 0 in solver_baseline.tsv):
// - BM_ranges: the time of compute_ranges after a solve, with the solve's
//   own time beside it (counter solve_ms) for the ratio;
// - BM_ranging_walk: the whole re-solve check of every range (each cost and
//   right-hand side moved just inside each end must keep the basis, just
//   outside must change it), for the models beyond the tests' 300 rows;
//   the counters count the re-solves and the items that broke the rule
//   (kept_outside, changed_inside: both 0 when every range holds).
//
//   build/bin/ranging_bench --benchmark_counters_tabular=true
//   --benchmark_filter='walk/(fit2d|bandm)'
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"

namespace {

const std::string kDataDir = TABMODEL_DATA_DIR;
// The walk re-solves up to four copies per item: larger models take minutes.
constexpr int kWalkRowLimit = 1000;

struct Model {
  std::string name;
  int rows;
};

std::vector<Model> baseline_models() {
  std::vector<std::string> solved;
  std::ifstream base(kDataDir + "/solver_baseline.tsv");
  std::string line;
  std::getline(base, line);
  while (std::getline(base, line)) {
    std::istringstream fields(line);
    std::string set, name, status;
    if (fields >> set >> name >> status && set == "netlib" && status == "0") solved.push_back(name);
  }
  std::vector<Model> models;
  std::ifstream in(kDataDir + "/netlib/optima.tsv");
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Model m;
    if (!(fields >> m.name >> m.rows)) continue;
    for (const std::string& s : solved)
      if (s == m.name) models.push_back(m);
  }
  return models;
}

lp_model* read_model(const std::string& name) {
  FILE* f = std::fopen((kDataDir + "/netlib/" + name + ".mps").c_str(), "rb");
  if (f == nullptr) return nullptr;
  lp_model* lp = read_mps(f, FALSE);
  std::fclose(f);
  return lp;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ranges(benchmark::State& state, const std::string& name) {
  lp_model* lp = read_model(name);
  if (lp == nullptr) {
    state.SkipWithError("model not found");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  if (solve(lp) != STAT_OPTIMUM) {
    state.SkipWithError("not solved");
    delete_lp(lp);
    return;
  }
  state.counters["solve_ms"] = 1000 * seconds_since(start);
  for (auto _ : state)
    if (compute_ranges(lp) != STAT_OPTIMUM) state.SkipWithError("no ranges");
  state.counters["rows"] = lp->rows;
  state.counters["columns"] = lp->columns;
  delete_lp(lp);
}

// The same basic variables, and the same bound for every nonbasic variable
// that can move.
bool same_basis(const lp_model* a, const lp_model* b) {
  for (int v = 1; v <= a->sum; v++) {
    if (a->basis[v] != b->basis[v]) return false;
    if (!a->basis[v] && a->orig_upbo[v] > a->orig_lowbo[v] && a->lower[v] != b->lower[v])
      return false;
  }
  return true;
}

// Solves a copy with column j's cost (cost) or row j's right-hand side set
// to value; TRUE when it ends optimal in lp's basis.
bool keeps_basis(lp_model* lp, bool cost, int j, Real value, long* resolves) {
  lp_model* copy = copy_lp(lp);
  if (cost)
    set_mat(copy, 0, j, value);
  else
    set_rh(copy, j, value);
  const bool kept = solve(copy) == STAT_OPTIMUM && same_basis(lp, copy);
  delete_lp(copy);
  ++*resolves;
  return kept;
}

void walk_item(lp_model* lp, bool cost, int j, long* resolves, long* kept_outside,
               long* changed_inside) {
  const item_range& r = cost ? lp->cost_ranges[j] : lp->rhs_ranges[j];
  Real value = cost ? mat_elm(lp, 0, j) : (lp->row_negated[j] ? -lp->orig_rh[j] : lp->orig_rh[j]);
  if (!cost && lp->scaling_active) value /= lp->scale[j];
  for (const range_end* end : {&r.lower, &r.upper}) {
    if (!(std::fabs(end->value) < lp->infinite)) continue;
    const Real toward = end == &r.lower ? -1 : 1;
    const Real width = std::fabs(end->value - value);
    if (width > 0 && !keeps_basis(lp, cost, j, value + toward * width * 0.999, resolves))
      ++*changed_inside;
    // A second, longer step for a small pivot that the solver's tolerances hide.
    bool changed = false;
    for (const double step : {1e-3, 1e-2}) {
      const Real out =
          end->value + toward * std::max(step * (1 + std::fabs(end->value)), 10 * step * width);
      if ((changed = !keeps_basis(lp, cost, j, out, resolves))) break;
    }
    if (!changed) ++*kept_outside;
  }
}

void BM_ranging_walk(benchmark::State& state, const std::string& name) {
  lp_model* lp = read_model(name);
  if (lp == nullptr) {
    state.SkipWithError("model not found");
    return;
  }
  if (solve(lp) != STAT_OPTIMUM || compute_ranges(lp) != STAT_OPTIMUM) {
    state.SkipWithError("not solved, or no ranges");
    delete_lp(lp);
    return;
  }
  long resolves = 0, kept_outside = 0, changed_inside = 0;
  for (auto _ : state) {
    resolves = kept_outside = changed_inside = 0;
    for (int j = 1; j <= lp->columns; j++)
      walk_item(lp, true, j, &resolves, &kept_outside, &changed_inside);
    for (int i = 1; i <= lp->rows; i++)
      walk_item(lp, false, i, &resolves, &kept_outside, &changed_inside);
  }
  state.counters["resolves"] = resolves;
  state.counters["kept_outside"] = kept_outside;
  state.counters["changed_inside"] = changed_inside;
  delete_lp(lp);
}

int register_models() {
  for (const Model& m : baseline_models()) {
    benchmark::RegisterBenchmark(("BM_ranges/" + m.name).c_str(), BM_ranges, m.name)
        ->Unit(benchmark::kMillisecond);
    if (m.rows <= kWalkRowLimit)
      benchmark::RegisterBenchmark(("BM_ranging_walk/" + m.name).c_str(), BM_ranging_walk, m.name)
          ->Unit(benchmark::kSecond)
          ->Iterations(1);
  }
  return 0;
}
const int registered = register_models();

}  // namespace

BENCHMARK_MAIN();
