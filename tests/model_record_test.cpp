// The model record: creation, capacities, copying, deletion, binding, and
// the one exit path.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "tabmodel.h"
#include "test_support.h"

using ::testing::ExitedWithCode;

// Even a model of size zero keeps row 0, the objective, so row arrays have rows + 1 elements,
// col_end has columns + 1 and the bounds have rows + columns + 1. col_no has one element more than
// mat_alloc, here 2 for 1.
TEST(MakeLp, EmptyModelHasOneElementArrays) {
  lp_model* lp = make_lp(0, 0);
  EXPECT_EQ(lp->model_name, "unnamed");
  EXPECT_EQ(lp->mat_alloc, 1);
  EXPECT_EQ(lp->non_zeros, 0);
  EXPECT_EQ(lp->mat.size(), 1u);
  EXPECT_EQ(lp->col_no.size(), 2u);
  EXPECT_EQ(lp->col_end.size(), 1u);
  EXPECT_EQ(lp->orig_rh.size(), 1u);
  EXPECT_EQ(lp->orig_upbo.size(), 1u);
  EXPECT_EQ(lp->has_names, FALSE);
  EXPECT_EQ(lp->is_loaded, FALSE);
  EXPECT_EQ(lp->basis_ok, TRUE);
  EXPECT_EQ(lp->eta_ok, TRUE);
  EXPECT_EQ(lp->row_end_ok, FALSE);
  EXPECT_EQ(lp->floor_first, TRUE);
  EXPECT_EQ(lp->eta_alloc, 10000);
  EXPECT_EQ(lp->num_inv_limit, 50);
  EXPECT_TRUE(lp->scale.empty());
  EXPECT_EQ(lp->lag_count, 0);
  delete_lp(lp);
}

TEST(MakeLp, DefaultsOfTolerancesAndOptions) {
  lp_model* lp = make_lp(1, 1);
  // The double constant is converted to Real before comparing. Where Real is wider than double, a
  // value such as 0.001 written as a long double constant would not compare equal.
  EXPECT_EQ(lp->infinite, Real(1e24));
  EXPECT_EQ(lp->cutoff, Real(1e24));
  EXPECT_EQ(lp->epsilon, Real(0.001));
  EXPECT_EQ(lp->epsb, Real(5.01e-7));
  EXPECT_EQ(lp->epsd, Real(1e-6));
  EXPECT_EQ(lp->epsel, Real(1e-8));
  EXPECT_EQ(lp->maximise, FALSE);
  EXPECT_EQ(lp->random_branching, 0);
  EXPECT_EQ(lp->stop_at_value, FALSE);
  delete_lp(lp);
}

TEST(MakeLp, SlackBasisAndBounds) {
  lp_model* lp = make_lp(2, 3);
  // Each row 0 to 2 is basic in its own position, and the flags in basis mark those three indices
  // with 1 and the three columns after them with 0.
  EXPECT_EQ(lp->bas, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(lp->basis, (std::vector<short>{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(lp->lower, (std::vector<short>(6, TRUE)));
  for (Real up : lp->orig_upbo) EXPECT_EQ(up, lp->infinite);
  for (Real low : lp->orig_lowbo) EXPECT_EQ(low, 0);
  // 53 is 2 rows + 50 + 1, with 50 the default of num_inv_limit.
  EXPECT_EQ(lp->eta_col_end.size(), 53u);
  EXPECT_EQ(lp->eta_value.size(), 10000u);
  EXPECT_EQ(lp->sum, 5);
  EXPECT_EQ(lp->sum_alloc, 5);
  delete_lp(lp);
}

TEST(MakeLpDeath, NegativeSize) {
  // The library ends with status -1, which a parent process sees as 255 because just the low eight
  // bits are passed on.
  EXPECT_EXIT(make_lp(-1, 0), ExitedWithCode(255), exactly("rows < 0 or columns < 0\n"));
  EXPECT_EXIT(make_lp(0, -1), ExitedWithCode(255), exactly("rows < 0 or columns < 0\n"));
}

TEST(MakeLpDeath, SizeBeyondAnyAllocationReportsCallocFailure) {
  // The message names a source line, so a pattern is matched here instead of the exact text.
  EXPECT_EXIT(make_lp(INT_MAX - 5, 0), ExitedWithCode(255),
              "^calloc failed on line [0-9]+ of file model_record\\.cpp\n$");
}

TEST(Growth, MatrixGrowsToExactlyTheNeed) {
  lp_model* lp = make_lp(3, 0);
  // Zeros are not stored, so this column adds two entries although room is made for four. The
  // first call needs 0 + 4 = 4 places, the second 2 + 4 = 6.
  Real column[4] = {0, 1, 0, 2};
  add_column(lp, column);  // room for rows + 1 more entries
  EXPECT_EQ(lp->mat_alloc, 4);
  EXPECT_EQ(lp->non_zeros, 2);
  add_column(lp, column);
  EXPECT_EQ(lp->mat_alloc, 6);
  EXPECT_EQ(lp->col_no.size(), 7u);
  inc_mat_space(lp, 1);  // 6 > 4 + 1: nothing happens
  EXPECT_EQ(lp->mat_alloc, 6);
  delete_lp(lp);
}

TEST(GrowthDeath, MatrixBeyondIntRangeReportsReallocFailure) {
  lp_model* lp = make_lp(0, 0);
  // The statement runs in a child process, so the parent's model keeps its size and can still be
  // deleted below.
  EXPECT_EXIT(inc_mat_space(lp, INT_MAX), ExitedWithCode(255),
              "^realloc failed on line [0-9]+ of file model_record\\.cpp\n$");
  delete_lp(lp);
}

TEST(Growth, RowsAndColumnsGrowTenBeyondNeed) {
  lp_model* lp = make_lp(5, 5);
  // The sixth row exceeds the capacity of 5, and the new capacity is 6 + 10 = 16. The temporary
  // vector lives until the call returns, so its data pointer stays valid that long.
  add_constraint(lp, std::vector<Real>(6, 0).data(), ROW_LE, 0);
  EXPECT_EQ(lp->rows_alloc, 16);
  EXPECT_EQ(lp->sum_alloc, 16 + 5);
  // Sized from lp->rows, which has just become 6, because a column holds one value per row plus
  // the objective.
  std::vector<Real> column(lp->rows + 1, 0);
  add_column(lp, column.data());
  EXPECT_EQ(lp->columns_alloc, 16);
  EXPECT_EQ(lp->sum_alloc, 32);
  EXPECT_EQ(lp->col_end.size(), 17u);
  EXPECT_EQ(lp->orig_upbo.size(), 33u);
  EXPECT_EQ(lp->eta_col_end.size(), 16u + 50 + 1);

  // Column arrays grow when the count reaches the capacity...
  while (lp->columns < 15) add_column(lp, column.data());
  EXPECT_EQ(lp->columns_alloc, 16);
  // The sixteenth column makes the count equal to the capacity, so the capacity becomes 16 + 10 =
  // 26, while sixteen rows leave theirs at 16.
  add_column(lp, column.data());
  EXPECT_EQ(lp->columns, 16);
  EXPECT_EQ(lp->columns_alloc, 26);

  // ...row arrays only when it falls below the count.
  std::vector<Real> row(lp->columns + 1, 0);
  while (lp->rows < 16) add_constraint(lp, row.data(), ROW_LE, 0);
  EXPECT_EQ(lp->rows_alloc, 16);
  add_constraint(lp, row.data(), ROW_LE, 0);
  EXPECT_EQ(lp->rows, 17);
  EXPECT_EQ(lp->rows_alloc, 27);
  EXPECT_EQ(lp->sum_alloc, 27 + 26);
  delete_lp(lp);
}

TEST(Binding, SetGlobalsMirrorsTheModel) {
  lp_model* a = make_lp(2, 1);
  lp_model* b = make_lp(3, 4);
  set_globals(a);
  EXPECT_EQ(Lp, a);
  EXPECT_EQ(a->is_loaded, TRUE);
  EXPECT_EQ(Rows, 2);
  EXPECT_EQ(Columns, 1);
  EXPECT_EQ(Sum, 3);
  // The mirror holds a pointer into the model's own array, not a copy, so it must be refreshed
  // whenever that array moves.
  EXPECT_EQ(Orig_upbo, a->orig_upbo.data());
  // One model is bound at a time: binding b clears the flag in a.
  set_globals(b);
  EXPECT_EQ(a->is_loaded, FALSE);
  EXPECT_EQ(b->is_loaded, TRUE);
  EXPECT_EQ(Rows, 3);
  EXPECT_EQ(Columns, 4);
  EXPECT_EQ(Mat, b->mat.data());
  EXPECT_EQ(Infinite, b->infinite);
  // Deleting the bound model also clears Lp, so no pointer to the freed record remains there. The
  // unbound model a can then be deleted in its turn.
  delete_lp(b);
  EXPECT_EQ(Lp, nullptr);
  delete_lp(a);
}

TEST(Binding, EditingOperationsKeepTheMirrorInStep) {
  lp_model* lp = make_lp(1, 0);
  set_globals(lp);
  std::vector<Real> column(2, 1);
  // Twelve columns of two entries each give 24 non-zeros and a sum of 1 + 12 = 13. The growth
  // moves the arrays, so pointers taken at binding time would be stale without a refresh.
  for (int j = 0; j < 12; j++) add_column(lp, column.data());  // reallocates on the way
  EXPECT_EQ(Columns, 12);
  EXPECT_EQ(Sum, 13);
  EXPECT_EQ(Non_zeros, 24);
  EXPECT_EQ(Mat, lp->mat.data());
  EXPECT_EQ(Orig_upbo, lp->orig_upbo.data());
  // Element 0 of the row is not a column: 13 values add 12 entries, 24 + 12 = 36.
  std::vector<Real> row(13, 2);
  add_constraint(lp, row.data(), ROW_GE, 1);
  EXPECT_EQ(Rows, 2);
  EXPECT_EQ(Non_zeros, 36);
  del_column(lp, 1);
  EXPECT_EQ(Columns, 11);
  del_constraint(lp, 1);
  EXPECT_EQ(Rows, 1);
  set_mat(lp, 0, 1, 5);
  EXPECT_EQ(Non_zeros, lp->non_zeros);
  set_maxim(lp);
  EXPECT_EQ(Maximise, TRUE);
  set_minim(lp);
  EXPECT_EQ(Maximise, FALSE);
  delete_lp(lp);
}

TEST(CopyLp, IsAnIndependentUnboundCopy) {
  lp_model* source = make_lp(1, 0);
  set_row_name(source, 1, "limit");
  Real column[2] = {3, 4};
  add_column(source, column);
  set_upbo(source, 1, 7);
  Real lag[2] = {0, 2};
  add_lag_con(source, lag, ROW_LE, 9);
  set_globals(source);

  lp_model* copy = copy_lp(source);
  EXPECT_EQ(copy->is_loaded, FALSE);
  EXPECT_EQ(source->is_loaded, TRUE);
  EXPECT_NE(copy->mat.data(), source->mat.data());
  EXPECT_NE(copy->orig_upbo.data(), source->orig_upbo.data());
  // Capacities are copied along with the contents, so the copy grows at the same points as its
  // source.
  EXPECT_EQ(copy->mat_alloc, source->mat_alloc);
  EXPECT_EQ(copy->mat.size(), source->mat.size());
  EXPECT_EQ(copy->eta_col_end.size(), source->eta_col_end.size());

  // The source is changed and then deleted before the copy is examined, so storage shared between
  // the two would show up here.
  set_mat(source, 1, 1, 99);
  delete_lp(source);
  EXPECT_EQ(Lp, nullptr);
  EXPECT_EQ(mat_elm(copy, 1, 1), 4);
  EXPECT_EQ(copy->row_names[1], "limit");
  // Bounds are indexed by rows first, then columns: column 1 of a model with one row is at 1 + 1 =
  // 2.
  EXPECT_EQ(copy->orig_upbo[2], 7);
  EXPECT_EQ(copy->lag_coef[0][1], 2);
  EXPECT_EQ(copy->lag_rh[0], 9);
  delete_lp(copy);
}

TEST(ResetBasis, ClearsBasisOk) {
  lp_model* lp = make_lp(1, 1);
  reset_basis(lp);
  EXPECT_EQ(lp->basis_ok, FALSE);
  delete_lp(lp);
}

namespace {
struct Ended {
  int status;
};
// Throwing leaves the fatal path without ending the process, so the test can go on and see the
// status as passed, -1 instead of the 255 a parent process would see.
void throwing_hook(int status) { throw Ended{status}; }
}  // namespace

TEST(ExitHook, InterceptsEveryFatalEnd) {
  // The former hook is kept and put back at the end; with this one left in place, later fatal
  // errors would throw instead of exiting.
  exit_hook previous = set_exit_hook(throwing_hook);
  lp_model* lp = make_lp(1, 1);
  int status = 0;
  try {
    set_upbo(lp, 5, 1);
  } catch (const Ended& e) {
    status = e.status;
  }
  EXPECT_EQ(status, -1);
  try {
    del_constraint(lp, 3);
  } catch (const Ended& e) {
    // The added 100 makes the second result, -1 + 100 = 99, differ from the -1 left by the first,
    // which proves that the second call reached the hook too.
    status = e.status + 100;
  }
  EXPECT_EQ(status, 99);
  set_exit_hook(previous);
  delete_lp(lp);
}

TEST(ErrorDeath, PrintsMessageAndNewline) {
  EXPECT_EXIT(error("value %d", 7), ExitedWithCode(255), exactly("value 7\n"));
  // A newline is appended without looking at the text, so a message that already ends in one is
  // followed by an empty line.
  EXPECT_EXIT(error("ends in newline\n"), ExitedWithCode(255), exactly("ends in newline\n\n"));
}
