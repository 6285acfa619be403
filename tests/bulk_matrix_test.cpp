// The whole-model setters build the same record as the one-at-a-time
// operations: set_matrix_sparse against set_mat, set_row_kinds against
// set_constr_type, set_rh and a range, on a model with >= rows, maximising.
#include <gtest/gtest.h>

#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// Builds one small maximising model twice, with single operations and with the whole-model
// setters, and requires equal records, equal optima and equal iteration counts. Both start from
// base() and read the same constant tables, so a difference can only come from the setters. A
// second test feeds the setters malformed arrays and checks the message of each refusal.
constexpr int kRows = 4, kColumns = 3;
// Dense rows of the matrix: row i, column j at [i-1][j-1].
constexpr double kA[kRows][kColumns] = {{1, 0, 2}, {0, 3, 0}, {4, 5, 0}, {0, 0, 6}};
// Slot 0 stands for the objective row, so constraint i is at index i here and in the two tables
// below.
constexpr short kKinds[kRows + 1] = {0, ROW_LE, ROW_GE, ROW_EQ, ROW_GE};
constexpr double kRh[kRows + 1] = {0, 8, 1, 9, 2};
constexpr double kRange[kRows + 1] = {0, 5, 1e30, 7, 4};

lp_model* base() {
  lp_model* lp = make_lp(kRows, kColumns);
  Real c[kColumns + 1] = {0, 1, 1, 2};
  set_obj_fn(lp, c);
  set_maxim(lp);
  for (int j = 1; j <= kColumns; j++) set_upbo(lp, j, 10);
  return lp;
}

TEST(BulkSetters, BuildTheRecordTheSingleOperationsBuild) {
  lp_model* one = base();
  for (int i = 1; i <= kRows; i++) {
    set_constr_type(one, i, kKinds[i]);
    set_rh(one, i, kRh[i]);
    // Row 2 is skipped for its 1e30 and row 3 for being an equality, so only rows 1 and 4 get a
    // range, 5 and 4. set_row_kinds receives all the values and must come to the same bounds.
    if (kKinds[i] != ROW_EQ && kRange[i] < 1e24) one->orig_upbo[i] = kRange[i];
    for (int j = 1; j <= kColumns; j++)
      if (kA[i - 1][j - 1] != 0) set_mat(one, i, j, kA[i - 1][j - 1]);
  }
  lp_model* bulk = base();
  Real rh[kRows + 1], range[kRows + 1];
  for (int i = 0; i <= kRows; i++) rh[i] = kRh[i], range[i] = kRange[i];
  set_row_kinds(bulk, kKinds, rh, range);
  // Column j owns the entries from start[j-1] up to, not including, start[j]. The table gives
  // start 0, 2, 4, 6, rows 1, 3, 2, 3, 1, 4 and values 1, 4, 3, 5, 2, 6. Walking the rows upwards
  // inside each column keeps them increasing, as the setter demands.
  std::vector<int> start = {0}, row_nrs;
  std::vector<Real> values;
  for (int j = 1; j <= kColumns; j++) {
    for (int i = 1; i <= kRows; i++)
      if (kA[i - 1][j - 1] != 0) row_nrs.push_back(i), values.push_back(kA[i - 1][j - 1]);
    start.push_back(static_cast<int>(row_nrs.size()));
  }
  // The null objective leaves the one base() set, so the entry counts can match.
  set_matrix_sparse(bulk, start.data(), row_nrs.data(), values.data(), nullptr);

  EXPECT_EQ(bulk->non_zeros, one->non_zeros);
  // A new objective through the same call, and the old one back.
  Real other[kColumns + 1] = {0, 0, 4, 0}, c[kColumns + 1] = {0, 1, 1, 2};
  set_matrix_sparse(bulk, start.data(), row_nrs.data(), values.data(), other);
  EXPECT_EQ(mat_elm(bulk, 0, 1), 0);
  EXPECT_EQ(mat_elm(bulk, 0, 2), 4);
  // Puts the first objective back, since the comparison below includes row 0.
  set_matrix_sparse(bulk, start.data(), row_nrs.data(), values.data(), c);
  for (int i = 0; i <= kRows; i++) {
    EXPECT_EQ(bulk->row_negated[i], one->row_negated[i]) << i;
    EXPECT_EQ(bulk->orig_rh[i], one->orig_rh[i]) << i;
    EXPECT_EQ(bulk->orig_upbo[i], one->orig_upbo[i]) << i;
    for (int j = 1; j <= kColumns; j++) EXPECT_EQ(mat_elm(bulk, i, j), mat_elm(one, i, j));
  }
  ASSERT_EQ(solve(one), STAT_OPTIMUM);
  ASSERT_EQ(solve(bulk), STAT_OPTIMUM);
  EXPECT_EQ(bulk->best_solution[0], one->best_solution[0]);
  EXPECT_EQ(bulk->iteration_count, one->iteration_count);
  delete_lp(one);
  delete_lp(bulk);
}

TEST(BulkSetters, RefuseMalformedInput) {
  lp_model* lp = base();
  // Column 1 has both entries and the other columns are empty. The rows 3, 1 break the order; 1, 9
  // are in order but 9 exceeds the 4 rows.
  const int start[] = {0, 2, 2, 2};
  const int unordered[] = {3, 1};
  const int outside[] = {1, 9};
  const Real values[] = {1, 1};
  std::string message;
  EXPECT_FALSE(try_call([&] { set_matrix_sparse(lp, start, unordered, values, nullptr); }, &message));
  EXPECT_EQ(message, "Rows not increasing within a column in set_matrix_sparse");
  EXPECT_FALSE(try_call([&] { set_matrix_sparse(lp, start, outside, values, nullptr); }, &message));
  EXPECT_EQ(message, "Row out of range in set_matrix_sparse");
  const short kinds[] = {0, ROW_LE, 7, ROW_LE, ROW_LE};
  const Real rh[kRows + 1] = {};
  EXPECT_FALSE(try_call([&] { set_row_kinds(lp, kinds, rh, nullptr); }, &message));
  EXPECT_EQ(message, "Constraint type not (yet) implemented");
  delete_lp(lp);
}

}  // namespace
