// The ranges report: one line per column (its objective coefficient) and
// per row (its right-hand side), with the ends and the variables that enter
// and leave there, in plain columns that split on white space.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tabmodel.h"

namespace {

// A variable of the basis by name: a row's name stands for its logical
// variable; "-" for none.
std::string variable_name(const lp_model* lp, int v) {
  // Numbers up to rows are logical variables and the rest are columns: with 3 rows and no names,
  // variable 5 prints as var_2.
  if (v <= 0 || v > lp->sum) return "-";
  if (v <= lp->rows) return lp->has_names ? lp->row_names[v] : "r_" + std::to_string(v);
  const int j = v - lp->rows;
  return lp->has_names ? lp->col_names[j] : "var_" + std::to_string(j);
}

std::string number_text(const lp_model* lp, Real x, int digits) {
  if (x >= lp->infinite) return "inf";
  if (x <= -lp->infinite) return "-inf";
  // Negative zero compares equal to 0, so this assignment replaces it with plain zero.
  if (x == 0) x = 0;  // no "-0"
  char text[64];
  // The precision counts significant digits. The caller's limit of 36 leaves room in the buffer
  // for sign, point and exponent.
  std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(x));
  return text;
}

struct Layout {
  int name_width;
  int number_width;
};

void print_line(const Layout& w, const std::string& name, const std::string& value,
                const std::string& lower, const std::string& upper, const std::string& enter_low,
                const std::string& leave_low, const std::string& enter_up,
                const std::string& leave_up) {
  // Widths are minimums, so a longer text is not cut, and the literal spaces still separate the
  // fields. The last field needs no padding.
  std::printf("%-*s %*s %*s %*s %-*s %-*s %-*s %s\n", w.name_width, name.c_str(), w.number_width,
              value.c_str(), w.number_width, lower.c_str(), w.number_width, upper.c_str(),
              w.name_width, enter_low.c_str(), w.name_width, leave_low.c_str(), w.name_width,
              enter_up.c_str(), leave_up.c_str());
}

void print_item(const lp_model* lp, const Layout& w, int v, Real value, const item_range& r,
                int digits) {
  print_line(w, variable_name(lp, v), number_text(lp, value, digits),
             number_text(lp, r.lower.value, digits), number_text(lp, r.upper.value, digits),
             variable_name(lp, r.lower.entering), variable_name(lp, r.lower.leaving),
             variable_name(lp, r.upper.entering), variable_name(lp, r.upper.leaving));
}

}  // namespace

void print_ranges(lp_model* lp, int digits) {
  digits = std::clamp(digits, 1, 36);
  // Both arrays are indexed from 1, hence the extra element. Comparing sizes as well as the flag
  // keeps the loops below from reading past ranges made for a model of another size.
  if (!lp->ranges_ok || static_cast<int>(lp->cost_ranges.size()) != lp->columns + 1 ||
      static_cast<int>(lp->rhs_ranges.size()) != lp->rows + 1) {
    std::printf("\nNo ranges: they are known only for an optimum\n");
    return;
  }
  // Seven characters beyond the digits hold a sign, a point and an exponent such as e+100.
  Layout w{8, digits + 7};
  // Rows and columns are both measured, since either kind can appear as an entering or leaving
  // variable.
  for (int v = 1; v <= lp->sum; v++)
    w.name_width = std::max(w.name_width, static_cast<int>(variable_name(lp, v).size()));
  std::vector<Real> objective(lp->columns + 1);
  get_row(lp, 0, objective.data());
  std::printf("\nRanges of the objective coefficients:\n");
  print_line(w, "column", "cost", "lower", "upper", "enter-low", "leave-low", "enter-up",
             "leave-up");
  // cost_ranges is indexed by column, while names go by variable number, hence the shift by rows.
  for (int j = 1; j <= lp->columns; j++)
    print_item(lp, w, lp->rows + j, objective[j], lp->cost_ranges[j], digits);
  std::printf("\nRanges of the right-hand sides:\n");
  print_line(w, "row", "rhs", "lower", "upper", "enter-low", "leave-low", "enter-up", "leave-up");
  for (int i = 1; i <= lp->rows; i++) {
    Real rh = lp->orig_rh[i];
    // Sign and scaling are undone to show the user's own value: a stored -20 in a negated row with
    // factor 2 prints as 10.
    if (lp->row_negated[i]) rh = -rh;
    if (lp->scaling_active) rh /= lp->scale[i];
    print_item(lp, w, i, rh, lp->rhs_ranges[i], digits);
  }
}
