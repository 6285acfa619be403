// Adding n columns of a few entries each to a model with a fixed set of
// rows: the time per column must stay flat as n doubles.
#include <benchmark/benchmark.h>

#include <vector>

#include "tabmodel.h"

namespace {

constexpr int kRows = 1000;
constexpr int kEntriesPerColumn = 4;

void BM_AddColumns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Real> column(kRows + 1, 0);
  for (auto _ : state) {
    lp_model* lp = make_lp(kRows, 0);
    for (int j = 1; j <= n; j++) {
      for (int k = 0; k < kEntriesPerColumn; k++) column[(j * 7 + k * 131) % (kRows + 1)] = 1 + k;
      add_column(lp, column.data());
      for (int k = 0; k < kEntriesPerColumn; k++) column[(j * 7 + k * 131) % (kRows + 1)] = 0;
    }
    benchmark::DoNotOptimize(lp->non_zeros);
    delete_lp(lp);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_column"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_AddColumns)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
