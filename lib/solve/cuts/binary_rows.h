// One side of a row seen as a knapsack over binary literals: the shared
// first step of the cover and clique separators.
#ifndef TABMODEL_BINARY_ROWS_H
#define TABMODEL_BINARY_ROWS_H

#include <vector>

#include "cuts.h"

// A literal of binary column j: x_j itself, or its complement 1 - x_j.
struct Literal {
  int column;
  bool complemented;
  double weight;  // > 0
};

// The side `upper_side` (a x <= up, else -a x <= -lo) of row i as
// sum weight * literal <= capacity, with every weight positive: fixed
// columns moved to the right-hand side, a non-binary column replaced by the
// least value of its term over its bounds (a relaxation), binaries with a
// negative coefficient complemented. Returns false when the side is
// infinite, a non-binary term has no finite least value, or fewer than two
// literals remain.
bool binary_knapsack(const CutModel& model, int i, bool upper_side, std::vector<Literal>& items,
                     double& capacity);

// The literal's value at x.
inline double literal_value(const Literal& l, const double* x) {
  return l.complemented ? 1 - x[l.column] : x[l.column];
}

// Adds `coefficient` * literal to the cut (a complement 1 - x_j moves the
// constant to the right-hand side).
void add_literal(Cut& cut, const Literal& l, double coefficient);

#endif  // TABMODEL_BINARY_ROWS_H
