// The one way out of the process on an error, and the messages that lead
// there: the library's error() and the allocation-failure report. While an
// error_capture is in force the way out is an lp_error exception instead
// (error_capture.cpp).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "error_capture_internal.h"
#include "tabmodel.h"

namespace {
exit_hook current_exit_hook = nullptr;
}

exit_hook set_exit_hook(exit_hook hook) {
  exit_hook previous = current_exit_hook;
  current_exit_hook = hook;
  return previous;
}

void terminate_process(int status) {
  // A caller that asked for errors to be reported gets them as an exception;
  // the process does not end, so the exit hook is not asked.
  if (capture_in_force()) throw_captured_error(status);
  if (current_exit_hook != nullptr) current_exit_hook(status);
  std::exit(status);
}

void error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  terminate_process(-1);
}

void alloc_failed(const char* kind, source_site where) {
  // Only the file's own name: the build directory is nobody's business.
  const char* file = where.file;
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  std::fprintf(stderr, "%s failed on line %d of file %s\n", kind, where.line, file);
  terminate_process(-1);
}
