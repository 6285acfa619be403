// The basis factor's set-up and its update after a basis change: the
// entering column (after F) replaces U's column of the leaving position,
// which moves to the end of the pivot order; the row of that position is
// then eliminated against the rows after it, giving one row eta.
#include <algorithm>
#include <cmath>
#include <functional>

#include "factor_impl.h"

using namespace factor_tol;

namespace {
// Updates after which a new factorisation pays in any case, and the growth
// of the factor's nonzeros (over a fresh one) that advises it sooner.
constexpr int kUpdateLimit = 100;
constexpr double kGrowthLimit = 2.0;
}  // namespace

BasisFactor::BasisFactor() : impl_(new Impl) {}
BasisFactor::~BasisFactor() = default;

void BasisFactor::set_matrix(int m, int n, const int* col_start, const int* row_index,
                             const double* value) {
  Impl& f = *impl_;
  f.m = m;
  f.n = n;
  f.a_start.assign(col_start, col_start + n + 1);
  f.a_index.assign(row_index, row_index + col_start[n]);
  f.a_value.assign(value, value + col_start[n]);
  f.a_plain = true;
  std::vector<int> last(m, -1);  // the column that last held each row
  for (int j = 0; j < n && f.a_plain; j++)
    for (int k = col_start[j]; k < col_start[j + 1] && f.a_plain; k++) {
      const int r = row_index[k];
      f.a_plain = r >= 0 && r < m && last[r] != j;
      if (f.a_plain) last[r] = j;
    }
  f.ready = false;
  f.spike_valid = false;
  for (auto& kind : f.density) kind[0] = kind[1] = 0.0;  // another matrix: no history
}

bool BasisFactor::update(int position, double pivot) {
  Impl& f = *impl_;
  if (!f.ready || !f.spike_valid || position < 0 || position >= f.m) return false;
  f.spike_valid = false;
  const int p = position, rt = f.row_of_pos[p];
  const double old_diag = f.diag[p];
  std::vector<double>& w = f.work;  // by position, then the spike by row
  std::vector<char>& seen = f.mark;

  // The old column of p leaves U.
  for (int k = 0; k < f.u_col.len[p]; k++) f.u_row.remove(f.u_col.idx(p)[k], p);
  f.u_nonzeros -= f.u_col.len[p];
  f.u_col.len[p] = 0;

  // Row rt against the rows of later slots, in slot order.
  std::vector<int>& heap = f.stack;
  int heap_size = 0;
  auto later = std::greater<int>();
  for (int k = 0; k < f.u_row.len[rt]; k++) {
    const int j = f.u_row.idx(rt)[k];
    w[j] = f.u_row.val(rt)[k];
    seen[j] = 1;
    heap[heap_size++] = f.slot_of_pos[j];
    std::push_heap(heap.begin(), heap.begin() + heap_size, later);
  }
  const int eta_begin = static_cast<int>(f.r_index.size());
  while (heap_size > 0) {
    std::pop_heap(heap.begin(), heap.begin() + heap_size, later);
    const int j = f.pos_at_slot[heap[--heap_size]];
    const double v = w[j];
    w[j] = 0.0;
    seen[j] = 0;
    if (std::fabs(v) <= kDrop) continue;
    const double eta = v / f.diag[j];
    const int rj = f.row_of_pos[j];
    f.r_index.push_back(rj);
    f.r_value.push_back(eta);
    const int* ji = f.u_row.idx(rj);
    const double* jv = f.u_row.val(rj);
    for (int k = 0; k < f.u_row.len[rj]; k++) {
      const int q = ji[k];
      if (!seen[q]) {
        seen[q] = 1;
        heap[heap_size++] = f.slot_of_pos[q];
        std::push_heap(heap.begin(), heap.begin() + heap_size, later);
      }
      w[q] -= eta * jv[k];
    }
  }

  // Row rt leaves U (its pivot stays, with the new diagonal).
  for (int k = 0; k < f.u_row.len[rt]; k++) f.u_col.remove(f.u_row.idx(rt)[k], rt);
  f.u_nonzeros -= f.u_row.len[rt];
  f.u_row.len[rt] = 0;

  // The spike becomes column p; its entry in row rt, less the eliminated
  // rows' share, the new diagonal.
  for (size_t k = 0; k < f.spike_index.size(); k++) w[f.spike_index[k]] = f.spike_value[k];
  double d = w[rt];
  for (int k = eta_begin; k < static_cast<int>(f.r_index.size()); k++)
    d -= f.r_value[k] * w[f.r_index[k]];
  for (size_t k = 0; k < f.spike_index.size(); k++) {
    const int r = f.spike_index[k];
    const double v = f.spike_value[k];
    w[r] = 0.0;
    if (r == rt) continue;
    f.u_col.push(p, r, v);
    f.u_row.push(r, p, v);
    f.u_nonzeros++;
  }
  f.diag[p] = d;
  f.inv_diag[p] = 1.0 / d;
  if (static_cast<int>(f.r_index.size()) > eta_begin) {
    f.r_row.push_back(rt);
    f.r_start.push_back(static_cast<int>(f.r_index.size()));
  }
  f.pos_at_slot[f.slot_of_pos[p]] = -1;
  f.slot_of_pos[p] = static_cast<int>(f.pos_at_slot.size());
  f.pos_at_slot.push_back(p);
  if (f.u_col.len[p] > 0) f.u_col_slots.push_back(f.slot_of_pos[p]);
  f.updates++;

  // The determinant changes by the pivot: the new diagonal must agree.
  const double expected = pivot * old_diag;
  const double scale = std::max(std::fabs(expected), std::fabs(d));
  if (!(std::fabs(d) >= kAbsolutePivot) || !(std::fabs(d - expected) <= kUpdateMismatch * scale))
    return false;
  return true;
}

int BasisFactor::updates_since_factorize() const { return impl_->updates; }

bool BasisFactor::refactor_advised() const {
  const Impl& f = *impl_;
  return f.updates >= kUpdateLimit ||
         static_cast<double>(nonzeros()) > kGrowthLimit * static_cast<double>(f.fresh_nonzeros) + f.m;
}

long BasisFactor::nonzeros() const {
  const Impl& f = *impl_;
  return static_cast<long>(f.l_index.size()) + f.u_nonzeros + f.m + static_cast<long>(f.r_index.size());
}
