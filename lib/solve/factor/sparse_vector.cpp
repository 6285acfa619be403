// The sparse vector of the basis factor's solves.
#include <algorithm>
#include <cmath>

#include "basis_factor.h"

// Pairs a dense value array with a list of occupied positions, so sparse work follows count rather
// than dim. Each nonzero must be listed once; after direct writes to value, reindex rebuilds the
// list.
void SparseVector::resize(int new_dim) {
  dim = new_dim;
  count = 0;
  index.assign(new_dim, 0);
  value.assign(new_dim, 0.0);
}

void SparseVector::clear() {
  // With dim 9, three entries are zeroed singly; four trigger the full fill.
  if (count * 3 > dim) {
    std::fill(value.begin(), value.end(), 0.0);
  } else {
    for (int k = 0; k < count; k++) value[index[k]] = 0.0;
  }
  count = 0;
}

void SparseVector::add(int i, double v) {
  if (value[i] == 0.0) index[count++] = i;
  value[i] += v;
  if (value[i] == 0.0) value[i] = 1e-300;  // stays listed once listed
}

void SparseVector::tidy(double drop) {
  int kept = 0;
  for (int k = 0; k < count; k++) {
    const int i = index[k];
    if (std::fabs(value[i]) <= drop) {
      value[i] = 0.0;
    } else {
      // kept never passes k, so compacting in place overwrites no unread entry.
      index[kept++] = i;
    }
  }
  count = kept;
}

void SparseVector::reindex() {
  count = 0;
  for (int i = 0; i < dim; i++)
    if (value[i] != 0.0) index[count++] = i;
}

void SparseVector::assign(const SparseVector& other) {
  // Drops entries other lacks; dim stays, so other's indices must fit it.
  clear();
  const int* oi = other.index.data();
  const double* ov = other.value.data();
  for (int k = 0; k < other.count; k++) {
    const int i = oi[k];
    index[k] = i;
    value[i] = ov[i];
  }
  count = other.count;
}
