// The best-bound search with its primal heuristics on the shared MIPLIB
// models it proves within a second or two: the known optimum and a closed
// bound, with the heuristics on and off (a point they handed over that the
// model does not allow would show as a value past the optimum).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tabmodel.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

struct Case {
  const char* name;
  double epsilon;  // integrality tolerance; 0 keeps the default
  double optimum;
};

// clang-format off
const Case kCases[] = {
    {"bell5", 0, 8966406.49}, {"egout", 1e-4, 568.101}, {"flugpl", 0, 1201500},
    {"gt2", 0, 21166},        {"lseu", 0, 1120},        {"mod008", 0, 307},
    {"p0033", 0, 3089},       {"p0201", 0, 7615},       {"stein27", 0, 18},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HeuristicsMiplib : public ::testing::TestWithParam<Case> {};

TEST_P(HeuristicsMiplib, TheSearchStillProvesTheKnownOptimum) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const Case& c = GetParam();
  for (const short heuristics : {TRUE, FALSE}) {
    FILE* in = std::fopen((data_dir() + "/miplib3/" + c.name + ".mps").c_str(), "r");
    ASSERT_NE(in, nullptr);
    CaptureStderr();
    lp_model* lp = read_mps(in, FALSE);
    std::fclose(in);
    if (c.epsilon != 0) lp->epsilon = c.epsilon;
    set_search(lp, SEARCH_BEST_BOUND);
    set_heuristics(lp, heuristics);
    const int status = solve(lp);
    GetCapturedStderr();
    ASSERT_EQ(status, STAT_OPTIMUM) << "heuristics " << heuristics;
    const double value = static_cast<double>(lp->best_solution[0]);
    EXPECT_LT(std::fabs(value - c.optimum) / std::max(1.0, std::fabs(c.optimum)), 1e-6)
        << value << " heuristics " << heuristics;
    EXPECT_EQ(static_cast<double>(lp->best_bound), value);
    delete_lp(lp);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, HeuristicsMiplib, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
