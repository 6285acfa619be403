// The cut separators: each must cut off the LP point it is given and keep
// every integer point of the rows (enumerated on small boxes).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "cuts.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct RowSpec {
  std::vector<std::pair<int, double>> terms;
  double lower, upper;
};

CutModel make_model(std::vector<double> lower, std::vector<double> upper, std::vector<char> integer,
                    const std::vector<RowSpec>& rows) {
  CutModel m;
  m.columns = static_cast<int>(lower.size());
  m.col_lower = std::move(lower);
  m.col_upper = std::move(upper);
  m.is_integer = std::move(integer);
  m.row_start.push_back(0);
  for (const RowSpec& r : rows) {
    for (auto [j, a] : r.terms) {
      m.row_index.push_back(j);
      m.row_value.push_back(a);
    }
    m.row_start.push_back(static_cast<int>(m.row_index.size()));
    m.row_lower.push_back(r.lower);
    m.row_upper.push_back(r.upper);
  }
  return m;
}

bool satisfies_rows(const CutModel& m, const std::vector<double>& x) {
  for (int i = 0; i < m.rows(); i++) {
    double s = 0;
    for (int k = m.row_start[i]; k < m.row_start[i + 1]; k++)
      s += m.row_value[k] * x[m.row_index[k]];
    if (s < m.row_lower[i] - 1e-9 || s > m.row_upper[i] + 1e-9) return false;
  }
  return true;
}

// Calls visit on every point of the box whose integer columns are integers
// and whose one continuous column (if any) takes each end of the interval
// the rows leave it, and the ends of its bounds, sampled finely.
void for_each_point(const CutModel& m,
                    const std::function<void(const std::vector<double>&)>& visit) {
  std::vector<double> x(m.columns);
  std::function<void(int)> walk = [&](int j) {
    if (j == m.columns) {
      if (satisfies_rows(m, x)) visit(x);
      return;
    }
    if (m.is_integer[j]) {
      for (double v = m.col_lower[j]; v <= m.col_upper[j]; v += 1) {
        x[j] = v;
        walk(j + 1);
      }
      return;
    }
    const int steps = 200;
    for (int s = 0; s <= steps; s++) {
      x[j] = m.col_lower[j] + (m.col_upper[j] - m.col_lower[j]) * s / steps;
      walk(j + 1);
    }
  };
  walk(0);
}

// Every cut is violated at x and holds at every point of the rows.
void expect_valid_and_cutting(const CutModel& m, const std::vector<Cut>& cuts,
                              const std::vector<double>& x) {
  ASSERT_FALSE(cuts.empty());
  int points = 0;
  for_each_point(m, [&](const std::vector<double>& p) {
    points++;
    for (const Cut& c : cuts)
      EXPECT_LE(cut_activity(c, p.data()), c.upper + 1e-7) << cut_family_name(c.family);
  });
  EXPECT_GT(points, 0);
  for (const Cut& c : cuts) {
    EXPECT_GT(cut_activity(c, x.data()), c.upper + 1e-6) << cut_family_name(c.family);
    EXPECT_GT(c.efficacy, 0);
  }
}

TEST(KnapsackCover, ExtendedCoverCutsOffThePointAndKeepsEveryIntegerPoint) {
  // 3x1 + 3x2 + 3x3 + x4 <= 5 and 4x1 - 3x2 + 2x3 <= 3 (x2 complemented), binaries.
  const CutModel m = make_model(
      {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1},
      {{{{0, 3}, {1, 3}, {2, 3}, {3, 1}}, -kInf, 5}, {{{0, 4}, {1, -3}, {2, 2}}, -kInf, 3}});
  const std::vector<double> x{1, 2.0 / 3, 0, 0};
  std::vector<Cut> cuts;
  separate_knapsack_covers(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
  // The first row's cover {x1, x2} extends by x3: x1 + x2 + x3 <= 1.
  EXPECT_EQ(cuts[0].index.size(), 3u);
  EXPECT_DOUBLE_EQ(cuts[0].upper, 1);
}

TEST(KnapsackCover, GreaterOrEqualRowsAndContinuousTermsAreRelaxedSoundly) {
  // -2x1 - 2x2 - y >= -3 with y continuous in [0, 0.5]: 2x1 + 2x2 <= 3 at y's least.
  const CutModel m =
      make_model({0, 0, 0}, {1, 1, 0.5}, {1, 1, 0}, {{{{0, -2}, {1, -2}, {2, -1}}, -3, kInf}});
  const std::vector<double> x{1, 0.5, 0};
  std::vector<Cut> cuts;
  separate_knapsack_covers(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
}

TEST(Clique, ThreePairwiseConflictsMakeOneClique) {
  const CutModel m = make_model(
      {0, 0, 0}, {1, 1, 1}, {1, 1, 1},
      {{{{0, 1}, {1, 1}}, -kInf, 1}, {{{1, 1}, {2, 1}}, -kInf, 1}, {{{0, 1}, {2, 1}}, -kInf, 1}});
  const std::vector<double> x{0.5, 0.5, 0.5};
  std::vector<Cut> cuts;
  separate_cliques(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
  EXPECT_EQ(cuts[0].index.size(), 3u);
}

TEST(Clique, ComplementedLiteralsFromGreaterOrEqualRows) {
  // x2 <= x1, x3 <= x1 and x2 + x3 <= 1: literals (1 - x1), x2 and x3
  // conflict pairwise, so -x1 + x2 + x3 <= 0.
  const CutModel m = make_model(
      {0, 0, 0}, {1, 1, 1}, {1, 1, 1},
      {{{{0, 1}, {1, -1}}, 0, kInf}, {{{0, -1}, {2, 1}}, -kInf, 0}, {{{1, 1}, {2, 1}}, -kInf, 1}});
  const std::vector<double> x{0.5, 0.5, 0.5};
  std::vector<Cut> cuts;
  separate_cliques(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
}

TEST(MixedIntegerRounding, RoundsARowWithAContinuousColumn) {
  // 2x1 + 2x2 - y <= 3, x integer in [0, 3], y in [0, 4]: x1 + x2 - y <= 1.
  const CutModel m =
      make_model({0, 0, 0}, {3, 3, 4}, {1, 1, 0}, {{{{0, 2}, {1, 2}, {2, -1}}, -kInf, 3}});
  const std::vector<double> x{1.5, 0, 0};
  std::vector<Cut> cuts;
  separate_mixed_integer_rounding(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
}

TEST(MixedIntegerRounding, ColumnsAtTheirUpperBoundsAndNegativeCoefficients) {
  // 3x1 - 2x2 + y >= 1.5 with x1 in [0, 2], x2 in [1, 3] near its upper bound.
  const CutModel m =
      make_model({0, 1, 0}, {2, 3, 1}, {1, 1, 0}, {{{{0, 3}, {1, -2}, {2, 1}}, 1.5, kInf}});
  const std::vector<double> x{2, 2.75, 0};
  std::vector<Cut> cuts;
  separate_mixed_integer_rounding(m, x.data(), cuts);
  expect_valid_and_cutting(m, cuts, x);
}

TEST(Gomory, CutFromARowWhoseLogicalIsAtItsUpperBound) {
  // 2x <= 3, x integer in [0, 5]: the LP's x = 1.5 with 2x at 3; the cut is 2x <= 2.
  const CutModel m = make_model({0}, {5}, {1}, {{{{0, 2}}, -kInf, 3}});
  TableauRow row;
  row.basic_value = 1.5;
  row.variable = {1};  // the logical of row 0
  row.coef = {0.5};
  row.at_upper = {1};
  Cut cut;
  ASSERT_TRUE(gomory_cut(m, row, cut));
  measure_efficacy(cut, std::vector<double>{1.5}.data());
  expect_valid_and_cutting(m, {cut}, {1.5});
  EXPECT_NEAR(cut.upper / cut.value[0], 1.0, 1e-12);
}

TEST(Gomory, MixedRowWithAContinuousColumn) {
  // x integer, y continuous in [0, 2]: 2x - y <= 3, so the LP's x = 1.5 at
  // y = 0 gives x + 0.5 t_row - 0.5 t_y = 1.5 (t_y = y, t_row = 3 - (2x - y)).
  const CutModel m = make_model({0, 0}, {4, 2}, {1, 0}, {{{{0, 2}, {1, -1}}, -kInf, 3}});
  TableauRow row;
  row.basic_value = 1.5;
  row.variable = {2, 1};
  row.coef = {0.5, -0.5};
  row.at_upper = {1, 0};
  Cut cut;
  ASSERT_TRUE(gomory_cut(m, row, cut));
  const std::vector<double> x{1.5, 0};
  measure_efficacy(cut, x.data());
  expect_valid_and_cutting(m, {cut}, x);
}

TEST(CutPool, KeepsTheDeeperOfNearParallelCutsAndRelaxesTinyCoefficients) {
  const CutModel m = make_model({0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {});
  const std::vector<double> x{1, 1, 1};
  CutPool pool;
  Cut shallow{{0, 1}, {1, 1}, 1.5, CutFamily::clique, 0};
  Cut deep{{0, 1}, {1, 1}, 1.0, CutFamily::knapsack_cover, 0};
  Cut other{{1, 2}, {1, -1}, -0.5, CutFamily::clique, 0};
  EXPECT_TRUE(pool.offer(m, shallow, x.data()));
  EXPECT_TRUE(pool.offer(m, deep, x.data()));  // replaces the shallow one
  EXPECT_FALSE(pool.offer(m, shallow, x.data()));
  EXPECT_TRUE(pool.offer(m, other, x.data()));
  ASSERT_EQ(pool.kept().size(), 2u);
  EXPECT_EQ(pool.count(CutFamily::knapsack_cover), 1);

  // 1e-12 x3 is dropped, its largest effect (x3 <= 1, coefficient > 0 at
  // its lower bound 0) moved to the right-hand side.
  Cut tiny{{0, 2}, {1, 1e-12}, 0.5, CutFamily::gomory, 0};
  ASSERT_TRUE(CutPool::clean(m, tiny));
  EXPECT_EQ(tiny.index.size(), 1u);
  Cut unsafe{{0, 1}, {1, 1e-8}, 0.5, CutFamily::gomory, 0};
  EXPECT_FALSE(CutPool::clean(m, unsafe));  // dynamism 1e8
}

// Random small models and points: whatever the separators return must hold
// at every integer point of the rows (and the continuous column's samples).
TEST(CutSeparators, RandomModelsGetOnlyValidCuts) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coef(-5, 5), count(2, 4), kind(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int cuts_seen = 0;
  for (int trial = 0; trial < 300; trial++) {
    const int n = count(gen);
    std::vector<double> lower(n), upper(n);
    std::vector<char> integer(n);
    for (int j = 0; j < n; j++) {
      const int k = kind(gen);
      lower[j] = k == 3 ? -1 : 0;
      upper[j] = k == 0 ? 3 : (k == 3 ? 2 : 1);
      integer[j] = j + 1 < n || k != 2;  // at most one continuous column, the last
    }
    std::vector<RowSpec> rows;
    for (int i = 0, m = count(gen) - 1; i < m; i++) {
      RowSpec r{{}, -kInf, kInf};
      double reach = 0;
      for (int j = 0; j < n; j++) {
        const int a = coef(gen);
        if (a != 0) r.terms.push_back({j, static_cast<double>(a)});
        reach += std::abs(a) * 2;
      }
      const double end = (unit(gen) - 0.3) * reach * 0.5 + 0.5;
      if (unit(gen) < 0.5)
        r.upper = end;
      else
        r.lower = -end;
      rows.push_back(r);
    }
    const CutModel m = make_model(lower, upper, integer, rows);
    std::vector<double> x(n);
    for (int j = 0; j < n; j++) x[j] = lower[j] + unit(gen) * (upper[j] - lower[j]);
    std::vector<Cut> cuts;
    separate_knapsack_covers(m, x.data(), cuts);
    separate_cliques(m, x.data(), cuts);
    separate_mixed_integer_rounding(m, x.data(), cuts);
    cuts_seen += static_cast<int>(cuts.size());
    for_each_point(m, [&](const std::vector<double>& p) {
      for (const Cut& c : cuts)
        ASSERT_LE(cut_activity(c, p.data()), c.upper + 1e-7)
            << cut_family_name(c.family) << " in trial " << trial;
    });
  }
  EXPECT_GT(cuts_seen, 50);
}

}  // namespace
