// The pivots of the simplex method, pinned: on public models that the
// solver finishes, read_mps + solve must give the recorded status, the
// objective as printed with %.12g, and the total number of iterations of
// solver_baseline.tsv (in the model folder). A change that alters a single
// pivot, a rounding or the order of a sum shows up as another iteration
// count on one of these.
//
// By default the models that solve within about a second are checked;
// TABMODEL_BASELINE_ALL=1 checks every row with status 0 (several minutes).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

namespace {

struct BaselineRow {
  std::string set;
  std::string model;
  std::string status;
  std::string objective;
  std::string iterations;
};

void PrintTo(const BaselineRow& r, std::ostream* os) { *os << r.set << "/" << r.model; }

std::vector<BaselineRow> baseline_rows() {
  std::vector<BaselineRow> rows;
  std::ifstream in(data_dir() + "/solver_baseline.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    BaselineRow r;
    if (fields >> r.set >> r.model >> r.status >> r.objective >> r.iterations) rows.push_back(r);
  }
  return rows;
}

// Models whose whole solve takes well under a second in an optimised
// build: together they cover the primal and the dual phase, bounded and
// free columns, ranges, many refactorisations and, for the two MILP
// models, thousands of branch-and-bound nodes.
const std::set<std::string> kQuick = {
    "afiro",   "sc50a",   "sc105",   "sc205",   "stocfor1", "blend",    "share2b",
    "recipe",  "lotfi",   "capri",   "scagr25", "etamacro", "agg",      "agg3",
    "scfxm1",  "scfxm2",  "bandm",   "e226",    "standgub", "standmps", "scsd1",
    "stair",   "scrs8",   "shell",   "grow15",  "grow22",   "sctap2",   "sctap3",
    "ship04l", "ship08s", "ship12s", "fit1d",   "woodw",    "flugpl",   "p0033",
};

bool check_all() {
  const char* all = std::getenv("TABMODEL_BASELINE_ALL");
  return all != nullptr && std::string(all) == "1";
}

std::vector<BaselineRow> pinned_rows() {
  std::vector<BaselineRow> pinned;
  for (const BaselineRow& r : baseline_rows())
    if (r.status == "0" && (check_all() || kQuick.count(r.model))) pinned.push_back(r);
  return pinned;
}

}  // namespace

class BaselineModel : public ::testing::TestWithParam<BaselineRow> {};

TEST_P(BaselineModel, KeepsStatusObjectiveAndIterations) {
  if (!have_data()) GTEST_SKIP() << "no model folder";
  const BaselineRow& row = GetParam();
  const std::string path = data_dir() + "/" + row.set + "/" + row.model + ".mps";
  FILE* in = std::fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr) << path;
  CaptureStderr();  // the reader's notes and the rounding warnings
  lp_model* lp = read_mps(in, FALSE);
  std::fclose(in);
  ASSERT_NE(lp, nullptr) << row.model;
  const int status = solve(lp);
  GetCapturedStderr();
  char objective[64];
  std::snprintf(objective, sizeof objective, "%.12g", static_cast<double>(lp->best_solution[0]));
  EXPECT_EQ(std::to_string(status), row.status) << row.model;
  EXPECT_EQ(std::string(objective), row.objective) << row.model;
  EXPECT_EQ(std::to_string(lp->iterations_total), row.iterations) << row.model;
  delete_lp(lp);
}

// Without the model folder there are no rows; one placeholder keeps the
// suite from reporting an uninstantiated test.
INSTANTIATE_TEST_SUITE_P(Pinned, BaselineModel,
                         ::testing::ValuesIn(have_data() ? pinned_rows()
                                                         : std::vector<BaselineRow>{{}}),
                         [](const ::testing::TestParamInfo<BaselineRow>& info) {
                           return info.param.model.empty() ? std::string("none") : info.param.model;
                         });
