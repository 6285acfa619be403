// Knapsack covers: in sum w_k y_k <= b over binary literals y, a set C with
// sum over C of w_k > b cannot be all 1, so sum over C of y_k <= |C| - 1.
// The cover is extended by every literal at least as heavy as C's heaviest
// (each of them can replace any member of C), which keeps it valid.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "binary_rows.h"
#include "cuts.h"

namespace {

constexpr double kViolation = 1e-6;

// A set of weight w is a cover of capacity b: beyond b by more than rounding.
bool covers(double w, double b) { return w > b + 1e-9 * (1 + std::fabs(b)); }

void cover_of_side(const CutModel& model, int i, bool upper_side, const double* x,
                   std::vector<Cut>& cuts) {
  std::vector<Literal> items;
  double b = 0;
  if (!binary_knapsack(model, i, upper_side, items, b) || b < 0) return;
  double total = 0;
  for (const Literal& l : items) total += l.weight;
  if (!covers(total, b)) return;  // no cover at all

  // Greedy: the literals closest to 1 per unit of weight first.
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int p, int q) {
    return (1 - literal_value(items[p], x)) * items[q].weight <
           (1 - literal_value(items[q], x)) * items[p].weight;
  });
  std::vector<int> cover;
  double weight = 0;
  for (int p : order) {
    if (covers(weight, b)) break;
    cover.push_back(p);
    weight += items[p].weight;
  }
  if (!covers(weight, b)) return;
  // Minimal: drop members, smallest value at x first, while still a cover.
  std::sort(cover.begin(), cover.end(),
            [&](int p, int q) { return literal_value(items[p], x) < literal_value(items[q], x); });
  std::vector<int> minimal;
  for (std::size_t k = 0; k < cover.size(); k++) {
    const int p = cover[k];
    if (covers(weight - items[p].weight, b)) {
      weight -= items[p].weight;
    } else {
      minimal.push_back(p);
    }
  }
  if (minimal.size() < 2) return;
  double heaviest = 0;
  std::vector<char> in_cover(items.size(), 0);
  for (int p : minimal) {
    heaviest = std::max(heaviest, items[p].weight);
    in_cover[p] = 1;
  }
  Cut cut;
  cut.family = CutFamily::knapsack_cover;
  cut.upper = static_cast<double>(minimal.size()) - 1;
  double activity = 0;
  for (std::size_t p = 0; p < items.size(); p++) {
    if (!in_cover[p] && items[p].weight < heaviest) continue;
    add_literal(cut, items[p], 1);
    activity += literal_value(items[p], x);
  }
  if (activity <= static_cast<double>(minimal.size()) - 1 + kViolation) return;
  measure_efficacy(cut, x);
  cuts.push_back(std::move(cut));
}

}  // namespace

void separate_knapsack_covers(const CutModel& model, const double* x, std::vector<Cut>& cuts) {
  for (int i = 0; i < model.rows(); i++) {
    cover_of_side(model, i, true, x, cuts);
    cover_of_side(model, i, false, x, cuts);
  }
}
