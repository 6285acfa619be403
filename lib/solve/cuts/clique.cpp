// Clique cuts. Two binary literals conflict when a row's knapsack cannot
// hold both at 1 (their weights exceed its capacity, every other literal
// at 0 and every other term at its least). Literals that conflict pairwise
// form a clique, and at most one of them is 1: sum over the clique <= 1.
// Literal 2j is x_j, literal 2j + 1 its complement 1 - x_j.
#include <algorithm>
#include <cmath>

#include "binary_rows.h"
#include "cuts.h"

namespace {

constexpr double kViolation = 1e-6;
// Rows with more literals than this add no edges (their pairs would be too many).
constexpr std::size_t kMaxRowLiterals = 500;
// At most this many edges in the graph.
constexpr std::size_t kMaxEdges = 2000000;

int literal_id(const Literal& l) { return 2 * l.column + (l.complemented ? 1 : 0); }

Literal literal_of(int id) { return Literal{id / 2, id % 2 == 1, 1.0}; }

class ConflictGraph {
 public:
  explicit ConflictGraph(const CutModel& model) : adjacent_(2 * model.columns) {
    std::vector<Literal> items;
    double b = 0;
    std::size_t edges = 0;
    for (int i = 0; i < model.rows() && edges < kMaxEdges; i++)
      for (bool upper_side : {true, false}) {
        if (!binary_knapsack(model, i, upper_side, items, b) || items.size() > kMaxRowLiterals)
          continue;
        std::sort(items.begin(), items.end(),
                  [](const Literal& p, const Literal& q) { return p.weight > q.weight; });
        // Heaviest first: once a pair fits, every lighter partner fits too.
        for (std::size_t p = 0; p < items.size() && edges < kMaxEdges; p++)
          for (std::size_t q = p + 1; q < items.size(); q++) {
            if (!(items[p].weight + items[q].weight > b + 1e-9 * (1 + std::fabs(b)))) break;
            if (items[p].column == items[q].column) continue;
            adjacent_[literal_id(items[p])].push_back(literal_id(items[q]));
            adjacent_[literal_id(items[q])].push_back(literal_id(items[p]));
            edges++;
          }
      }
    for (std::vector<int>& list : adjacent_) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }
  bool conflict(int p, int q) const {
    return std::binary_search(adjacent_[p].begin(), adjacent_[p].end(), q);
  }
  const std::vector<int>& neighbours(int p) const { return adjacent_[p]; }

 private:
  std::vector<std::vector<int>> adjacent_;  // [0..2 columns - 1], sorted
};

}  // namespace

void separate_cliques(const CutModel& model, const double* x, std::vector<Cut>& cuts) {
  const ConflictGraph graph(model);
  auto value = [&](int id) { return id % 2 == 0 ? x[id / 2] : 1 - x[id / 2]; };
  std::vector<int> starts;
  for (int id = 0; id < 2 * model.columns; id++)
    if (!graph.neighbours(id).empty() && value(id) > 1e-6 && value(id) < 1 - 1e-6)
      starts.push_back(id);
  std::sort(starts.begin(), starts.end(), [&](int p, int q) { return value(p) > value(q); });
  std::vector<std::vector<int>> found;
  for (int start : starts) {
    std::vector<int> candidates = graph.neighbours(start);
    std::sort(candidates.begin(), candidates.end(),
              [&](int p, int q) { return value(p) > value(q); });
    std::vector<int> clique{start};
    double total = value(start);
    for (int q : candidates) {
      if (value(q) <= 1e-9) break;
      bool fits = true;
      for (int p : clique) fits = fits && graph.conflict(p, q);
      if (!fits) continue;
      clique.push_back(q);
      total += value(q);
    }
    if (clique.size() < 2 || total <= 1 + kViolation) continue;
    std::sort(clique.begin(), clique.end());
    if (std::find(found.begin(), found.end(), clique) != found.end()) continue;
    found.push_back(clique);
    Cut cut;
    cut.family = CutFamily::clique;
    cut.upper = 1;
    for (int id : clique) add_literal(cut, literal_of(id), 1);
    measure_efficacy(cut, x);
    cuts.push_back(std::move(cut));
  }
}
