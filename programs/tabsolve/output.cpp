// Output: written models, finished streams, and --quiet's held-back standard error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tabsolve.h"

namespace tabsolve {

// Flushes a finished output and reports a failed write.
void finish_output(FILE* out, const char* label) {
  if (std::fflush(out) != 0 || std::ferror(out))
    fail(kExitUnreadable, "error writing %s: %s", label, std::strerror(errno));
}

void write_model(lp_model* lp, const char* path, void (*writer)(lp_model*, FILE*)) {
  if (std::strcmp(path, "-") == 0) {
    writer(lp, stdout);  // checked with the rest of standard output
    return;
  }
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) fail(kExitUnreadable, "cannot write '%s': %s", path, std::strerror(errno));
  writer(lp, out);
  const std::string label = "'" + std::string(path) + "'";
  finish_output(out, label.c_str());
  if (std::fclose(out) != 0)
    fail(kExitUnreadable, "error writing %s: %s", label.c_str(), std::strerror(errno));
}

// --quiet: standard error goes to a temporary file while the model is read
// and solved, so the readers' and the solver's warnings do not show; when
// the process ends on an error, the file is copied to the real standard
// error so the message is not lost.
int quiet_saved_stderr = -1;
int quiet_capture = -1;

void replay_quiet_stderr(int /*status*/) {
  if (quiet_saved_stderr < 0) return;
  std::fflush(stderr);
  char buffer[4096];
  if (lseek(quiet_capture, 0, SEEK_SET) == 0) {
    ssize_t got;
    while ((got = read(quiet_capture, buffer, sizeof buffer)) > 0)
      if (write(quiet_saved_stderr, buffer, static_cast<std::size_t>(got)) != got) break;
  }
  dup2(quiet_saved_stderr, STDERR_FILENO);
  quiet_saved_stderr = -1;
}

void silence_stderr() {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  if (capture == nullptr || saved < 0) return;  // then warnings simply show
  quiet_capture = fileno(capture);
  quiet_saved_stderr = saved;
  dup2(quiet_capture, STDERR_FILENO);
  set_exit_hook(replay_quiet_stderr);
}

}  // namespace tabsolve
