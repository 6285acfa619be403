// Fuzzes read_model: the format found from the content, a failed read
// caught and the other reader of the family tried, and the MPS writer
// behind a success. read_model never ends the process, so the harness needs
// no exit hook of its own.
#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* sink = fuzz_setup();
  FILE* in = fuzz_input(data, size);
  if (in == nullptr) return 0;
  read_report report;
  lp_model* lp = read_model(in, file_format::detect, &report);
  std::fclose(in);
  if (lp != nullptr) {
    write_MPS(lp, sink);
    delete_lp(lp);
  } else if (report.message.empty() || report.status == 0) {
    __builtin_trap();  // a failed read always says why
  }
  return 0;
}
