// A program whose standard output is a pipe without a reader says so and
// ends with a failure status, rather than being killed without a word.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Runs bin/NAME with ARGS on INPUT (a file of the sources), its standard
// output the write end of a pipe whose read end is already closed.
RunResult run_into_closed_pipe(const std::string& name, const std::string& input,
                               const std::vector<std::string>& args = {}) {
  const std::string in = std::string(TABMODEL_SOURCE_DIR) + "/" + input;
  const std::string err = temp_path(".err");
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::string program = std::string(TABMODEL_BIN_DIR) + "/" + name;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int in_fd = open(in.c_str(), O_RDONLY);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || err_fd < 0) _exit(120);
    dup2(in_fd, 0);
    dup2(ends[1], 1);
    dup2(err_fd, 2);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  close(ends[1]);
  int raw = 0;
  waitpid(child, &raw, 0);
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.err = read_file(err);
  std::remove(err.c_str());
  return r;
}

TEST(ClosedPipe, ProgramsReportTheBrokenPipe) {
  const struct {
    const char* program;
    const char* input;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"tasmire",
       "examples/sample.mps",
       {},
       "reading mps file\nwriting lp file\nError writing standard output: Broken pipe\n"},
      {"quorvel",
       "examples/sample.lp",
       {},
       "reading lp file\nwriting mps file\nError writing standard output: Broken pipe\n"},
      {"tabsolve",
       "examples/sample.lp",
       {"--lp", "--quiet", "-"},
       "tabsolve: error writing standard output: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_into_closed_pipe(c.program, c.input, c.args);
    // The filters end with 2, tabsolve with its status for an output not written.
    EXPECT_EQ(r.status, std::string(c.program) == "tabsolve" ? 1 : 2) << c.program;
    EXPECT_EQ(r.err, c.err) << c.program;
  }
}

}  // namespace
