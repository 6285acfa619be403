// The dual method's basis factor: ftran and btran solve with the basis, also
// after updates, and a singular basis is completed with logical columns.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "basis_factor.h"

namespace {

// A random sparse m x n matrix, column by column, with a strong diagonal
// on its first m columns so that they form a regular basis.
struct Matrix {
  int m, n;
  std::vector<int> start, row;
  std::vector<double> value;
};

Matrix random_matrix(int m, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  Matrix a{m, n, {0}, {}, {}};
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < m; i++) {
      const bool diag = j < m && i == j;
      if (diag || gen() % 7 == 0) {
        a.row.push_back(i);
        a.value.push_back(diag ? 4 + u(gen) : u(gen));
      }
    }
    a.start.push_back(static_cast<int>(a.row.size()));
  }
  return a;
}

// B x for x by position.
std::vector<double> times_basis(const Matrix& a, const std::vector<int>& basic,
                                const std::vector<double>& x) {
  std::vector<double> r(a.m, 0.0);
  for (int p = 0; p < a.m; p++) {
    const int v = basic[p];
    if (v >= a.n) {
      r[v - a.n] += x[p];
      continue;
    }
    for (int k = a.start[v]; k < a.start[v + 1]; k++) r[a.row[k]] += a.value[k] * x[p];
  }
  return r;
}

// B^T y for y by row, by position.
std::vector<double> times_basis_transposed(const Matrix& a, const std::vector<int>& basic,
                                           const std::vector<double>& y) {
  std::vector<double> r(a.m, 0.0);
  for (int p = 0; p < a.m; p++) {
    const int v = basic[p];
    if (v >= a.n) {
      r[p] = y[v - a.n];
      continue;
    }
    for (int k = a.start[v]; k < a.start[v + 1]; k++) r[p] += a.value[k] * y[a.row[k]];
  }
  return r;
}

void load_column(const Matrix& a, int v, SparseVector& x) {
  x.clear();
  if (v >= a.n) {
    x.add(v - a.n, 1.0);
    return;
  }
  for (int k = a.start[v]; k < a.start[v + 1]; k++) x.add(a.row[k], a.value[k]);
}

void expect_solves(const Matrix& a, BasisFactor& factor, const std::vector<int>& basic) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  SparseVector x;
  x.resize(a.m);
  std::vector<double> b(a.m);
  for (int i = 0; i < a.m; i++) b[i] = (i % 3 == 0) ? u(gen) : 0.0;
  x.clear();
  for (int i = 0; i < a.m; i++)
    if (b[i] != 0) x.add(i, b[i]);
  factor.ftran(x);
  const std::vector<double> bx = times_basis(a, basic, x.value);
  for (int i = 0; i < a.m; i++) EXPECT_NEAR(bx[i], b[i], 1e-9) << "ftran row " << i;
  x.clear();
  for (int i = 0; i < a.m; i++)
    if (b[i] != 0) x.add(i, b[i]);
  factor.btran(x);
  const std::vector<double> bty = times_basis_transposed(a, basic, x.value);
  for (int p = 0; p < a.m; p++) EXPECT_NEAR(bty[p], b[p], 1e-9) << "btran position " << p;
}

TEST(BasisFactor, SolvesWithTheBasisAndAfterUpdates) {
  const Matrix a = random_matrix(40, 90, 1);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(a.m);
  for (int p = 0; p < a.m; p++) basic[p] = p % 2 == 0 ? p : a.n + p;  // columns and logicals
  ASSERT_EQ(factor.factorize(basic), 0);
  expect_solves(a, factor, basic);

  // Replace the basic variable at the position with the largest entry of
  // the entering column, as a ratio test would choose a stable pivot.
  SparseVector col;
  col.resize(a.m);
  for (int q = a.m; q < a.m + 30; q++) {
    load_column(a, q, col);
    factor.ftran_entering(col);
    int best = 0;
    for (int p = 0; p < a.m; p++)
      if (std::fabs(col.value[p]) > std::fabs(col.value[best])) best = p;
    ASSERT_TRUE(factor.update(best, col.value[best]));
    basic[best] = q;
    expect_solves(a, factor, basic);
  }
}

TEST(BasisFactor, SingularBasisGetsLogicalColumns) {
  Matrix a = random_matrix(6, 6, 2);
  // Column 3 becomes a copy of column 1: the basis of the six is singular.
  std::vector<int> start{0}, row;
  std::vector<double> value;
  for (int j = 0; j < a.n; j++) {
    const int src = j == 3 ? 1 : j;
    for (int k = a.start[src]; k < a.start[src + 1]; k++) {
      row.push_back(a.row[k]);
      value.push_back(a.value[k]);
    }
    start.push_back(static_cast<int>(row.size()));
  }
  a.start = start;
  a.row = row;
  a.value = value;
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic{0, 1, 2, 3, 4, 5}, dropped;
  EXPECT_EQ(factor.factorize(basic, &dropped), 1);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_TRUE(dropped[0] == 1 || dropped[0] == 3);
  int logicals = 0;
  for (int v : basic) logicals += v >= a.n;
  EXPECT_EQ(logicals, 1);
  expect_solves(a, factor, basic);
}

}  // namespace
