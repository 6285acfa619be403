// ftran and btran with the basis factor. Each stage (L, the update etas, U)
// works either on the nonzero pattern, found by a depth-first search over
// the stage's graph (for a sparse vector), or in plain pivot order (once
// the vector is dense); both give the same numbers up to the order of
// the additions.
//
// The search pays only while the result stays sparse: its cost per entry
// reached is a few times that of the plain pass, which skips a zero in one
// test. A sparse input whose result fills in (the rows of the inverse on
// the larger models) is therefore solved the plain way when the recent
// results of the same kind of solve at that stage were dense.
#include <algorithm>
#include <cmath>

#include "factor_impl.h"

using namespace factor_tol;

namespace {

// A dense pass runs a line of at most this many entries even for a zero
// multiplier: cheaper than the test, which half-filled vectors mispredict.
constexpr int kShortLine = 4;

struct Edges {
  const int* begin;
  int len;
};

// The nodes reachable from the seeds, in an order where every edge goes
// forward: returns the first index of the order in topo[top..m). Leaves
// mark[] set on the nodes found.
template <class EdgesOf>
int reach(int m, const int* seeds, int nseeds, EdgesOf edges_of, char* mark, int* topo, int* stack,
          int* stack_next) {
  int top = m;
  for (int s = 0; s < nseeds; s++) {
    const int seed = seeds[s];
    if (mark[seed]) continue;
    mark[seed] = 1;
    int depth = 0;
    stack[0] = seed;
    stack_next[0] = 0;
    while (depth >= 0) {
      const int node = stack[depth];
      const Edges e = edges_of(node);
      int k = stack_next[depth];
      while (k < e.len && mark[e.begin[k]]) k++;
      if (k < e.len) {
        stack_next[depth] = k + 1;
        const int child = e.begin[k];
        mark[child] = 1;
        depth++;
        stack[depth] = child;
        stack_next[depth] = 0;
      } else {
        topo[--top] = node;
        depth--;
      }
    }
  }
  return top;
}

// Lists the nonzeros of a vector after dense work, dropping cancelled ones.
// Without branches: half-filled vectors would mispredict every other entry.
void reindex_dropping(SparseVector& x) {
  double* xv = x.value.data();
  int* xi = x.index.data();
  int count = 0;
  for (int i = 0; i < x.dim; i++) {
    const double v = xv[i];
    const int keep = !(std::fabs(v) <= kDrop);  // a NaN stays, for the checks to see
    xv[i] = v * keep;
    xi[count] = i;
    count += keep;
  }
  x.count = count;
}

}  // namespace

void BasisFactor::Impl::resize_work() {
  work.assign(m, 0.0);
  mark.assign(m, 0);
  topo.assign(m, 0);
  stack.assign(m, 0);
  stack_next.assign(m, 0);
}

bool BasisFactor::Impl::go_sparse(const SparseVector& x, SolveKind kind, int stage) const {
  return x.count < kHyperDensity * m && density[static_cast<int>(kind)][stage] < kHyperDensity;
}

void BasisFactor::Impl::note_density(const SparseVector& x, SolveKind kind, int stage) const {
  double& d = density[static_cast<int>(kind)][stage];
  d += kDensityWeight * (static_cast<double>(x.count) / std::max(1, m) - d);
}

// L by its column etas: eta k adds multiples of x[l_row[k]] to its entries.
// The sparse way lists every node reached (some may have cancelled).
void BasisFactor::Impl::l_forward_sparse(SparseVector& x) const {
  double* xv = x.value.data();
  const int top = reach(
      m, x.index.data(), x.count,
      [&](int r) {
        const int k = l_eta_of_row[r];
        if (k < 0) return Edges{nullptr, 0};
        return Edges{l_index.data() + l_start[k], l_start[k + 1] - l_start[k]};
      },
      mark.data(), topo.data(), stack.data(), stack_next.data());
  x.count = 0;
  for (int t = top; t < m; t++) {
    const int r = topo[t];
    mark[r] = 0;
    x.index[x.count++] = r;
    const int k = l_eta_of_row[r];
    const double v = xv[r];
    if (k < 0 || v == 0.0) continue;
    for (int e = l_start[k]; e < l_start[k + 1]; e++) xv[l_index[e]] -= l_value[e] * v;
  }
}

// The dense passes take one or two vectors: two share each pass over the
// factor's entries (the entering column and the steepest-edge vector).
template <int N>
void BasisFactor::Impl::l_forward_dense(double* const* v) const {
  const int etas = static_cast<int>(l_row.size());
  const int* li = l_index.data();
  const double* lv = l_value.data();
  for (int k = 0; k < etas; k++) {
    double a[N];
    bool any = false;
    for (int c = 0; c < N; c++) {
      a[c] = v[c][l_row[k]];
      any |= a[c] != 0.0;
    }
    if (!any && l_start[k + 1] - l_start[k] > kShortLine) continue;
    for (int e = l_start[k]; e < l_start[k + 1]; e++)
      for (int c = 0; c < N; c++) v[c][li[e]] -= lv[e] * a[c];
  }
}

// The update etas, in order. A listed vector stays listed: the rows the
// etas change join its list.
void BasisFactor::Impl::r_forward(SparseVector& x, bool listed) const {
  double* xv = x.value.data();
  const int row_etas = static_cast<int>(r_row.size());
  if (row_etas == 0) return;
  if (listed)
    for (int k = 0; k < x.count; k++) mark[x.index[k]] = 1;
  for (int e = 0; e < row_etas; e++) {
    double s = 0.0;
    for (int k = r_start[e]; k < r_start[e + 1]; k++) s += r_value[k] * xv[r_index[k]];
    if (s == 0.0) continue;
    const int r = r_row[e];
    xv[r] -= s;
    if (listed && !mark[r]) {
      mark[r] = 1;
      x.index[x.count++] = r;
    }
  }
  if (listed)
    for (int k = 0; k < x.count; k++) mark[x.index[k]] = 0;
}

template <int N>
void BasisFactor::Impl::r_forward_dense(double* const* v) const {
  const int row_etas = static_cast<int>(r_row.size());
  for (int e = 0; e < row_etas; e++) {
    double s[N] = {};
    for (int k = r_start[e]; k < r_start[e + 1]; k++)
      for (int c = 0; c < N; c++) s[c] += r_value[k] * v[c][r_index[k]];
    for (int c = 0; c < N; c++) v[c][r_row[e]] -= s[c];
  }
}

// U, from the last pivot back: position p of row r is x[r] / diag[p]; the
// result is indexed by position.
void BasisFactor::Impl::u_forward_sparse(SparseVector& x) const {
  double* xv = x.value.data();
  double* out = work.data();
  const int top = reach(
      m, x.index.data(), x.count,
      [&](int r) {
        const int p = pos_of_row[r];
        return Edges{u_col.idx(p), u_col.len[p]};
      },
      mark.data(), topo.data(), stack.data(), stack_next.data());
  for (int t = top; t < m; t++) {
    const int r = topo[t];
    mark[r] = 0;
    const double v = xv[r];
    if (v == 0.0) continue;
    xv[r] = 0.0;
    const int p = pos_of_row[r];
    const double z = v * inv_diag[p];
    out[p] = z;
    const int* ri = u_col.idx(p);
    const double* rv = u_col.val(p);
    for (int k = 0; k < u_col.len[p]; k++) xv[ri[k]] -= rv[k] * z;
  }
  x.count = 0;
  for (int t = top; t < m; t++) {
    const int p = pos_of_row[topo[t]];
    const double z = out[p];
    if (z == 0.0) continue;
    out[p] = 0.0;
    if (std::fabs(z) <= kDrop) continue;
    xv[p] = z;
    x.index[x.count++] = p;
  }
}

// Only the columns of U with entries other than the diagonal need a pass
// in pivot order; every position's value then comes from its row at the
// end, in one gather (a row is final once its own slot is passed).
template <int N>
void BasisFactor::Impl::u_forward_dense(double* const* v) const {
  for (int t = static_cast<int>(u_col_slots.size()) - 1; t >= 0; t--) {
    const int p = pos_at_slot[u_col_slots[t]];
    if (p < 0) continue;
    const int r = row_of_pos[p];
    double z[N];
    bool any = false;
    for (int c = 0; c < N; c++) {
      const double a = v[c][r];
      any |= a != 0.0;
      z[c] = a * inv_diag[p];
    }
    const int len = u_col.len[p];
    if (!any && len > kShortLine) continue;
    const int* ri = u_col.idx(p);
    const double* rv = u_col.val(p);
    for (int k = 0; k < len; k++)
      for (int c = 0; c < N; c++) v[c][ri[k]] -= rv[k] * z[c];
  }
  double* out = work.data();
  for (int c = 0; c < N; c++) {
    double* vc = v[c];
    for (int p = 0; p < m; p++) out[p] = vc[row_of_pos[p]] * inv_diag[p];
    std::copy(out, out + m, vc);
    std::fill(out, out + m, 0.0);
  }
}

namespace {

// The entering column after F, kept for the update.
void keep_spike(const SparseVector& x, std::vector<int>& index, std::vector<double>& value) {
  index.clear();
  value.clear();
  for (int k = 0; k < x.count; k++) {
    const int r = x.index[k];
    if (std::fabs(x.value[r]) <= kDrop) continue;
    index.push_back(r);
    value.push_back(x.value[r]);
  }
}

}  // namespace

// x := U^-1 F x, one vector or two (second null for one). With `spike`,
// x is the entering column and its vector after F goes to spike_index and
// spike_value.
void BasisFactor::Impl::solve_forward(SparseVector& x, SparseVector* second, bool spike) {
  SparseVector* vec[2] = {&x, second};
  const int nvec = second ? 2 : 1;
  const SolveKind kinds[2] = {spike ? SolveKind::entering : SolveKind::ftran, SolveKind::paired};
  // F: L, then the update etas.
  bool sparse[2] = {false, false};
  for (int c = 0; c < nvec; c++) sparse[c] = go_sparse(*vec[c], kinds[c], 0);
  if (nvec == 2 && !sparse[0] && !sparse[1]) {
    double* v[2] = {x.value.data(), second->value.data()};
    l_forward_dense<2>(v);
    r_forward_dense<2>(v);
    reindex_dropping(x);
    reindex_dropping(*second);
  } else {
    for (int c = 0; c < nvec; c++) {
      SparseVector& y = *vec[c];
      if (sparse[c]) {
        l_forward_sparse(y);
        r_forward(y, true);
      } else {
        double* v[1] = {y.value.data()};
        l_forward_dense<1>(v);
        r_forward_dense<1>(v);
        reindex_dropping(y);
      }
    }
  }
  for (int c = 0; c < nvec; c++) note_density(*vec[c], kinds[c], 0);
  if (spike) keep_spike(x, spike_index, spike_value);
  // U.
  for (int c = 0; c < nvec; c++) sparse[c] = go_sparse(*vec[c], kinds[c], 1);
  if (nvec == 2 && !sparse[0] && !sparse[1]) {
    double* v[2] = {x.value.data(), second->value.data()};
    u_forward_dense<2>(v);
    reindex_dropping(x);
    reindex_dropping(*second);
  } else {
    for (int c = 0; c < nvec; c++) {
      SparseVector& y = *vec[c];
      if (sparse[c]) {
        u_forward_sparse(y);
      } else {
        double* v[1] = {y.value.data()};
        u_forward_dense<1>(v);
        reindex_dropping(y);
      }
    }
  }
  for (int c = 0; c < nvec; c++) note_density(*vec[c], kinds[c], 1);
}

// U^T, from the first pivot on: row r of position p is y[p] / diag[p]; the
// result is indexed by row.
void BasisFactor::Impl::u_backward_sparse(SparseVector& y) const {
  double* yv = y.value.data();
  double* out = work.data();
  const int top = reach(
      m, y.index.data(), y.count,
      [&](int p) {
        const int r = row_of_pos[p];
        return Edges{u_row.idx(r), u_row.len[r]};
      },
      mark.data(), topo.data(), stack.data(), stack_next.data());
  for (int t = top; t < m; t++) {
    const int p = topo[t];
    mark[p] = 0;
    const double v = yv[p];
    if (v == 0.0) continue;
    yv[p] = 0.0;
    const int r = row_of_pos[p];
    const double w = v * inv_diag[p];
    out[r] = w;
    const int* pi = u_row.idx(r);
    const double* pv = u_row.val(r);
    for (int k = 0; k < u_row.len[r]; k++) yv[pi[k]] -= pv[k] * w;
  }
  y.count = 0;
  for (int t = top; t < m; t++) {
    const int r = row_of_pos[topo[t]];
    const double w = out[r];
    if (w == 0.0) continue;
    out[r] = 0.0;
    yv[r] = w;
    y.index[y.count++] = r;
  }
}

void BasisFactor::Impl::u_backward_dense(SparseVector& y) const {
  double* yv = y.value.data();
  double* out = work.data();
  const int slots = static_cast<int>(pos_at_slot.size());
  for (int s = 0; s < slots; s++) {
    const int p = pos_at_slot[s];
    if (p < 0) continue;
    const double v = yv[p];
    if (v == 0.0) continue;
    yv[p] = 0.0;
    const int r = row_of_pos[p];
    const double w = v * inv_diag[p];
    out[r] = w;
    const int* pi = u_row.idx(r);
    const double* pv = u_row.val(r);
    for (int k = 0; k < u_row.len[r]; k++) yv[pi[k]] -= pv[k] * w;
  }
  for (int r = 0; r < m; r++) {
    yv[r] = out[r];
    out[r] = 0.0;
  }
}

// The update etas transposed, last first; a listed vector stays listed.
void BasisFactor::Impl::r_backward(SparseVector& y, bool listed) const {
  double* yv = y.value.data();
  if (r_row.empty()) return;
  if (listed)
    for (int k = 0; k < y.count; k++) mark[y.index[k]] = 1;
  for (int e = static_cast<int>(r_row.size()) - 1; e >= 0; e--) {
    const double v = yv[r_row[e]];
    if (v == 0.0) continue;
    for (int k = r_start[e]; k < r_start[e + 1]; k++) {
      const int i = r_index[k];
      yv[i] -= r_value[k] * v;
      if (listed && !mark[i]) {
        mark[i] = 1;
        y.index[y.count++] = i;
      }
    }
  }
  if (listed)
    for (int k = 0; k < y.count; k++) mark[y.index[k]] = 0;
}

// L^T: row i of L sends y[i] times its entries to the pivot rows named.
void BasisFactor::Impl::l_backward_sparse(SparseVector& y) const {
  double* yv = y.value.data();
  const int top = reach(
      m, y.index.data(), y.count,
      [&](int i) { return Edges{lr_index.data() + lr_start[i], lr_start[i + 1] - lr_start[i]}; },
      mark.data(), topo.data(), stack.data(), stack_next.data());
  y.count = 0;
  for (int t = top; t < m; t++) {
    const int i = topo[t];
    mark[i] = 0;
    const double v = yv[i];
    if (v == 0.0) continue;
    for (int k = lr_start[i]; k < lr_start[i + 1]; k++) yv[lr_index[k]] -= lr_value[k] * v;
  }
  for (int t = top; t < m; t++) {
    const int i = topo[t];
    const double v = yv[i];
    if (v == 0.0) continue;
    if (std::fabs(v) <= kDrop) {
      yv[i] = 0.0;
      continue;
    }
    y.index[y.count++] = i;
  }
}

void BasisFactor::Impl::l_backward_dense(SparseVector& y) const {
  double* yv = y.value.data();
  for (int k = static_cast<int>(l_row.size()) - 1; k >= 0; k--) {
    double s = 0.0;
    for (int e = l_start[k]; e < l_start[k + 1]; e++) s += l_value[e] * yv[l_index[e]];
    yv[l_row[k]] -= s;
  }
}

// y := F^T U^-T y.
void BasisFactor::Impl::solve_backward(SparseVector& y) const {
  const SolveKind kind = SolveKind::btran;
  if (go_sparse(y, kind, 0)) {
    u_backward_sparse(y);
    r_backward(y, true);
  } else {
    u_backward_dense(y);
    r_backward(y, false);
    reindex_dropping(y);
  }
  note_density(y, kind, 0);
  if (go_sparse(y, kind, 1)) {
    l_backward_sparse(y);
  } else {
    l_backward_dense(y);
    reindex_dropping(y);
  }
  note_density(y, kind, 1);
}

void BasisFactor::ftran(SparseVector& x) const {
  if (!impl_->ready) return;
  impl_->solve_forward(x, nullptr, false);
}

void BasisFactor::ftran_entering(SparseVector& x) {
  Impl& f = *impl_;
  if (!f.ready) return;
  f.solve_forward(x, nullptr, true);
  f.spike_valid = true;
}

void BasisFactor::ftran_entering(SparseVector& x, SparseVector& also) {
  Impl& f = *impl_;
  if (!f.ready) return;
  f.solve_forward(x, &also == &x ? nullptr : &also, true);  // one vector named twice: solved once
  f.spike_valid = true;
}

void BasisFactor::btran(SparseVector& y) const {
  if (!impl_->ready) return;
  impl_->solve_backward(y);
}
