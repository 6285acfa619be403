// The recovery path on the public models and on a deep search.
//
// - Every model that the specified method solves keeps what it gave before
//   the recovery path existed (solver_baseline.tsv of the data folder):
//   status, objective as printed with %.12g, and iterations_total. One
//   changed pivot anywhere shows up in the count.
// - The LP models on which the specified method fails numerically (a
//   singular basis, a zero pivot right after an inversion, an optimum whose
//   point misses a row) reach the known optimum through the recovery path,
//   and the record says that it ran.
// - Branch and bound keeps its own stack: a search 60,000 levels deep ends.
//
// Models that take more than about a second are heavy: they skip in a
// sanitizer build (-DTABMODEL_SANITIZE=ON) and wherever the environment
// variable TABMODEL_SKIP_HEAVY is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

const std::set<std::string> kHeavy = {
    "80bau3b", "d6cube", "fit2d", "fit2p",  "greenbea", "bnl2",  "pilotnov",
    "cycle",   "maros",  "egout", "enigma", "lseu",     "p0201", "stein27",
};

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool skip_heavy(const std::string& name) {
  return kHeavy.count(name) != 0 && (kSanitized || std::getenv("TABMODEL_SKIP_HEAVY") != nullptr);
}

// Models that take minutes run only where TABMODEL_BASELINE_ALL is set
// (dfl001: the specified method alone runs about 100 s before it fails).
const std::set<std::string> kSlow = {"dfl001"};

bool skip_slow(const std::string& name) {
  return kSlow.count(name) != 0 && std::getenv("TABMODEL_BASELINE_ALL") == nullptr;
}

lp_model* read_model(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return nullptr;
  CaptureStderr();  // the reader's notes about names and free columns
  lp_model* lp = read_mps(in, FALSE);
  GetCapturedStderr();
  std::fclose(in);
  return lp;
}

struct BaselineRow {
  std::string set, name, objective;
  int iterations = 0;
};

void PrintTo(const BaselineRow& row, std::ostream* os) { *os << row.set << "/" << row.name; }

// The rows of solver_baseline.tsv with status 0 (an optimum); 0* marks a
// wrong optimum and is not among them.
std::vector<BaselineRow> baseline_optima() {
  std::vector<BaselineRow> rows;
  std::ifstream in(data_dir() + "/solver_baseline.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    BaselineRow row;
    std::string status;
    if (fields >> row.set >> row.name >> status >> row.objective >> row.iterations && status == "0")
      rows.push_back(row);
  }
  return rows;
}

std::string printed(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", static_cast<double>(value));
  return text;
}

}  // namespace

class BaselineModel : public ::testing::TestWithParam<BaselineRow> {};

TEST_P(BaselineModel, KeepsStatusObjectiveAndIterations) {
  const BaselineRow row = GetParam();
  if (row.name.empty()) GTEST_SKIP() << "no model folder";
  if (skip_heavy(row.name)) GTEST_SKIP() << "heavy";
  lp_model* lp = read_model(data_dir() + "/" + row.set + "/" + row.name + ".mps");
  ASSERT_NE(lp, nullptr) << row.name;
  CaptureStderr();  // rounding warnings
  const int status = solve(lp);
  GetCapturedStderr();
  EXPECT_EQ(status, STAT_OPTIMUM);
  EXPECT_EQ(printed(lp->best_solution[0]), row.objective);
  EXPECT_EQ(lp->iterations_total, row.iterations);
  // Where the specified method's point misses a row by more than the check
  // allows (grow15 and grow22, by about 1e-5 of the row's terms), the
  // recovery path rebuilds the factor of the same basis and needs no step.
  const bool rejected = row.name == "grow15" || row.name == "grow22";
  EXPECT_EQ(lp->recoveries, rejected ? 1 : 0);
  EXPECT_EQ(lp->recovery_iterations, 0);
  delete_lp(lp);
}

// Without the data folder there is nothing to compare: one skipped case.
INSTANTIATE_TEST_SUITE_P(Collection, BaselineModel,
                         ::testing::ValuesIn(have_data() ? baseline_optima()
                                                         : std::vector<BaselineRow>{{}}),
                         [](const auto& info) {
                           return info.param.name.empty() ? std::string("no_data")
                                                          : info.param.set + "_" + info.param.name;
                         });

TEST(BaselineModelData, IsThere) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  EXPECT_GE(baseline_optima().size(), 40u);
}

class RescuedModel : public ::testing::TestWithParam<const char*> {};

// Each of these fails on the specified path: a zero pivot right after an
// inversion (boeing2, fffff800, scfxm3, maros, bnl2, greenbea, dfl001), a singular
// basis (scsd8, pilotnov; cycle, whose careful run also stalls on a
// degenerate vertex until the bounds are widened) or an optimum that misses
// a row (modszk1).
TEST_P(RescuedModel, ReachesTheKnownOptimumThroughTheRecoveryPath) {
  const std::string name = GetParam();
  if (!have_data()) GTEST_SKIP() << "no model folder";
  if (skip_heavy(name)) GTEST_SKIP() << "heavy";
  if (skip_slow(name)) GTEST_SKIP() << "slow: runs with TABMODEL_BASELINE_ALL=1";
  std::map<std::string, double> known;
  for (const KnownOptimum& k : known_optima("netlib")) known[k.name] = k.value;
  ASSERT_TRUE(known.count(name));
  lp_model* lp = read_model(data_dir() + "/netlib/" + name + ".mps");
  ASSERT_NE(lp, nullptr);
  CaptureStderr();
  const int status = solve(lp);
  GetCapturedStderr();
  ASSERT_EQ(status, STAT_OPTIMUM);
  const double value = d(lp->best_solution[0]), expected = known.at(name);
  EXPECT_LT(std::fabs(value - expected) / std::max(1.0, std::fabs(expected)), 1e-6)
      << value << " against " << expected;
  EXPECT_GE(lp->recoveries, 1);
  EXPECT_EQ(lp->recovery_failures, 0);
  EXPECT_LE(lp->recovery_iterations, lp->iterations_total);
  delete_lp(lp);
}

INSTANTIATE_TEST_SUITE_P(Collection, RescuedModel,
                         ::testing::Values("boeing2", "fffff800", "scfxm3", "maros", "bnl2",
                                           "greenbea", "scsd8", "pilotnov", "cycle", "modszk1",
                                           "dfl001"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Recovery, VerboseModelIsToldThatTheCheckFailed) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  lp_model* lp = read_model(data_dir() + "/netlib/modszk1.mps");
  ASSERT_NE(lp, nullptr);
  lp->verbose = TRUE;
  CaptureStderr();
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("recovery: optimum fails the check at level 1, solving the relaxation again "
                     "carefully\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(lp->recoveries, 1);
  delete_lp(lp);
}

TEST(Recovery, CyclingModelIsHandedOnAfterTheStall) {
  // The classic cycling example: the specified pricing returns to the same
  // degenerate basis for ever, so only the stall watch ends it; the careful
  // path then reaches x = (1, 0, 1, 0) at -5/4.
  lp_model* lp = build_model(4, "-0.75 20 -0.5 6", {{"0.25 -8 -1 9", ROW_LE, 0},
                                                     {"0.5 -12 -0.5 3", ROW_LE, 0}});
  set_upbo(lp, 3, 1);
  lp->verbose = TRUE;
  CaptureStderr();
  EXPECT_EQ(solve(lp), STAT_OPTIMUM);
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("recovery: stall at level 1, solving the relaxation again carefully\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(lp->recoveries, 1);
  EXPECT_EQ(lp->recovery_failures, 0);
  const Real expected[] = {-1.25, -0.75, 0, 1, 0, 1, 0};  // objective, rows, columns
  for (int i = 0; i <= lp->rows + lp->columns; i++)
    EXPECT_NEAR(static_cast<double>(lp->best_solution[i]), expected[i], 1e-9) << i;
  delete_lp(lp);
}

TEST(Recovery, DeepSearchEndsWithoutMachineStackRecursion) {
  // 2x - 2y = 1 has no integer point; the search branches on x and y in
  // turn, 60,000 levels deep, before every node is infeasible.
  lp_model* lp = build_model(2, "0 0", {{"2 -2", ROW_EQ, 1}});
  for (int j = 1; j <= 2; j++) {
    set_upbo(lp, j, 30000);
    set_int(lp, j, TRUE);
  }
  EXPECT_EQ(solve(lp), STAT_INFEASIBLE);
  EXPECT_EQ(lp->depth_reached, 60001);
  EXPECT_EQ(lp->nodes_solved, 120001);
  EXPECT_EQ(lp->recoveries, 0);
  delete_lp(lp);
}
