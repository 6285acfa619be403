// The dual method's basis factor on bases of the shared Netlib models:
// time per factorisation, per ftran of a structural column, per btran of a
// unit vector (a row of the inverse, as the pivot row needs) and per update
// (ftran_entering and update together, the refactorisations the schedule
// asks for left out of the timing), and per pair of ftrans of a column and
// a row of the inverse, together and apart.
//
//   build/bin/basis_factor_bench --benchmark_counters_tabular=true --benchmark_filter='dfl001'
//
// The basis of a model comes from a crash: starting from the logicals,
// each structural column in turn enters in the place of a logical where
// its entry is large, through the factor's own updates. The counters give
// the rows, the structurals in the basis and the nonzeros of B and of its
// fresh factor. The bases named optimal-MODEL are the optimal bases the
// specified method finds (dfl001 left out: too slow to solve for a
// benchmark's set-up). The bases named randomM are random sparse ones of M rows
// with a nucleus that the Markowitz search has to work on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "basis_factor.h"
#include "tabmodel.h"

namespace {

const std::string kDataDir = TABMODEL_DATA_DIR;
const char* const kModels[] = {"sc205",  "scfxm3", "ship12l",  "stocfor2", "pilotnov", "greenbea",
                               "80bau3b", "fit2p", "d6cube",  "dfl001"};

struct Problem {
  int m = 0, n = 0;
  std::vector<int> start, row;
  std::vector<double> value;
  std::vector<int> basic;
  long basis_nonzeros = 0;
  int structurals = 0;
};

void load_column(const Problem& a, int v, SparseVector& x) {
  x.clear();
  if (v >= a.n) {
    x.add(v - a.n, 1.0);
    return;
  }
  for (int k = a.start[v]; k < a.start[v + 1]; k++) x.add(a.row[k], a.value[k]);
}

// The largest entry of x among the positions that hold logicals, if it is
// not small against x's largest.
int crash_position(const Problem& a, const SparseVector& x) {
  double biggest = 0.0, best_abs = 0.0;
  int best = -1;
  for (int k = 0; k < x.count; k++) {
    const int p = x.index[k];
    const double v = std::fabs(x.value[p]);
    biggest = std::max(biggest, v);
    if (a.basic[p] >= a.n && v > best_abs) best_abs = v, best = p;
  }
  return best_abs >= 0.01 * biggest && best_abs > 1e-7 ? best : -1;
}

// Reads the model (null when it is missing) and crashes a basis, or with
// `optimal` solves it and takes the optimal basis (null when not optimal).
std::unique_ptr<Problem> make_problem(const std::string& name, bool optimal) {
  FILE* in = std::fopen((kDataDir + "/netlib/" + name + ".mps").c_str(), "r");
  if (!in) return nullptr;
  lp_model* lp = read_mps(in, FALSE);
  std::fclose(in);
  if (!lp) return nullptr;
  auto a = std::make_unique<Problem>();
  a->m = lp->rows;
  a->n = lp->columns;
  a->start.push_back(0);
  for (int j = 1; j <= lp->columns; j++) {
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      if (lp->mat[k].row_nr == 0 || lp->mat[k].value == 0) continue;
      a->row.push_back(lp->mat[k].row_nr - 1);
      a->value.push_back(static_cast<double>(lp->mat[k].value));
    }
    a->start.push_back(static_cast<int>(a->row.size()));
  }
  a->basic.resize(a->m);
  for (int p = 0; p < a->m; p++) a->basic[p] = a->n + p;
  if (optimal) {
    if (solve(lp) != STAT_OPTIMUM) {
      delete_lp(lp);
      return nullptr;
    }
    for (int p = 0; p < a->m; p++) {  // variable v <= rows: logical of row v
      const int v = lp->bas[p + 1];
      a->basic[p] = v <= a->m ? a->n + v - 1 : v - a->m - 1;
    }
  }
  delete_lp(lp);
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  factor.factorize(a->basic);
  SparseVector x;
  x.resize(a->m);
  for (int j = 0; j < a->n && !optimal; j++) {
    load_column(*a, j, x);
    factor.ftran_entering(x);
    const int p = crash_position(*a, x);
    if (p < 0) continue;
    a->basic[p] = j;
    if (!factor.update(p, x.value[p]) || factor.refactor_advised()) factor.factorize(a->basic);
  }
  factor.factorize(a->basic);
  for (int v : a->basic) {
    a->structurals += v < a->n;
    a->basis_nonzeros += v < a->n ? a->start[v + 1] - a->start[v] : 1;
  }
  return a;
}

// A random basis of m rows with a real nucleus: columns of 1 to 5 entries
// in random rows (column p has one in row p, so the basis is regular), a
// tenth of the positions logicals; as many nonbasic columns again.
std::unique_ptr<Problem> random_problem(int m) {
  auto a = std::make_unique<Problem>();
  std::mt19937 gen(m);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  a->m = m;
  a->n = 2 * m;
  a->start.push_back(0);
  std::vector<char> used(m, 0);
  for (int j = 0; j < a->n; j++) {
    const int count = 1 + static_cast<int>(gen() % 5);
    const size_t begin = a->row.size();
    for (int t = 0; t < count; t++) {
      const int i = t == 0 && j < m ? j : static_cast<int>(gen() % m);
      if (used[i]) continue;
      used[i] = 1;
      a->row.push_back(i);
      a->value.push_back((gen() % 2 ? 1 : -1) * u(gen));
    }
    for (size_t k = begin; k < a->row.size(); k++) used[a->row[k]] = 0;
    a->start.push_back(static_cast<int>(a->row.size()));
  }
  a->basic.resize(m);
  for (int p = 0; p < m; p++) a->basic[p] = p % 10 == 0 ? a->n + p : p;
  for (int v : a->basic) {
    a->structurals += v < a->n;
    a->basis_nonzeros += v < a->n ? a->start[v + 1] - a->start[v] : 1;
  }
  return a;
}

const Problem* problem(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Problem>> cache;
  auto it = cache.find(name);
  if (it == cache.end() && name.rfind("random", 0) == 0)
    it = cache.emplace(name, random_problem(std::stoi(name.substr(6)))).first;
  if (it == cache.end() && name.rfind("optimal-", 0) == 0)
    it = cache.emplace(name, make_problem(name.substr(8), true)).first;
  if (it == cache.end()) it = cache.emplace(name, make_problem(name, false)).first;
  return it->second.get();
}

void set_counters(benchmark::State& state, const Problem& a, const BasisFactor& factor) {
  state.counters["rows"] = a.m;
  state.counters["structurals"] = a.structurals;
  state.counters["B_nz"] = static_cast<double>(a.basis_nonzeros);
  state.counters["LU_nz"] = static_cast<double>(factor.nonzeros());
}

void factorize_bench(benchmark::State& state, const std::string& name) {
  const Problem* a = problem(name);
  if (!a) {
    state.SkipWithError("model not found");
    return;
  }
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  std::vector<int> basic = a->basic;
  for (auto _ : state) {
    basic = a->basic;
    benchmark::DoNotOptimize(factor.factorize(basic));
  }
  set_counters(state, *a, factor);
}

void ftran_bench(benchmark::State& state, const std::string& name) {
  const Problem* a = problem(name);
  if (!a) {
    state.SkipWithError("model not found");
    return;
  }
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  std::vector<int> basic = a->basic;
  factor.factorize(basic);
  SparseVector x;
  x.resize(a->m);
  int j = 0;
  long nonzeros = 0, solves = 0;
  for (auto _ : state) {
    load_column(*a, j, x);
    factor.ftran(x);
    nonzeros += x.count;
    solves++;
    j = (j + 7919) % a->n;
  }
  set_counters(state, *a, factor);
  state.counters["result_nz"] = static_cast<double>(nonzeros) / std::max(1L, solves);
}

void btran_bench(benchmark::State& state, const std::string& name) {
  const Problem* a = problem(name);
  if (!a) {
    state.SkipWithError("model not found");
    return;
  }
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  std::vector<int> basic = a->basic;
  factor.factorize(basic);
  SparseVector y;
  y.resize(a->m);
  int p = 0;
  long nonzeros = 0, solves = 0;
  for (auto _ : state) {
    y.clear();
    y.add(p, 1.0);
    factor.btran(y);
    nonzeros += y.count;
    solves++;
    p = (p + 7919) % a->m;
  }
  set_counters(state, *a, factor);
  state.counters["result_nz"] = static_cast<double>(nonzeros) / std::max(1L, solves);
}

// The dual method's pair of solves per iteration: a structural column and
// a row of the inverse (the steepest-edge vector's right-hand side), in one
// call that shares the passes over the factor (`paired`) or in two.
void pair_bench(benchmark::State& state, const std::string& name, bool paired) {
  const Problem* a = problem(name);
  if (!a) {
    state.SkipWithError("model not found");
    return;
  }
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  std::vector<int> basic = a->basic;
  factor.factorize(basic);
  SparseVector x, rho, tau;
  x.resize(a->m);
  rho.resize(a->m);
  tau.resize(a->m);
  int j = 0, p = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rho.clear();
    rho.add(p, 1.0);
    factor.btran(rho);
    tau.clear();
    for (int k = 0; k < rho.count; k++) tau.add(rho.index[k], rho.value[rho.index[k]]);
    load_column(*a, j, x);
    state.ResumeTiming();
    if (paired) {
      factor.ftran_entering(x, tau);
    } else {
      factor.ftran_entering(x);
      factor.ftran(tau);
    }
    j = (j + 7919) % a->n;
    p = (p + 7919) % a->m;
  }
  set_counters(state, *a, factor);
}

// Random structural columns enter where their entry is largest; the
// factor is rebuilt when it advises so or refuses an update.
void update_bench(benchmark::State& state, const std::string& name) {
  const Problem* a = problem(name);
  if (!a) {
    state.SkipWithError("model not found");
    return;
  }
  BasisFactor factor;
  factor.set_matrix(a->m, a->n, a->start.data(), a->row.data(), a->value.data());
  std::vector<int> basic = a->basic;
  factor.factorize(basic);
  SparseVector x;
  x.resize(a->m);
  std::mt19937 gen(1);
  long refused = 0;
  for (auto _ : state) {
    const int j = static_cast<int>(gen() % a->n);
    load_column(*a, j, x);
    factor.ftran_entering(x);
    int best = -1;
    for (int k = 0; k < x.count; k++)
      if (best < 0 || std::fabs(x.value[x.index[k]]) > std::fabs(x.value[best])) best = x.index[k];
    if (best < 0) continue;
    const bool ok = factor.update(best, x.value[best]);
    basic[best] = j;
    if (!ok || factor.refactor_advised()) {
      state.PauseTiming();
      refused += !ok;
      factor.factorize(basic);
      state.ResumeTiming();
    }
  }
  set_counters(state, *a, factor);
  state.counters["refused"] = static_cast<double>(refused);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names(std::begin(kModels), std::end(kModels));
  for (const char* model : kModels)
    if (std::string(model) != "dfl001") names.push_back(std::string("optimal-") + model);
  for (const char* size : {"random1000", "random5000", "random20000"}) names.push_back(size);
  for (const std::string& name : names) {
    benchmark::RegisterBenchmark(("factorize/" + name).c_str(), factorize_bench, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ftran/" + name).c_str(), ftran_bench, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("btran/" + name).c_str(), btran_bench, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("update/" + name).c_str(), update_bench, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("pair/" + name).c_str(), pair_bench, name, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("apart/" + name).c_str(), pair_bench, name, false)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
