// tabsolve beyond its golden cases: the written models against the two
// converters on all their cases, the command-line errors as a table, a
// failed standard output, the time limit inside one long LP, the progress
// lines and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage =
    "Usage: tabsolve [OPTIONS] [FILE]\n"
    "Try 'tabsolve --help' for the options and exit statuses.\n";

const std::string kSampleLp =
    "min: 2x + 3y;\n"
    "c1: x + y >= 2;\n"
    "x <= 10;\n"
    "int y;\n";

std::string golden_dir(const std::string& program) {
  return std::string(TABMODEL_SOURCE_DIR) + "/tests/golden/" + program;
}

// The standard input of every golden case of `program` that takes no
// arguments, with its stored standard output and status.
struct ConverterCase {
  std::string input, out;
  int status;
};

std::vector<ConverterCase> converter_cases(const std::string& program) {
  std::vector<ConverterCase> cases;
  for (const auto& entry : fs::directory_iterator(golden_dir(program))) {
    const fs::path path = entry.path();
    const std::string ext = path.extension().string();
    if (ext == ".out" || ext == ".err" || ext == ".status" || ext == ".args" || ext == ".redirect")
      continue;
    fs::path base = path;
    base.replace_extension();
    // A case with its own redirection (a device as output, a folder as
    // input) is not a model to compare.
    if (fs::exists(base.string() + ".args") || fs::exists(base.string() + ".redirect") ||
        !fs::exists(base.string() + ".status"))
      continue;
    cases.push_back({path.string(), read_file(base.string() + ".out"),
                     std::atoi(read_file(base.string() + ".status").c_str())});
  }
  return cases;
}

TEST(TabsolveTest, WritesModelsByteForByteAsTheConverters) {
  const struct {
    const char* converter;
    std::vector<std::string> args;
  } kPairs[] = {
      {"tasmire", {"--mps", "--write-lp", "-", "--parse-only"}},
      {"quorvel", {"--lp", "--write-mps", "-", "--parse-only"}},
  };
  for (const auto& pair : kPairs) {
    const std::vector<ConverterCase> cases = converter_cases(pair.converter);
    EXPECT_GT(cases.size(), 10u) << pair.converter;
    for (const ConverterCase& c : cases) {
      const RunResult r = run_program_on_file("tabsolve", c.input, pair.args);
      // An MPS file that the converter reads to its end without ENDATA
      // (with a note) may be cut short: tabsolve refuses it.
      const std::string text = read_file(c.input);
      const bool no_endata =
          text.rfind("ENDATA", 0) != 0 && text.find("\nENDATA") == std::string::npos;
      if (pair.converter == std::string("tasmire") && c.status == 0 && no_endata) {
        EXPECT_EQ(r.out, "") << c.input;
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_NE(r.err.find("tabsolve: the MPS file looks cut short"), std::string::npos) << r.err;
        continue;
      }
      EXPECT_EQ(r.out, c.out) << c.input;
      EXPECT_EQ(r.status, c.status) << c.input;
    }
  }
}

TEST(TabsolveTest, BadCommandLinesGiveTheMessageTheUsageAndStatus64) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"--min", "--max"}, "options '--min' and '--max' exclude each other"},
      {{"--mps", "--lp"}, "options '--mps' and '--lp' exclude each other"},
      {{"--time-limit"}, "option '--time-limit' needs a value"},
      {{"--time-limit", "soon"}, "option '--time-limit' needs a number, not 'soon'"},
      {{"--time-limit=-1"}, "option '--time-limit' needs a positive number, not '-1'"},
      {{"--epsilon", "nan"}, "option '--epsilon' needs a number, not 'nan'"},
      {{"--cutoff", "1e999"}, "option '--cutoff' needs a number, not '1e999'"},
      {{"--node-limit", "0"}, "option '--node-limit' needs a whole number of at least 1, not '0'"},
      {{"--node-limit=2.5"}, "option '--node-limit' needs a whole number of at least 1, not '2.5'"},
      {{"--search", "breadth"},
       "option '--search' needs 'depth-first' or 'best-bound', not 'breadth'"},
      {{"--search=Best-Bound"},
       "option '--search' needs 'depth-first' or 'best-bound', not 'Best-Bound'"},
      {{"--quiet=yes"}, "option '--quiet' takes no value"},
      {{"--lp=1"}, "option '--lp' takes no value"},
      {{"--help=all"}, "option '--help' takes no value"},
      {{"-q"}, "unknown option '-q'"},
      {{"--tim", "1"}, "unknown option '--tim'"},
      {{"a.lp", "b.lp"}, "only one model file, not 'b.lp' after 'a.lp'"},
  };
  for (const auto& c : kCases) {
    const RunResult r = run_program("tabsolve", kSampleLp, c.args);
    EXPECT_EQ(r.status, 64) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, std::string("tabsolve: ") + c.message + "\n" + kUsage);
  }
}

TEST(TabsolveTest, ArgumentsAfterDoubleDashAreFiles) {
  const RunResult r = run_program("tabsolve", kSampleLp, {"--", "--max.lp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tabsolve: cannot open '--max.lp': No such file or directory\n");
}

TEST(TabsolveTest, AFailedStandardOutputIsAnError) {
  const std::string in = temp_path(".lp"), err = temp_path(".err");
  write_file(in, kSampleLp);
  const std::string command =
      std::string(TABMODEL_BIN_DIR) + "/tabsolve < " + in + " > /dev/full 2> " + err;
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(read_file(err), "tabsolve: error writing standard output: No space left on device\n");
  std::remove(in.c_str());
  std::remove(err.c_str());
}

TEST(TabsolveTest, TheTimeLimitStopsALongSingleLp) {
  if (!have_data()) GTEST_SKIP() << "no public models";
  // The classic simplex takes seconds on this one; the limit ends it
  // within the simplex.
  const RunResult r =
      run_program_on_file("tabsolve", data_dir() + "/netlib/80bau3b.mps",
                          {"--mps", "--method", "specified", "--time-limit", "0.3"});
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(r.out, "Stopped by the time limit: no feasible solution found\n");
}

// A MILP that a depth-first search never finishes (twice a sum of binaries
// is never odd, but every relaxation is feasible).
std::string endless_milp() {
  std::ostringstream lp;
  lp << "min: x1;\nc1: ";
  for (int i = 1; i <= 31; i++) lp << (i > 1 ? " + " : "") << "2 x" << i;
  lp << " = 31;\n";
  for (int i = 1; i <= 31; i++) lp << "x" << i << " <= 1;\n";
  lp << "int x1";
  for (int i = 2; i <= 31; i++) lp << ",x" << i;
  lp << ";\n";
  return lp.str();
}

TEST(TabsolveTest, ProgressLinesComeOncePerSecond) {
  const RunResult r = run_program("tabsolve", endless_milp(),
                                  {"--search", "depth-first", "--progress", "--time-limit", "1.5"});
  EXPECT_EQ(r.status, 7);
  std::istringstream err(r.err);
  int lines = 0;
  for (std::string text; std::getline(err, text); lines++) {
    int end = -1;
    std::sscanf(text.c_str(), "%*f s iterations %*d nodes %*d depth %*d best none%n", &end);
    EXPECT_EQ(end, static_cast<int>(text.size())) << text;
  }
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 2);
}

// The best-bound search's line shows the open nodes, the bound and the gap
// (none without an incumbent) in place of the depth. (A Gomory cut of the
// root proves the MILP infeasible at once: the search runs without cuts.)
TEST(TabsolveTest, BestBoundProgressLinesShowTheBoundAndTheGap) {
  const RunResult r =
      run_program("tabsolve", endless_milp(),
                  {"--search", "best-bound", "--no-cuts", "--progress", "--time-limit", "1.5"});
  EXPECT_EQ(r.status, 7);
  std::istringstream err(r.err);
  int lines = 0;
  for (std::string text; std::getline(err, text); lines++) {
    int end = -1;
    std::sscanf(text.c_str(),
                "%*f s iterations %*d nodes %*d open %*d best none bound 0 gap none%n", &end);
    EXPECT_EQ(end, static_cast<int>(text.size())) << text;
  }
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 2);
  EXPECT_EQ(r.out,
            "Stopped by the time limit: no feasible solution found\nBest bound 0, gap none\n");
}

// Starts tabsolve with --progress on the endless MILP, waits for its first
// progress line (the solve is then running) and sends one Ctrl-C.
TEST(TabsolveTest, OneInterruptStopsTheSolveLikeALimit) {
  const std::string in = temp_path(".lp"), out = temp_path(".out");
  write_file(in, endless_milp());
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout)) _exit(99);
    dup2(err_pipe[1], STDERR_FILENO);
    close(err_pipe[0]);
    close(err_pipe[1]);
    const std::string program = std::string(TABMODEL_BIN_DIR) + "/tabsolve";
    execl(program.c_str(), program.c_str(), "--search", "depth-first", "--progress", "--time-limit",
          "60", static_cast<char*>(nullptr));
    _exit(98);
  }
  close(err_pipe[1]);
  char c;
  while (read(err_pipe[0], &c, 1) == 1 && c != '\n') {
  }
  kill(pid, SIGINT);
  while (read(err_pipe[0], &c, 1) == 1) {
  }
  close(err_pipe[0]);
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 7);
  EXPECT_EQ(read_file(out), "Stopped by an interrupt: no feasible solution found\n");
  std::remove(in.c_str());
  std::remove(out.c_str());
}

}  // namespace
