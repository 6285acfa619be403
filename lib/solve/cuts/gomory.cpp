// Gomory mixed-integer cuts from a row of the optimal tableau,
//   x_B + sum_k a_k t_k = v,  t_k >= 0 the nonbasic distances,
// with x_B integer and f0 = frac(v) in (0, 1): for f_k = frac(a_k),
//   sum over integer k of min(f_k / f0, (1 - f_k) / (1 - f0)) t_k
//   + sum over continuous k of (a_k > 0 ? a_k / f0 : -a_k / (1 - f0)) t_k >= 1.
// The distances are then written in the model's columns (a row's logical
// s_i = a_i x expanded), and the cut turned to the <= form.
#include <cmath>

#include "cuts.h"

namespace {

// f0 must stay this far from 0 and 1: nearer, the cut's coefficients blow up.
constexpr double kMinFraction = 0.005;

// A row's logical variable is integer when its columns and coefficients are.
bool integer_row(const CutModel& model, int i) {
  for (int k = model.row_start[i]; k < model.row_start[i + 1]; k++) {
    const double a = model.row_value[k];
    if (!model.is_integer[model.row_index[k]] || a != std::floor(a)) return false;
  }
  return true;
}

}  // namespace

bool gomory_cut(const CutModel& model, const TableauRow& row, Cut& cut) {
  const double f0 = row.basic_value - std::floor(row.basic_value);
  if (f0 < kMinFraction || f0 > 1 - kMinFraction) return false;
  const int n = model.columns;
  // The cut pi . t >= 1, gathered densely in the columns: pi_x . x >= rhs.
  std::vector<double> pi(n, 0.0);
  double rhs = 1;
  for (std::size_t k = 0; k < row.variable.size(); k++) {
    const int var = row.variable[k];
    const double a = row.coef[k];
    if (a == 0) continue;
    const bool is_column = var < n;
    const int i = var - n;
    const double lower = is_column ? model.col_lower[var] : model.row_lower[i];
    const double upper = is_column ? model.col_upper[var] : model.row_upper[i];
    const double bound = row.at_upper[k] ? upper : lower;
    if (!std::isfinite(bound)) return false;
    const bool integer = (is_column ? model.is_integer[var] != 0 : integer_row(model, i)) &&
                         bound == std::floor(bound);
    double g;
    if (integer) {
      const double f = a - std::floor(a);
      g = std::min(f / f0, (1 - f) / (1 - f0));
    } else {
      g = a > 0 ? a / f0 : -a / (1 - f0);
    }
    if (g == 0) continue;
    // t = x - bound, or bound - x at the upper bound.
    const double s = row.at_upper[k] ? -g : g;
    rhs += s * bound;
    if (is_column) {
      pi[var] += s;
    } else {
      for (int e = model.row_start[i]; e < model.row_start[i + 1]; e++)
        pi[model.row_index[e]] += s * model.row_value[e];
    }
  }
  cut = Cut{};
  cut.family = CutFamily::gomory;
  cut.upper = -rhs;
  for (int j = 0; j < n; j++)
    if (pi[j] != 0) {
      cut.index.push_back(j);
      cut.value.push_back(-pi[j]);
    }
  return !cut.index.empty() && std::isfinite(cut.upper);
}
