// A failed write shows in the stream's error flag, or in the final flush
// of what the stream still buffers.
#include "output_check.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "tabmodel.h"

void report_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

void finish_output(FILE* stream, const char* stream_name) {
  // A failed write earlier on left its error in errno, unless something
  // else failed since; a failing flush sets its own.
  const int earlier_error = errno;
  errno = 0;
  const bool flushed = std::fflush(stream) == 0;
  const int flush_error = errno;
  if (flushed && !std::ferror(stream)) return;
  int error = flushed ? earlier_error : flush_error;
  if (error == 0) error = EIO;
  std::fprintf(stderr, "Error writing %s: %s\n", stream_name, std::strerror(error));
  terminate_process(kWriteFailedStatus);
}
