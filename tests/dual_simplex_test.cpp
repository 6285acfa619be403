// The dual method's engine on small hand-made LPs: optima with their duals
// and bases, degenerate, boxed, ranged and free-column cases, the
// certificates of infeasible and unbounded LPs, and a warm start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dual_simplex.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// An LP from dense rows.
LpData make_lp(const std::vector<std::vector<double>>& a, const std::vector<double>& cost,
               const std::vector<double>& col_lower, const std::vector<double>& col_upper,
               const std::vector<double>& row_lower, const std::vector<double>& row_upper) {
  LpData lp;
  lp.rows = static_cast<int>(a.size());
  lp.cols = static_cast<int>(cost.size());
  lp.col_start.push_back(0);
  for (int j = 0; j < lp.cols; j++) {
    for (int i = 0; i < lp.rows; i++)
      if (a[i][j] != 0) {
        lp.row_index.push_back(i);
        lp.value.push_back(a[i][j]);
      }
    lp.col_start.push_back(static_cast<int>(lp.row_index.size()));
  }
  lp.cost = cost;
  lp.col_lower = col_lower;
  lp.col_upper = col_upper;
  lp.row_lower = row_lower;
  lp.row_upper = row_upper;
  return lp;
}

// Optimality from first principles: the point within all bounds, d = c -
// A^T y, complementary signs, and the objective.
void expect_optimal(const LpData& lp, const DualResult& r, double objective) {
  ASSERT_EQ(r.status, DualStatus::optimal);
  EXPECT_NEAR(r.objective, objective, 1e-7 * (1 + std::fabs(objective)));
  const double tol = 1e-7;
  for (int j = 0; j < lp.cols; j++) {
    EXPECT_GE(r.col_value[j], lp.col_lower[j] - tol);
    EXPECT_LE(r.col_value[j], lp.col_upper[j] + tol);
    double d = lp.cost[j];
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      d -= lp.value[k] * r.row_dual[lp.row_index[k]];
    EXPECT_NEAR(d, r.reduced_cost[j], 1e-7);
    if (r.col_value[j] > lp.col_lower[j] + tol) { EXPECT_LE(d, tol) << "column " << j; }
    if (r.col_value[j] < lp.col_upper[j] - tol) { EXPECT_GE(d, -tol) << "column " << j; }
  }
  std::vector<double> act(lp.rows, 0.0);
  for (int j = 0; j < lp.cols; j++)
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      act[lp.row_index[k]] += lp.value[k] * r.col_value[j];
  for (int i = 0; i < lp.rows; i++) {
    EXPECT_NEAR(act[i], r.row_activity[i], 1e-7);
    EXPECT_GE(act[i], lp.row_lower[i] - tol);
    EXPECT_LE(act[i], lp.row_upper[i] + tol);
    if (act[i] > lp.row_lower[i] + tol) { EXPECT_LE(r.row_dual[i], tol) << "row " << i; }
    if (act[i] < lp.row_upper[i] - tol) { EXPECT_GE(r.row_dual[i], -tol) << "row " << i; }
  }
}

// The Farkas ray: the smallest y r - (A^T y) x over the boxes is positive.
void expect_farkas(const LpData& lp, const DualResult& r) {
  ASSERT_EQ(r.status, DualStatus::infeasible);
  ASSERT_EQ(static_cast<int>(r.farkas.size()), lp.rows);
  double least = 0;
  for (int i = 0; i < lp.rows; i++) {
    const double y = r.farkas[i];
    if (std::fabs(y) < 1e-12) continue;
    least += y > 0 ? y * lp.row_lower[i] : y * lp.row_upper[i];
  }
  for (int j = 0; j < lp.cols; j++) {
    double z = 0;
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      z += lp.value[k] * r.farkas[lp.row_index[k]];
    if (std::fabs(z) < 1e-12) continue;
    least -= z > 0 ? z * lp.col_upper[j] : z * lp.col_lower[j];
  }
  EXPECT_TRUE(least > 1e-9) << least;
}

void expect_ray(const LpData& lp, const DualResult& r) {
  ASSERT_EQ(r.status, DualStatus::unbounded);
  ASSERT_EQ(static_cast<int>(r.ray.size()), lp.cols);
  double cd = 0;
  std::vector<double> ad(lp.rows, 0.0);
  for (int j = 0; j < lp.cols; j++) {
    cd += lp.cost[j] * r.ray[j];
    if (lp.col_lower[j] > -inf) { EXPECT_GE(r.ray[j], -1e-9); }
    if (lp.col_upper[j] < inf) { EXPECT_LE(r.ray[j], 1e-9); }
    for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
      ad[lp.row_index[k]] += lp.value[k] * r.ray[j];
  }
  EXPECT_LT(cd, -1e-9);
  for (int i = 0; i < lp.rows; i++) {
    if (lp.row_lower[i] > -inf) { EXPECT_GE(ad[i], -1e-9); }
    if (lp.row_upper[i] < inf) { EXPECT_LE(ad[i], 1e-9); }
  }
}

struct OptimumCase {
  const char* name;
  LpData lp;
  double objective;
};

std::vector<OptimumCase> optimum_cases() {
  std::vector<OptimumCase> cases;
  // min -x - y, x + y <= 4, x + 3y <= 6, x <= 3: optimum -4 (a tie along an edge).
  cases.push_back({"textbook", make_lp({{1, 1}, {1, 3}}, {-1, -1}, {0, 0}, {3, inf}, {-inf, -inf}, {4, 6}), -4});
  // Degenerate: three rows through the optimum (0, 0) and more.
  cases.push_back({"degenerate",
                   make_lp({{1, -1}, {-1, 1}, {1, 1}, {2, 1}, {1, 2}}, {1, 2}, {0, 0}, {inf, inf},
                           {-inf, -inf, 0, 0, 0}, {0, 0, inf, inf, inf}),
                   0});
  // Boxed columns that must sit at their upper bounds, and an equality.
  cases.push_back({"boxed", make_lp({{1, 1, 1}}, {-3, -2, -1}, {0, 0, 0}, {1, 2, 3}, {4}, {4}), -3 - 4 - 1});
  // A ranged row 2 <= x - y <= 5 and a free column y.
  cases.push_back({"ranged free",
                   make_lp({{1, -1}, {0, 1}}, {-1, 1}, {0, -inf}, {10, inf}, {2, -3}, {5, inf}),
                   -10 + 5});
  // Free columns only, an equality system with a unique point.
  cases.push_back({"free columns",
                   make_lp({{1, 1}, {1, -1}}, {1, 1}, {-inf, -inf}, {inf, inf}, {2, 0}, {2, 0}), 2});
  // Columns with an upper bound only.
  cases.push_back({"upper only", make_lp({{1, 1}}, {1, 1}, {-inf, -inf}, {3, 4}, {-5}, {inf}), -5});
  // A maximisation of a transportation problem as a minimisation.
  cases.push_back({"transport",
                   make_lp({{1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {4, 6, 5, 3},
                           {0, 0, 0, 0}, {inf, inf, inf, inf}, {-inf, -inf, 3, 5}, {4, 4, inf, inf}),
                   4 * 3 + 6 * 1 + 3 * 4});
  return cases;
}

TEST(DualSimplex, ReachesTheOptimumOfHandMadeCases) {
  for (const OptimumCase& c : optimum_cases()) {
    SCOPED_TRACE(c.name);
    for (bool scale : {false, true})
      for (DualPricing pricing : {DualPricing::steepest_edge, DualPricing::devex}) {
        DualSimplex s;
        s.load(c.lp, scale);
        DualOptions options;
        options.pricing = pricing;
        s.solve(options);
        expect_optimal(c.lp, s.result(), c.objective);
      }
  }
}

TEST(DualSimplex, ProvesInfeasibilityWithAFarkasRay) {
  // x + y >= 5 with x, y <= 2; and x - y = 1, x - y = 2 (two equalities).
  const LpData cases[] = {
      make_lp({{1, 1}}, {1, 1}, {0, 0}, {2, 2}, {5}, {inf}),
      make_lp({{1, -1}, {1, -1}}, {0, 1}, {-inf, 0}, {inf, inf}, {1, 2}, {1, 2}),
      make_lp({{1, 2, 1}, {1, 1, 0}}, {1, 1, 1}, {0, 0, 0}, {inf, inf, inf}, {-inf, 3}, {2, inf}),
  };
  for (const LpData& lp : cases) {
    DualSimplex s;
    s.load(lp);
    s.solve();
    expect_farkas(lp, s.result());
  }
}

TEST(DualSimplex, ProvesUnboundednessWithAPrimalRay) {
  const LpData cases[] = {
      make_lp({{1, -1}}, {-1, 0}, {0, 0}, {inf, inf}, {-inf}, {1}),
      make_lp({{1, 1}}, {1, 0}, {-inf, 0}, {inf, 3}, {-inf}, {2}),
      make_lp({{1, 1, 1}, {1, -1, 0}}, {-1, -1, 2}, {0, 0, 0}, {inf, inf, inf}, {0, 0}, {inf, 0}),
  };
  for (const LpData& lp : cases) {
    DualSimplex s;
    s.load(lp);
    s.solve();
    expect_ray(lp, s.result());
  }
}

// A random feasible, bounded LP: rows a x <= b with b = a x0 + slack for a
// point x0 within boxes.
LpData random_lp(int m, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
  std::vector<double> x0(n), lo(n, 0.0), up(n), cost(n), rl(m, -inf), ru(m);
  for (int j = 0; j < n; j++) {
    up[j] = 1 + 9 * (u(gen) + 1);
    x0[j] = up[j] * (u(gen) + 1) / 2;
    cost[j] = u(gen);
  }
  for (int i = 0; i < m; i++) {
    double ax = 0;
    for (int j = 0; j < n; j++)
      if (gen() % 3 == 0) {
        a[i][j] = u(gen);
        ax += a[i][j] * x0[j];
      }
    ru[i] = ax + (u(gen) + 1);
    if (i % 4 == 0) rl[i] = ax - 1;
  }
  return make_lp(a, cost, lo, up, rl, ru);
}

TEST(DualSimplex, WarmStartAfterABoundChangeAgreesWithAColdSolve) {
  const LpData lp = random_lp(40, 60, 7);
  DualSimplex warm;
  warm.load(lp);
  warm.solve();
  ASSERT_EQ(warm.result().status, DualStatus::optimal);
  const long cold_iterations = warm.result().iterations;
  // Tighten the upper bound of a column that the optimum uses.
  int col = 0;
  for (int j = 0; j < lp.cols; j++)
    if (warm.result().col_value[j] > 0.5) col = j;
  LpData changed = lp;
  changed.col_upper[col] = warm.result().col_value[col] / 2;
  warm.set_col_bounds(col, changed.col_lower[col], changed.col_upper[col]);
  warm.solve();
  DualSimplex cold;
  cold.load(changed);
  cold.solve();
  ASSERT_EQ(cold.result().status, DualStatus::optimal);
  expect_optimal(changed, warm.result(), cold.result().objective);
  EXPECT_LT(warm.result().iterations, cold_iterations / 2 + 2);
  // The final basis of one solve starts another at once.
  DualSimplex again;
  again.load(changed);
  ASSERT_TRUE(again.set_basis(warm.result().basis));
  again.solve();
  expect_optimal(changed, again.result(), cold.result().objective);
  EXPECT_LE(again.result().iterations, 2);
}

TEST(DualSimplex, SolvesRandomLpsAsTheirDualsProve) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    const LpData lp = random_lp(15 + seed, 20 + 2 * seed, seed);
    DualSimplex s;
    s.load(lp);
    s.solve();
    ASSERT_EQ(s.result().status, DualStatus::optimal);
    expect_optimal(lp, s.result(), s.result().objective);
    DualSimplex devex;
    devex.load(lp);
    DualOptions options;
    options.pricing = DualPricing::devex;
    devex.solve(options);
    expect_optimal(lp, devex.result(), s.result().objective);
  }
}

// Wide models (few rows, many boxed columns) take the pivot row's other
// ways: columns in order with the breakpoints screened on the way, bound
// flips past breakpoints the first pass left out, and a transportation
// problem's rows, which give the row long runs of zeros.
TEST(DualSimplex, SolvesWideLpsAsTheirDualsProve) {
  for (unsigned seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(seed);
    const LpData lp = random_lp(4 + seed % 5, 150 + 20 * seed, seed);
    for (DualPricing pricing : {DualPricing::steepest_edge, DualPricing::devex}) {
      DualSimplex s;
      s.load(lp);
      DualOptions options;
      options.pricing = pricing;
      s.solve(options);
      ASSERT_EQ(s.result().status, DualStatus::optimal);
      expect_optimal(lp, s.result(), s.result().objective);
    }
  }
  // A 40 x 40 transportation problem: supplies 1..40, each demand 20.5,
  // written as -2 x <= -41 so that, unscaled, each row holds one value other
  // than 1 (the pivot row's products fold it into rho).
  const int k = 40;
  std::vector<std::vector<double>> a(2 * k, std::vector<double>(k * k, 0.0));
  std::vector<double> cost(k * k), lo(k * k, 0.0), up(k * k, inf), rl(2 * k, -inf), ru(2 * k);
  std::mt19937 gen(5);
  for (int i = 0; i < k; i++)
    for (int j = 0; j < k; j++) {
      a[i][i * k + j] = 1;
      a[k + j][i * k + j] = -2;
      cost[i * k + j] = 1 + gen() % 100;
    }
  for (int i = 0; i < k; i++) {
    ru[i] = i + 1;
    ru[k + i] = -41;
  }
  const LpData transport = make_lp(a, cost, lo, up, rl, ru);
  double objective = 0;
  for (bool scale : {true, false}) {
    SCOPED_TRACE(scale);
    DualSimplex s;
    s.load(transport, scale);
    s.solve();
    ASSERT_EQ(s.result().status, DualStatus::optimal);
    if (scale) objective = s.result().objective;
    expect_optimal(transport, s.result(), objective);
  }
}

// Passing over the fixed columns (as the best-bound search's nodes do) must
// reach the optimum of the same LP, over a sequence of warm solves that fix
// more columns and free some again; only the fixed columns' reduced costs
// are left out (NaN).
TEST(DualSimplex, PassingOverFixedColumnsReachesTheSameOptimum) {
  int optimal_misses = 0;
  for (unsigned seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE(seed);
    LpData lp = random_lp(4 + seed % 7, seed % 2 ? 300 : 40, seed);
    std::mt19937 gen(seed);
    DualSimplex skipping;
    skipping.load(lp, seed % 3 != 0);
    DualOptions options;
    options.skip_fixed_columns = true;
    for (int round = 0; round < 4; round++) {
      SCOPED_TRACE(round);
      // Fix a share of the columns (at either bound or inside), and free a
      // few fixed before.
      for (int j = 0; j < lp.cols; j++) {
        const unsigned pick = gen() % 10;
        double lo = lp.col_lower[j], up = lp.col_upper[j];
        if (round > 0 && pick < 2) {
          lo = 0;
          up = 1 + j % 7;
        } else if (pick < 3u + round) {
          const double at = pick % 3 == 0 ? lo : pick % 3 == 1 ? up : (lo + up) / 2;
          lo = up = at;
        }
        lp.col_lower[j] = lo;
        lp.col_upper[j] = up;
        skipping.set_col_bounds(j, lo, up);
      }
      skipping.solve(options);
      DualSimplex plain;
      plain.load(lp);
      plain.solve();
      DualResult r = skipping.result();
      ASSERT_EQ(r.status, plain.result().status);
      if (r.status != DualStatus::optimal) {
        optimal_misses++;
        continue;
      }
      for (int j = 0; j < lp.cols; j++) {
        if (!std::isnan(r.reduced_cost[j])) continue;
        EXPECT_EQ(lp.col_lower[j], lp.col_upper[j]) << "column " << j;
        double d = lp.cost[j];
        for (int k = lp.col_start[j]; k < lp.col_start[j + 1]; k++)
          d -= lp.value[k] * r.row_dual[lp.row_index[k]];
        r.reduced_cost[j] = d;
      }
      expect_optimal(lp, r, plain.result().objective);
    }
  }
  EXPECT_LT(optimal_misses, 20);  // most rounds must have an optimum to compare
}

TEST(DualSimplex, RefusesABasisOfTheWrongSize) {
  const LpData lp = random_lp(5, 5, 3);
  DualSimplex s;
  s.load(lp);
  EXPECT_FALSE(s.set_basis(std::vector<VarStatus>(10, VarStatus::basic)));
  EXPECT_FALSE(s.set_basis(std::vector<VarStatus>(3, VarStatus::basic)));
}

}  // namespace
