// Fuzzes the common LP reader and the common LP writer behind it: a model
// the reader took must be written as text that reads back to the same
// columns (coefficients in the caller's sign, bounds, integer marks).
#include <cstdlib>
#include <vector>

#include "fuzz_readers.h"

namespace {

bool same_columns(lp_model* a, lp_model* b) {
  if (a->rows != b->rows || a->columns != b->columns) return false;
  std::vector<Real> ca(a->rows + 1), cb(b->rows + 1);
  for (int j = 1; j <= a->columns; j++) {
    const int ka = a->rows + j, kb = b->rows + j;
    if (static_cast<double>(a->orig_lowbo[ka]) != static_cast<double>(b->orig_lowbo[kb]) ||
        static_cast<double>(a->orig_upbo[ka]) != static_cast<double>(b->orig_upbo[kb]) ||
        a->must_be_int[ka] != b->must_be_int[kb])
      return false;
    get_column(a, j, ca.data());
    get_column(b, j, cb.data());
    for (int i = 0; i <= a->rows; i++)
      if (static_cast<double>(ca[i]) != static_cast<double>(cb[i])) return false;
  }
  return true;
}

}  // namespace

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
      if (!same_columns(lp, again)) std::abort();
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
