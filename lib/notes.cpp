// Notes on lossy input and output, one line each on standard error.
#include "notes.h"

#include <cstdio>

namespace {

// An item's label as it goes into a note: control characters would break
// the one line, so they show as '?'.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

void print_loss_note(std::string_view what, const LossTally& tally, const char* one,
                     const char* many) {
  if (tally.count() == 0) return;
  std::fprintf(stderr, "note: %.*s: %ld %s (first: %s)\n", static_cast<int>(what.size()),
               what.data(), tally.count(), tally.count() == 1 ? one : many,
               printable(tally.first()).c_str());
}

void print_note(std::string_view what) {
  std::fprintf(stderr, "note: %.*s\n", static_cast<int>(what.size()), what.data());
}
