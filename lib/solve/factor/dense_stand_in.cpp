// A stand-in for the sparse factor: dense LU with partial pivoting, built
// again from scratch after every basis change. Correct and simple, for the
// dual method's first tests on small models; the sparse factor replaces it.
#include <cmath>
#include <vector>

#include "basis_factor.h"

void SparseVector::resize(int new_dim) {
  dim = new_dim;
  count = 0;
  index.assign(new_dim, 0);
  value.assign(new_dim, 0.0);
}

void SparseVector::clear() {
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

namespace {
constexpr double kSingularPivot = 1e-11;
}

struct BasisFactor::Impl {
  int m = 0, n = 0;
  std::vector<int> col_start, row_index;
  std::vector<double> value;
  std::vector<int> basic;        // [0..m-1]
  std::vector<double> bmat;      // [0..m*m-1], row-major: the basis matrix itself
  std::vector<double> lu;        // [0..m*m-1], row-major, L below the diagonal (unit), U on and above
  std::vector<int> row_of;       // [0..m-1]: pivot row of elimination step k
  std::vector<double> entering;  // [0..m-1]: the last entering column, by row
  int updates = 0;

  void load_column(int var, int p) {
    for (int r = 0; r < m; r++) bmat[static_cast<size_t>(r) * m + p] = 0.0;
    if (var >= n) {
      bmat[static_cast<size_t>(var - n) * m + p] = 1.0;
      return;
    }
    for (int k = col_start[var]; k < col_start[var + 1]; k++)
      bmat[static_cast<size_t>(row_index[k]) * m + p] += value[k];
  }

  // Factorises bmat: returns -1 when regular, else the first singular step.
  int eliminate(std::vector<char>& pivoted) {
    lu = bmat;
    row_of.assign(m, -1);
    pivoted.assign(m, 0);
    // Rows are permuted implicitly: step k eliminates column k below the
    // pivot row row_of[k] among the rows not yet pivoted.
    for (int k = 0; k < m; k++) {
      int best = -1;
      double best_abs = kSingularPivot;
      for (int r = 0; r < m; r++) {
        if (pivoted[r]) continue;
        const double a = std::fabs(lu[static_cast<size_t>(r) * m + k]);
        if (a > best_abs) best_abs = a, best = r;
      }
      if (best < 0) return k;
      row_of[k] = best;
      pivoted[best] = 1;
      const double piv = lu[static_cast<size_t>(best) * m + k];
      for (int r = 0; r < m; r++) {
        if (pivoted[r]) continue;
        double& f = lu[static_cast<size_t>(r) * m + k];
        if (f == 0.0) continue;
        f /= piv;
        for (int c = k + 1; c < m; c++)
          lu[static_cast<size_t>(r) * m + c] -= f * lu[static_cast<size_t>(best) * m + c];
      }
    }
    return -1;
  }
};

BasisFactor::BasisFactor() : impl_(new Impl) {}
BasisFactor::~BasisFactor() = default;

void BasisFactor::set_matrix(int m, int n, const int* col_start, const int* row_index,
                             const double* value) {
  Impl& f = *impl_;
  f.m = m;
  f.n = n;
  f.col_start.assign(col_start, col_start + n + 1);
  f.row_index.assign(row_index, row_index + col_start[n]);
  f.value.assign(value, value + col_start[n]);
}

int BasisFactor::factorize(std::vector<int>& basic, std::vector<int>* dropped) {
  Impl& f = *impl_;
  f.basic = basic;
  f.updates = 0;
  int deficiency = 0;
  std::vector<char> pivoted;
  f.bmat.assign(static_cast<size_t>(f.m) * f.m, 0.0);
  for (int p = 0; p < f.m; p++) f.load_column(f.basic[p], p);
  for (;;) {
    const int k = f.eliminate(pivoted);
    if (k < 0) break;
    // Position k has no pivot: a logical of a row without one takes it.
    std::vector<char> in_basis(f.m, 0);
    for (int p = 0; p < f.m; p++)
      if (f.basic[p] >= f.n) in_basis[f.basic[p] - f.n] = 1;
    int row = -1;
    for (int r = 0; r < f.m && row < 0; r++)
      if (!pivoted[r] && !in_basis[r]) row = r;
    for (int r = 0; r < f.m && row < 0; r++)
      if (!in_basis[r]) row = r;
    if (dropped) dropped->push_back(f.basic[k]);
    f.basic[k] = f.n + row;
    f.load_column(f.basic[k], k);
    deficiency++;
  }
  basic = f.basic;
  return deficiency;
}

void BasisFactor::ftran(SparseVector& x) const {
  const Impl& f = *impl_;
  const int m = f.m;
  std::vector<double> b(x.value.begin(), x.value.begin() + m);
  // Forward: apply the eliminations in order (L), reading rows in the
  // order they were pivoted.
  std::vector<double> y(m);
  std::vector<char> done(m, 0);
  for (int k = 0; k < m; k++) {
    const int r = f.row_of[k];
    y[k] = b[r];
    done[r] = 1;
    if (y[k] == 0.0) continue;
    for (int s = 0; s < m; s++)
      if (!done[s]) b[s] -= f.lu[static_cast<size_t>(s) * m + k] * y[k];
  }
  // Backward: U z = y, U's row k is the pivot row row_of[k] from column k.
  for (int k = m - 1; k >= 0; k--) {
    const int r = f.row_of[k];
    double s = y[k];
    for (int c = k + 1; c < m; c++) s -= f.lu[static_cast<size_t>(r) * m + c] * y[c];
    y[k] = s / f.lu[static_cast<size_t>(r) * m + k];
  }
  for (int p = 0; p < m; p++) x.value[p] = y[p];
  x.reindex();
}

void BasisFactor::ftran_entering(SparseVector& x) {
  impl_->entering.assign(x.value.begin(), x.value.begin() + impl_->m);
  ftran(x);
}

void BasisFactor::btran(SparseVector& y) const {
  const Impl& f = *impl_;
  const int m = f.m;
  // B = P^T L U with row permutation; solve U^T w = y, then L^T.
  std::vector<double> w(m);
  for (int k = 0; k < m; k++) {
    double s = y.value[k];
    for (int c = 0; c < k; c++) s -= f.lu[static_cast<size_t>(f.row_of[c]) * m + k] * w[c];
    w[k] = s / f.lu[static_cast<size_t>(f.row_of[k]) * m + k];
  }
  // L^T: z[row_of[k]] = w[k] - sum over later steps j > k of l(row_of[j], k) z[row_of[j]].
  std::vector<double> z(m, 0.0);
  for (int k = m - 1; k >= 0; k--) {
    double s = w[k];
    for (int j = k + 1; j < m; j++)
      s -= f.lu[static_cast<size_t>(f.row_of[j]) * m + k] * z[f.row_of[j]];
    z[f.row_of[k]] = s;
  }
  for (int i = 0; i < m; i++) y.value[i] = z[i];
  y.reindex();
}

bool BasisFactor::update(int position, double /*pivot*/) {
  Impl& f = *impl_;
  for (int r = 0; r < f.m; r++) f.bmat[static_cast<size_t>(r) * f.m + position] = f.entering[r];
  std::vector<char> pivoted;
  if (f.eliminate(pivoted) >= 0) return false;
  f.updates++;
  return true;
}

int BasisFactor::updates_since_factorize() const { return impl_->updates; }
bool BasisFactor::refactor_advised() const { return impl_->updates >= 100; }
long BasisFactor::nonzeros() const { return static_cast<long>(impl_->m) * impl_->m; }
