// The best-bound search's presolve: each reduction on a small model made for
// it (what it does to the working problem, and the solve through it checked
// against the model as built and against the search without presolve), a
// model that presolve alone proves infeasible, one it settles without a
// search, the user's record left unchanged and bound with its results, and
// the break-off hook seeing the user's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solve/presolve/presolve.h"
#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

constexpr double kTol = 1e-6;

int solve_best_bound(lp_model* lp, short presolve) {
  set_search(lp, SEARCH_BEST_BOUND);
  set_presolve(lp, presolve);
  reset_basis(lp);
  CaptureStderr();
  const int status = solve(lp);
  GetCapturedStderr();
  return status;
}

// The row kind and right-hand side as the caller gave them.
short kind_of(const lp_model* lp, int r) {
  if (lp->orig_upbo[r] == 0) return ROW_EQ;
  return lp->row_negated[r] ? ROW_GE : ROW_LE;
}
double rhs_of(const lp_model* lp, int r) {
  const Real b = lp->scaling_active ? lp->orig_rh[r] / lp->scale[r] : lp->orig_rh[r];
  return d(lp->row_negated[r] ? -b : b);
}

// best_solution against the model as built: bounds, integer marks, every
// row, and the activities and objective it reports.
void expect_solution_fits_model(lp_model* lp) {
  std::vector<Real> row(lp->columns + 1);
  const Real* x = lp->best_solution.data() + lp->rows;
  for (int j = 1; j <= lp->columns; j++) {
    const int v = lp->rows + j;
    EXPECT_GE(d(x[j]), d(lp->orig_lowbo[v]) - kTol) << "column " << j;
    if (lp->orig_upbo[v] < lp->infinite) {
      EXPECT_LE(d(x[j]), d(lp->orig_upbo[v]) + kTol) << "column " << j;
    }
    if (lp->must_be_int[v]) {
      EXPECT_NEAR(d(x[j]), std::round(d(x[j])), kTol) << "column " << j;
    }
  }
  for (int r = 0; r <= lp->rows; r++) {
    get_row(lp, r, row.data());
    double activity = 0;
    for (int j = 1; j <= lp->columns; j++) activity += d(row[j] * x[j]);
    EXPECT_NEAR(d(lp->best_solution[r]), activity, kTol) << "row " << r;
    if (r == 0) continue;
    const short kind = kind_of(lp, r);
    if (kind != ROW_GE) {
      EXPECT_LE(activity, rhs_of(lp, r) + kTol) << "row " << r;
    }
    if (kind != ROW_LE) {
      EXPECT_GE(activity, rhs_of(lp, r) - kTol) << "row " << r;
    }
  }
}

// The model as LP text, to see that a solve left it as it was.
std::string as_text(lp_model* lp) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  CaptureStderr();  // notes on what LP text cannot hold
  write_LP(lp, out);
  GetCapturedStderr();
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

struct PresolveCase {
  const char* name;
  int columns;
  const char* objective;
  std::vector<RowText> rows;
  bool maximise;
  const char* integers;  // 1 marks an integer column
  const char* upper;     // upper bounds, "-" for none; nullptr: none at all
  const char* lower;     // lower bounds, "f" for free; nullptr: all 0
  int rows_removed;      // what presolve takes out, at least
  int columns_removed;
  double optimum;
};

// clang-format off
const PresolveCase kCases[] = {
    // x1 is fixed at 2 by its bounds.
    {"fixed_column", 3, "3 2 4", {{"1 1 1", ROW_LE, 5.5}, {"0 1 2", ROW_LE, 4.2}}, true,
     "1 1 1", "2 - -", "2 0 0", 0, 1, 14},
    // x3 is in no row: it goes to the bound its cost prefers.
    {"empty_column", 3, "1 1 -2", {{"1 1 0", ROW_GE, 1.5}}, false, "1 1 1", "- - 3", nullptr, 0, 1, -4},
    // 2 x2 <= 7 is the bound x2 <= 3 (rounded).
    {"singleton_row", 2, "1 3", {{"0 2", ROW_LE, 7}, {"1 1", ROW_LE, 4.5}}, true, "1 1", nullptr, nullptr,
     1, 0, 10},
    // Binaries: x1 + x2 + x3 <= 10 can never bind; x1 + x2 + x3 >= 0 neither.
    {"dominated_row", 3, "5 4 3", {{"1 1 1", ROW_LE, 10}, {"2 3 1", ROW_LE, 3.5}, {"1 1 1", ROW_GE, 0}},
     true, "1 1 1", "1 1 1", nullptr, 2, 0, 8},
    // 3 x1 + 5 x2 <= 6 over binaries is x1 + x2 <= 1; its LP optimum x2 = 1,
    // x1 = 1/3 is cut off (see the pass's own test below).
    {"binary_coefficients", 3, "4 6 1", {{"3 5 0", ROW_LE, 6}, {"1 0 1", ROW_LE, 1.5}}, true,
     "1 1 1", "1 1 1", nullptr, 0, 0, 7},
    // Row 2 is row 1 doubled, row 3 is row 1 negated (a >= row): one row stays.
    {"parallel_rows", 3, "2 3 1", {{"1 2 1", ROW_LE, 4}, {"2 4 2", ROW_LE, 7}, {"-1 -2 -1", ROW_GE, -3.6}},
     true, "1 1 1", nullptr, nullptr, 2, 0, 6},
    // x1 + x2 + x3 <= 0 over non-negative columns fixes all three at 0.
    {"forcing_row", 4, "1 1 1 1", {{"1 1 1 0", ROW_LE, 0}, {"1 1 1 1", ROW_LE, 2.5}}, true,
     "1 1 1 1", nullptr, nullptr, 2, 4, 2},
    // y (free, continuous) is solved from the equality y - x1 - x2 = 1.5.
    {"free_singleton_equality", 3, "2 1 1", {{"1 -1 -1", ROW_EQ, 1.5}, {"0 1 1", ROW_GE, 1}}, false,
     "0 1 1", "- 4 4", "f 0 0", 1, 1, 6},
    // y (free, no cost) takes up the slack of its row, which goes.
    {"free_singleton_slack", 3, "0 3 2", {{"1 1 1", ROW_LE, 1}, {"0 2 1", ROW_LE, 4.5}}, true,
     "0 1 1", "- 2 2", "f 0 0", 1, 1, 7},
    // y (free, costed) is pressed against the side of its row that its cost
    // pushes it to: y + x1 <= 3.5 becomes y = 3.5 - x1.
    {"free_singleton_costed", 3, "1 -1 2", {{"1 1 0", ROW_LE, 3.5}, {"0 1 1", ROW_LE, 2.5}}, true,
     "0 1 1", "- 3 3", "f 0 0", 1, 1, 7.5},
    // Set partitioning: x2 lists the subset of x1 cheaper, x3 that of x5;
    // the dearer twins go, and x2 + x3 = 5 beats x4 = 9.
    {"duplicate_columns", 5, "5 3 2 9 4",
     {{"1 1 0 1 0", ROW_EQ, 1}, {"1 1 0 1 0", ROW_EQ, 1}, {"0 0 1 1 1", ROW_EQ, 1}}, false,
     "1 1 1 1 1", "1 1 1 1 1", nullptr, 0, 2, 5},
    // Set covering: x1 covers rows 1 and 2 for 2, so x2 (row 1, 3) and x3
    // (row 2, 2) are dominated; x4 covers row 3 alone. The optimum x1 + x4.
    {"dominated_columns", 4, "2 3 2 1", {{"1 1 0 0", ROW_GE, 1}, {"1 0 1 0", ROW_GE, 1}, {"0 0 1 1", ROW_GE, 1}},
     false, "1 1 1 1", "1 1 1 1", nullptr, 0, 1, 3},
    // Twins that no row keeps below 2 together: the cheaper one cannot take
    // the other's value, so both stay and both are needed.
    {"duplicate_columns_both_needed", 3, "1 2 5", {{"1 1 1", ROW_GE, 2}, {"1 1 0", ROW_GE, 1}},
     false, "1 1 1", "1 1 1", nullptr, 0, 0, 3},
};
// clang-format on

void PrintTo(const PresolveCase& c, std::ostream* os) { *os << c.name; }

lp_model* build(const PresolveCase& c) {
  lp_model* lp = build_model(c.columns, c.objective, c.rows, c.maximise);
  std::vector<std::string> ints, ups, lows;
  auto split = [](const char* text, std::vector<std::string>& out) {
    if (text == nullptr) return;
    std::string word;
    for (const char* p = text;; p++) {
      if (*p == ' ' || *p == '\0') {
        if (!word.empty()) out.push_back(word);
        word.clear();
        if (*p == '\0') break;
      } else {
        word += *p;
      }
    }
  };
  split(c.integers, ints);
  split(c.upper, ups);
  split(c.lower, lows);
  for (int j = 1; j <= c.columns; j++) {
    if (!ups.empty() && ups[j - 1] != "-") set_upbo(lp, j, std::stod(ups[j - 1]));
    if (!lows.empty()) set_lowbo(lp, j, lows[j - 1] == "f" ? -lp->infinite : std::stod(lows[j - 1]));
    if (ints[j - 1] == "1") set_int(lp, j, TRUE);
  }
  return lp;
}

}  // namespace

class PresolveCases : public ::testing::TestWithParam<PresolveCase> {};

TEST_P(PresolveCases, ReducesAndRestoresTheOptimumOfTheModelAsBuilt) {
  const PresolveCase& c = GetParam();
  lp_model* lp = build(c);
  const std::string before = as_text(lp);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_EQ(Lp, lp);
  EXPECT_TRUE(lp->is_loaded);
  EXPECT_GE(lp->presolve_rows_removed, c.rows_removed);
  EXPECT_GE(lp->presolve_columns_removed, c.columns_removed);
  EXPECT_NEAR(d(lp->best_solution[0]), c.optimum, kTol);
  EXPECT_EQ(d(lp->best_bound), d(lp->best_solution[0]));
  expect_solution_fits_model(lp);
  EXPECT_EQ(as_text(lp), before);

  // The simplex shifts every lower bound out, so it cannot start from a
  // free column's; the model readers split free columns in two. Only
  // presolve solves these cases, which the optimum worked out by hand checks.
  if (c.lower != nullptr && std::string(c.lower).find('f') != std::string::npos) {
    delete_lp(lp);
    return;
  }
  lp_model* plain = build(c);
  ASSERT_EQ(solve_best_bound(plain, FALSE), STAT_OPTIMUM);
  EXPECT_EQ(plain->presolve_rows_removed + plain->presolve_columns_removed, 0);
  EXPECT_NEAR(d(plain->best_solution[0]), c.optimum, kTol);
  delete_lp(plain);
  delete_lp(lp);
}

// Scaled (the rows only: every case has integer columns), each case is
// reduced as it is unscaled, in the model's own terms, and the optimum
// comes back in the caller's units; the model keeps its factors.
TEST_P(PresolveCases, AScaledModelIsReducedAsItIsUnscaled) {
  const PresolveCase& c = GetParam();
  lp_model* plain = build(c);
  ASSERT_EQ(solve_best_bound(plain, TRUE), STAT_OPTIMUM);
  lp_model* lp = build(c);
  auto_scale(lp);
  ASSERT_TRUE(lp->scaling_active);
  const std::string before = as_text(lp);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_EQ(lp->presolve_rows_removed, plain->presolve_rows_removed);
  EXPECT_EQ(lp->presolve_columns_removed, plain->presolve_columns_removed);
  EXPECT_EQ(lp->presolve_nonzeros_removed, plain->presolve_nonzeros_removed);
  EXPECT_NEAR(d(lp->best_solution[0]), c.optimum, kTol);
  EXPECT_EQ(d(lp->best_bound), d(lp->best_solution[0]));
  expect_solution_fits_model(lp);
  EXPECT_EQ(as_text(lp), before);
  EXPECT_TRUE(lp->scaling_active);
  delete_lp(plain);
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Reductions, PresolveCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

Real coefficient(const WorkingProblem& p, int i, int j) {
  for (const Entry& e : p.row_entries[i])
    if (e.index == j) return e.value;
  return 0;
}

}  // namespace

TEST(PresolvePasses, BinaryCoefficientsShrinkToTheRowTheZeroOnePointsNeed) {
  // 3 x1 + 5 x2 <= 6: at most one of the two, which 1 x1 + 1 x2 <= 1 says
  // with the same 0-1 points and no fractional corner.
  lp_model* lp = build_model(2, "4 6", {{"3 5", ROW_LE, 6}}, true);
  for (int j = 1; j <= 2; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  set_globals(lp);
  WorkingProblem p = load_current_model();
  EXPECT_EQ(tighten_binary_coefficients(p), 2);
  EXPECT_EQ(d(p.row_up[1]), 2);
  EXPECT_EQ(d(coefficient(p, 1, 1)), 2);
  EXPECT_EQ(d(coefficient(p, 1, 2)), 2);
  // Every 0-1 point is on the same side of both rows.
  for (int x1 = 0; x1 <= 1; x1++)
    for (int x2 = 0; x2 <= 1; x2++)
      EXPECT_EQ(3 * x1 + 5 * x2 <= 6, 2 * x1 + 2 * x2 <= 2) << x1 << x2;
  delete_lp(lp);
}

TEST(PresolvePasses, OfTwoDuplicateColumnsTheDearerIsFixedWhereTheCheaperCanTakeItsValue) {
  struct DuplicateCase {
    const char* name;
    std::vector<RowText> rows;
    const char* upper;  // "-" for none
    const char* integers;
    std::vector<int> fixed;  // the columns fixed at their lower bound
  };
  // Columns 1 and 2 have equal entries (column 3 others); column 2 costs
  // more (costs 1 2 3).
  // clang-format off
  const DuplicateCase cases[] = {
      // x1 + x2 <= 1 from the packing row: x1 takes x2's unit.
      {"packing", {{"1 1 3", ROW_LE, 1}}, "1 1 1", "1 1 1", {2}},
      // No upper bound on x1: it takes any amount.
      {"unbounded_absorber", {{"1 1 3", ROW_GE, 4}}, "- 1 1", "1 1 1", {2}},
      // x1 + x2 may reach 2 with x1 <= 1: x2 is needed.
      {"sum_beyond_bound", {{"1 1 3", ROW_GE, 2}}, "1 1 1", "1 1 1", {}},
      // -x1 - x2 >= -1.5 bounds the sum by 1 for integers (rounded down).
      {"negative_entries", {{"-1 -1 0", ROW_GE, -1.5}}, "1 1 1", "1 1 1", {2}},
      // An integer and a continuous twin: a moved value could be fractional.
      {"mixed_kinds", {{"1 1 3", ROW_LE, 1}}, "1 1 1", "1 0 1", {}},
      // Different entries in one row: no twins.
      {"different", {{"1 2 3", ROW_LE, 1}}, "1 1 1", "1 1 1", {}},
  };
  // clang-format on
  for (const DuplicateCase& c : cases) {
    lp_model* lp = build_model(3, "1 2 3", c.rows, false);
    for (int j = 1; j <= 3; j++) {
      const char u = c.upper[2 * (j - 1)];
      if (u != '-') set_upbo(lp, j, u - '0');
      set_int(lp, j, c.integers[2 * (j - 1)] == '1');
    }
    set_globals(lp);
    WorkingProblem p = load_current_model();
    EXPECT_EQ(fix_duplicate_columns(p), static_cast<int>(c.fixed.size())) << c.name;
    for (int j = 1; j <= 3; j++) {
      const bool fixed = std::find(c.fixed.begin(), c.fixed.end(), j) != c.fixed.end();
      EXPECT_EQ(p.col_low[j] == p.col_up[j], fixed) << c.name << " column " << j;
    }
    delete_lp(lp);
  }
}

TEST(PresolvePasses, ABinaryColumnThatAnotherDominatesIsFixedAtZero) {
  struct DominatedCase {
    const char* name;
    std::vector<RowText> rows;
    const char* integers;
    std::vector<int> fixed;
  };
  // Costs 1 2 3: x1 may dominate x2 and x3, x2 may dominate x3.
  // clang-format off
  const DominatedCase cases[] = {
      // x1 covers both rows that x2 and x3 cover.
      {"covering", {{"1 1 0", ROW_GE, 1}, {"1 0 1", ROW_GE, 1}}, "1 1 1", {2, 3}},
      // x1 takes less of the packing row than x2, which takes less than x3;
      // x3 needs no dominator to be dropped, but the search finds one.
      {"packing_and_covering", {{"1 2 3", ROW_LE, 4}, {"1 1 1", ROW_GE, 1}}, "1 1 1", {2, 3}},
      // The row needs two of them: no one column alone holds it, so none
      // may simply be dropped beside its dominator.
      {"needs_two", {{"1 1 1", ROW_GE, 2}}, "1 1 1", {}},
      // An equality: moving a unit from x2 to x1 is fine, dropping it is not.
      {"equality", {{"1 1 1", ROW_EQ, 1}}, "1 1 1", {}},
      // x1 covers the row only half as well as x2.
      {"weaker_entry", {{"1 2 2", ROW_GE, 2}}, "1 1 1", {3}},
      // A continuous column neither dominates nor is dominated.
      {"continuous", {{"1 1 1", ROW_GE, 1}}, "0 1 0", {}},
  };
  // clang-format on
  for (const DominatedCase& c : cases) {
    lp_model* lp = build_model(3, "1 2 3", c.rows, false);
    for (int j = 1; j <= 3; j++) {
      set_upbo(lp, j, 1);
      set_int(lp, j, c.integers[2 * (j - 1)] == '1');
    }
    set_globals(lp);
    WorkingProblem p = load_current_model();
    EXPECT_EQ(fix_dominated_columns(p), static_cast<int>(c.fixed.size())) << c.name;
    for (int j = 1; j <= 3; j++) {
      const bool fixed = std::find(c.fixed.begin(), c.fixed.end(), j) != c.fixed.end();
      EXPECT_EQ(p.col_low[j] == p.col_up[j], fixed) << c.name << " column " << j;
    }
    delete_lp(lp);
  }
}

TEST(PresolvePasses, AFewDominatedColumnsAmongManyAreLeftAlone) {
  // x1 dominates x2 on row 1; x3..x12 each cover a row of their own. One
  // fixing among twelve binaries is below the share the pass acts on.
  const int n = 12;
  std::vector<RowText> rows;
  std::string first(2 * n - 1, ' ');
  for (int j = 0; j < n; j++) first[2 * j] = j < 2 ? '1' : '0';
  rows.push_back({first, ROW_GE, 1});
  for (int r = 2; r < n; r++) {
    std::string row(2 * n - 1, ' ');
    for (int j = 0; j < n; j++) row[2 * j] = j == r ? '1' : '0';
    rows.push_back({row, ROW_GE, 1});
  }
  std::string costs;
  for (int j = 1; j <= n; j++) costs += std::to_string(j) + " ";
  lp_model* lp = build_model(n, costs, rows, false);
  for (int j = 1; j <= n; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  set_globals(lp);
  WorkingProblem p = load_current_model();
  EXPECT_EQ(fix_dominated_columns(p), 0);
  for (int j = 1; j <= n; j++) EXPECT_EQ(d(p.col_up[j]), 1) << "column " << j;
  delete_lp(lp);
}

TEST(PresolvePasses, ImpliedBoundsOfIntegerColumnsAreRounded) {
  // 2 x1 + 3 x2 <= 10.5 with x2 >= 1: x1 <= 3.75 -> 3, x2 <= 3.5 -> 3. The
  // continuous x3 keeps its open bound.
  lp_model* lp = build_model(3, "1 1 1", {{"2 3 1", ROW_LE, 10.5}}, true);
  set_int(lp, 1, TRUE);
  set_int(lp, 2, TRUE);
  set_lowbo(lp, 2, 1);
  set_globals(lp);
  WorkingProblem p = load_current_model();
  tighten_bounds(p);
  EXPECT_EQ(d(p.col_up[1]), 3);
  EXPECT_EQ(d(p.col_up[2]), 3);
  EXPECT_TRUE(is_unbounded(p.col_up[3]));
  delete_lp(lp);
}

TEST(PresolvePasses, FreeColumnSolvedFromItsEqualityComesBackFromThePostsolve) {
  // y - x1 - 2 x2 = 1.5 with y free: y leaves, its cost 3 moves to x1 (3) and
  // x2 (6), and the constant 4.5 to the offset.
  lp_model* lp = build_model(3, "3 1 1", {{"1 -1 -2", ROW_EQ, 1.5}}, false);
  set_lowbo(lp, 1, -lp->infinite);
  PostsolveStack post;
  set_globals(lp);
  WorkingProblem p = load_current_model();
  EXPECT_EQ(remove_free_column_singletons(p, post), 1);
  EXPECT_FALSE(p.col_alive[1]);
  EXPECT_FALSE(p.row_alive[1]);
  EXPECT_EQ(d(p.cost[2]), 4);
  EXPECT_EQ(d(p.cost[3]), 7);
  EXPECT_EQ(d(p.offset), 4.5);
  std::vector<Real> x = {0, 0, 2, 1};
  post.undo(x);
  EXPECT_EQ(d(x[1]), 5.5);
  delete_lp(lp);
}

TEST(Presolve, ProvesInfeasibilityWithoutASearch) {
  struct Infeasible {
    const char* name;
    std::vector<RowText> rows;
    bool integer;
  };
  // Activity: two binaries cannot reach 3; parallel rows that exclude each
  // other; a singleton row that leaves an integer column no value.
  const Infeasible cases[] = {
      {"activity", {{"1 1", ROW_GE, 3}}, true},
      {"parallel", {{"1 1", ROW_LE, 1}, {"2 2", ROW_GE, 3}}, false},
      {"rounded_singleton", {{"2 0", ROW_GE, 0.5}, {"2 0", ROW_LE, 1.5}}, true},
  };
  for (const Infeasible& c : cases) {
    lp_model* lp = build_model(2, "1 1", c.rows, false);
    for (int j = 1; j <= 2; j++) {
      set_upbo(lp, j, 1);
      set_int(lp, j, c.integer || j == 2);  // one integer column at least
    }
    EXPECT_EQ(solve_best_bound(lp, TRUE), STAT_INFEASIBLE) << c.name;
    EXPECT_EQ(lp->nodes_solved, 0) << c.name;
    EXPECT_EQ(lp->nodes_open, 0) << c.name;
    EXPECT_EQ(Lp, lp) << c.name;
    lp_model* plain = build_model(2, "1 1", c.rows, false);
    for (int j = 1; j <= 2; j++) {
      set_upbo(plain, j, 1);
      set_int(plain, j, c.integer || j == 2);
    }
    EXPECT_EQ(solve_best_bound(plain, FALSE), STAT_INFEASIBLE) << c.name;
    delete_lp(plain);
    delete_lp(lp);
  }
}

TEST(Presolve, AModelItSettlesNeedsNoSearchAndKeepsTheCutoff) {
  // Both rows are singletons: x1 <= 2, x2 <= 1; nothing is left to search.
  lp_model* lp = build_model(2, "3 2", {{"1 0", ROW_LE, 2.5}, {"0 3", ROW_LE, 4}}, true);
  set_int(lp, 1, TRUE);
  set_int(lp, 2, TRUE);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_EQ(lp->presolve_columns_removed, 2);
  EXPECT_EQ(lp->nodes_solved, 0);
  EXPECT_EQ(d(lp->best_solution[0]), 8);
  expect_solution_fits_model(lp);
  EXPECT_EQ(d(lp->duals[1]), 0);
  // A cutoff the only candidate does not beat: nothing better exists.
  lp->cutoff = 8;
  EXPECT_EQ(solve_best_bound(lp, TRUE), STAT_WORSE);
  delete_lp(lp);
}

TEST(Presolve, ACutoffAndStopValueAreShiftedByTheFixedColumns) {
  // x1 fixed at 5 (cost 10) leaves the reduced objective 50 short, in the
  // caller's units whether or not the model is scaled (its objective row
  // by about 0.18). x2 and x3 are left to the search: 3 x2 + 2 x3 is 9 at
  // best (x2 = 3).
  for (const bool scaled : {false, true}) {
    lp_model* lp = build_model(
        3, "10 3 2",
        {{"0 5 4", ROW_LE, 17.5}, {"0 4 7", ROW_LE, 19.5}, {"1 1 1", ROW_LE, 12.5}}, true);
    set_upbo(lp, 1, 5);
    set_lowbo(lp, 1, 5);
    for (int j = 1; j <= 3; j++) set_int(lp, j, TRUE);
    if (scaled) auto_scale(lp);
    lp->cutoff = 58;  // 59 beats it, 58 does not
    ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM) << scaled;
    EXPECT_EQ(d(lp->best_solution[0]), 59) << scaled;
    EXPECT_GT(lp->nodes_solved, 0) << scaled;
    lp->cutoff = 59;
    EXPECT_NE(solve_best_bound(lp, TRUE), STAT_OPTIMUM) << scaled;
    lp->cutoff = lp->infinite;
    lp->stop_at_value = TRUE;
    lp->stop_value = 58.5;
    ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM) << scaled;
    EXPECT_EQ(d(lp->best_solution[0]), 59) << scaled;
    delete_lp(lp);
  }
}

namespace {

struct HookSeen {
  lp_model* user;
  int calls = 0;
  bool other_record = false;
  double largest_incumbent = -1e30;
};

short watch(lp_model* lp, void* data) {
  auto* seen = static_cast<HookSeen*>(data);
  seen->calls++;
  if (lp != seen->user) seen->other_record = true;
  if (std::fabs(d(lp->best_solution[0])) < 1e20)
    seen->largest_incumbent = std::max(seen->largest_incumbent, d(lp->best_solution[0]));
  return FALSE;
}

}  // namespace

TEST(Presolve, TheBreakOffHookSeesTheUsersRecordInItsOwnTerms) {
  // A knapsack with a fixed column worth 100: every incumbent the hook sees
  // includes it.
  const int n = 16;
  lp_model* lp = make_lp(0, n + 1);
  std::vector<Real> values(n + 2, 0), weights(n + 2, 0);
  values[n + 1] = 100;
  for (int j = 1; j <= n; j++) {
    weights[j] = 100 + (j * 7919) % 37;
    values[j] = weights[j] + (j * 104729) % 11;
  }
  set_obj_fn(lp, values.data());
  set_maxim(lp);
  add_constraint(lp, weights.data(), ROW_LE, 850.5);
  for (int j = 1; j <= n + 1; j++) {
    set_upbo(lp, j, 1);
    set_int(lp, j, TRUE);
  }
  set_lowbo(lp, n + 1, 1);
  HookSeen seen{lp};
  set_break_off(lp, watch, &seen);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_GT(seen.calls, 0);
  EXPECT_FALSE(seen.other_record);
  EXPECT_GE(lp->presolve_columns_removed, 1);
  EXPECT_LE(seen.largest_incumbent, d(lp->best_solution[0]));
  if (seen.largest_incumbent > -1e30) {
    EXPECT_GT(seen.largest_incumbent, 100);
  }
  expect_solution_fits_model(lp);
  lp_model* plain = copy_lp(lp);
  set_break_off(plain, nullptr, nullptr);
  ASSERT_EQ(solve_best_bound(plain, FALSE), STAT_OPTIMUM);
  EXPECT_EQ(d(plain->best_solution[0]), d(lp->best_solution[0]));
  delete_lp(plain);
  delete_lp(lp);
}

TEST(Presolve, TheDepthFirstSearchIsNotPresolvedAndAScaledModelIs) {
  lp_model* lp = build_model(2, "1 3", {{"0 2", ROW_LE, 7}, {"1 1", ROW_LE, 4.5}}, true);
  set_int(lp, 1, TRUE);
  set_int(lp, 2, TRUE);
  set_search(lp, SEARCH_DEPTH_FIRST);
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  GetCapturedStderr();
  EXPECT_EQ(lp->presolve_rows_removed, 0);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_EQ(lp->presolve_rows_removed, 1);
  // Scaled, the rows read in their own terms: 2 x2 <= 7 is still x2 <= 3.
  auto_scale(lp);
  const std::vector<Real> factors(lp->scale.begin(), lp->scale.begin() + lp->sum + 1);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_EQ(lp->presolve_rows_removed, 1);
  EXPECT_EQ(d(lp->best_solution[0]), 10);
  expect_solution_fits_model(lp);
  ASSERT_TRUE(lp->scaling_active);
  for (int v = 0; v <= lp->sum; v++) EXPECT_EQ(d(lp->scale[v]), d(factors[v])) << v;
  delete_lp(lp);
}

namespace {

struct MiplibCase {
  const char* name;
  double epsilon;  // integrality tolerance; 0 keeps the default
  double expected;
};

// Shared models the search proves in about a second and presolve reduces
// (of the others that it proves, mod008, stein27 and enigma give it nothing).
// clang-format off
const MiplibCase kMiplibCases[] = {
    {"flugpl", 0, 1201500}, {"p0033", 0, 3089}, {"gt2", 0, 21166}, {"lseu", 0, 1120},
    {"p0201", 0, 7615}, {"bell5", 0, 8966406.49},
    // The default tolerance accepts a point near 562.27: one binary at 0.0006.
    {"egout", 1e-4, 568.101},
};
// clang-format on

void PrintTo(const MiplibCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class PresolveMiplib : public ::testing::TestWithParam<MiplibCase> {};

TEST_P(PresolveMiplib, ReachesTheKnownOptimumWithASolutionOfTheModelAsRead) {
  SKIP_IF_HEAVY_EXCLUDED();
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const MiplibCase& c = GetParam();
  FILE* in = std::fopen((data_dir() + "/miplib3/" + c.name + ".mps").c_str(), "r");
  ASSERT_NE(in, nullptr);
  CaptureStderr();
  lp_model* lp = read_mps(in, FALSE);
  GetCapturedStderr();
  std::fclose(in);
  if (c.epsilon != 0) lp->epsilon = c.epsilon;
  const std::string before = as_text(lp);
  ASSERT_EQ(solve_best_bound(lp, TRUE), STAT_OPTIMUM);
  EXPECT_GT(lp->presolve_rows_removed + lp->presolve_columns_removed, 0);
  const double value = d(lp->best_solution[0]);
  EXPECT_LT(std::fabs(value - c.expected) / std::max(1.0, std::fabs(c.expected)), 1e-6) << value;
  EXPECT_EQ(d(lp->best_bound), value);
  expect_solution_fits_model(lp);
  EXPECT_EQ(as_text(lp), before);
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Models, PresolveMiplib, ::testing::ValuesIn(kMiplibCases),
                         [](const auto& info) { return std::string(info.param.name); });
