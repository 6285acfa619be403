// The dual method's basis factor: ftran and btran solve with the basis, also
// after updates, and a singular basis is completed with logical columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "basis_factor.h"
#include "tabmodel.h"
#include "test_support.h"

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

// A random sparse m x n matrix with little help for the basis: each column
// has 1 to `most` entries in random rows, values of both signs and of
// different sizes; column j < m has one in row j (of no special size), so
// that those columns can form a regular basis.
Matrix random_sparse(int m, int n, int most, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.5, 2.0);
  Matrix a{m, n, {0}, {}, {}};
  std::vector<char> used(m, 0);
  for (int j = 0; j < n; j++) {
    const int count = 1 + static_cast<int>(gen() % most);
    const size_t begin = a.row.size();
    for (int t = 0; t < count; t++) {
      const int i = t == 0 && j < m ? j : static_cast<int>(gen() % m);
      if (used[i]) continue;
      used[i] = 1;
      a.row.push_back(i);
      a.value.push_back((gen() % 2 ? 1 : -1) * u(gen) * (gen() % 5 == 0 ? 100.0 : 1.0));
    }
    for (size_t k = begin; k < a.row.size(); k++) used[a.row[k]] = 0;
    a.start.push_back(static_cast<int>(a.row.size()));
  }
  return a;
}

// Largest |B x - b| and |B^T y - c| over random right-hand sides, relative
// to the size of the solution.
double worst_residual(const Matrix& a, BasisFactor& factor, const std::vector<int>& basic,
                      unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  SparseVector x;
  x.resize(a.m);
  double worst = 0.0;
  for (int transposed = 0; transposed < 2; transposed++) {
    std::vector<double> b(a.m, 0.0);
    x.clear();
    for (int i = 0; i < a.m; i++)
      if (gen() % 4 == 0) x.add(i, b[i] = u(gen));
    if (transposed) {
      factor.btran(x);
    } else {
      factor.ftran(x);
    }
    double size = 1.0;
    for (double v : x.value) size = std::max(size, std::fabs(v));
    const std::vector<double> r = transposed ? times_basis_transposed(a, basic, x.value)
                                             : times_basis(a, basic, x.value);
    for (int i = 0; i < a.m; i++) worst = std::max(worst, std::fabs(r[i] - b[i]) / size);
  }
  return worst;
}

// The entering column q's position by a ratio-test-like choice: the largest
// entry among a few candidates, as the dual method's pivots are.
int choose_leaving(const SparseVector& col, std::mt19937& gen) {
  int best = -1;
  for (int k = 0; k < col.count; k++) {
    const int p = col.index[k];
    if (best < 0 || std::fabs(col.value[p]) > std::fabs(col.value[best])) best = p;
    if (gen() % 3 == 0 && best >= 0 && std::fabs(col.value[best]) > 0.1) break;
  }
  return best;
}

TEST(BasisFactor, LargeSparseBasesSolveAccurately) {
  for (const int m : {300, 2000}) {
    const Matrix a = random_sparse(m, 2 * m, 5, 10 + m);
    BasisFactor factor;
    factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
    // A tenth logicals, the rest structural.
    std::vector<int> basic(m);
    for (int p = 0; p < m; p++) basic[p] = p % 10 == 0 ? a.n + p : p;
    ASSERT_EQ(factor.factorize(basic), 0) << m;
    EXPECT_LT(worst_residual(a, factor, basic, 3), 1e-9) << m;
    EXPECT_FALSE(factor.refactor_advised());
  }
}

TEST(BasisFactor, HundredsOfUpdatesKeepTheResidualsSmall) {
  const int m = 400;
  const Matrix a = random_sparse(m, 3 * m, 4, 77);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(m);
  for (int p = 0; p < m; p++) basic[p] = a.n + p;
  ASSERT_EQ(factor.factorize(basic), 0);
  std::mt19937 gen(9);
  SparseVector col;
  col.resize(m);
  std::vector<char> in_basis(a.n + m, 0);
  for (int v : basic) in_basis[v] = 1;
  int refactors = 0;
  for (int it = 0; it < 300; it++) {
    int q;
    do {
      q = static_cast<int>(gen() % a.n);
    } while (in_basis[q]);
    load_column(a, q, col);
    factor.ftran_entering(col);
    const int p = choose_leaving(col, gen);
    ASSERT_GE(p, 0);
    in_basis[basic[p]] = 0;
    in_basis[q] = 1;
    basic[p] = q;
    if (!factor.update(p, col.value[p])) {
      refactors++;
      std::vector<int> dropped;
      factor.factorize(basic, &dropped);
      for (int v : dropped) in_basis[v] = 0;
      for (int v : basic) in_basis[v] = 1;
    }
    if (it % 25 == 24) {
      ASSERT_LT(worst_residual(a, factor, basic, it), 1e-8) << "update " << it;
    }
  }
  EXPECT_EQ(refactors, 0);
  EXPECT_EQ(factor.updates_since_factorize(), 300);
  EXPECT_TRUE(factor.refactor_advised());
  std::vector<int> again = basic;
  EXPECT_EQ(factor.factorize(again), 0);
  EXPECT_EQ(again, basic);
  EXPECT_EQ(factor.updates_since_factorize(), 0);
  EXPECT_LT(worst_residual(a, factor, basic, 1), 1e-9);
}

// A unit right-hand side takes the sparse path; the same vector with every
// entry listed takes the dense one. Both must agree, after updates too.
TEST(BasisFactor, SparseAndDenseSolvesAgree) {
  const int m = 600;
  const Matrix a = random_sparse(m, 2 * m, 4, 5);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(m);
  for (int p = 0; p < m; p++) basic[p] = p % 2 ? p : a.n + p;
  factor.factorize(basic);
  std::mt19937 gen(4);
  SparseVector col, unit, dense;
  col.resize(m);
  unit.resize(m);
  dense.resize(m);
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < m; i += 37) {
      for (int transposed = 0; transposed < 2; transposed++) {
        unit.clear();
        unit.add(i, 1.0);
        std::fill(dense.value.begin(), dense.value.end(), 0.0);
        for (int k = 0; k < m; k++) dense.index[k] = k;
        dense.count = m;
        dense.value[i] = 1.0;
        if (transposed) {
          factor.btran(unit);
          factor.btran(dense);
        } else {
          factor.ftran(unit);
          factor.ftran(dense);
        }
        EXPECT_LT(unit.count, m);
        std::vector<char> listed(m, 0);
        for (int k = 0; k < unit.count; k++) {
          EXPECT_FALSE(listed[unit.index[k]]) << "listed twice";
          listed[unit.index[k]] = 1;
        }
        for (int k = 0; k < m; k++) {
          ASSERT_NEAR(unit.value[k], dense.value[k], 1e-12) << i << " " << transposed;
          if (unit.value[k] != 0.0) {
            EXPECT_TRUE(listed[k]);
          }
        }
        EXPECT_EQ(unit.count, dense.count);
      }
    }
    for (int u = 0; u < 20; u++) {  // some updates before the next round
      load_column(a, static_cast<int>(gen() % a.n), col);
      factor.ftran_entering(col);
      const int p = choose_leaving(col, gen);
      basic[p] = -1;  // not checked here
      ASSERT_TRUE(factor.update(p, col.value[p]));
    }
  }
}

// Every nonzero of x is listed, none twice.
void expect_listed(const SparseVector& x, const char* what) {
  std::vector<char> listed(x.dim, 0);
  for (int k = 0; k < x.count; k++) {
    ASSERT_FALSE(listed[x.index[k]]) << what << ": " << x.index[k] << " listed twice";
    listed[x.index[k]] = 1;
  }
  for (int i = 0; i < x.dim; i++)
    if (x.value[i] != 0.0) {
      ASSERT_TRUE(listed[i]) << what << ": " << i << " not listed";
    }
}

// A basis whose first half is a chain (column p has entries in rows p and
// p + 1), so that a unit vector on the chain solves to a dense result, and
// whose second half holds logicals, whose unit vectors stay sparse. Runs of
// dense results turn the solves to their plain passes, runs of sparse ones
// back to the search: every solve, of each kind, must stay right and fully
// listed across the switches, after updates too.
TEST(BasisFactor, SolvesStayRightAsResultsTurnDenseAndSparse) {
  const int m = 400, half = m / 2;
  Matrix a{m, half, {0}, {}, {}};
  for (int j = 0; j < half; j++) {
    a.row.push_back(j);
    a.value.push_back(1.0);
    a.row.push_back(j + 1);
    a.value.push_back(j % 2 ? 1.0 : -1.0);
    a.start.push_back(static_cast<int>(a.row.size()));
  }
  // Entering columns for the updates: the top of the chain and a logical's row.
  for (int run = 0; run < 8; run++) {
    a.row.push_back(run);
    a.value.push_back(1.0);
    a.row.push_back(half + 1 + run);
    a.value.push_back(1.0);
    a.start.push_back(static_cast<int>(a.row.size()));
    a.n++;
  }
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(m);
  for (int p = 0; p < m; p++) basic[p] = p < half ? p : a.n + p;
  ASSERT_EQ(factor.factorize(basic), 0);
  std::mt19937 gen(8);
  SparseVector x, y, e, b;
  x.resize(m);
  y.resize(m);
  e.resize(m);
  b.resize(m);
  auto unit = [&](SparseVector& v, int i) {
    v.clear();
    v.add(i, 1.0);
  };
  auto expect_ftran = [&](const SparseVector& result, int i, const char* what) {
    expect_listed(result, what);
    const std::vector<double> r = times_basis(a, basic, result.value);
    for (int k = 0; k < m; k++) ASSERT_NEAR(r[k], k == i ? 1.0 : 0.0, 1e-9) << what << " row " << k;
  };
  for (int run = 0; run < 8; run++) {
    const bool dense = run % 2 == 0;
    for (int t = 0; t < 30; t++) {
      // Dense results come from the top of the chain, sparse ones from the logicals.
      const int i =
          dense ? static_cast<int>(gen() % 10) : half + 1 + static_cast<int>(gen() % (half - 1));
      unit(x, i);
      factor.ftran(x);
      expect_ftran(x, i, "ftran");
      if (dense) {
        ASSERT_GT(x.count, half / 2);
      }
      // By position, the chain fills in upwards.
      const int pos = dense ? half - 1 - i : i;
      unit(y, pos);
      factor.btran(y);
      expect_listed(y, "btran");
      if (dense) {
        ASSERT_GT(y.count, half / 2);
      }
      const std::vector<double> r = times_basis_transposed(a, basic, y.value);
      for (int k = 0; k < m; k++) ASSERT_NEAR(r[k], k == pos ? 1.0 : 0.0, 1e-9) << "btran " << k;
      // The paired solve: an entering logical beside a second right-hand side.
      const int j = half + 1 + static_cast<int>(gen() % (half - 1));
      unit(e, j);
      unit(b, i);
      factor.ftran_entering(e, b);
      expect_ftran(e, j, "entering");
      expect_ftran(b, i, "paired");
    }
    // A column replaces a logical: the update must take the entering
    // column, not the vector solved beside it.
    const int leaving = half + 1 + run;
    load_column(a, half + run, e);
    unit(b, static_cast<int>(gen() % 10));
    factor.ftran_entering(e, b);
    ASSERT_NE(e.value[leaving], 0.0);
    ASSERT_TRUE(factor.update(leaving, e.value[leaving]));
    basic[leaving] = half + run;
  }
}

TEST(BasisFactor, AllLogicalBasisIsTheIdentity) {
  const Matrix a = random_sparse(50, 80, 3, 6);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(a.m);
  for (int p = 0; p < a.m; p++) basic[p] = a.n + (p * 7) % a.m;  // rows in another order
  ASSERT_EQ(factor.factorize(basic), 0);
  EXPECT_EQ(factor.nonzeros(), a.m);
  SparseVector x;
  x.resize(a.m);
  x.add(3, 2.5);
  factor.ftran(x);
  ASSERT_EQ(x.count, 1);
  EXPECT_EQ(basic[x.index[0]], a.n + 3);
  EXPECT_EQ(x.value[x.index[0]], 2.5);
  expect_solves(a, factor, basic);
}

// Columns that repeat, vanish or nearly repeat another leave positions
// without a pivot; each gets a logical and the basis stays regular.
TEST(BasisFactor, SingularAndNearSingularBases) {
  const Matrix base = random_matrix(30, 30, 8);
  struct Case {
    const char* name;
    int copies_of_col_2;  // columns 3.. that copy column 2 (plus `nudge` in one entry)
    double nudge;
    bool empty_col_0;
    int deficiency;
  };
  const Case cases[] = {
      {"one copy", 1, 0.0, false, 1},
      {"three copies and an empty column", 3, 0.0, true, 4},
      {"copy nudged below the pivot tolerance", 1, 1e-13, false, 1},
      {"copy nudged far enough to stay", 1, 1e-3, false, 0},
  };
  for (const Case& c : cases) {
    Matrix a{base.m, base.n, {0}, {}, {}};
    for (int j = 0; j < base.n; j++) {
      const bool copy = j >= 3 && j < 3 + c.copies_of_col_2;
      const int src = copy ? 2 : j;
      if (!(c.empty_col_0 && j == 0))
        for (int k = base.start[src]; k < base.start[src + 1]; k++) {
          a.row.push_back(base.row[k]);
          a.value.push_back(base.value[k] + (copy && k == base.start[src] ? c.nudge : 0.0));
        }
      a.start.push_back(static_cast<int>(a.row.size()));
    }
    BasisFactor factor;
    factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
    std::vector<int> basic(a.m), dropped;
    for (int p = 0; p < a.m; p++) basic[p] = p;
    EXPECT_EQ(factor.factorize(basic, &dropped), c.deficiency) << c.name;
    EXPECT_EQ(static_cast<int>(dropped.size()), c.deficiency) << c.name;
    for (int v : dropped) EXPECT_TRUE(v == 0 || (v >= 2 && v < 3 + c.copies_of_col_2)) << c.name;
    std::vector<char> seen(a.n + a.m, 0);
    for (int v : basic) {
      EXPECT_FALSE(seen[v]) << c.name << ": variable twice in the basis";
      seen[v] = 1;
    }
    if (c.nudge < 1e-6) expect_solves(a, factor, basic);
  }
}

// A variable twice, a logical twice and a variable that does not exist:
// each surplus position gets the logical of a row left without a pivot.
TEST(BasisFactor, RepeatedAndUnknownVariablesAreReplaced) {
  const Matrix a = random_matrix(8, 8, 4);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic{0, 1, 1, a.n + 5, a.n + 5, -1, 6, a.n + a.m + 3}, dropped;
  EXPECT_EQ(factor.factorize(basic, &dropped), 4);
  std::vector<int> expected_dropped{1, a.n + 5, -1, a.n + a.m + 3};
  std::sort(dropped.begin(), dropped.end());
  std::sort(expected_dropped.begin(), expected_dropped.end());
  EXPECT_EQ(dropped, expected_dropped);
  std::vector<char> seen(a.n + a.m, 0);
  for (int v : basic) {
    ASSERT_TRUE(v >= 0 && v < a.n + a.m);
    EXPECT_FALSE(seen[v]) << "variable " << v << " twice";
    seen[v] = 1;
  }
  expect_solves(a, factor, basic);
}

TEST(BasisFactor, InaccurateUpdateIsRefused) {
  const Matrix a = random_matrix(40, 90, 3);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> basic(a.m);
  for (int p = 0; p < a.m; p++) basic[p] = p;
  ASSERT_EQ(factor.factorize(basic), 0);
  SparseVector col;
  col.resize(a.m);
  load_column(a, 50, col);
  factor.ftran_entering(col);
  int p = 0;
  for (int k = 0; k < col.count; k++)
    if (std::fabs(col.value[col.index[k]]) > std::fabs(col.value[p])) p = col.index[k];
  EXPECT_FALSE(factor.update(p, col.value[p] * (1 + 1e-4)));
  // Without an ftran_entering since, there is nothing to update with.
  ASSERT_EQ(factor.factorize(basic), 0);
  EXPECT_FALSE(factor.update(p, 1.0));
}

TEST(BasisFactor, RepeatedFactorisationsOfOneObject) {
  const Matrix a = random_sparse(200, 500, 4, 12);
  BasisFactor factor;
  factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
  std::vector<int> first(a.m), second(a.m);
  for (int p = 0; p < a.m; p++) {
    first[p] = p % 2 ? p : a.n + p;
    second[p] = p % 3 ? 200 + p : a.n + p;
  }
  factor.factorize(first);
  const long nonzeros = factor.nonzeros();
  SparseVector col;
  col.resize(a.m);
  std::mt19937 gen(2);
  for (int u = 0; u < 10; u++) {
    load_column(a, 450 + u, col);
    factor.ftran_entering(col);
    const int p = choose_leaving(col, gen);
    ASSERT_TRUE(factor.update(p, col.value[p]));
  }
  factor.factorize(second);
  EXPECT_LT(worst_residual(a, factor, second, 1), 1e-9);
  factor.factorize(first);
  EXPECT_EQ(factor.nonzeros(), nonzeros);
  EXPECT_LT(worst_residual(a, factor, first, 2), 1e-9);
}

// The structural matrix of a shared model, or an empty one when absent.
Matrix model_matrix(const std::string& name) {
  Matrix a{0, 0, {0}, {}, {}};
  FILE* in = std::fopen((data_dir() + "/netlib/" + name + ".mps").c_str(), "r");
  if (!in) return a;
  lp_model* lp = read_mps(in, FALSE);
  std::fclose(in);
  if (!lp) return a;
  a.m = lp->rows;
  a.n = lp->columns;
  for (int j = 1; j <= lp->columns; j++) {
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      if (lp->mat[k].row_nr == 0 || lp->mat[k].value == 0) continue;
      a.row.push_back(lp->mat[k].row_nr - 1);
      a.value.push_back(static_cast<double>(lp->mat[k].value));
    }
    a.start.push_back(static_cast<int>(a.row.size()));
  }
  delete_lp(lp);
  return a;
}

// Real bases: from the logicals, every structural column enters where its
// entry is largest among the logicals' positions, by updates alone while
// the factor allows; the updated factor solves as well as a fresh one.
TEST(BasisFactor, CrashedBasesOfRealModels) {
  if (!have_data()) GTEST_SKIP() << "no shared models";
  for (const char* name : {"sc205", "scfxm2", "ship04l", "bandm"}) {
    const Matrix a = model_matrix(name);
    ASSERT_GT(a.m, 0) << name;
    BasisFactor factor;
    factor.set_matrix(a.m, a.n, a.start.data(), a.row.data(), a.value.data());
    std::vector<int> basic(a.m);
    for (int p = 0; p < a.m; p++) basic[p] = a.n + p;
    ASSERT_EQ(factor.factorize(basic), 0);
    SparseVector x;
    x.resize(a.m);
    int entered = 0, refactors = 0;
    for (int j = 0; j < a.n; j++) {
      load_column(a, j, x);
      factor.ftran_entering(x);
      int best = -1;
      double biggest = 0.0;
      for (int k = 0; k < x.count; k++) {
        const int p = x.index[k];
        biggest = std::max(biggest, std::fabs(x.value[p]));
        if (basic[p] >= a.n && (best < 0 || std::fabs(x.value[p]) > std::fabs(x.value[best]))) best = p;
      }
      if (best < 0 || std::fabs(x.value[best]) < 0.01 * biggest) continue;
      basic[best] = j;
      entered++;
      if (!factor.update(best, x.value[best]) || factor.refactor_advised()) {
        refactors++;
        ASSERT_EQ(factor.factorize(basic), 0) << name;
      }
      if (entered % 97 == 0) {
        ASSERT_LT(worst_residual(a, factor, basic, j), 1e-9) << name << " after " << entered;
      }
    }
    EXPECT_GT(entered, a.m / 2) << name;
    EXPECT_LT(worst_residual(a, factor, basic, 1), 1e-9) << name;
    ASSERT_EQ(factor.factorize(basic), 0) << name;
    EXPECT_LT(worst_residual(a, factor, basic, 2), 1e-9) << name;
  }
}

}  // namespace
