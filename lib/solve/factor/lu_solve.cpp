// ftran and btran with the basis factor. Each stage (L, the update etas, U)
// works either on the nonzero pattern, found by a depth-first search over
// the stage's graph (for a sparse vector), or in plain pivot order (once
// the vector is dense); both give the same numbers.
#include <cmath>

#include "factor_impl.h"

using namespace factor_tol;

namespace {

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

bool sparse_enough(int count, int m) { return count < kHyperDensity * m; }

// Lists the nonzeros of a vector after dense work, dropping cancelled ones.
void reindex_dropping(SparseVector& x) {
  x.count = 0;
  for (int i = 0; i < x.dim; i++) {
    const double v = x.value[i];
    if (v == 0.0) continue;
    if (std::fabs(v) <= kDrop) {
      x.value[i] = 0.0;
    } else {
      x.index[x.count++] = i;
    }
  }
}

}  // namespace

void BasisFactor::Impl::resize_work() {
  work.assign(m, 0.0);
  mark.assign(m, 0);
  topo.assign(m, 0);
  stack.assign(m, 0);
  stack_next.assign(m, 0);
}

void BasisFactor::Impl::solve_forward(SparseVector& x, std::vector<int>* spike_index,
                                      std::vector<double>* spike_value) const {
  bool sparse = sparse_enough(x.count, m);
  double* xv = x.value.data();
  // L: eta k adds multiples of x[l_row[k]] to its entries.
  if (sparse) {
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
      x.index[x.count++] = r;
      const int k = l_eta_of_row[r];
      const double v = xv[r];
      if (k < 0 || v == 0.0) continue;
      for (int e = l_start[k]; e < l_start[k + 1]; e++) xv[l_index[e]] -= l_value[e] * v;
    }
  } else {
    const int etas = static_cast<int>(l_row.size());
    for (int k = 0; k < etas; k++) {
      const double v = xv[l_row[k]];
      if (v == 0.0) continue;
      for (int e = l_start[k]; e < l_start[k + 1]; e++) xv[l_index[e]] -= l_value[e] * v;
    }
  }
  // The update etas, in order (mark[] still lists x's entries when sparse).
  const int row_etas = static_cast<int>(r_row.size());
  for (int e = 0; e < row_etas; e++) {
    double s = 0.0;
    for (int k = r_start[e]; k < r_start[e + 1]; k++) s += r_value[k] * xv[r_index[k]];
    if (s == 0.0) continue;
    const int r = r_row[e];
    xv[r] -= s;
    if (sparse && !mark[r]) {
      mark[r] = 1;
      x.index[x.count++] = r;
    }
  }
  if (sparse) {
    for (int k = 0; k < x.count; k++) mark[x.index[k]] = 0;
    sparse = sparse_enough(x.count, m);
  }
  if (spike_index) {
    spike_index->clear();
    spike_value->clear();
    const int listed = sparse ? x.count : m;
    for (int k = 0; k < listed; k++) {
      const int r = sparse ? x.index[k] : k;
      if (std::fabs(xv[r]) <= kDrop) continue;
      spike_index->push_back(r);
      spike_value->push_back(xv[r]);
    }
  }
  // U, from the last pivot back: position p of row r is x[r] / diag[p].
  double* out = work.data();
  if (sparse) {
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
      const double z = v / diag[p];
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
    return;
  }
  for (int s = static_cast<int>(pos_at_slot.size()) - 1; s >= 0; s--) {
    const int p = pos_at_slot[s];
    if (p < 0) continue;
    const int r = row_of_pos[p];
    const double v = xv[r];
    if (v == 0.0) continue;
    xv[r] = 0.0;
    const double z = v / diag[p];
    out[p] = z;
    const int* ri = u_col.idx(p);
    const double* rv = u_col.val(p);
    for (int k = 0; k < u_col.len[p]; k++) xv[ri[k]] -= rv[k] * z;
  }
  for (int p = 0; p < m; p++) {
    xv[p] = out[p];
    out[p] = 0.0;
  }
  reindex_dropping(x);
}

void BasisFactor::Impl::solve_backward(SparseVector& y) const {
  bool sparse = sparse_enough(y.count, m);
  double* yv = y.value.data();
  double* out = work.data();
  // U^T, from the first pivot on: row r of position p is y[p] / diag[p].
  if (sparse) {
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
      const double w = v / diag[p];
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
      mark[r] = 1;
    }
  } else {
    const int slots = static_cast<int>(pos_at_slot.size());
    for (int s = 0; s < slots; s++) {
      const int p = pos_at_slot[s];
      if (p < 0) continue;
      const double v = yv[p];
      if (v == 0.0) continue;
      yv[p] = 0.0;
      const int r = row_of_pos[p];
      const double w = v / diag[p];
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
  // The update etas transposed, last first (mark[] lists y's entries when sparse).
  for (int e = static_cast<int>(r_row.size()) - 1; e >= 0; e--) {
    const double v = yv[r_row[e]];
    if (v == 0.0) continue;
    for (int k = r_start[e]; k < r_start[e + 1]; k++) {
      const int i = r_index[k];
      yv[i] -= r_value[k] * v;
      if (sparse && !mark[i]) {
        mark[i] = 1;
        y.index[y.count++] = i;
      }
    }
  }
  if (sparse) {
    for (int k = 0; k < y.count; k++) mark[y.index[k]] = 0;
    sparse = sparse_enough(y.count, m);
  }
  // L^T: row i of L sends y[i] times its entries to the pivot rows named.
  if (sparse) {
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
    return;
  }
  for (int k = static_cast<int>(l_row.size()) - 1; k >= 0; k--) {
    double s = 0.0;
    for (int e = l_start[k]; e < l_start[k + 1]; e++) s += l_value[e] * yv[l_index[e]];
    yv[l_row[k]] -= s;
  }
  reindex_dropping(y);
}

void BasisFactor::ftran(SparseVector& x) const {
  if (!impl_->ready) return;
  impl_->solve_forward(x, nullptr, nullptr);
}

void BasisFactor::ftran_entering(SparseVector& x) {
  Impl& f = *impl_;
  if (!f.ready) return;
  f.solve_forward(x, &f.spike_index, &f.spike_value);
  f.spike_valid = true;
}

void BasisFactor::btran(SparseVector& y) const {
  if (!impl_->ready) return;
  impl_->solve_backward(y);
}
