// Rounding a fractional point. Rows are stored as a x <= b (or = b, or
// ranged), so raising a column with a positive coefficient in a row, or
// lowering one with a negative coefficient, can violate that row: the row
// locks that direction (an equality or ranged row locks both). A fractional
// integer column that no row locks upwards is rounded up, one that no row
// locks downwards is rounded down (either keeps every row satisfied), and
// any other is rounded to the nearest integer, which the caller's check
// (an LP with the integer columns fixed) may then reject.
#include <cmath>
#include <vector>

#include "best_bound.h"
#include "solver.h"

void round_solution(const Real* x_all, const Real* upbo, const Real* lowbo,
                    std::vector<Real>& point) {
  point.assign(Sum + 1, 0);
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (!Must_be_int[v]) continue;
    const Real x = x_all[v];
    const Real down = std::floor(static_cast<double>(x)), up = std::ceil(static_cast<double>(x));
    Real value;
    if (is_int(x)) {
      value = std::round(static_cast<double>(x));
    } else {
      bool up_locked = false, down_locked = false;
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
        const int i = Mat[k].row_nr;
        if (i == 0) continue;
        const bool two_sided = Orig_upbo[i] < Infinite;
        if (Mat[k].value > 0 || two_sided) up_locked = true;
        if (Mat[k].value < 0 || two_sided) down_locked = true;
      }
      if (!up_locked)
        value = up;
      else if (!down_locked)
        value = down;
      else
        value = x - down < 0.5 ? down : up;
    }
    if (value > upbo[v]) value = upbo[v];
    if (value < lowbo[v]) value = lowbo[v];
    point[v] = value;
  }
}
