// Mixed-integer rounding on single rows. One side of a row, a x <= b, has
// every column moved to its bound closest to x*: an integer column
// x_j = l_j + t_j or u_j - t_j (t_j >= 0 integer), a continuous one
// y_k = l_k + s_k or u_k - s_k (s_k >= 0). Continuous terms with a positive
// coefficient are dropped (they only add to the left side), the others
// summed into one s >= 0. Divided by delta > 0 the row reads
// sum (a_j / delta) t_j - s / delta <= beta, and with f = frac(beta),
// f_j = frac(a_j / delta), 0 < f < 1, the rounding gives the valid
//   sum (floor(a_j / delta) + max(0, f_j - f) / (1 - f)) t_j
//       - s / (delta (1 - f)) <= floor(beta).
// Each delta tried is the coefficient of an integer column strictly inside
// its bounds at x*, and halves of the best; the cut that x* violates most
// (by efficacy) is kept.
#include <algorithm>
#include <cmath>

#include "cuts.h"

namespace {

constexpr double kViolation = 1e-6;
// beta's fraction must stay this far from 0 and 1.
constexpr double kMinFraction = 0.01;
constexpr int kMaxDeltas = 8;

struct Term {
  int column;
  double a;         // coefficient of t_j or s_k in the substituted row
  bool from_upper;  // x = u - t (else x = l + t)
  bool integer;
};

// The row's side substituted to distances; false when a column has no
// finite bound to stand on.
bool substitute(const CutModel& model, int i, bool upper_side, const double* x,
                std::vector<Term>& terms, double& beta) {
  terms.clear();
  const double end = upper_side ? model.row_upper[i] : -model.row_lower[i];
  if (!std::isfinite(end)) return false;
  beta = end;
  const double sign = upper_side ? 1 : -1;
  for (int k = model.row_start[i]; k < model.row_start[i + 1]; k++) {
    const int j = model.row_index[k];
    const double a = sign * model.row_value[k];
    if (a == 0) continue;
    const double lo = model.col_lower[j], up = model.col_upper[j];
    const bool integer = model.is_integer[j] != 0;
    // Every column stands on its bound closest to x*, where the rounding
    // loses least.
    const bool use_upper = std::isfinite(up) && (!std::isfinite(lo) || up - x[j] < x[j] - lo);
    const double bound = use_upper ? up : lo;
    if (!std::isfinite(bound)) return false;
    if (integer && bound != std::floor(bound)) return false;
    beta -= a * bound;
    terms.push_back({j, use_upper ? -a : a, use_upper, integer});
  }
  return std::isfinite(beta);
}

// The rounded cut for one delta, in the model's columns.
bool round_with(const CutModel& model, const std::vector<Term>& terms, double beta, double delta,
                Cut& cut) {
  const double b = beta / delta;
  const double f = b - std::floor(b);
  if (f < kMinFraction || f > 1 - kMinFraction) return false;
  cut = Cut{};
  cut.family = CutFamily::mixed_integer_rounding;
  cut.upper = std::floor(b);
  for (const Term& t : terms) {
    double g;  // the coefficient of the distance t or s
    if (t.integer) {
      const double a = t.a / delta;
      const double fa = a - std::floor(a);
      g = std::floor(a) + std::max(0.0, fa - f) / (1 - f);
    } else {
      if (t.a >= 0) continue;  // dropped
      g = t.a / (delta * (1 - f));
    }
    if (g == 0) continue;
    // Back from the distance to the column: t = x - l or u - x.
    const double bound = t.from_upper ? model.col_upper[t.column] : model.col_lower[t.column];
    if (t.from_upper) {
      cut.index.push_back(t.column);
      cut.value.push_back(-g);
      cut.upper -= g * bound;
    } else {
      cut.index.push_back(t.column);
      cut.value.push_back(g);
      cut.upper += g * bound;
    }
  }
  return !cut.index.empty();
}

void mir_of_side(const CutModel& model, int i, bool upper_side, const double* x,
                 std::vector<Cut>& cuts) {
  std::vector<Term> terms;
  double beta = 0;
  if (!substitute(model, i, upper_side, x, terms, beta)) return;
  std::vector<double> deltas;
  for (const Term& t : terms) {
    if (!t.integer || std::fabs(t.a) < 1e-9) continue;
    const double lo = model.col_lower[t.column], up = model.col_upper[t.column];
    if (x[t.column] > lo + 1e-6 && x[t.column] < up - 1e-6) deltas.push_back(std::fabs(t.a));
    if (static_cast<int>(deltas.size()) >= kMaxDeltas) break;
  }
  if (deltas.empty()) return;
  Cut best;
  bool have = false;
  auto attempt = [&](double delta) {
    Cut cut;
    if (!round_with(model, terms, beta, delta, cut)) return;
    if (cut_activity(cut, x) <= cut.upper + kViolation) return;
    measure_efficacy(cut, x);
    if (!have || cut.efficacy > best.efficacy) {
      best = std::move(cut);
      have = true;
    }
  };
  for (double delta : deltas) attempt(delta);
  if (!have) return;
  // Smaller steps of the best divisor sometimes cut deeper.
  std::vector<double> halves;
  for (double delta : deltas)
    for (double d = delta / 2; d >= delta / 8; d /= 2) halves.push_back(d);
  for (double d : halves) attempt(d);
  cuts.push_back(std::move(best));
}

}  // namespace

void separate_mixed_integer_rounding(const CutModel& model, const double* x,
                                     std::vector<Cut>& cuts) {
  for (int i = 0; i < model.rows(); i++) {
    mir_of_side(model, i, true, x, cuts);
    mir_of_side(model, i, false, x, cuts);
  }
}
