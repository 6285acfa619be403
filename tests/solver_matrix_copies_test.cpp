// The products of the matrix copies: a caller's stored products are reused
// only where taking them anew would give the same bits, through every walk
// (row by row, column by column, values as doubles or as Real).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "solve/matrix_copies.h"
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
