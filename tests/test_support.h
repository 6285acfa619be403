// Helpers shared by the test programs: files, child processes, real models.
#ifndef TABMODEL_TEST_SUPPORT_H
#define TABMODEL_TEST_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// A fresh scratch file path (removed at process end is not promised).
std::string temp_path(const std::string& suffix);

// Runs a program of the build (bin/NAME) with the given standard input and
// arguments; returns its whole standard output, standard error and status.
RunResult run_program(const std::string& name, const std::string& input,
                      const std::vector<std::string>& args = {});

// The same for a standard input read from a file.
RunResult run_program_on_file(const std::string& name, const std::string& input_path,
                              const std::vector<std::string>& args = {});

// The model the common LP reader reads from `text` (through a scratch stream).
struct lp_model;
lp_model* read_common_lp_text(const std::string& text);

// The folder of public MPS models, and whether it is there.
std::string data_dir();
bool have_data();

// Whether tests too slow for the sanitizer pass of CI are to be left out
// (TABMODEL_SKIP_HEAVY set and not "0"). Such a test begins with
// SKIP_IF_HEAVY_EXCLUDED(); a whole program of them is named *_heavy_test
// instead, which gives its tests the ctest label "heavy".
bool heavy_tests_excluded();
#define SKIP_IF_HEAVY_EXCLUDED() \
  if (heavy_tests_excluded()) GTEST_SKIP() << "heavy test left out: TABMODEL_SKIP_HEAVY is set"

// Lines of a data folder's optima.tsv: model name and known value.
struct KnownOptimum {
  std::string name;
  std::string file;  // path of the .mps file
  int rows = 0;
  int columns = 0;
  double value = 0;
};
std::vector<KnownOptimum> known_optima(const std::string& folder);

// Stored entries of column j as (row, value) pairs, in stored order.
struct lp_model;
using Entries = std::vector<std::pair<int, double>>;
Entries column_entries(const lp_model* lp, int j);

// The writers' number rule done the slow way, with printf and strtod:
// "%.Ng" (or "%+.Ng" with plus) with the smallest N from 6 to 17 that reads
// back to the value; zeros without a sign. With a width, the text of the
// largest N (at least 6) that fits when the exact one does not.
std::string printf_exact(double value, bool plus = false);
std::string printf_fitted(double value, int width);

// A death-test pattern that matches exactly this text on standard error.
std::string exactly(const std::string& text);

#endif  // TABMODEL_TEST_SUPPORT_H
