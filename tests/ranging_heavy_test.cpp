// The whole walk of the ranging check: every objective coefficient and
// every right-hand side of each shared Netlib model of up to 300 rows that
// the specified method solves, moved just inside and just outside each end
// of its range and solved again (ranging_test.cpp takes a sample of five).
#include <gtest/gtest.h>

#include <cstdio>

#include "ranging_checks.h"
#include "test_support.h"

namespace {

// (fit2d, with 10,500 columns, takes minutes: bench/ranging_bench.cpp.)
const char* const kModels[] = {"fit1d", "afiro",    "sc50a", "blend", "scsd1", "recipe", "share2b",
                               "sc105", "stocfor1", "lotfi", "sc205", "e226",  "capri",  "grow15"};

TEST(RangingHeavyTest, EveryRangeKeepsTheBasisInsideAndChangesItOutside) {
  if (!have_data()) GTEST_SKIP() << "no shared models";
  for (const char* name : kModels) {
    SCOPED_TRACE(name);
    lp_model* lp = ranging_checks::read_netlib(name);
    ASSERT_NE(lp, nullptr);
    testing::internal::CaptureStderr();
    const int resolves = ranging_checks::check_model(lp, 1);
    testing::internal::GetCapturedStderr();
    std::printf("%-10s %5d rows %6d columns %7d re-solves\n", name, lp->rows, lp->columns,
                resolves);
    delete_lp(lp);
  }
}

}  // namespace
