// Clique cuts from the conflict graph of the binary columns. A literal is a
// binary column (x_j) or its complement (1 - x_j); two literals conflict
// when some row cannot hold with both at 1 and every other column at the
// value that gives the row its least activity.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cuts.h"

namespace {

// Rows with more entries than this give no pairs (their pairs would cost
// quadratic time; such rows are mostly cliques themselves).
constexpr std::size_t kLongestRow = 200;
constexpr Real kCliqueViolation = 1e-6;
constexpr Real kConflictSlack = 1e-7;  // relative, as a cover's excess
// Cliques are grown from at most this many fractional literals per call.
constexpr int kMaxCliqueStarts = 200;

bool is_binary(int j) {
  const int v = Rows + j;
  return Must_be_int[v] && Orig_lowbo[v] == 0 && Orig_upbo[v] == 1;
}

// Literal 2j is x_j, 2j + 1 its complement.
int literal(int column, bool complemented) { return 2 * column + (complemented ? 1 : 0); }

struct ConflictGraph {
  std::unordered_set<long long> edges;
  static long long key(int a, int b) {
    if (a > b) std::swap(a, b);
    return static_cast<long long>(a) << 32 | static_cast<unsigned>(b);
  }
  void add(int a, int b) { edges.insert(key(a, b)); }
  bool has(int a, int b) const { return (a ^ 1) == b || edges.count(key(a, b)) != 0; }
};

ConflictGraph conflict_graph(int rows) {
  ConflictGraph g;
  for (const RowSide& side : row_sides_of_current_model(rows)) {
    if (side.terms.size() < 2 || side.terms.size() > kLongestRow) continue;
    // The least activity of the row, and each binary's literal that adds to it.
    Real least = 0;
    bool finite = true;
    for (const CutTerm& t : side.terms) {
      const int v = Rows + t.column;
      const Real bound = t.coef > 0 ? Orig_lowbo[v] : Orig_upbo[v];
      if (std::fabs(bound) >= Infinite) finite = false;
      least += t.coef * bound;
    }
    if (!finite) continue;
    struct Lit {
      int id;
      Real rise;  // how much the literal at 1 adds to the least activity
    };
    std::vector<Lit> lits;
    for (const CutTerm& t : side.terms)
      if (is_binary(t.column)) lits.push_back(Lit{literal(t.column, t.coef < 0), std::fabs(t.coef)});
    const Real room = side.rhs - least;
    for (std::size_t a = 0; a < lits.size(); a++)
      for (std::size_t b = a + 1; b < lits.size(); b++)
        if (lits[a].rise + lits[b].rise > room + kConflictSlack * (1 + std::fabs(side.rhs)))
          g.add(lits[a].id, lits[b].id);
  }
  return g;
}

}  // namespace

void separate_cliques(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  const ConflictGraph g = conflict_graph(rows);
  if (g.edges.empty()) return;
  struct Lit {
    int id;
    Real value;
  };
  std::vector<Lit> lits;
  for (int j = 1; j <= Columns; j++) {
    if (!is_binary(j)) continue;
    if (x[j] > 0) lits.push_back(Lit{literal(j, false), x[j]});
    if (x[j] < 1) lits.push_back(Lit{literal(j, true), 1 - x[j]});
  }
  std::sort(lits.begin(), lits.end(), [](const Lit& a, const Lit& b) { return a.value > b.value; });
  std::vector<char> used(2 * (Columns + 1), 0);
  int starts = 0;
  for (std::size_t s = 0; s < lits.size() && starts < kMaxCliqueStarts; s++) {
    if (used[lits[s].id] || lits[s].value >= 1) continue;
    starts++;
    std::vector<int> clique = {lits[s].id};
    Real sum = lits[s].value;
    for (std::size_t t = 0; t < lits.size(); t++) {
      if (t == s) continue;
      bool joins = true;
      for (const int c : clique) joins = joins && c != lits[t].id && g.has(c, lits[t].id);
      if (!joins) continue;
      clique.push_back(lits[t].id);
      sum += lits[t].value;
    }
    if (clique.size() < 2 || !(sum > 1 + kCliqueViolation)) continue;
    // A clique holding a literal and its complement says every other
    // literal in it is 0; the inequality still reads sum <= 1.
    Cut cut;
    cut.rhs = 1;
    for (const int id : clique) {
      used[id] = 1;
      const int column = id / 2;
      const bool complemented = (id & 1) != 0;
      cut.terms.push_back(CutTerm{column, complemented ? Real(-1) : Real(1)});
      if (complemented) cut.rhs -= 1;
    }
    // The same column twice (a literal and its complement) adds up.
    std::sort(cut.terms.begin(), cut.terms.end(),
              [](const CutTerm& a, const CutTerm& b) { return a.column < b.column; });
    std::vector<CutTerm> merged;
    for (const CutTerm& t : cut.terms) {
      if (!merged.empty() && merged.back().column == t.column)
        merged.back().coef += t.coef;
      else
        merged.push_back(t);
    }
    merged.erase(std::remove_if(merged.begin(), merged.end(), [](const CutTerm& t) { return t.coef == 0; }),
                 merged.end());
    cut.terms = std::move(merged);
    if (violation(cut, x) > kCliqueViolation) out.push_back(std::move(cut));
  }
}
