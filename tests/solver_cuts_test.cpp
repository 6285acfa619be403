// The cut separators on small models made for them: each must cut off the
// LP optimum and keep every integer point of the model (enumerated; a
// continuous column over the whole range the row leaves it), and the root
// cut rounds of the best-bound search must keep the optimum while they add
// rows to the working copy only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "solve/cuts/cuts.h"
#include "solve/dual/dual_node.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

constexpr Real kTol = 1e-9;

// The LP optimum of the model with its integer marks ignored (columns
// 1..columns), found on a copy.
std::vector<Real> lp_optimum(lp_model* lp) {
  lp_model* relaxed = copy_lp(lp);
  for (int j = 1; j <= relaxed->columns; j++) set_int(relaxed, j, FALSE);
  CaptureStderr();
  EXPECT_EQ(solve(relaxed), STAT_OPTIMUM);
  GetCapturedStderr();
  std::vector<Real> x(relaxed->columns + 1, 0);
  for (int j = 1; j <= relaxed->columns; j++) x[j] = relaxed->best_solution[relaxed->rows + j];
  delete_lp(relaxed);
  return x;
}

// Binds the model as the separators expect it.
void bind(lp_model* lp) {
  set_globals(lp);
  CaptureStderr();
  Isvalid(lp);
  GetCapturedStderr();
}

// Every integer point of the box [0, upper] of the integer columns that
// satisfies the rows, with the continuous columns (at most one, index
// `continuous`, 0 for none) at both ends of the range the rows leave it,
// searched on a grid of `steps` between 0 and its upper bound.
void for_each_feasible_point(lp_model* lp, const std::vector<int>& upper, int continuous, int steps,
                             const std::function<void(const std::vector<Real>&)>& visit) {
  const int n = lp->columns;
  std::vector<Real> x(n + 1, 0), row(n + 1);
  auto feasible = [&]() {
    for (int r = 1; r <= lp->rows; r++) {
      get_row(lp, r, row.data());
      Real a = 0;
      for (int j = 1; j <= n; j++) a += row[j] * x[j];
      const Real stored = lp->scaling_active ? lp->orig_rh[r] / lp->scale[r] : lp->orig_rh[r];
      const Real b = lp->row_negated[r] ? -stored : stored;
      const bool eq = lp->orig_upbo[r] == 0;
      if ((lp->row_negated[r] || eq) && a < b - 1e-9) return false;
      if ((!lp->row_negated[r] || eq) && a > b + 1e-9) return false;
    }
    return true;
  };
  std::function<void(int)> walk = [&](int j) {
    if (j > n) {
      if (continuous == 0) {
        if (feasible()) visit(x);
        return;
      }
      for (int s = 0; s <= steps; s++) {
        x[continuous] = upper[continuous] * static_cast<Real>(s) / steps;
        if (feasible()) visit(x);
      }
      return;
    }
    if (j == continuous) return walk(j + 1);
    for (int v = 0; v <= upper[j]; v++) {
      x[j] = v;
      walk(j + 1);
    }
  };
  walk(1);
}

Real lhs(const Cut& cut, const std::vector<Real>& x) {
  Real s = 0;
  for (const CutTerm& t : cut.terms) s += t.coef * x[t.column];
  return s;
}

// At least one cut is violated at the LP point, and none at any feasible
// integer point.
void expect_cuts_sound(lp_model* lp, const std::vector<Cut>& cuts, const std::vector<Real>& lp_point,
                       const std::vector<int>& upper, int continuous = 0, int steps = 0) {
  ASSERT_FALSE(cuts.empty());
  Real deepest = 0;
  for (const Cut& c : cuts) deepest = std::max(deepest, lhs(c, lp_point) - c.rhs);
  EXPECT_GT(d(deepest), 1e-6);
  int points = 0;
  for_each_feasible_point(lp, upper, continuous, steps, [&](const std::vector<Real>& x) {
    points++;
    for (const Cut& c : cuts) EXPECT_LE(d(lhs(c, x)), d(c.rhs + kTol));
  });
  EXPECT_GT(points, 0);
}

// Every integer point of the box [0, upper] of the integer columns (upper[j]
// < 0 marks a continuous column), with the continuous columns free to take
// whatever the rows and their bounds leave them: no cut may pass its
// right-hand side at any such point, which an LP over the continuous
// columns (each cut's left-hand side maximised, the integer columns fixed)
// settles. Returns the number of integer points with a feasible rest.
int expect_valid_over_continuous(lp_model* lp, const std::vector<Cut>& cuts,
                                 const std::vector<int>& upper) {
  const int n = lp->columns;
  std::vector<int> value(n + 1, 0);
  int feasible = 0;
  std::function<void(int)> walk = [&](int j) {
    if (j <= n && upper[j] >= 0) {
      for (int v = 0; v <= upper[j]; v++) {
        value[j] = v;
        walk(j + 1);
      }
      return;
    }
    if (j <= n) return walk(j + 1);
    bool counted = false;
    for (const Cut& c : cuts) {
      lp_model* rest = copy_lp(lp);
      std::vector<Real> objective(n + 1, 0);
      for (const CutTerm& t : c.terms) objective[t.column] = t.coef;
      set_obj_fn(rest, objective.data());
      set_maxim(rest);
      for (int k = 1; k <= n; k++) {
        set_int(rest, k, FALSE);
        if (upper[k] >= 0) {
          set_upbo(rest, k, value[k]);
          set_lowbo(rest, k, value[k]);
        }
      }
      CaptureStderr();
      const int status = solve(rest);
      GetCapturedStderr();
      if (status == STAT_OPTIMUM) {
        if (!counted) feasible++;
        counted = true;
        EXPECT_LE(d(rest->best_solution[0]), d(c.rhs + kTol)) << "at an integer point";
      }
      delete_lp(rest);
    }
  };
  walk(1);
  return feasible;
}

// The LP optimum of the bound model solved by the dual method, as the cut
// rounds solve it (its basis and tableau are then there to read).
std::vector<Real> dual_method_optimum(lp_model* lp) {
  EXPECT_EQ(solve_root_relaxation(lp), STAT_OPTIMUM);
  std::vector<Real> x(Columns + 1, 0);
  for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
  return x;
}

lp_model* binary_model(int columns, const char* objective, const std::vector<RowText>& rows) {
  lp_model* lp = build_model(columns, objective, rows, true);
  for (int j = 1; j <= columns; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  return lp;
}

}  // namespace

TEST(CutSeparators, KnapsackCoversCutOffTheLpOptimumAndKeepEveryZeroOnePoint) {
  // Positive weights, and one negative (complemented) in the second model.
  const std::vector<std::vector<RowText>> models = {
      {{"3 5 4 6", ROW_LE, 10}},
      {{"4 -3 5 6", ROW_LE, 7}, {"0 1 0 0", ROW_LE, 0.5}},
  };
  for (const auto& rows : models) {
    lp_model* lp = binary_model(4, "5 6 7 8", rows);
    const std::vector<Real> x = lp_optimum(lp);
    bind(lp);
    std::vector<Cut> cuts;
    separate_knapsack_covers(x, cuts);
    expect_cuts_sound(lp, cuts, x, {0, 1, 1, 1, 1});
    delete_lp(lp);
  }
}

TEST(CutSeparators, WeightsThatOnlyReachTheCapacityInRoundingAreNoCover) {
  // The five weights add up to the capacity (as a rounding cut's sevenths
  // do), so all five at 1 is a feasible point no cover may cut off.
  lp_model* lp = binary_model(
      5, "1 1 1 1 1",
      {{"12.571428571428571 19.428571428571429 8 21.714285714285714 6.8571428571428571", ROW_LE,
        68.571428571428571}});
  bind(lp);
  const std::vector<Real> ones = {0, 1, 1, 1, 1, 1};
  std::vector<Cut> cuts;
  separate_knapsack_covers(ones, cuts);
  for (const Cut& c : cuts) EXPECT_LE(d(lhs(c, ones)), d(c.rhs + kTol));
  delete_lp(lp);
}

TEST(CutSeparators, CliquesFromTheConflictGraphCutOffTheLpOptimum) {
  // Three pairwise conflicts (one through a complemented literal: x1 <= x4
  // is x1 + (1 - x4) <= 1) make cliques the rows cannot state one by one.
  lp_model* lp = binary_model(4, "1 1 1 -0.5",
                              {{"1 1 0 0", ROW_LE, 1}, {"0 1 1 0", ROW_LE, 1}, {"1 0 1 0", ROW_LE, 1},
                               {"1 0 0 -1", ROW_LE, 0}});
  const std::vector<Real> x = lp_optimum(lp);
  bind(lp);
  std::vector<Cut> cuts;
  separate_cliques(x, cuts);
  expect_cuts_sound(lp, cuts, x, {0, 1, 1, 1, 1});
  delete_lp(lp);
}

TEST(CutSeparators, MixedIntegerRoundingOnASingleRowWithAContinuousColumn) {
  // max x - s, 2 x - s <= 3: the LP takes x = 1.5, s = 0; x - s <= 1 holds
  // at every integer x with any s >= 0.
  lp_model* lp = build_model(2, "1 -1", {{"2 -1", ROW_LE, 3}, {"1 0", ROW_LE, 10}}, true);
  set_int(lp, 1, TRUE);
  set_upbo(lp, 2, 8);
  const std::vector<Real> x = lp_optimum(lp);
  bind(lp);
  std::vector<Cut> cuts;
  separate_mir(x, cuts);
  expect_cuts_sound(lp, cuts, x, {0, 10, 8}, 2, 64);
  delete_lp(lp);
}

TEST(CutSeparators, MixedIntegerRoundingWithIntegerColumnsNearTheirUpperBound) {
  // 3 x1 + 5 x2 + 2 x3 <= 9.5 over x in [0, 2]: the divisors come from the
  // fractional columns, and columns nearer their upper bound are complemented.
  lp_model* lp = build_model(3, "4 7 2", {{"3 5 2", ROW_LE, 9.5}}, true);
  for (int j = 1; j <= 3; j++) {
    set_upbo(lp, j, 2);
    set_int(lp, j, TRUE);
  }
  const std::vector<Real> x = lp_optimum(lp);
  bind(lp);
  std::vector<Cut> cuts;
  separate_mir(x, cuts);
  expect_cuts_sound(lp, cuts, x, {0, 2, 2, 2});
  delete_lp(lp);
}

TEST(CutSeparators, GomoryMixedIntegerCutFromAGivenTableauRow) {
  // 2 x1 + x2 <= 3.5 (logical r1 = 3.5 - 2 x1 - x2), x1 integer, x2 binary.
  // With x1 basic, x2 nonbasic at its upper bound (y2 = 1 - x2) and r1 at 0:
  // x1 - 0.5 y2 + 0.5 r1 = 1.25.
  lp_model* lp = build_model(2, "1 1", {{"2 1", ROW_LE, 3.5}}, true);
  set_int(lp, 1, TRUE);
  set_int(lp, 2, TRUE);
  set_upbo(lp, 2, 1);
  set_upbo(lp, 1, 5);
  bind(lp);
  const TableauRow row{1.25, {{Rows + 2, -0.5, true}, {1, 0.5, false}}};
  Cut cut;
  ASSERT_TRUE(gomory_mixed_integer_cut(row, cut));
  const std::vector<Real> vertex = {0, 1.25, 1};
  expect_cuts_sound(lp, {cut}, vertex, {0, 5, 1});
  // An integral basic value gives no cut.
  EXPECT_FALSE(gomory_mixed_integer_cut(TableauRow{2, {{1, 0.5, false}}}, cut));
  delete_lp(lp);
}

namespace {

// Probing's relations, each at every feasible point of the model: y <= (or
// >=) base + slope z.
void expect_relations_hold(lp_model* lp, const std::vector<ImpliedBound>& table,
                           const std::vector<int>& upper, int continuous, int steps) {
  for_each_feasible_point(lp, upper, continuous, steps, [&](const std::vector<Real>& p) {
    for (const ImpliedBound& r : table) {
      const Real bound = r.base + r.slope * p[r.binary];
      if (r.upper)
        EXPECT_LE(d(p[r.column]), d(bound + kTol)) << "column " << r.column << " on " << r.binary;
      else
        EXPECT_GE(d(p[r.column]), d(bound - kTol)) << "column " << r.column << " on " << r.binary;
    }
  });
}

}  // namespace

// Models where a bound on an integer column follows from a binary only
// through integer rounding, so the LP optimum passes it: probing must find
// the relation, its cut must cut the optimum off, and every relation and
// cut must hold at every integer point (column 1 the binary z; an integer
// w; a continuous x or a binary y that w bounds in turn). Each model also
// scaled, where probing reads the rows in their own terms.
TEST(CutSeparators, ImpliedBoundsFromProbingCutOffTheLpOptimum) {
  struct Case {
    const char* what;
    const char* objective;
    std::vector<RowText> rows;
    std::vector<int> upper;  // [0] unused
    int continuous;          // its upper bound in `upper`
  };
  const std::vector<Case> cases = {
      // z = 1 leaves w <= 1/2, so w = 0 (and x <= 2w = 0): w <= 2 - 2z.
      {"upper bound on an integer column", "4 0 1",
       {{"3 2 0", ROW_LE, 4}, {"0 -2 1", ROW_LE, 0}}, {0, 1, 2, 10}, 3},
      // z = 1 asks w >= 1/2, so w >= 1 (and x >= 3w >= 3): w >= z.
      {"lower bound on an integer column", "1 0 -0.4",
       {{"-1 2 0", ROW_GE, 0}, {"0 -3 1", ROW_GE, 0}}, {0, 1, 3, 10}, 3},
      // z = 1 leaves w <= 1/2, so w = 0 and the binary y <= w is 0: y <= 1 - z.
      {"two binaries in conflict through a third", "1 0 1",
       {{"2 2 0", ROW_LE, 3}, {"0 -1 1", ROW_LE, 0}}, {0, 1, 1, 1}, 0},
  };
  for (std::size_t k = 0; k < 2 * cases.size(); k++) {
    const Case& c = cases[k % cases.size()];
    const bool scaled = k >= cases.size();
    SCOPED_TRACE(std::string(c.what) + (scaled ? ", scaled" : ""));
    const int n = static_cast<int>(c.upper.size()) - 1;
    lp_model* lp = build_model(n, c.objective, c.rows, true);
    for (int j = 1; j <= n; j++) {
      set_upbo(lp, j, c.upper[j]);
      if (j != c.continuous) set_int(lp, j, TRUE);
    }
    const std::vector<Real> x = lp_optimum(lp);
    lp_model* probed = copy_lp(lp);
    if (scaled) auto_scale(probed);
    bind(probed);
    const ProbingResult probing = probe_binaries(x);
    delete_lp(probed);
    bind(lp);
    EXPECT_FALSE(probing.infeasible);
    EXPECT_TRUE(probing.tightened.empty());
    expect_relations_hold(lp, probing.relations, c.upper, c.continuous, 40);
    std::vector<Cut> cuts;
    separate_implied_bounds(probing.relations, x, cuts);
    for (const Cut& cut : cuts) EXPECT_LE(cut.terms.size(), 2u);
    expect_cuts_sound(lp, cuts, x, c.upper, c.continuous, 40);
    delete_lp(lp);
  }
}

// z = 1 forces the continuous a and b to 1, which their row forbids:
// probing fixes z at 0 (the LP puts it at 3/4); with a row that forbids
// z = 0 too the model is infeasible and nothing is fixed. The search finds
// the optimum with the fixing.
TEST(CutSeparators, ProbingFixesABinaryWhoseOneValueIsImpossible) {
  const std::vector<RowText> rows = {
      {"-1 1 0", ROW_GE, 0}, {"-1 0 1", ROW_GE, 0}, {"0 1 1", ROW_LE, 1.5}};
  auto model = [](const std::vector<RowText>& r) {
    lp_model* lp = build_model(3, "3 1 1", r, true);
    for (int j = 1; j <= 3; j++) set_upbo(lp, j, 1);
    set_int(lp, 1, TRUE);
    return lp;
  };
  lp_model* lp = model(rows);
  const std::vector<Real> x = lp_optimum(lp);
  EXPECT_NEAR(d(x[1]), 0.75, 1e-9);
  bind(lp);
  ProbingResult probing = probe_binaries(x);
  EXPECT_FALSE(probing.infeasible);
  ASSERT_EQ(probing.tightened.size(), 1u);
  EXPECT_EQ(probing.tightened[0].column, 1);
  EXPECT_EQ(d(probing.tightened[0].low), 0);
  EXPECT_EQ(d(probing.tightened[0].up), 0);
  apply_probing(probing);
  EXPECT_EQ(d(Orig_upbo[Rows + 1]), 0);
  delete_lp(lp);

  std::vector<RowText> both = rows;
  both.push_back({"1 0 0", ROW_GE, 0.5});  // z = 0 is impossible too
  lp = model(both);
  bind(lp);
  probing = probe_binaries(std::vector<Real>(4, 0.5));
  EXPECT_TRUE(probing.infeasible);
  delete_lp(lp);

  // The search keeps the copy with the fixing (presolve finds nothing here,
  // no cut is kept): its root LP is integral, no branching to probe.
  lp = model(rows);
  set_search(lp, SEARCH_BEST_BOUND);
  lp->verbose = TRUE;
  CaptureStderr();
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  EXPECT_NEAR(d(lp->best_solution[0]), 1.5, 1e-9);
  EXPECT_NE(err.find("root bound 3.75 -> 1.5,"), std::string::npos) << err;
  EXPECT_NE(err.find("strong branching: 0 probes"), std::string::npos) << err;
  delete_lp(lp);
}

TEST(CutSeparators, RandomModelsAndPointsGetOnlyValidCuts) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coef(-5, 5), count(2, 4), box(1, 3), kind(0, 2);
  std::uniform_real_distribution<double> unit(0, 1);
  int cuts_seen = 0, implied_seen = 0, fixed_seen = 0;
  for (int trial = 0; trial < 200; trial++) {
    const int n = count(gen);
    std::vector<RowText> rows;
    for (int i = 0, m = count(gen) - 1; i < m; i++) {
      std::string coefs;
      int reach = 0;
      for (int j = 0; j < n; j++) {
        const int a = coef(gen);
        coefs += std::to_string(a) + " ";
        reach += std::abs(a);
      }
      const short k = kind(gen) == 0 ? ROW_GE : ROW_LE;
      rows.push_back({coefs, k, std::round((unit(gen) - 0.3) * reach * 1.5 * 4) / 4});
    }
    std::string objective;
    for (int j = 0; j < n; j++) objective += "1 ";
    lp_model* lp = build_model(n, objective, rows);
    std::vector<int> upper(n + 1, 0);
    const int continuous = unit(gen) < 0.3 ? n : 0;
    for (int j = 1; j <= n; j++) {
      upper[j] = box(gen) == 1 ? 1 : box(gen);
      set_upbo(lp, j, upper[j]);
      if (j != continuous) set_int(lp, j, TRUE);
    }
    std::vector<Real> x(n + 1, 0);
    for (int j = 1; j <= n; j++) x[j] = unit(gen) * upper[j];
    bind(lp);
    std::vector<Cut> cuts;
    separate_knapsack_covers(x, cuts);
    separate_cliques(x, cuts);
    separate_mir(x, cuts);
    separate_flow_covers(x, cuts);
    separate_aggregated_mir(x, cuts);
    const ProbingResult probing = probe_binaries(x);
    separate_implied_bounds(probing.relations, x, cuts);
    cuts_seen += static_cast<int>(cuts.size());
    implied_seen += static_cast<int>(probing.relations.size());
    int points = 0;
    for_each_feasible_point(lp, upper, continuous, 40, [&](const std::vector<Real>& p) {
      points++;
      for (const Cut& c : cuts) ASSERT_LE(d(lhs(c, p)), d(c.rhs + kTol)) << "trial " << trial;
      // What probing proves holds at every point.
      for (const TightenedBound& t : probing.tightened) {
        ASSERT_GE(d(p[t.column]), d(t.low - kTol)) << "trial " << trial;
        ASSERT_LE(d(p[t.column]), d(t.up + kTol)) << "trial " << trial;
      }
    });
    if (probing.infeasible) {
      EXPECT_EQ(points, 0) << "trial " << trial;
    }
    fixed_seen += static_cast<int>(probing.tightened.size());
    expect_relations_hold(lp, probing.relations, upper, continuous, 40);
    delete_lp(lp);
  }
  EXPECT_GT(cuts_seen, 30);
  EXPECT_GT(implied_seen, 30);
  EXPECT_GT(fixed_seen, 5);
}

TEST(CutRounds, TheSearchWithCutsKeepsTheOptimumAndTheModelItsRows) {
  // Three binaries in pairwise conflict: the LP puts 1/2 on each, no row
  // says that only one can be 1, the rounds add the clique.
  // (A cost of 1.5 leaves the objective without a step: with all costs 1,
  // the LP's 2.5 without the clique and 2 with it round to the same bound,
  // and the rounds would take their cuts back.)
  lp_model* lp = binary_model(5, "1 1 1 1 1.5",
                              {{"1 1 0 0 0", ROW_LE, 1}, {"0 1 1 0 0", ROW_LE, 1}, {"1 0 1 0 0", ROW_LE, 1},
                               {"0 0 0 1 1", ROW_LE, 1}, {"3 5 4 6 2", ROW_LE, 11.5}});
  set_search(lp, SEARCH_BEST_BOUND);
  set_presolve(lp, FALSE);
  set_cuts(lp, TRUE);
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  GetCapturedStderr();
  EXPECT_EQ(d(lp->best_solution[0]), 2.5);
  EXPECT_EQ(lp->rows, 5);
  EXPECT_EQ(Lp, lp);
  const int with_cuts = lp->cuts_added;
  set_cuts(lp, FALSE);
  reset_basis(lp);
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  GetCapturedStderr();
  EXPECT_EQ(d(lp->best_solution[0]), 2.5);
  EXPECT_EQ(lp->cuts_added, 0);
  EXPECT_GT(with_cuts, 0);
  delete_lp(lp);
}

TEST(CutRounds, TheRoundsAddImpliedBoundCutsFromProbing) {
  // z = 1 leaves w <= 1/2, so w = 0 and y <= w is 0: the LP's z = 1,
  // w = y = 1/2 (worth 1.5) passes y <= 1 - z, which no single row states;
  // with it (and the cover z + w <= 1) the bound is the optimum. (A cost of
  // 1.01 on z gives no objective step that would round 1.51 and 1.01 alike.)
  lp_model* lp = binary_model(3, "1.01 0 1", {{"2 2 0", ROW_LE, 3}, {"0 -1 1", ROW_LE, 0}});
  set_search(lp, SEARCH_BEST_BOUND);
  set_presolve(lp, FALSE);
  lp->verbose = TRUE;
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  EXPECT_NEAR(d(lp->best_solution[0]), 1.01, 1e-9);
  EXPECT_NE(err.find("flow cover, 1 implied bounds\n"), std::string::npos) << err;
  EXPECT_EQ(lp->rows, 2);
  delete_lp(lp);
}

TEST(CutRounds, SharedModelsReachTheirKnownOptimaWithCuts) {
  SKIP_IF_HEAVY_EXCLUDED();
  if (!have_data()) GTEST_SKIP() << "no model folder";
  // Models whose root gets covers and rounding cuts kept, as read and
  // scaled; and 10teams scaled, whose cliques and Gomory cuts prove it in
  // a few seconds (without them it stopped at the 60 s limit).
  const struct {
    const char* name;
    double optimum;
    bool unscaled_too;
  } models[] = {{"p0033", 3089, true},
                {"gt2", 21166, true},
                {"lseu", 1120, true},
                {"mod008", 307, true},
                {"10teams", 924, false}};
  for (const auto& m : models) {
    for (const bool scaled : {false, true}) {
      if (!scaled && !m.unscaled_too) continue;
      FILE* in = std::fopen((data_dir() + "/miplib3/" + m.name + ".mps").c_str(), "r");
      ASSERT_NE(in, nullptr);
      CaptureStderr();
      lp_model* lp = read_mps(in, FALSE);
      std::fclose(in);
      const int rows = lp->rows;
      if (scaled) auto_scale(lp);
      set_search(lp, SEARCH_BEST_BOUND);
      set_cuts(lp, TRUE);
      ASSERT_EQ(solve(lp), STAT_OPTIMUM) << m.name << (scaled ? " scaled" : "");
      GetCapturedStderr();
      EXPECT_GT(lp->cuts_added, 0) << m.name << (scaled ? " scaled" : "");
      EXPECT_EQ(lp->rows, rows) << m.name;
      EXPECT_NEAR(d(lp->best_solution[0]), m.optimum, 1e-6 * m.optimum)
          << m.name << (scaled ? " scaled" : "");
      delete_lp(lp);
    }
  }
}

TEST(CutSeparators, TableauRowsOfTheDualMethodHoldOnTheWholeAffineSpace) {
  // Over every point with r = b - A x (feasible or not), x_v + sum alpha_w
  // x_w is the same for each basic v: checked at the optimum and at points
  // that move one column.
  lp_model* lp = build_model(3, "3 2 4",
                             {{"2 1 1", ROW_LE, 7.5}, {"1 3 2", ROW_GE, 2.5}, {"1 1 1", ROW_EQ, 3.25}},
                             true);
  set_upbo(lp, 1, 3);
  set_upbo(lp, 3, 2);
  dual_method_optimum(lp);
  auto value_at = [](const std::vector<Real>& x, int v) {
    if (v > Rows) return x[v - Rows];
    Real a = 0;
    for (int j = 1; j <= Columns; j++)
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
        if (Mat[k].row_nr == v) a += Mat[k].value * x[j];
    return Orig_rh[v] - a;
  };
  std::vector<Real> optimum(Columns + 1, 0);
  for (int j = 1; j <= Columns; j++) optimum[j] = Solution[Rows + j];
  std::vector<Real> alpha(Sum + 1);
  int rows_read = 0;
  for (int p = 1; p <= Rows; p++) {
    const int v = Bas[p];
    ASSERT_TRUE(dual_method_tableau_row(v, alpha.data()));
    rows_read++;
    auto combination = [&](const std::vector<Real>& x) {
      Real s = value_at(x, v);
      for (int w = 1; w <= Sum; w++)
        if (!Basis[w]) s += alpha[w] * value_at(x, w);
      return s;
    };
    const Real at_optimum = combination(optimum);
    for (int j = 1; j <= Columns; j++) {
      std::vector<Real> moved = optimum;
      moved[j] += 1.5;
      EXPECT_NEAR(d(combination(moved)), d(at_optimum), 1e-9) << "row of " << v << ", column " << j;
    }
  }
  EXPECT_EQ(rows_read, 3);
  // A nonbasic variable has no row.
  for (int w = 1; w <= Sum; w++) {
    if (!Basis[w]) {
      EXPECT_FALSE(dual_method_tableau_row(w, alpha.data()));
    }
  }
  delete_lp(lp);
}

TEST(CutSeparators, GomoryCutsFromTheDualMethodsTableauCutOffTheLpOptimum) {
  // Pure integer rows, a >= row and an equality (integral logicals), and a
  // mixed model with a continuous column and a fractional row; each also
  // scaled, where the tableau's logicals are the rows' own times their
  // factors and the cuts must come out in the model's own terms.
  struct Case {
    int columns;
    const char* objective;
    std::vector<RowText> rows;
    std::vector<int> upper;  // -1: continuous
  };
  const std::vector<Case> cases = {
      {2, "1 1", {{"2 3", ROW_LE, 12}, {"3 1", ROW_LE, 9}, {"-1 1", ROW_LE, 2}}, {0, 6, 6}},
      {3, "5 4 3", {{"2 3 2", ROW_LE, 8}, {"4 1 3", ROW_LE, 10}, {"3 4 2", ROW_GE, 3}}, {0, 3, 3, 3}},
      {3, "2 3 1", {{"1 2 1", ROW_EQ, 5}, {"3 1 2", ROW_LE, 7}}, {0, 3, 2, 4}},
      {3, "3 2 -1", {{"2 3 -1", ROW_LE, 6.5}, {"1 -1 1", ROW_LE, 2.25}, {"4 1 0", ROW_LE, 9}},
       {0, 4, 4, -1}},
  };
  for (std::size_t c = 0; c < 2 * cases.size(); c++) {
    const Case& k = cases[c % cases.size()];
    const bool scaled = c >= cases.size();
    lp_model* lp = build_model(k.columns, k.objective, k.rows, true);
    for (int j = 1; j <= k.columns; j++) {
      set_upbo(lp, j, k.upper[j] >= 0 ? k.upper[j] : 10);
      if (k.upper[j] >= 0) set_int(lp, j, TRUE);
    }
    if (scaled) auto_scale(lp);
    const std::vector<Real> x = dual_method_optimum(lp);
    std::vector<Cut> cuts;
    separate_gomory(cuts);
    ASSERT_FALSE(cuts.empty()) << "case " << c;
    Real deepest = 0;
    for (const Cut& cut : cuts) deepest = std::max(deepest, lhs(cut, x) - cut.rhs);
    EXPECT_GT(d(deepest), 1e-6) << "case " << c;
    EXPECT_GT(expect_valid_over_continuous(lp, cuts, k.upper), 0) << "case " << c;
    delete_lp(lp);
  }
}

// The rows the cut rounds added to the bound model (rows past `rows`), as
// cuts in the model's own terms: read back through get_row, which takes a
// scaled row's factor out.
std::vector<Cut> cut_rows_of(lp_model* lp, int rows) {
  std::vector<Cut> cuts;
  std::vector<Real> row(lp->columns + 1);
  for (int r = rows + 1; r <= lp->rows; r++) {
    get_row(lp, r, row.data());
    Cut c;
    for (int j = 1; j <= lp->columns; j++)
      if (row[j] != 0) c.terms.push_back(CutTerm{j, row[j]});
    c.rhs = lp->scaling_active ? lp->orig_rh[r] / lp->scale[r] : lp->orig_rh[r];
    cuts.push_back(c);
  }
  return cuts;
}

TEST(CutRounds, RowsAddedToAScaledModelCutOffTheLpOptimumAndKeepEveryIntegerPoint) {
  // Conflicting binaries (cliques) beside a knapsack, covers on one
  // knapsack, and general integers with rows of unequal magnitudes (Gomory
  // and rounding cuts): unscaled and scaled, the rounds' rows read in the
  // model's own terms must cut off the root's LP optimum and keep every
  // integer point; scaled, each cut row is stored times a power of 2.
  struct Case {
    int columns;
    const char* objective;
    std::vector<RowText> rows;
    std::vector<int> upper;
  };
  const std::vector<Case> cases = {
      {5, "1 1 1 1 1.5",
       {{"1 1 0 0 0", ROW_LE, 1}, {"0 1 1 0 0", ROW_LE, 1}, {"1 0 1 0 0", ROW_LE, 1},
        {"0 0 0 1 1", ROW_LE, 1}, {"3 5 4 6 2", ROW_LE, 11.5}},
       {0, 1, 1, 1, 1, 1}},
      {4, "5 6 7 8.5", {{"30 50 40 60", ROW_LE, 100}}, {0, 1, 1, 1, 1}},
      {3, "5 4 3.5", {{"20 30 20", ROW_LE, 80}, {"0.4 0.1 0.3", ROW_LE, 1}, {"3 4 2", ROW_GE, 3}},
       {0, 3, 3, 3}},
      {2, "1 1.25", {{"200 300", ROW_LE, 1200}, {"0.3 0.1", ROW_LE, 0.9}, {"-1 1", ROW_LE, 2}},
       {0, 6, 6}},
  };
  for (std::size_t c = 0; c < 2 * cases.size(); c++) {
    const Case& k = cases[c % cases.size()];
    const bool scaled = c >= cases.size();
    lp_model* lp = build_model(k.columns, k.objective, k.rows, true);
    for (int j = 1; j <= k.columns; j++) {
      set_upbo(lp, j, k.upper[j]);
      set_int(lp, j, TRUE);
    }
    lp_model* work = copy_lp(lp);
    if (scaled) auto_scale(work);
    const std::vector<Real> factors =
        scaled ? std::vector<Real>(work->scale.begin(), work->scale.begin() + work->sum + 1)
               : std::vector<Real>();
    const std::vector<Real> x = dual_method_optimum(work);
    CaptureStderr();
    const int added = run_root_cut_rounds();
    GetCapturedStderr();
    ASSERT_GT(added, 0) << "case " << c;
    ASSERT_EQ(work->rows, lp->rows + added) << "case " << c;
    const std::vector<Cut> cuts = cut_rows_of(work, lp->rows);
    expect_cuts_sound(lp, cuts, x, k.upper);
    if (scaled) {
      // Stored as the model's rows are, near 1: the geometric mean of the
      // smallest and the largest |entry| within a factor of 2 of 1.
      for (int r = lp->rows + 1; r <= work->rows; r++) {
        int exponent;
        EXPECT_EQ(std::frexp(d(work->scale[r]), &exponent), 0.5) << "case " << c << " row " << r;
        double smallest = 1e300, largest = 0;
        for (int k = 0; k < work->non_zeros; k++)
          if (work->mat[k].row_nr == r) {
            smallest = std::min(smallest, std::fabs(d(work->mat[k].value)));
            largest = std::max(largest, std::fabs(d(work->mat[k].value)));
          }
        EXPECT_LE(std::fabs(std::log2(std::sqrt(smallest * largest))), 1) << "case " << c;
      }
      // The model's own rows and columns keep their factors.
      for (int v = 0; v <= lp->rows; v++) EXPECT_EQ(d(work->scale[v]), d(factors[v])) << v;
      for (int j = 1; j <= lp->columns; j++) EXPECT_EQ(d(work->scale[work->rows + j]), 1) << j;
    }
    delete_lp(work);
    delete_lp(lp);
  }
}

TEST(CutSeparators, FlowCoversOnAFixedChargeNodeCutOffTheLpOptimum) {
  // Flows x1..x3 (continuous, columns 1-3) meet a demand; each arc opens
  // with its binary z (columns 4-6): x_j <= u_j z_j. The LP opens each arc
  // just as far as its flow needs; the flow cover says the open arcs must
  // carry the demand. The second model has an outflow and a >= demand.
  struct Case {
    std::vector<RowText> rows;
    const char* objective;
    int columns;
    std::vector<int> upper;
  };
  const std::vector<Case> cases = {
      {{{"1 1 1 0 0 0", ROW_EQ, 7},
        {"1 0 0 -4 0 0", ROW_LE, 0},
        {"0 1 0 0 -5 0", ROW_LE, 0},
        {"0 0 1 0 0 -6", ROW_LE, 0}},
       "0 0 0 3 2 4", 6, {0, -1, -1, -1, 1, 1, 1}},
      {{{"1 1 -1 0 0 0", ROW_GE, 4.5},
        {"1 0 0 -3 0 0", ROW_LE, 0},
        {"0 1 0 0 -4 0", ROW_LE, 0},
        {"0 0 1 0 0 -2", ROW_LE, 0}},
       "0 0 -1 5 3 1", 6, {0, -1, -1, -1, 1, 1, 1}},
  };
  for (std::size_t c = 0; c < cases.size(); c++) {
    const Case& k = cases[c];
    lp_model* lp = build_model(k.columns, k.objective, k.rows);
    for (int j = 1; j <= k.columns; j++) {
      set_upbo(lp, j, k.upper[j] >= 0 ? k.upper[j] : 10);
      if (k.upper[j] >= 0) set_int(lp, j, TRUE);
    }
    const std::vector<Real> x = lp_optimum(lp);
    bind(lp);
    std::vector<Cut> cuts;
    separate_flow_covers(x, cuts);
    ASSERT_FALSE(cuts.empty()) << "case " << c;
    Real deepest = 0;
    for (const Cut& cut : cuts) deepest = std::max(deepest, lhs(cut, x) - cut.rhs);
    EXPECT_GT(d(deepest), 1e-6) << "case " << c;
    EXPECT_GT(expect_valid_over_continuous(lp, cuts, k.upper), 0) << "case " << c;
    delete_lp(lp);
  }
}

TEST(CutRounds, FixedChargeNetworksCloseNearTheRootWithFlowCovers) {
  SKIP_IF_HEAVY_EXCLUDED();
  if (!have_data()) GTEST_SKIP() << "no model folder";
  // Without cuts these take thousands of nodes (vpm1 hundreds of
  // thousands); the flow covers and the objective's step (vpm1 has
  // integral costs: a bound above 19 with 20 found closes it) end them
  // within a few hundred.
  const struct {
    const char* name;
    double optimum;
  } models[] = {{"vpm1", 20}, {"egout", 568.1007}};
  for (const auto& m : models) {
    FILE* in = std::fopen((data_dir() + "/miplib3/" + m.name + ".mps").c_str(), "r");
    ASSERT_NE(in, nullptr);
    CaptureStderr();
    lp_model* lp = read_mps(in, FALSE);
    std::fclose(in);
    set_search(lp, SEARCH_BEST_BOUND);
    set_cuts(lp, TRUE);
    ASSERT_EQ(solve(lp), STAT_OPTIMUM) << m.name;
    GetCapturedStderr();
    EXPECT_NEAR(d(lp->best_solution[0]), m.optimum, 1e-6 * m.optimum) << m.name;
    EXPECT_LT(lp->nodes_solved, 1000) << m.name;
    delete_lp(lp);
  }
}

TEST(CutRounds, RowsDeletedAtOnceAsOneByOne) {
  // Rows 2 and 5 go; a column is basic in place of row 3's logical, and
  // row 5's logical sits at position 4 (it goes along with its row).
  auto make = []() {
    lp_model* lp = build_model(3, "1 2 3",
                               {{"1 1 0", ROW_LE, 4}, {"0 2 1", ROW_GE, 1}, {"1 0 3", ROW_EQ, 2},
                                {"2 1 1", ROW_LE, 9}, {"1 1 1", ROW_GE, 0.5}, {"0 0 1", ROW_LE, 7}});
    set_int(lp, 2, TRUE);
    set_upbo(lp, 3, 5);
    set_row_name(lp, 4, "four");
    lp->bas[3] = lp->rows + 2;
    lp->basis[3] = FALSE;
    lp->basis[lp->rows + 2] = TRUE;
    lp->lower[3] = FALSE;
    std::swap(lp->bas[4], lp->bas[5]);
    return lp;
  };
  lp_model* batch = make();
  lp_model* single = make();
  std::vector<char> drop(batch->rows + 1, 0);
  drop[2] = drop[5] = 1;
  delete_rows(batch, drop);
  std::swap(single->bas[4], single->bas[5]);  // del_constraint takes position r with row r
  del_constraint(single, 5);
  del_constraint(single, 2);
  ASSERT_EQ(batch->rows, single->rows);
  ASSERT_EQ(batch->sum, single->sum);
  EXPECT_EQ(batch->non_zeros, single->non_zeros);
  std::vector<Real> a(batch->columns + 1), b(batch->columns + 1);
  for (int r = 0; r <= batch->rows; r++) {
    get_row(batch, r, a.data());
    get_row(single, r, b.data());
    for (int j = 1; j <= batch->columns; j++) EXPECT_EQ(d(a[j]), d(b[j])) << "row " << r;
    EXPECT_EQ(d(batch->orig_rh[r]), d(single->orig_rh[r])) << "row " << r;
    EXPECT_EQ(batch->row_negated[r], single->row_negated[r]) << "row " << r;
    if (r > 0) {
      EXPECT_EQ(batch->row_names[r], single->row_names[r]) << "row " << r;
    }
    EXPECT_EQ(batch->bas[r], single->bas[r]) << "position " << r;
  }
  for (int v = 1; v <= batch->sum; v++) {
    EXPECT_EQ(d(batch->orig_upbo[v]), d(single->orig_upbo[v])) << v;
    EXPECT_EQ(d(batch->orig_lowbo[v]), d(single->orig_lowbo[v])) << v;
    EXPECT_EQ(batch->must_be_int[v], single->must_be_int[v]) << v;
    EXPECT_EQ(batch->basis[v], single->basis[v]) << v;
    EXPECT_EQ(batch->lower[v], single->lower[v]) << v;
  }
  delete_lp(batch);
  delete_lp(single);
}

TEST(CutSeparators, CoversLiftAHeavyColumnAboveOne) {
  // 5 x1 + 5 x2 + 5 x3 + 9 x4 <= 10: the cover {1, 2, 3} gives x1 + x2 + x3
  // <= 2, and x4 at 1 leaves room for none of them: lifted, its
  // coefficient is 2 (the extension by weight alone would give 1). The
  // point (no LP's) makes {1, 2, 3} the greedy cover.
  lp_model* lp = binary_model(4, "4 4 4 7", {{"5 5 5 9", ROW_LE, 10}});
  const std::vector<Real> x = {0, 0.7, 0.7, 0.7, 0.1};
  bind(lp);
  std::vector<Cut> cuts;
  separate_knapsack_covers(x, cuts);
  ASSERT_EQ(cuts.size(), 1u);
  Real x4 = 0;
  for (const CutTerm& t : cuts[0].terms) x4 = t.column == 4 ? t.coef : x4;
  EXPECT_EQ(d(x4), 2);
  EXPECT_EQ(d(cuts[0].rhs), 2);
  expect_cuts_sound(lp, cuts, x, {0, 1, 1, 1, 1});
  delete_lp(lp);
}

TEST(CutSeparators, CoversLiftTheColumnsAtOneDown) {
  // 5 y1 + 5 y2 + 5 y3 + 9 y4 <= 16 at y = (0.7, 0.7, 0, 1): the cover
  // {1, 2, 4} has y4 at one. Fixed there, {1, 2} covers the room of 7 left:
  // y1 + y2 <= 1, y3 lifted up with 1 (it fits beside neither), then y4
  // lifted down: with its 9 freed all three 5s fit, so its coefficient is
  // 3 - 1 = 2 and y1 + y2 + y3 + 2 y4 <= 3 (violated by 0.4, where the
  // cover lifted up only, y1 + y2 + y4 <= 2, stays at 0.4 without y3). In
  // the second model y4 = 1 - x4 (a negative coefficient) and x4 = 0.
  struct Case {
    const char* row;
    double rhs;
    std::vector<Real> point;
    std::vector<Real> coefficients;  // of x1..x4
    Real cut_rhs;
  };
  const std::vector<Case> cases = {
      {"5 5 5 9", 16, {0, 0.7, 0.7, 0, 1}, {0, 1, 1, 1, 2}, 3},
      {"5 5 5 -9", 7, {0, 0.7, 0.7, 0, 0}, {0, 1, 1, 1, -2}, 1},
  };
  for (std::size_t c = 0; c < cases.size(); c++) {
    const Case& k = cases[c];
    lp_model* lp = binary_model(4, "4 4 4 7", {{k.row, ROW_LE, k.rhs}});
    bind(lp);
    std::vector<Cut> cuts;
    separate_knapsack_covers(k.point, cuts);
    ASSERT_EQ(cuts.size(), 1u) << "case " << c;
    std::vector<Real> coefficients(5, 0);
    for (const CutTerm& t : cuts[0].terms) coefficients[t.column] = t.coef;
    for (int j = 1; j <= 4; j++)
      EXPECT_EQ(d(coefficients[j]), d(k.coefficients[j])) << "case " << c << ", x" << j;
    EXPECT_EQ(d(cuts[0].rhs), d(k.cut_rhs)) << "case " << c;
    expect_cuts_sound(lp, cuts, k.point, {0, 1, 1, 1, 1});
    delete_lp(lp);
  }
}

// Random knapsacks over 0-1 columns (some coefficients negative) and
// points with columns at their bounds: every other one a vertex of the
// knapsack's LP (items at one in a random order while they fit, the next
// one fractional), the others anywhere. Every cover, lifted up and down,
// must hold at every 0-1 point of its row.
TEST(CutSeparators, CoversWithColumnsAtOneHoldOnRandomKnapsacks) {
  std::mt19937 gen(23);
  // Every other pair of knapsacks has light and heavy weights: a heavy
  // column at one lifts down above 1 (two light ones fit in its room).
  std::uniform_int_distribution<int> weight(1, 30), light(4, 6), heavy(10, 14), count(4, 8),
      side(0, 4), place(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int cuts_seen = 0;
  for (int trial = 0; trial < 400; trial++) {
    const int n = count(gen);
    std::string coefs, objective;
    std::vector<int> w(n + 1, 0);
    int total = 0;
    for (int j = 1; j <= n; j++) {
      const int size = trial % 4 < 2 ? weight(gen) : place(gen) < 2 ? light(gen) : heavy(gen);
      w[j] = size * (side(gen) == 0 ? -1 : 1);
      coefs += std::to_string(w[j]) + " ";
      objective += "1 ";
      total += std::abs(w[j]);
    }
    const double rhs = std::round(unit(gen) * 0.6 * total) + (unit(gen) < 0.5 ? 0.5 : 0);
    lp_model* lp = binary_model(n, objective.c_str(), {{coefs, ROW_LE, rhs}});
    // y_j = x_j, or 1 - x_j where w_j < 0; the capacity over y.
    std::vector<Real> y(n + 1, 0);
    if (trial % 2 == 0) {
      double room = rhs;
      for (int j = 1; j <= n; j++) room += w[j] < 0 ? -w[j] : 0;
      std::vector<int> order(n);
      for (int j = 0; j < n; j++) order[j] = j + 1;
      std::shuffle(order.begin(), order.end(), gen);
      for (const int j : order) {
        const double a = std::abs(w[j]);
        y[j] = room <= 0 ? 0 : a <= room ? 1 : room / a;
        room -= a * d(y[j]);
      }
    } else {
      for (int j = 1; j <= n; j++) {
        const int where = place(gen);
        y[j] = where == 0 ? 0 : where == 1 ? 1 : unit(gen);
      }
    }
    std::vector<Real> x(n + 1, 0);
    for (int j = 1; j <= n; j++) x[j] = w[j] < 0 ? 1 - y[j] : y[j];
    bind(lp);
    std::vector<Cut> cuts;
    separate_knapsack_covers(x, cuts);
    cuts_seen += static_cast<int>(cuts.size());
    std::vector<int> upper(n + 1, 1);
    for_each_feasible_point(lp, upper, 0, 0, [&](const std::vector<Real>& p) {
      for (const Cut& c : cuts) ASSERT_LE(d(lhs(c, p)), d(c.rhs + kTol)) << "trial " << trial;
    });
    delete_lp(lp);
  }
  EXPECT_GT(cuts_seen, 100);
}

TEST(CutSeparators, RoundingOnAggregatedRowsCancelsAContinuousColumnInside) {
  // max x: x - y + z <= 0.5, y - z <= 0, y + z >= 10, x integer in [0, 3],
  // y and z in [0, 8]. The LP takes x = 0.5 with y = z inside their bounds;
  // the first two rows add up to x <= 0.5, whose rounding x <= 0 cuts it off.
  lp_model* lp = build_model(3, "1 0 0",
                             {{"1 -1 1", ROW_LE, 0.5}, {"0 1 -1", ROW_LE, 0}, {"0 1 1", ROW_GE, 10}},
                             true);
  set_upbo(lp, 1, 3);
  set_int(lp, 1, TRUE);
  set_upbo(lp, 2, 8);
  set_upbo(lp, 3, 8);
  const std::vector<Real> x = lp_optimum(lp);
  ASSERT_NEAR(d(x[1]), 0.5, 1e-9);
  ASSERT_GT(d(x[2]), 1e-3);
  ASSERT_LT(d(x[2]), 8 - 1e-3);
  bind(lp);
  std::vector<Cut> cuts;
  separate_aggregated_mir(x, cuts);
  ASSERT_FALSE(cuts.empty());
  Real deepest = 0;
  for (const Cut& cut : cuts) deepest = std::max(deepest, lhs(cut, x) - cut.rhs);
  EXPECT_GT(d(deepest), 1e-6);
  EXPECT_GT(expect_valid_over_continuous(lp, cuts, {0, 3, -1, -1}), 0);
  delete_lp(lp);
  // max x - 2 y: x - y <= 0.5, y >= 2.2 (tight at the LP's x = 2.7). Only a
  // negative multiple of the second row cancels y, and the sum x <= 2.7
  // would cut off x = 3, y = 2.5: no cut may come of it.
  lp = build_model(2, "1 -2", {{"1 -1", ROW_LE, 0.5}, {"0 1", ROW_GE, 2.2}}, true);
  set_upbo(lp, 1, 3);
  set_int(lp, 1, TRUE);
  set_upbo(lp, 2, 10);
  const std::vector<Real> y = lp_optimum(lp);
  ASSERT_NEAR(d(y[1]), 2.7, 1e-9);
  bind(lp);
  cuts.clear();
  separate_aggregated_mir(y, cuts);
  if (!cuts.empty()) expect_valid_over_continuous(lp, cuts, {0, 3, -1});
  delete_lp(lp);
}

namespace {

// A knapsack whose values and weights lie close together: at the root no
// cut cuts the LP optimum off by a useful amount, but below the first
// branch lifted covers do.
const char* const kCloseKnapsackValues =
    "112 111 123 122 134 133 145 107 119 118 130 129 128 140 102 114";
const char* const kCloseKnapsackWeights =
    "105 110 115 120 125 130 135 103 108 113 118 123 128 133 101 106";
constexpr double kCloseKnapsackCapacity = 936.5;
constexpr double kCloseKnapsackOptimum = 1006;

lp_model* close_knapsack() {
  return binary_model(16, kCloseKnapsackValues,
                      {{kCloseKnapsackWeights, ROW_LE, kCloseKnapsackCapacity}});
}

}  // namespace

// The cuts a node gets must hold for the whole search, not only below the
// node: below either branch of the root's fractional column, every cut
// separated at the node's LP optimum holds at every 0-1 point of the model,
// and some cut the node's point off.
TEST(NodeCuts, CutsAtANodeHoldAtEveryIntegerPointOfTheModel) {
  lp_model* lp = close_knapsack();
  const std::vector<Real> root = dual_method_optimum(lp);
  int fractional = 0;
  for (int j = 1; j <= Columns; j++)
    if (!is_int(root[j])) fractional = j;
  ASSERT_GT(fractional, 0);
  const std::vector<int> upper(Columns + 1, 1);
  int cut_nodes = 0;
  for (const bool up : {false, true}) {
    SCOPED_TRACE(up ? "up branch" : "down branch");
    std::vector<Real> upbo(Orig_upbo, Orig_upbo + Sum + 1), lowbo(Orig_lowbo, Orig_lowbo + Sum + 1);
    (up ? lowbo : upbo)[Rows + fractional] = up ? 1 : 0;
    CaptureStderr();
    ASSERT_EQ(solve_node_lp(upbo.data(), lowbo.data(), Basis, Lower, Bas), STAT_OPTIMUM);
    GetCapturedStderr();
    std::vector<Real> x(Columns + 1, 0);
    for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
    start_node_cut_pool(Rows);
    set_node_cut_families(kNodeCovers | kNodeCliques | kNodeRounding | kNodeFlowCovers);
    const std::vector<Cut> cuts = separate_node_cuts(x, true, 20);
    if (cuts.empty()) continue;
    cut_nodes++;
    // Without a family to separate, a fresh round finds nothing.
    start_node_cut_pool(Rows);
    EXPECT_TRUE(separate_node_cuts(x, true, 20).empty());
    expect_cuts_sound(lp, cuts, x, upper);
    // Best first, none near-parallel to another.
    for (std::size_t k = 1; k < cuts.size(); k++)
      EXPECT_GE(d(efficacy(cuts[k - 1], x)), d(efficacy(cuts[k], x)) - 1e-12);
  }
  EXPECT_GT(cut_nodes, 0);
  start_node_cut_pool(0);
  delete_lp(lp);
}

// The pool hands a cut to a node whose point it cuts off, once; cuts that
// cut nothing off wait, and what a node does not take stays for later.
TEST(NodeCuts, ThePoolGivesEachCutOnceAndKeepsTheRest) {
  lp_model* lp = binary_model(3, "1 1 1", {{"1 1 1", ROW_LE, 2}});
  bind(lp);
  start_node_cut_pool(Rows);
  Cut a, b;
  a.terms = {{1, 1}, {2, 1}};
  a.rhs = 1;
  b.terms = {{2, 1}, {3, 1}};
  b.rhs = 1;
  keep_for_nodes({a, b});
  EXPECT_EQ(node_cut_pool_size(), 2u);
  const std::vector<Real> x = {0, 1, 0.5, 0};  // cuts a off only
  const std::vector<Cut> first = separate_node_cuts(x, false, 10);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].terms[0].column, 1);
  EXPECT_EQ(node_cut_pool_size(), 1u);
  EXPECT_TRUE(separate_node_cuts(x, false, 10).empty());
  EXPECT_EQ(node_cut_pool_size(), 1u);
  const std::vector<Real> y = {0, 0, 0.5, 1};  // cuts b off
  EXPECT_EQ(separate_node_cuts(y, false, 0).size(), 0u);  // no room: it waits
  EXPECT_EQ(separate_node_cuts(y, false, 10).size(), 1u);
  EXPECT_EQ(node_cut_pool_size(), 0u);
  start_node_cut_pool(0);
  delete_lp(lp);
}

// The search with cuts at the nodes: the knapsack the root cannot cut
// closes in fewer nodes, at the same optimum, and the user's model keeps
// its rows; off (the default) the search is the one without them.
TEST(NodeCuts, AKnapsackTheRootCannotCutClosesInFewerNodes) {
  long nodes[2] = {0, 0};
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "node cuts" : "root cuts only");
    lp_model* lp = close_knapsack();
    set_search(lp, SEARCH_BEST_BOUND);
    if (on) set_node_cuts(lp, TRUE);
    CaptureStderr();
    ASSERT_EQ(solve(lp), STAT_OPTIMUM);
    GetCapturedStderr();
    EXPECT_EQ(d(lp->best_solution[0]), kCloseKnapsackOptimum);
    EXPECT_EQ(d(lp->best_bound), kCloseKnapsackOptimum);
    EXPECT_EQ(lp->cuts_added, 0);
    EXPECT_EQ(lp->rows, 1);
    EXPECT_EQ(Lp, lp);
    if (on)
      EXPECT_GT(lp->node_cuts_added, 0);
    else
      EXPECT_EQ(lp->node_cuts_added, 0);
    nodes[on] = lp->nodes_solved;
    delete_lp(lp);
  }
  EXPECT_LT(nodes[1], nodes[0]);
}
