// The model record: creation, copying, growth, deletion, and the binding of
// one record as the current model whose arrays the working variables mirror.
#include <climits>
#include <cstring>

#include "alloc.h"
#include "model_internal.h"
#include "tabmodel.h"

// Creates, copies, grows and frees model records, and binds one of them as current through the
// working variables below. set_globals copies the record's scalars and borrows the addresses of
// its arrays, so a later change to a scalar is not seen until the next binding, and an array that
// moves leaves its pointer stale. The growth functions therefore refresh the pointers when they
// enlarge the current model. Arrays over rows and columns together hold row i at index i and
// column j at rows + j, with index 0 for the objective.
lp_model* Lp = nullptr;
int Rows, Columns, Sum, Non_zeros;
mat_entry* Mat;
int* Col_no;
int* Col_end;
int* Row_end;
Real* Orig_rh;
Real* Rh;
Real* Rhs;
short* Must_be_int;
Real* Orig_upbo;
Real* Orig_lowbo;
Real* Upbo;
Real* Lowbo;
int* Bas;
short* Basis;
short* Lower;
int Eta_alloc, Eta_size, Num_inv;
Real* Eta_value;
int* Eta_row_nr;
int* Eta_col_end;
Real* Solution;
Real* Best_solution;
Real Infinite, Epsilon, Epsb, Epsd, Epsel;
short Maximise, Floor_first;

namespace {
// As an upper bound this value means that there is none; the cutoff of a new model starts here
// too.
constexpr Real kDefaultInfinite = 1e24;
constexpr int kDefaultEtaAlloc = 10000;
constexpr int kDefaultNumInvLimit = 50;
constexpr int kGrowthReserve = 10;  // rows and columns grow this far beyond need
}  // namespace

std::string default_row_name(int row) { return "r_" + std::to_string(row); }
std::string default_col_name(int column) { return "var_" + std::to_string(column); }

std::string stored_name(const char* name) {
  if (name == nullptr) return std::string();
  // strnlen stops at NAME_LEN, so a longer name is cut and the text beyond is not read.
  return std::string(name, strnlen(name, NAME_LEN));
}

// Only Lp and the loaded flag change; the other working variables keep their old values and must
// not be used until set_globals runs again.
void unbind_current_model() {
  if (Lp != nullptr) Lp->is_loaded = FALSE;
  Lp = nullptr;
}

namespace {

// Sizes, options and tolerances of a new model.
void set_defaults(lp_model* lp, int rows, int columns) {
  lp->model_name = "unnamed";
  lp->rows = rows;
  lp->rows_alloc = rows;
  lp->columns = columns;
  lp->columns_alloc = columns;
  lp->sum = rows + columns;
  lp->sum_alloc = rows + columns;
  lp->has_names = FALSE;
  lp->cutoff = kDefaultInfinite;
  lp->infinite = kDefaultInfinite;
  lp->epsilon = 0.001;
  lp->epsb = 5.01e-7;
  lp->epsd = 1e-6;
  lp->epsel = 1e-8;
  lp->random_branching = 0;
  lp->stop_at_value = FALSE;
  lp->stop_value = 0;
  lp->iteration_count = 0;
  lp->iterations_total = 0;
  lp->maximise = FALSE;
  lp->floor_first = TRUE;
  lp->scaling_active = FALSE;
  lp->cols_scaled = FALSE;
  lp->empty_cols_reported = FALSE;
  lp->lag_count = 0;
}

// An empty matrix, every row <= 0, every column in [0, infinite].
void create_model_arrays(lp_model* lp) {
  const int rows = lp->rows;
  const int sum = lp->sum;
  lp->non_zeros = 0;
  lp->mat_alloc = 1;
  lp->mat.assign(1, mat_entry{0, 0});
  lp->col_no.assign(lp->mat_alloc + 1, 0);
  lp->col_end.assign(lp->columns + 1, 0);
  lp->row_end.assign(rows + 1, 0);
  lp->row_end_ok = FALSE;
  lp->orig_rh.assign(rows + 1, 0);
  lp->rh.assign(rows + 1, 0);
  lp->rhs.assign(rows + 1, 0);
  lp->must_be_int.assign(sum + 1, FALSE);
  // Rows get an infinite upper bound as well, which makes each a plain inequality without a range;
  // 0 would make it an equality.
  lp->orig_upbo.assign(sum + 1, lp->infinite);
  lp->upbo.assign(sum + 1, 0);
  lp->orig_lowbo.assign(sum + 1, 0);
  lp->lowbo.assign(sum + 1, 0);
  lp->row_negated.assign(rows + 1, FALSE);
  lp->solution.assign(sum + 1, 0);
  lp->best_solution.assign(sum + 1, 0);
  lp->duals.assign(rows + 1, 0);
}

// The slack basis (every row's logical variable basic, every column
// nonbasic at its lower bound) and an empty eta file.
void create_basis_arrays(lp_model* lp) {
  const int rows = lp->rows;
  lp->basis_ok = TRUE;
  lp->bas.resize(rows + 1);
  lp->basis.assign(lp->sum + 1, FALSE);
  lp->lower.assign(lp->sum + 1, TRUE);
  for (int i = 0; i <= rows; i++) {
    lp->bas[i] = i;
    lp->basis[i] = TRUE;
  }
  lp->eta_ok = TRUE;
  lp->eta_size = 0;
  lp->eta_alloc = kDefaultEtaAlloc;
  lp->num_inv_limit = kDefaultNumInvLimit;
  lp->eta_value.assign(lp->eta_alloc, 0);
  lp->eta_row_nr.assign(lp->eta_alloc, 0);
  // inc_row_space repeats this size formula, so the two must change together; a model of 3 rows
  // gets 3 + 50 + 1 = 54 places.
  lp->eta_col_end.assign(lp->rows_alloc + lp->num_inv_limit + 1, 0);
}

}  // namespace

lp_model* make_lp(int rows, int columns) {
  if (rows < 0 || columns < 0) error("rows < 0 or columns < 0");
  // The sum is widened before adding, so it cannot overflow int, and it includes the eta columns
  // and the first growth step as well as the rows and columns.
  if (static_cast<long long>(rows) + columns + kDefaultNumInvLimit + kGrowthReserve > INT_MAX)
    alloc_failed("calloc");
  return allocate_or_die(
      [&] {
        auto* lp = new lp_model();
        // The defaults come first because the array builders read the sizes and the infinite value
        // from the record.
        set_defaults(lp, rows, columns);
        create_model_arrays(lp);
        create_basis_arrays(lp);
        return lp;
      },
      "calloc");
}

lp_model* copy_lp(lp_model* lp) {
  // Every array is a vector, so the member-wise copy is the deep copy.
  lp_model* copy = allocate_or_die([&] { return new lp_model(*lp); });
  // The working variables still point into the original, even when that one is current.
  copy->is_loaded = FALSE;
  return copy;
}

void delete_lp(lp_model* lp) {
  if (lp == nullptr) return;
  // Clears the binding before the record goes, so that Lp never points to freed memory; the other
  // working pointers are left dangling until the next set_globals.
  if (is_current(lp)) Lp = nullptr;
  delete lp;
}

void inc_mat_space(lp_model* lp, int extra) {
  const long long need = static_cast<long long>(lp->non_zeros) + extra;
  // Returns only when a place would stay spare after the extra entries: with 5 entries and 3 more,
  // 9 places are enough, while 8 fall through to a resize that changes nothing and 7 grow to 8.
  if (lp->mat_alloc > need) return;
  if (need >= INT_MAX) alloc_failed("realloc");
  lp->mat_alloc = static_cast<int>(need);
  resize_or_die(lp->mat, lp->mat_alloc);
  resize_or_die(lp->col_no, lp->mat_alloc + 1);
  // Only these two arrays can have moved, so a full rebinding is not needed.
  if (is_current(lp)) {
    Mat = lp->mat.data();
    Col_no = lp->col_no.data();
  }
}

void reserve_column_space(lp_model* lp, long long columns, long long entries) {
  if (columns < 0 || entries < 0) return;
  // inc_col_space keeps kGrowthReserve columns beyond need, and every new
  // column asks inc_mat_space for room for a whole column (rows + 1).
  const long long column_size = lp->columns + columns + kGrowthReserve + 1;
  const long long sum_size = lp->rows_alloc + column_size;
  // Entries added one column at a time still ask for rows + 1 places each, so the total needs that
  // much headroom beyond the real entries, and one more for the strict test in inc_mat_space.
  const long long mat_size = static_cast<long long>(lp->non_zeros) + entries + lp->rows + 2;
  if (sum_size >= INT_MAX || mat_size >= INT_MAX) return;  // the growth itself reports it
  auto reserve = [](auto& v, long long n) {
    allocate_or_die([&] {
      v.reserve(static_cast<std::size_t>(n));
      return 0;
    });
  };
  reserve(lp->mat, mat_size);
  reserve(lp->col_no, mat_size + 1);
  reserve(lp->col_end, column_size);
  for (auto* v : {&lp->orig_upbo, &lp->upbo, &lp->orig_lowbo, &lp->lowbo, &lp->solution,
                  &lp->best_solution})
    reserve(*v, sum_size);
  for (auto* v : {&lp->basis, &lp->lower, &lp->must_be_int}) reserve(*v, sum_size);
  if (lp->has_names) reserve(lp->col_names, column_size);
  if (lp->scaling_active) reserve(lp->scale, sum_size);
}

void inc_row_space(lp_model* lp) {
  // Expects lp->rows to be raised already: with room for 3 rows and a count of 4, the room becomes
  // 14 and the row arrays get 15 elements, index 0 included.
  if (lp->rows_alloc >= lp->rows) return;
  if (static_cast<long long>(lp->rows) + kGrowthReserve + lp->columns_alloc + lp->num_inv_limit >=
      INT_MAX)
    alloc_failed("realloc");
  lp->rows_alloc = lp->rows + kGrowthReserve;
  lp->sum_alloc = lp->rows_alloc + lp->columns_alloc;
  const int rows_size = lp->rows_alloc + 1;
  const int sum_size = lp->sum_alloc + 1;
  // New elements are zero, not the defaults of a new model, so an upper bound reads 0 rather than
  // infinite until it is set. Nothing here shifts the column values that sit behind the rows.
  for (auto* v : {&lp->orig_rh, &lp->rh, &lp->rhs}) resize_or_die(*v, rows_size);
  for (auto* v :
       {&lp->orig_upbo, &lp->upbo, &lp->orig_lowbo, &lp->lowbo, &lp->solution, &lp->best_solution})
    resize_or_die(*v, sum_size);
  resize_or_die(lp->row_end, rows_size);
  for (auto* v : {&lp->basis, &lp->lower, &lp->must_be_int}) resize_or_die(*v, sum_size);
  resize_or_die(lp->bas, rows_size);
  resize_or_die(lp->duals, rows_size);
  resize_or_die(lp->row_negated, rows_size);
  resize_or_die(lp->eta_col_end, lp->rows_alloc + lp->num_inv_limit + 1);
  if (lp->has_names) resize_or_die(lp->row_names, rows_size);
  if (lp->scaling_active) resize_or_die(lp->scale, sum_size);
  if (is_current(lp)) set_globals(lp);
}

void inc_col_space(lp_model* lp) {
  // Unlike the row test, this one is strict and expects the count before the new column: 3 columns
  // with room for 3 grow to 13, while room for 4 is enough.
  if (lp->columns_alloc > lp->columns) return;
  if (static_cast<long long>(lp->columns) + kGrowthReserve + lp->rows_alloc >= INT_MAX)
    alloc_failed("realloc");
  lp->columns_alloc = lp->columns + kGrowthReserve;
  lp->sum_alloc = lp->rows_alloc + lp->columns_alloc;
  const int sum_size = lp->sum_alloc + 1;
  resize_or_die(lp->must_be_int, sum_size);
  for (auto* v :
       {&lp->orig_upbo, &lp->upbo, &lp->orig_lowbo, &lp->lowbo, &lp->solution, &lp->best_solution})
    resize_or_die(*v, sum_size);
  resize_or_die(lp->basis, sum_size);
  resize_or_die(lp->lower, sum_size);
  if (lp->has_names) resize_or_die(lp->col_names, lp->columns_alloc + 1);
  if (lp->scaling_active) resize_or_die(lp->scale, sum_size);
  // One element more than the columns, since column j runs from col_end[j-1] to col_end[j] and
  // needs col_end[0].
  resize_or_die(lp->col_end, lp->columns_alloc + 1);
  if (is_current(lp)) set_globals(lp);
}

void set_globals(lp_model* lp) {
  // The old flag is cleared before the new one is set at the end, so rebinding the same record
  // leaves it loaded.
  if (Lp != nullptr) Lp->is_loaded = FALSE;
  Lp = lp;
  Rows = lp->rows;
  Columns = lp->columns;
  Sum = Rows + Columns;
  Non_zeros = lp->non_zeros;
  Mat = lp->mat.data();
  Col_no = lp->col_no.data();
  Col_end = lp->col_end.data();
  Row_end = lp->row_end.data();
  Orig_rh = lp->orig_rh.data();
  Rh = lp->rh.data();
  Rhs = lp->rhs.data();
  Must_be_int = lp->must_be_int.data();
  Orig_upbo = lp->orig_upbo.data();
  Orig_lowbo = lp->orig_lowbo.data();
  Upbo = lp->upbo.data();
  Lowbo = lp->lowbo.data();
  Bas = lp->bas.data();
  Basis = lp->basis.data();
  Lower = lp->lower.data();
  Eta_alloc = lp->eta_alloc;
  Eta_size = lp->eta_size;
  Num_inv = lp->num_inv;
  Eta_value = lp->eta_value.data();
  Eta_row_nr = lp->eta_row_nr.data();
  Eta_col_end = lp->eta_col_end.data();
  Solution = lp->solution.data();
  Best_solution = lp->best_solution.data();
  Infinite = lp->infinite;
  Epsilon = lp->epsilon;
  Epsb = lp->epsb;
  Epsd = lp->epsd;
  Epsel = lp->epsel;
  Maximise = lp->maximise;
  Floor_first = lp->floor_first;
  lp->is_loaded = TRUE;
}

// Drops only the flag; bas, basis and lower keep their contents.
void reset_basis(lp_model* lp) { lp->basis_ok = FALSE; }
