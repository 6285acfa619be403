/*
 * Turns one side of a row into a knapsack with positive weights, and writes literals taken from
 * such a knapsack back into a cut over the original columns.
 */
#include "binary_rows.h"

#include <cmath>

bool binary_knapsack(const CutModel& model, int i, bool upper_side, std::vector<Literal>& items,
                     double& capacity) {
  items.clear();
  const double end = upper_side ? model.row_upper[i] : -model.row_lower[i];
  if (!std::isfinite(end)) return false;
  capacity = end;
  const double sign = upper_side ? 1 : -1;
  for (int k = model.row_start[i]; k < model.row_start[i + 1]; k++) {
    const int j = model.row_index[k];
    const double a = sign * model.row_value[k];
    if (a == 0) continue;
    const double lo = model.col_lower[j], up = model.col_upper[j];
    // Tested before is_binary, so a fixed binary becomes a constant and not a literal.
    if (lo == up) {
      capacity -= a * lo;
    } else if (model.is_binary(j)) {
      if (a > 0) {
        items.push_back({j, false, a});
      } else {
        items.push_back({j, true, -a});  // a x = a - a (1 - x)
        // Since a is negative this raises the capacity: 3x - 2y <= 2 becomes 3x + 2(1 - y) <= 4.
        capacity -= a;
      }
    } else {
      const double least = a > 0 ? a * lo : a * up;
      if (!std::isfinite(least)) return false;
      capacity -= least;
    }
  }
  // After a false return, items and capacity may hold a partial result.
  return items.size() >= 2 && std::isfinite(capacity);
}

void add_literal(Cut& cut, const Literal& l, double coefficient) {
  cut.index.push_back(l.column);
  if (l.complemented) {
    cut.value.push_back(-coefficient);
    // Shifts upper in place, so the caller sets it beforehand: (1 - x) + y <= 1 is stored as -x +
    // y <= 0.
    cut.upper -= coefficient;
  } else {
    cut.value.push_back(coefficient);
  }
}
