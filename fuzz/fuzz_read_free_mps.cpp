// Fuzzes the free-format MPS reader and the LP text writer behind it.
#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* sink = fuzz_setup();
  FILE* in = fuzz_input(data, size);
  if (in == nullptr) return 0;
  try {
    lp_model* lp = read_free_mps(in, FALSE);
    write_LP(lp, sink);
    delete_lp(lp);
  } catch (const fuzz_exit&) {
    // An input error or a fatal library error: the program would end here.
  }
  std::fclose(in);
  return 0;
}
