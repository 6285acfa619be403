// The branch-and-bound trace, on standard error. Every line starts with the
// depth of the node (Level) and a bar of dashes as long as the depth; the
// lines appear only while the current model's debug flag is set. The trace
// reads the working variables (Rows, Sum, Solution, Infinite) of the model
// being solved.
#include <cstdarg>
#include <cstdio>

#include "tabmodel.h"

namespace {

// Deeper than this the bar of dashes gives way to a warning.
constexpr int kDeepestIndent = 50;

bool tracing() { return Lp != nullptr && Lp->debug; }

// The column of variable k in a bound line: its name, or its number.
void print_bound_label(int k) {
  if (Lp->has_names)
    std::fprintf(stderr, "%s", Lp->col_names[k - Rows].c_str());
  else
    std::fprintf(stderr, "Var[%5d] ", k - Rows);
}

}  // namespace

void print_indent() {
  std::fprintf(stderr, "%2d", Level);
  if (Level >= kDeepestIndent) {
    std::fprintf(stderr, " *** too deep ***");
  } else {
    for (int i = 0; i < Level; i++) std::fprintf(stderr, "--");
  }
  std::fprintf(stderr, "> ");
}

void debug_print(const char* format, ...) {
  if (!tracing()) return;
  print_indent();
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void debug_print_solution() {
  if (!tracing()) return;
  for (int k = Rows + 1; k <= Sum; k++) {
    print_indent();
    const double value = static_cast<double>(Solution[k]);
    if (Lp->has_names)
      std::fprintf(stderr, "%-10s%16.5g\n", Lp->col_names[k - Rows].c_str(), value);
    else
      std::fprintf(stderr, "Var[%5d]   %16.5g\n", k - Rows, value);
  }
}

void debug_print_bounds(Real* upbo, Real* lowbo) {
  if (!tracing()) return;
  for (int k = Rows + 1; k <= Sum; k++) {
    if (lowbo[k] != 0) {
      print_indent();
      print_bound_label(k);
      std::fprintf(stderr, " > %10.3g\n", static_cast<double>(lowbo[k]));
    }
    if (upbo[k] != Infinite) {
      print_indent();
      print_bound_label(k);
      std::fprintf(stderr, " < %10.3g\n", static_cast<double>(upbo[k]));
    }
  }
}
