// The factorisation of a basis: Gaussian elimination on the active
// submatrix, each pivot chosen by a Markowitz search with threshold
// pivoting over the few rows and columns of lowest count. Column
// singletons (logicals among them) come first, then row singletons, as
// lines of count one; they need no threshold since they cause no growth.
#include <cmath>
#include <limits>

#include "factor_impl.h"

using namespace factor_tol;

namespace {

// Rows and columns looked at after a first acceptable pivot is found.
constexpr int kSearchLines = 4;

struct Pivot {
  int row = -1, pos = -1;
};

double row_max(const LineStore& rows, int r) {
  double big = 0.0;
  const double* v = rows.val(r);
  for (int k = 0; k < rows.len[r]; k++) big = std::max(big, std::fabs(v[k]));
  return big;
}

// row_max of an active row, formed once between two changes of the row.
double row_max(LuBuild& b, int r) {
  double& big = b.row_big[r];
  if (big < 0) big = row_max(b.rows, r);
  return big;
}

}  // namespace

// The basis matrix by columns (positions) and, as a pattern, by rows:
// duplicate entries of a column summed, zeros and bad variables left out.
void BasisFactor::Impl::gather(const std::vector<int>& basic) {
  LuBuild& b = build;
  std::vector<double>& acc = work;  // zero between uses
  std::vector<int>& listed = b.pivot_row_list;
  b.b_start.assign(m + 1, 0);
  b.b_row.clear();
  b.b_val.clear();
  for (int p = 0; p < m; p++) {
    listed.clear();
    auto emit = [&](int r, double a) {
      if (r < 0 || r >= m || a == 0.0) return;
      if (acc[r] == 0.0) listed.push_back(r);
      acc[r] += a;
      if (acc[r] == 0.0) acc[r] = std::numeric_limits<double>::min();
    };
    const int v = basic[p];
    if (v >= n && v < n + m) {  // a logical: its one entry as it stands
      b.b_row.push_back(v - n);
      b.b_val.push_back(1.0);
    } else if (v >= 0 && v < n && a_plain) {
      for (int k = a_start[v]; k < a_start[v + 1]; k++) {
        const double a = a_value[k];
        if (!(std::fabs(a) > kDrop)) continue;
        b.b_row.push_back(a_index[k]);
        b.b_val.push_back(a);
      }
    } else if (v >= 0 && v < n) {
      for (int k = a_start[v]; k < a_start[v + 1]; k++) emit(a_index[k], a_value[k]);
    }
    for (int r : listed) {
      if (std::fabs(acc[r]) > kDrop) {
        b.b_row.push_back(r);
        b.b_val.push_back(acc[r]);
      }
      acc[r] = 0.0;
    }
    b.b_start[p + 1] = static_cast<int>(b.b_row.size());
  }
  b.t_start.assign(m + 1, 0);
  for (int r : b.b_row) b.t_start[r + 1]++;
  for (int r = 0; r < m; r++) b.t_start[r + 1] += b.t_start[r];
  b.t_pos.resize(b.b_row.size());
  b.t_entry.resize(b.b_row.size());
  std::vector<int>& next = b.pivot_col_list;
  next.assign(b.t_start.begin(), b.t_start.end() - 1);
  for (int p = 0; p < m; p++)
    for (int k = b.b_start[p]; k < b.b_start[p + 1]; k++) {
      const int at = next[b.b_row[k]]++;
      b.t_pos[at] = p;
      b.t_entry[at] = k;
    }
}

// Column singletons, then row singletons, from the counts alone: such
// pivots change no other entry, so their L and U come from B as it stands.
// Returns the pivots made.
int BasisFactor::Impl::singletons() {
  LuBuild& b = build;
  std::vector<int>& col_count = b.pivot_row_list;
  std::vector<int>& row_count = b.pivot_col_list;
  col_count.assign(m, 0);
  row_count.assign(m, 0);
  for (int p = 0; p < m; p++) col_count[p] = b.b_start[p + 1] - b.b_start[p];
  for (int r = 0; r < m; r++) row_count[r] = b.t_start[r + 1] - b.t_start[r];
  std::vector<int>& queue = topo;
  int steps = 0;
  auto pivot = [&](int r, int p, double a) {
    b.row_step[r] = b.col_step[p] = steps++;
    b.step_row.push_back(r);
    b.step_pos.push_back(p);
    diag[p] = a;
  };
  int head = 0, tail = 0;
  for (int p = 0; p < m; p++)
    if (col_count[p] == 1) queue[tail++] = p;
  while (head < tail) {
    const int p = queue[head++];
    if (b.col_step[p] >= 0 || col_count[p] != 1) continue;
    int k = b.b_start[p];
    while (b.row_step[b.b_row[k]] >= 0) k++;
    if (std::fabs(b.b_val[k]) < kAbsolutePivot) continue;  // for the nucleus to judge
    const int r = b.b_row[k];
    pivot(r, p, b.b_val[k]);
    for (int t = b.t_start[r]; t < b.t_start[r + 1]; t++) {
      const int j = b.t_pos[t];
      if (b.col_step[j] < 0 && --col_count[j] == 1) queue[tail++] = j;
    }
  }
  head = tail = 0;
  for (int r = 0; r < m; r++)
    if (b.row_step[r] < 0 && row_count[r] == 1) queue[tail++] = r;
  while (head < tail) {
    const int r = queue[head++];
    if (b.row_step[r] >= 0 || row_count[r] != 1) continue;
    int t = b.t_start[r];
    while (b.col_step[b.t_pos[t]] >= 0) t++;
    const int p = b.t_pos[t];
    const double a = b.b_val[b.t_entry[t]];
    if (std::fabs(a) < kAbsolutePivot) continue;
    pivot(r, p, a);
    for (int k = b.b_start[p]; k < b.b_start[p + 1]; k++) {
      const int i = b.b_row[k];
      if (b.row_step[i] < 0 && --row_count[i] == 1) queue[tail++] = i;
    }
  }
  return steps;
}

// L's etas and U's rows of the singleton pivots, in pivot order; the rest
// of B, untouched by them, becomes the active submatrix of the nucleus.
void BasisFactor::Impl::load_nucleus(int steps) {
  LuBuild& b = build;
  auto later = [](int step, int s) { return step < 0 || step > s; };
  for (int s = 0; s < steps; s++) {
    const int r = b.step_row[s], p = b.step_pos[s];
    const int eta_begin = static_cast<int>(l_index.size());
    for (int k = b.b_start[p]; k < b.b_start[p + 1]; k++)
      if (later(b.row_step[b.b_row[k]], s)) {
        l_index.push_back(b.b_row[k]);
        l_value.push_back(b.b_val[k] / diag[p]);
      }
    if (static_cast<int>(l_index.size()) > eta_begin) {
      l_eta_of_row[r] = static_cast<int>(l_row.size());
      l_row.push_back(r);
      l_start.push_back(static_cast<int>(l_index.size()));
    }
    for (int t = b.t_start[r]; t < b.t_start[r + 1]; t++)
      if (later(b.col_step[b.t_pos[t]], s)) {
        b.u_pos.push_back(b.t_pos[t]);
        b.u_val.push_back(b.b_val[b.t_entry[t]]);
      }
    b.u_start.push_back(static_cast<int>(b.u_pos.size()));
  }
  std::vector<int>& row_len = b.row_len;
  std::vector<int>& col_len = b.col_len;
  row_len.assign(m, 0);
  col_len.assign(m, 0);
  b.row_big.assign(m, -1.0);
  long total = 0;
  for (int p = 0; p < m; p++) {
    if (b.col_step[p] >= 0) continue;
    for (int k = b.b_start[p]; k < b.b_start[p + 1]; k++)
      if (b.row_step[b.b_row[k]] < 0) row_len[b.b_row[k]]++, col_len[p]++, total++;
  }
  b.rows.reset(m, 3 * total + 4L * m, true);
  b.cols.reset(m, 3 * total + 4L * m, false);
  b.row_lists.reset(m, m);
  b.col_lists.reset(m, m);
  for (int r = 0; r < m; r++) {
    if (b.row_step[r] >= 0) continue;
    b.rows.open(r, row_len[r] + 4);
    b.row_lists.insert(r, row_len[r]);
  }
  for (int p = 0; p < m; p++) {
    if (b.col_step[p] >= 0) continue;
    b.cols.open(p, col_len[p] + 4);
    b.col_lists.insert(p, col_len[p]);
    for (int k = b.b_start[p]; k < b.b_start[p + 1]; k++) {
      const int r = b.b_row[k];
      if (b.row_step[r] >= 0) continue;
      b.rows.push(r, p, b.b_val[k]);
      b.cols.push(p, r);
    }
  }
}

namespace {

// Takes row r out of the active submatrix without a pivot (its entries are
// all too small to pivot on): it will get a logical.
void kill_row(LuBuild& b, int r) {
  for (int k = 0; k < b.rows.len[r]; k++) {
    const int p = b.rows.idx(r)[k];
    b.cols.remove(p, r);
    b.col_lists.move(p, b.cols.len[p]);
  }
  b.rows.len[r] = 0;
  b.row_big[r] = -1;
  b.row_lists.move(r, 0);
}

// The Markowitz search. Returns a pivot, or row -1 when the active
// submatrix holds no usable entry; kills lines that cannot pivot on the way.
Pivot find_pivot(LuBuild& b, int m) {
restart:
  Pivot best;
  double best_cost = std::numeric_limits<double>::infinity();
  int lines = 0;
  for (int count = 1; count <= m; count++) {
    const double least = static_cast<double>(count - 1) * (count - 1);
    for (int c = b.col_lists.head[count]; c >= 0; c = b.col_lists.next[c]) {
      const int* ri = b.cols.idx(c);
      if (count == 1) {
        const int r = ri[0];
        const int k = b.rows.find(r, c);
        if (std::fabs(b.rows.val(r)[k]) >= kAbsolutePivot) return Pivot{r, c};
        // Nothing else in the column: it cannot pivot.
        b.rows.remove_at(r, k);
        b.row_big[r] = -1;
        b.row_lists.move(r, b.rows.len[r]);
        b.cols.len[c] = 0;
        b.col_lists.move(c, 0);
        goto restart;
      }
      for (int t = 0; t < b.cols.len[c]; t++) {
        const int r = ri[t];
        const int k = b.rows.find(r, c);
        const double a = std::fabs(b.rows.val(r)[k]);
        if (a < kAbsolutePivot || a < kThreshold * row_max(b, r)) continue;
        const double cost = static_cast<double>(b.rows.len[r] - 1) * (count - 1);
        if (cost < best_cost) best_cost = cost, best = Pivot{r, c};
      }
      if (best.row >= 0 && (best_cost <= least || ++lines >= kSearchLines)) return best;
    }
    for (int r = b.row_lists.head[count]; r >= 0; r = b.row_lists.next[r]) {
      const double big = row_max(b, r);
      if (big < kAbsolutePivot) {
        kill_row(b, r);
        goto restart;
      }
      const int* pi = b.rows.idx(r);
      const double* pv = b.rows.val(r);
      for (int t = 0; t < b.rows.len[r]; t++) {
        const double a = std::fabs(pv[t]);
        if (a < kThreshold * big || a < kAbsolutePivot) continue;
        const double cost = static_cast<double>(count - 1) * (b.cols.len[pi[t]] - 1);
        if (cost < best_cost) best_cost = cost, best = Pivot{r, pi[t]};
      }
      if (best.row >= 0 && (best_cost <= least || ++lines >= kSearchLines)) return best;
    }
    if (best.row >= 0) return best;
  }
  return best;
}

// Removes the entries of row i that cancelled to (nearly) zero.
void drop_cancelled(LuBuild& b, int i) {
  for (int k = 0; k < b.rows.len[i];) {
    if (std::fabs(b.rows.val(i)[k]) > kDrop) {
      k++;
      continue;
    }
    b.cols.remove(b.rows.idx(i)[k], i);
    b.rows.remove_at(i, k);
  }
}

}  // namespace

// One elimination step on pivot (r, c): L's eta from column c, U's row r.
void BasisFactor::Impl::eliminate(int r, int c, int step) {
  Impl& f = *this;
  LuBuild& b = f.build;
  const int kc = b.rows.find(r, c);
  const double piv = b.rows.val(r)[kc];
  b.rows.remove_at(r, kc);
  b.row_lists.remove(r);
  b.col_lists.remove(c);
  b.row_step[r] = step;
  b.col_step[c] = step;
  b.step_row.push_back(r);
  b.step_pos.push_back(c);
  f.diag[c] = piv;

  // The pivot row, scattered; it leaves the column patterns and goes to U.
  std::vector<int>& prow = b.pivot_row_list;
  prow.assign(b.rows.idx(r), b.rows.idx(r) + b.rows.len[r]);
  for (int k = 0; k < b.rows.len[r]; k++) {
    const int j = b.rows.idx(r)[k];
    b.wval[j] = b.rows.val(r)[k];
    b.wmark[j] = 1;
    b.cols.remove(j, r);
    b.u_pos.push_back(j);
    b.u_val.push_back(b.rows.val(r)[k]);
  }
  b.u_start.push_back(static_cast<int>(b.u_pos.size()));
  b.rows.len[r] = 0;

  // Every other row of column c: row i -= (a_ic / piv) row r.
  std::vector<int>& pcol = b.pivot_col_list;
  pcol.assign(b.cols.idx(c), b.cols.idx(c) + b.cols.len[c]);
  b.cols.len[c] = 0;
  const int eta_begin = static_cast<int>(f.l_index.size());
  for (int i : pcol) {
    if (i == r) continue;
    const int ki = b.rows.find(i, c);
    const double l = b.rows.val(i)[ki] / piv;
    b.rows.remove_at(i, ki);
    b.row_big[i] = -1;
    f.l_index.push_back(i);
    f.l_value.push_back(l);
    if (prow.empty()) {
      b.row_lists.move(i, b.rows.len[i]);
      continue;
    }
    bool cancelled = false;
    int* ii = b.rows.idx(i);
    double* iv = b.rows.val(i);
    int seen = 0;
    for (int k = 0; k < b.rows.len[i]; k++) {
      const int j = ii[k];
      if (b.wmark[j] != 1) continue;
      iv[k] -= l * b.wval[j];
      if (std::fabs(iv[k]) <= kDrop) cancelled = true;
      b.wmark[j] = 2;
      seen++;
    }
    b.rows.reserve(i, static_cast<int>(prow.size()) - seen);
    for (int j : prow) {
      if (b.wmark[j] == 2) {
        b.wmark[j] = 1;
        continue;
      }
      const double fill = -l * b.wval[j];
      if (std::fabs(fill) <= kDrop) continue;
      b.rows.push(i, j, fill);
      b.cols.push(j, i);
    }
    if (cancelled) drop_cancelled(b, i);
    b.row_lists.move(i, b.rows.len[i]);
  }
  for (int j : prow) {
    b.wmark[j] = 0;
    b.wval[j] = 0.0;
    b.col_lists.move(j, b.cols.len[j]);
  }
  if (static_cast<int>(f.l_index.size()) > eta_begin) {
    f.l_eta_of_row[r] = static_cast<int>(f.l_row.size());
    f.l_row.push_back(r);
    f.l_start.push_back(static_cast<int>(f.l_index.size()));
  }
}

// U's row- and column-wise copies from the rows of the elimination, less
// the entries in positions that lost their column.
void BasisFactor::Impl::store_u(const std::vector<char>& replaced) {
  Impl& f = *this;
  LuBuild& b = f.build;
  const int m = f.m;
  std::vector<int>& col_len = b.col_len;
  col_len.assign(m, 0);
  const int steps = static_cast<int>(b.step_row.size());
  for (int s = 0; s < steps; s++)
    for (int k = b.u_start[s]; k < b.u_start[s + 1]; k++)
      if (!replaced[b.u_pos[k]]) col_len[b.u_pos[k]]++;
  const long total = static_cast<long>(b.u_pos.size());
  f.u_row.reset(m, 2 * total + 8L * m, true);
  f.u_col.reset(m, 2 * total + 8L * m, true);
  for (int p = 0; p < m; p++) f.u_col.open(p, col_len[p] + 4);
  std::vector<int>& row_len = b.row_len;
  row_len.assign(m, 0);
  for (int s = 0; s < steps; s++) row_len[b.step_row[s]] = b.u_start[s + 1] - b.u_start[s];
  for (int r = 0; r < m; r++) f.u_row.open(r, row_len[r] + 4);
  f.u_nonzeros = 0;
  for (int s = 0; s < steps; s++) {
    const int r = b.step_row[s];
    for (int k = b.u_start[s]; k < b.u_start[s + 1]; k++) {
      const int p = b.u_pos[k];
      if (replaced[p]) continue;
      f.u_row.push_fitting(r, p, b.u_val[k]);
      f.u_col.push_fitting(p, r, b.u_val[k]);
      f.u_nonzeros++;
    }
  }
}

// L by rows, for btran.
void BasisFactor::Impl::store_l_rows() {
  Impl& f = *this;
  const int m = f.m;
  f.lr_start.assign(m + 1, 0);
  for (int i : f.l_index) f.lr_start[i + 1]++;
  for (int i = 0; i < m; i++) f.lr_start[i + 1] += f.lr_start[i];
  f.lr_index.resize(f.l_index.size());
  f.lr_value.resize(f.l_index.size());
  std::vector<int> next(f.lr_start.begin(), f.lr_start.end() - 1);
  for (size_t k = 0; k < f.l_row.size(); k++)
    for (int e = f.l_start[k]; e < f.l_start[k + 1]; e++) {
      const int at = next[f.l_index[e]]++;
      f.lr_index[at] = f.l_row[k];
      f.lr_value[at] = f.l_value[e];
    }
}

int BasisFactor::factorize(std::vector<int>& basic, std::vector<int>* dropped) {
  Impl& f = *impl_;
  const int m = f.m;
  basic.resize(m, -1);  // a short list leaves positions without a column
  f.resize_work();
  LuBuild& b = f.build;
  b.row_step.assign(m, -1);
  b.col_step.assign(m, -1);
  b.wval.assign(m, 0.0);
  b.wmark.assign(m, 0);
  b.u_start.assign(1, 0);
  b.u_pos.clear();
  b.u_val.clear();
  b.step_row.clear();
  b.step_pos.clear();
  f.diag.assign(m, 1.0);
  f.l_row.clear();
  f.l_start.assign(1, 0);
  f.l_index.clear();
  f.l_value.clear();
  f.l_eta_of_row.assign(m, -1);
  f.gather(basic);
  int step = f.singletons();
  f.load_nucleus(step);
  for (; step < m; step++) {
    const Pivot pv = find_pivot(b, m);
    if (pv.row < 0) break;
    f.eliminate(pv.row, pv.pos, step);
  }

  // Positions left without a pivot take the logicals of rows left without one.
  const int deficiency = m - step;
  std::vector<char>& replaced = b.replaced;
  replaced.assign(m, 0);
  if (deficiency > 0) {
    int r = 0;
    for (int p = 0; p < m; p++) {
      if (b.col_step[p] >= 0) continue;
      while (b.row_step[r] >= 0) r++;
      replaced[p] = 1;
      if (dropped) dropped->push_back(basic[p]);
      basic[p] = f.n + r;
      b.row_step[r] = step;
      b.col_step[p] = step;
      b.step_row.push_back(r);
      b.step_pos.push_back(p);
      b.u_start.push_back(b.u_start.back());
      f.diag[p] = 1.0;
      step++;
    }
  }
  f.store_u(replaced);
  f.store_l_rows();

  f.row_of_pos.assign(m, -1);
  f.pos_of_row.assign(m, -1);
  f.slot_of_pos.assign(m, -1);
  f.pos_at_slot.assign(b.step_pos.begin(), b.step_pos.end());
  for (int s = 0; s < m; s++) {
    const int p = b.step_pos[s], r = b.step_row[s];
    f.row_of_pos[p] = r;
    f.pos_of_row[r] = p;
    f.slot_of_pos[p] = s;
  }
  f.u_col_slots.clear();
  for (int s = 0; s < m; s++)
    if (f.u_col.len[f.pos_at_slot[s]] > 0) f.u_col_slots.push_back(s);
  f.r_row.clear();
  f.r_start.assign(1, 0);
  f.r_index.clear();
  f.r_value.clear();
  f.spike_valid = false;
  f.updates = 0;
  f.ready = true;
  f.inv_diag.resize(m);
  for (int p = 0; p < m; p++) f.inv_diag[p] = 1.0 / f.diag[p];
  f.fresh_nonzeros = nonzeros();
  return deficiency;
}
