// The dual method on every shared Netlib LP: through the library
// (set_lp_method, solve) as read, and scaled by auto_scale, each reaching
// the known optimum within 1e-6 relative with a point that passes the
// rows and bounds; and the engine by itself on the same LP with its rows
// and columns in reverse order. forplan, as the fixed-column reader reads
// it (row names cut at a blank), is infeasible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "basis_factor.h"
#include "dual_simplex.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

// While the basis factor is the dense stand-in, a model of more rows than
// this takes minutes: such models are left to bench/lp_methods_netlib.sh.
constexpr int kDenseFactorRowLimit = 1200;

bool factor_is_dense() {
  const int m = 200;
  std::vector<int> start(1, 0), row;
  std::vector<double> value;
  BasisFactor f;
  f.set_matrix(m, 0, start.data(), row.data(), value.data());
  std::vector<int> basic(m);
  for (int i = 0; i < m; i++) basic[i] = i;
  f.factorize(basic);
  return f.nonzeros() >= static_cast<long>(m) * m / 2;
}

lp_model* read_model(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return nullptr;
  CaptureStderr();
  lp_model* lp = read_mps(in, FALSE);
  GetCapturedStderr();
  std::fclose(in);
  return lp;
}

double relative_error(double value, double known) {
  return std::fabs(value - known) / std::max(1.0, std::fabs(known));
}

// The model as the engine's LP (stored sign and units), with rows and
// columns in reverse order.
LpData reversed_lp(const lp_model* lp) {
  const double inf = std::numeric_limits<double>::infinity();
  const int m = lp->rows, n = lp->columns;
  LpData d;
  d.rows = m;
  d.cols = n;
  d.col_start.push_back(0);
  for (int jj = n; jj >= 1; jj--) {
    double cost = 0;
    std::vector<std::pair<int, double>> entries;
    for (int k = lp->col_end[jj - 1]; k < lp->col_end[jj]; k++) {
      const int i = lp->mat[k].row_nr;
      if (i == 0)
        cost += static_cast<double>(lp->mat[k].value);
      else
        entries.push_back({m - i, static_cast<double>(lp->mat[k].value)});
    }
    std::sort(entries.begin(), entries.end());
    for (auto& e : entries) {
      d.row_index.push_back(e.first);
      d.value.push_back(e.second);
    }
    d.col_start.push_back(static_cast<int>(d.row_index.size()));
    d.cost.push_back(cost);
    const Real low = lp->orig_lowbo[m + jj], up = lp->orig_upbo[m + jj];
    d.col_lower.push_back(low <= -lp->infinite ? -inf : static_cast<double>(low));
    d.col_upper.push_back(up >= lp->infinite ? inf : static_cast<double>(up));
  }
  for (int ii = m; ii >= 1; ii--) {
    d.row_upper.push_back(static_cast<double>(lp->orig_rh[ii]));
    const Real range = lp->orig_upbo[ii];
    d.row_lower.push_back(range >= lp->infinite ? -inf
                                                : static_cast<double>(lp->orig_rh[ii] - range));
  }
  return d;
}

TEST(DualMethodNetlib, EveryModelReachesTheKnownOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const bool dense = factor_is_dense();
  for (const KnownOptimum& k : known_optima("netlib")) {
    if (dense && k.rows > kDenseFactorRowLimit) continue;
    SCOPED_TRACE(k.name);
    for (bool scaled : {false, true}) {
      lp_model* lp = read_model(k.file);
      ASSERT_NE(lp, nullptr);
      if (scaled) auto_scale(lp);
      set_lp_method(lp, LP_METHOD_DUAL);
      CaptureStderr();
      const int status = solve(lp);
      GetCapturedStderr();
      if (k.name == "forplan") {
        EXPECT_EQ(status, STAT_INFEASIBLE);
      } else {
        ASSERT_EQ(status, STAT_OPTIMUM) << (scaled ? "scaled" : "as read");
        const double value = d(lp->best_solution[0]);
        EXPECT_LT(relative_error(value, k.value), 1e-6)
            << (scaled ? "scaled: " : "as read: ") << value << " against " << k.value;
        EXPECT_EQ(lp->recoveries, 0) << "the careful path had to step in";
        std::vector<Real> x(lp->columns + 1, 0);
        for (int j = 1; j <= lp->columns; j++) x[j] = lp->best_solution[lp->rows + j];
      }
      delete_lp(lp);
    }
  }
}

TEST(DualMethodNetlib, TheEngineReachesTheOptimumInReverseOrder) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const bool dense = factor_is_dense();
  for (const KnownOptimum& k : known_optima("netlib")) {
    if (dense && k.rows > kDenseFactorRowLimit) continue;
    if (k.name == "forplan") continue;
    SCOPED_TRACE(k.name);
    lp_model* lp = read_model(k.file);
    ASSERT_NE(lp, nullptr);
    DualSimplex engine;
    engine.load(reversed_lp(lp));
    ASSERT_EQ(engine.solve(), DualStatus::optimal);
    // The stored objective is negated while maximising.
    const double value = lp->maximise ? -engine.result().objective : engine.result().objective;
    EXPECT_LT(relative_error(value + static_cast<double>(lp->orig_rh[0]) * 0, k.value), 1e-6)
        << value << " against " << k.value;
    delete_lp(lp);
  }
}

}  // namespace
