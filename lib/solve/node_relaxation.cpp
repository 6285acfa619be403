// The LP relaxation of one node of the best-bound search: the node's bounds
// and starting basis become the working state, every nonzero lower bound is
// shifted out (x = lowbo + x', so the simplex sees bounds [0, upbo - lowbo]
// and right-hand sides Rh - A lowbo), the factor is rebuilt for the starting
// basis and the simplex runs from there: a warm start from the basis the
// node's parent ended with.
#include <cstring>

#include "best_bound.h"
#include "solver.h"

namespace {

template <class T>
void copy_array(T* dst, const T* src, int count) {
  if (dst != src) std::memmove(dst, src, sizeof(T) * count);
}

void shift_lower_bounds() {
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    const Real low = Lowbo[v];
    if (low == 0) continue;
    if (Upbo[v] < Infinite) Upbo[v] -= low;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) Rh[Mat[k].row_nr] -= Mat[k].value * low;
  }
}

}  // namespace

int solve_node_relaxation(const Real* upbo, const Real* lowbo, const short* basis,
                          const short* lower, const int* bas) {
  copy_array(Upbo, upbo, Sum + 1);
  copy_array(Lowbo, lowbo, Sum + 1);
  copy_array(Basis, basis, Sum + 1);
  copy_array(Lower, lower, Sum + 1);
  copy_array(Bas, bas, Rows + 1);
  copy_array(Rh, Orig_rh, Rows + 1);
  shift_lower_bounds();
  invert();
  Lp->eta_ok = TRUE;
  const int result = solvelp();
  if (result == STAT_OPTIMUM) construct_solution(Solution);
  return result;
}
