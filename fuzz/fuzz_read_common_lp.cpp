// Fuzzes the common LP reader and the common LP writer behind it: what the
// reader accepts must also be written, and read back.
#include <cstdlib>

#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* sink = fuzz_setup();
  FILE* in = fuzz_input(data, size);
  if (in == nullptr) return 0;
  try {
    lp_model* lp = read_common_lp(in);
    FILE* text = std::tmpfile();
    if (text != nullptr) {
      write_common_lp(lp, text);
      std::rewind(text);
      lp_model* again = nullptr;
      try {
        again = read_common_lp(text);
      } catch (const fuzz_exit&) {
        std::abort();  // a model the reader took was written as text it refuses
      }
      if (again->rows != lp->rows || again->columns != lp->columns) std::abort();
      write_common_lp(again, sink);
      delete_lp(again);
      std::fclose(text);
    }
    delete_lp(lp);
  } catch (const fuzz_exit&) {
    // An input error or a fatal library error: the program would end here.
  }
  std::fclose(in);
  return 0;
}
