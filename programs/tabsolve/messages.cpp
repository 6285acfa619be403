// tabsolve's own messages: one line each on standard error, "tabsolve: " first.
#include <cstdarg>
#include <cstdio>

#include "tabsolve.h"

namespace tabsolve {

// "tabsolve: " and the message, one line on standard error.
void vmessage(const char* format, va_list args) {
  std::fprintf(stderr, "tabsolve: ");
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

// The message, then the end of the process with `status`.
[[noreturn]] __attribute__((format(printf, 2, 3))) void fail(int status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vmessage(format, args);
  va_end(args);
  terminate_process(status);
}

}  // namespace tabsolve
