// Fuzzes the LP text reader and the MPS writer behind it.
#include <cstdlib>

#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* sink = fuzz_setup();
  FILE* in = fuzz_input(data, size);
  if (in == nullptr) return 0;
  try {
    lp_model* lp = read_lp_file(in, FALSE, "fuzz");  // closes the stream
    write_MPS(lp, sink);
    delete_lp(lp);
  } catch (const fuzz_exit&) {
    // The reader closed its stream on the way out (closing it here would
    // close it twice).
  }
  return 0;
}
