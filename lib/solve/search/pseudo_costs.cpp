// Branching by pseudo-costs. Each time a child of a branch on v is solved,
// the rise of its LP key per unit that v was moved (down to floor(x) or up
// to ceil(x)) is recorded for that direction. A fractional column with
// value x = floor(x) + f is scored by the product of the rises expected in
// both children, max(f p_down, e) * max((1 - f) p_up, e): the column whose
// weaker child still moves the bound most is chosen. A direction that has
// never been observed borrows the average of all columns' observations in
// that direction (1 before any), so the first choices are the most
// fractional columns.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "best_bound.h"
#include "solver.h"

namespace {

// The floor of a score's factor: a child that cannot move the bound still
// leaves the other child's rise to decide.
constexpr Real kScoreFloor = 1e-6;

}  // namespace

PseudoCosts::PseudoCosts(int sum) {
  for (int d = 0; d < 2; d++) {
    sum_[d].assign(sum + 1, 0);
    count_[d].assign(sum + 1, 0);
  }
}

void PseudoCosts::insert_variables(int at, int count) {
  for (int d = 0; d < 2; d++) {
    if (count < 0) {
      sum_[d].erase(sum_[d].begin() + at, sum_[d].begin() + at - count);
      count_[d].erase(count_[d].begin() + at, count_[d].begin() + at - count);
      continue;
    }
    sum_[d].insert(sum_[d].begin() + at, count, Real(0));
    count_[d].insert(count_[d].begin() + at, count, 0);
  }
}

void PseudoCosts::learn(int v, bool up, Real distance, Real delta) {
  if (distance <= 0) return;
  const Real rate = std::max<Real>(delta, 0) / distance;
  sum_[up][v] += rate;
  count_[up][v]++;
  total_[up] += rate;
  samples_[up]++;
}

Real PseudoCosts::estimate(int v, bool up) const {
  if (count_[up][v] > 0) return sum_[up][v] / count_[up][v];
  return samples_[up] > 0 ? total_[up] / samples_[up] : 1;
}

int PseudoCosts::choose(const Real* x, const Real* upbo, const Real* lowbo) const {
  int best = 0;
  Real best_score = -1;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v] || is_int(x[v]) || lowbo[v] == upbo[v]) continue;
    const Real f = x[v] - std::floor(static_cast<double>(x[v]));
    const Real s = score(expected_rise(v, f, false), expected_rise(v, f, true));
    if (s > best_score) {
      best_score = s;
      best = v;
    }
  }
  return best;
}

Real PseudoCosts::expected_rise(int v, Real f, bool up) const {
  return up ? (1 - f) * estimate(v, true) : f * estimate(v, false);
}

Real PseudoCosts::rise_to_integral(const Real* x, const Real* upbo, const Real* lowbo) const {
  Real rise = 0;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v] || is_int(x[v]) || lowbo[v] == upbo[v]) continue;
    const Real f = x[v] - std::floor(static_cast<double>(x[v]));
    rise += std::min(expected_rise(v, f, false), expected_rise(v, f, true));
  }
  return rise;
}

Real PseudoCosts::score(Real rise_down, Real rise_up) {
  return std::max(rise_down, kScoreFloor) * std::max(rise_up, kScoreFloor);
}

std::vector<int> PseudoCosts::candidates(const Real* x, const Real* upbo, const Real* lowbo,
                                         int count) const {
  std::vector<std::pair<Real, int>> scored;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v] || is_int(x[v]) || lowbo[v] == upbo[v]) continue;
    const Real f = x[v] - std::floor(static_cast<double>(x[v]));
    scored.emplace_back(-score(expected_rise(v, f, false), expected_rise(v, f, true)), v);
  }
  const std::size_t keep = std::min<std::size_t>(scored.size(), count);
  std::partial_sort(scored.begin(), scored.begin() + keep, scored.end());
  std::vector<int> best;
  for (std::size_t i = 0; i < keep; i++) best.push_back(scored[i].second);
  return best;
}
