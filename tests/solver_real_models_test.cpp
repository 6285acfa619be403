// Public LP and MILP models read with read_mps and solved: the objective
// must match the known optimum (relative difference below 1e-6) and the
// point must satisfy its rows, bounds and integer marks. Only models that
// solve in well under a few seconds each are listed; bench/solve_bench runs
// the whole LP collection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

// The LP models of the collection that the specified method finishes
// quickly by itself. Left out: the larger ones (time; their results are
// pinned by solver_recovery_test), those where it fails numerically and
// the recovery path takes over (solver_recovery_test and the benchmark),
// and forplan, whose row names contain blanks that the fixed-column reader
// cuts at the first blank.
const char* const kLpModels[] = {
    "afiro",    "sc50a",  "sc105",    "stocfor1", "blend", "sc205",  "share2b", "recipe",
    "lotfi",    "capri",  "scagr25",  "etamacro", "agg",   "scfxm1", "bandm",   "e226",
    "standgub", "scsd1",  "standmps", "stair",    "scrs8", "agg3",   "shell",   "scfxm2",
    "grow15",   "sctap2", "ship04l",  "ship08s",  "fit1d",
};

struct MilpCase {
  const char* name;
  double epsilon;   // integrality tolerance; 0 keeps the default
  double expected;  // 0: the value of optima.tsv
};

// egout with the default tolerance accepts a binary column at about 0.0006
// and ends near 562.27 (see the data README); a tighter tolerance gives
// the published optimum.
const MilpCase kMilpModels[] = {
    {"flugpl", 0, 0}, {"p0033", 0, 0}, {"stein27", 0, 0}, {"enigma", 0, 0}, {"egout", 1e-4, 0},
};

void PrintTo(const MilpCase& c, std::ostream* os) { *os << c.name; }

lp_model* read_model(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return nullptr;
  CaptureStderr();  // the reader's notes about names and free columns
  lp_model* lp = read_mps(in, FALSE);
  GetCapturedStderr();
  std::fclose(in);
  return lp;
}

std::map<std::string, double> optima(const std::string& folder) {
  std::map<std::string, double> values;
  for (const KnownOptimum& k : known_optima(folder)) values[k.name] = k.value;
  return values;
}

// Rows, bounds and integer marks hold at best_solution, within tolerances
// relative to the magnitudes involved (1e-5 on rows: grow15's point misses
// a few of its rows by a few parts in a million of their terms).
void expect_feasible(const lp_model* lp, const std::string& name) {
  const int rows = lp->rows;
  std::vector<long double> activity(rows + 1, 0), scale(rows + 1, 1);
  for (int j = 1; j <= lp->columns; j++) {
    const long double x = lp->best_solution[rows + j];
    const long double low = lp->orig_lowbo[rows + j], up = lp->orig_upbo[rows + j];
    EXPECT_GE(x, low - 1e-6 * (1 + std::fabs(low))) << name << " column " << j;
    if (up < lp->infinite) {
      EXPECT_LE(x, up + 1e-6 * (1 + std::fabs(up))) << name << " column " << j;
    }
    if (lp->must_be_int[rows + j]) {
      EXPECT_LT(std::fabs(x - std::round(x)), lp->epsilon) << name << " column " << j;
    }
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      activity[lp->mat[k].row_nr] += x * lp->mat[k].value;
      scale[lp->mat[k].row_nr] += std::fabs(x * lp->mat[k].value);
    }
  }
  for (int i = 1; i <= rows; i++) {
    // Stored rows read a.x <= b (>= rows negated); the slack b - a.x lies in [0, orig_upbo].
    const long double slack = lp->orig_rh[i] - activity[i];
    const long double tol = 1e-5 * (scale[i] + std::fabs(lp->orig_rh[i]));
    EXPECT_GE(slack, -tol) << name << " row " << i;
    if (lp->orig_upbo[i] < lp->infinite) {
      EXPECT_LE(slack, lp->orig_upbo[i] + tol) << name << " row " << i;
    }
  }
}

void expect_optimum(lp_model* lp, const std::string& name, double known) {
  CaptureStderr();  // rounding warnings
  const int status = solve(lp);
  GetCapturedStderr();
  ASSERT_EQ(status, STAT_OPTIMUM) << name;
  const double value = d(lp->best_solution[0]);
  EXPECT_LT(std::fabs(value - known) / std::max(1.0, std::fabs(known)), 1e-6)
      << name << ": " << value << " against " << known;
  expect_feasible(lp, name);
}

}  // namespace

class NetlibModel : public ::testing::TestWithParam<const char*> {};

TEST_P(NetlibModel, ReachesTheKnownOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const std::string name = GetParam();
  const auto known = optima("netlib");
  ASSERT_TRUE(known.count(name)) << name;
  lp_model* lp = read_model(data_dir() + "/netlib/" + name + ".mps");
  ASSERT_NE(lp, nullptr) << name;
  expect_optimum(lp, name, known.at(name));
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Collection, NetlibModel, ::testing::ValuesIn(kLpModels),
                         [](const auto& info) { return std::string(info.param); });

class MiplibModel : public ::testing::TestWithParam<MilpCase> {};

TEST_P(MiplibModel, BranchAndBoundReachesTheKnownOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const MilpCase c = GetParam();
  const auto known = optima("miplib3");
  ASSERT_TRUE(known.count(c.name)) << c.name;
  lp_model* lp = read_model(data_dir() + "/miplib3/" + c.name + ".mps");
  ASSERT_NE(lp, nullptr) << c.name;
  if (c.epsilon > 0) lp->epsilon = c.epsilon;
  expect_optimum(lp, c.name, c.expected != 0 ? c.expected : known.at(c.name));
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Collection, MiplibModel, ::testing::ValuesIn(kMilpModels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealModels, EgoutWithTheDefaultToleranceStopsAtTheToleratedPoint) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  lp_model* lp = read_model(data_dir() + "/miplib3/egout.mps");
  ASSERT_NE(lp, nullptr);
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  GetCapturedStderr();
  EXPECT_NEAR(d(lp->best_solution[0]), 562.27, 0.01);
  delete_lp(lp);
}

// The best-bound search makes every incumbent integral before it counts:
// under the default tolerance it ends at the published optimum.
TEST(RealModels, EgoutUnderTheBestBoundSearchReachesTheOptimum) {
  SKIP_IF_HEAVY_EXCLUDED();
  if (!have_data()) GTEST_SKIP() << "no model folder";
  lp_model* lp = read_model(data_dir() + "/miplib3/egout.mps");
  ASSERT_NE(lp, nullptr);
  set_search(lp, SEARCH_BEST_BOUND);
  CaptureStderr();
  ASSERT_EQ(solve(lp), STAT_OPTIMUM);
  GetCapturedStderr();
  EXPECT_NEAR(d(lp->best_solution[0]), 568.1007, 5e-5);
  for (int j = 1; j <= lp->columns; j++) {
    if (!lp->must_be_int[lp->rows + j]) continue;
    const double x = d(lp->best_solution[lp->rows + j]);
    EXPECT_EQ(x, std::round(x)) << j;
  }
  delete_lp(lp);
}

TEST(RealModels, ScaledLpReachesTheSameOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const auto known = optima("netlib");
  for (const char* name : {"afiro", "sc105", "share2b", "e226"}) {
    lp_model* lp = read_model(data_dir() + "/netlib/" + name + ".mps");
    ASSERT_NE(lp, nullptr) << name;
    auto_scale(lp);
    CaptureStderr();
    ASSERT_EQ(solve(lp), STAT_OPTIMUM) << name;
    GetCapturedStderr();
    const double value = d(lp->best_solution[0]), expected = known.at(name);
    EXPECT_LT(std::fabs(value - expected) / std::max(1.0, std::fabs(expected)), 1e-6) << name;
    delete_lp(lp);
  }
}
