// Shared scaffolding of the reader fuzzers: every fatal end of the toolkit
// becomes an exception that the harness catches, so one process can run
// millions of inputs. Run them with -close_fd_mask=2 to silence the readers'
// messages (the fuzzer keeps its own copy of standard error).
#ifndef TABMODEL_FUZZ_READERS_H
#define TABMODEL_FUZZ_READERS_H

#include <cstdint>
#include <cstdio>

#include "tabmodel.h"

struct fuzz_exit {
  int status;
};

inline void throw_on_exit(int status) { throw fuzz_exit{status}; }

// The throwing exit hook and a sink for the writers, set up once.
inline FILE* fuzz_setup() {
  static FILE* sink = [] {
    set_exit_hook(throw_on_exit);
    return std::fopen("/dev/null", "w");
  }();
  return sink;
}

// A stream that reads exactly the fuzzer's bytes (a scratch file, since an
// in-memory stream of zero bytes cannot be opened).
inline FILE* fuzz_input(const uint8_t* data, size_t size) {
  FILE* in = std::tmpfile();
  if (in == nullptr) return nullptr;
  if (size > 0) std::fwrite(data, 1, size, in);
  std::rewind(in);
  return in;
}

#endif  // TABMODEL_FUZZ_READERS_H
