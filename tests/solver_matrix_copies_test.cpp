// The products of the matrix copies: a caller's stored products are reused
// only where taking them anew would give the same bits, through every walk
// (row by row, column by column, values as doubles or as Real).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "matrix_copies.h"
#include "solver_fixtures.h"

namespace {

bool same_products(const std::vector<Real>& a, const std::vector<Real>& b, std::string* where) {
  for (std::size_t j = 1; j < a.size(); j++) {
    if (std::memcmp(&a[j], &b[j], 10) != 0) {
      *where = "column " + std::to_string(j) + ": " + std::to_string(d(a[j])) + " against " +
               std::to_string(d(b[j]));
      return false;
    }
  }
  return true;
}

// One call through each store and the same products taken without one.
void expect_as_fresh(const std::vector<Real>& y1, const std::vector<Real>& y2, bool skip_fixed,
                     const std::string& step) {
  ASSERT_TRUE(matrix_copies_current());
  std::vector<Real> kept(Columns + 1), fresh(Columns + 1);
  std::vector<Real> kept2(Columns + 1), fresh2(Columns + 1);
  std::string where;
  multiply_nonbasic(y1.data(), kept.data(), skip_fixed, ProductStore::primal_prices);
  multiply_nonbasic(y1.data(), fresh.data(), skip_fixed);
  EXPECT_TRUE(same_products(kept, fresh, &where)) << step << ", one vector, " << where;
  std::fill(kept.begin(), kept.end(), Real(0));
  std::fill(fresh.begin(), fresh.end(), Real(0));
  multiply_nonbasic_pair(y1.data(), kept.data(), y2.data(), kept2.data(),
                         ProductStore::dual_prices);
  multiply_nonbasic_pair(y1.data(), fresh.data(), y2.data(), fresh2.data());
  EXPECT_TRUE(same_products(kept, fresh, &where)) << step << ", first of two, " << where;
  EXPECT_TRUE(same_products(kept2, fresh2, &where)) << step << ", second of two, " << where;
}

}  // namespace

// A sequence of calls in which a row's y changes, a column leaves and
// re-enters the set priced, a bound fixes a column, and a matrix entry of
// the same record changes (same shape, so only the rebuild tells), each
// call compared with the products taken afresh. The second matrix has an
// entry that is no double, so the values are held as Real.
TEST(MatrixCopies, StoredProductsAreReusedOnlyWhereTheyAreTheSame) {
  for (const char* third : {"0.25", "0.3333333333333333333"}) {
    lp_model* lp = build_model(6, "1 -2 3 -4 5 -6",
                               {{std::string("1 0 2 0 ") + third + " 1", ROW_LE, 4},
                                {"0 3 0 1 1 0", ROW_LE, 4},
                                {"2 1 0 0 0 7", ROW_LE, 4},
                                {"0 0 5 1 0 0", ROW_LE, 4}});
    prepare_root(lp);
    Real third_value = std::strtold(third, nullptr);
    std::vector<Real> y = {1, 0.1L, -0.7L, 1.3L, 0.01L};
    std::vector<Real> y2 = {0, 1, 0.5L, 0, -2};
    const std::string matrix = std::string("third value ") + third;
    expect_as_fresh(y, y2, true, matrix + ", first call");
    y[2] = -0.75L;  // columns 2, 4 and 5 change
    expect_as_fresh(y, y2, true, matrix + ", one row changed");
    Basis[Rows + 3] = TRUE;
    y[1] = 0.2L;  // column 3 left out while one of its rows changes
    expect_as_fresh(y, y2, true, matrix + ", column 3 basic");
    Basis[Rows + 3] = FALSE;
    expect_as_fresh(y, y2, true, matrix + ", column 3 back");
    Basis[Rows + 2] = TRUE;  // left out with its rows unchanged: its entry stays +0
    expect_as_fresh(y, y2, true, matrix + ", column 2 basic");
    Basis[Rows + 2] = FALSE;
    Upbo[Rows + 6] = 0;
    y[4] = 2;
    expect_as_fresh(y, y2, true, matrix + ", column 6 fixed");
    Upbo[Rows + 6] = Infinite;
    expect_as_fresh(y, y2, true, matrix + ", column 6 free again");
    y2 = {1, 0, 0, 0, 0};  // a sparse second vector: the row walk
    expect_as_fresh(y, y2, false, matrix + ", sparse second vector");
    y[0] = -0.0L;  // a zero of the other sign changes no sum
    expect_as_fresh(y, y2, false, matrix + ", signed zero");
    y = {1, 0, 0, 0, 0};  // a sparse first vector
    expect_as_fresh(y, y2, false, matrix + ", sparse first vector");
    y[4] = 0.5L;  // the row walk's sums reused by a column walk
    expect_as_fresh(y, y2, false, matrix + ", one more row");
    set_mat(lp, 2, 4, 9);
    set_mat(lp, 0, 1, third_value);
    Isvalid(lp);
    expect_as_fresh(y, y2, false, matrix + ", matrix changed");
    y = {1, 0.1L, -0.7L, 1.3L, 0.01L};
    expect_as_fresh(y, y2, false, matrix + ", dense again");
    delete_lp(lp);
  }
}

namespace {

// y a_j for every nonbasic column as the method defines it: over the
// column's stored entries in storage order, one Real at a time.
std::vector<Real> reference_products(const std::vector<Real>& y) {
  std::vector<Real> acc(Columns + 1);
  for (int j = 1; j <= Columns; j++) {
    if (Basis[Rows + j]) continue;
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += y[Mat[k].row_nr] * Mat[k].value;
    acc[j] = d;
  }
  return acc;
}

}  // namespace

// A matrix of a few distinct values, so that each (row, value) pair's
// product is taken once and looked up by its entries: every walk gives the
// reference's bits, also where a product leaves the range of doubles (the
// terms are then taken one by one) and where y holds zeros of either sign.
TEST(MatrixCopies, ProductsOfFewDistinctPairsGiveTheReferenceBitForBit) {
  const int columns = 120;  // 480 entries of 15 distinct (row, value) pairs
  const char* values[] = {"1", "-2", "0.5"};
  std::string objective;
  std::vector<RowText> rows(4);
  for (int j = 0; j < columns; j++) {
    objective += std::string(j ? " " : "") + values[j % 3];
    for (int i = 0; i < 4; i++)
      rows[i].coefs += std::string(j ? " " : "") + ((i + j) % 4 == 3 ? "0" : values[(i * j) % 3]);
  }
  for (RowText& r : rows) r.kind = ROW_LE, r.rh = 4;
  lp_model* lp = build_model(columns, objective, rows);
  prepare_root(lp);
  for (int j = 1; j <= columns; j += 7) Basis[Rows + j] = TRUE;  // left out of every walk
  struct Case {
    const char* what;
    std::vector<Real> y1, y2;
  };
  const Case cases[] = {
      {"ordinary", {1, 0.1L, -0.7L, 1.3L, 0.01L}, {0.3L, 1, 0.5L, -1.1L, -2}},
      {"zeros of either sign", {1, -0.0L, -0.7L, 0, 0.01L}, {-0.0L, 1, 0.5L, -1.1L, 0}},
      {"a product above doubles", {1, 1e308L, -0.7L, 1.3L, 0.01L}, {0.3L, 1, 1e4000L, -1.1L, -2}},
      {"a product below doubles", {1, 0.1L, 1e-4000L, 1.3L, 0.01L}, {0.3L, 1, 0.5L, 1e-320L, -2}},
      {"ordinary again", {1, 0.2L, -0.7L, 1.3L, 0.03L}, {0.3L, 1, 0.6L, -1.1L, -2}},
  };
  std::string where;
  for (const Case& c : cases) {
    const std::vector<Real> expected1 = reference_products(c.y1);
    const std::vector<Real> expected2 = reference_products(c.y2);
    for (const ProductStore store : {ProductStore::none, ProductStore::primal_prices}) {
      std::vector<Real> got(Columns + 1);
      multiply_nonbasic(c.y1.data(), got.data(), false, store);
      EXPECT_TRUE(same_products(got, expected1, &where)) << c.what << ", one vector, " << where;
    }
    for (const ProductStore store : {ProductStore::none, ProductStore::dual_prices}) {
      std::vector<Real> got1(Columns + 1), got2(Columns + 1);
      multiply_nonbasic_pair(c.y1.data(), got1.data(), c.y2.data(), got2.data(), store);
      EXPECT_TRUE(same_products(got1, expected1, &where)) << c.what << ", first of two, " << where;
      EXPECT_TRUE(same_products(got2, expected2, &where)) << c.what << ", second of two, " << where;
    }
  }
  delete_lp(lp);
}
