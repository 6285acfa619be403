// The presolve's working problem: loaded from the current model in its
// stored form, edited by the reductions in both a row and a column view, and
// written out as the reduced model the search runs on.
#include <algorithm>
#include <cmath>

#include "alloc.h"
#include "presolve.h"
#include "solver.h"

namespace {

// Sorts entries by index, adds up repeated ones and drops zeros and the
// entries whose partner is dead.
void compact(std::vector<Entry>& list, const std::vector<char>& alive) {
  // Sorting brings equal indices side by side, so comparing with the last kept entry is enough to
  // find repeats.
  std::sort(list.begin(), list.end(),
            [](const Entry& a, const Entry& b) { return a.index < b.index; });
  std::size_t out = 0;
  for (std::size_t k = 0; k < list.size(); k++) {
    // A dead entry is skipped before the merge, so it never becomes the entry that later ones are
    // added to.
    if (!alive[list[k].index]) continue;
    if (out > 0 && list[out - 1].index == list[k].index)
      list[out - 1].value += list[k].value;
    else
      list[out++] = list[k];
  }
  list.resize(out);
  // Zeros go only after the merge, since repeats can cancel: 3 and -3 at the same index add up to
  // 0 and leave no entry.
  list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.value == 0; }),
             list.end());
}

void set_in(std::vector<Entry>& list, int index, Real value) {
  // Only the first match is changed, so the list must hold an index at most once, as it does after
  // compact.
  for (std::size_t k = 0; k < list.size(); k++)
    if (list[k].index == index) {
      if (value == 0)
        list.erase(list.begin() + static_cast<long>(k));
      else
        list[k].value = value;
      return;
    }
  // A new entry goes to the end, so the list may be out of index order until it is compacted
  // again.
  if (value != 0) list.push_back(Entry{index, value});
}

}  // namespace

void WorkingProblem::compact_row(int i) { compact(row_entries[i], col_alive); }
void WorkingProblem::compact_column(int j) { compact(col_entries[j], row_alive); }

// Replaces the coefficient, with 0 deleting it. Both views change together, because later steps
// read either one and expect them to agree.
void WorkingProblem::set_coefficient(int i, int j, Real value) {
  set_in(row_entries[i], j, value);
  set_in(col_entries[j], i, value);
}

// Only the flag changes. The row's entries stay in the column lists, so every reader of those
// lists has to test row_alive until compact_column drops them.
void WorkingProblem::remove_row(int i) { row_alive[i] = FALSE; }
void WorkingProblem::remove_column(int j) { col_alive[j] = FALSE; }

int WorkingProblem::live_rows() const {
  return static_cast<int>(std::count(row_alive.begin() + 1, row_alive.end(), TRUE));
}
int WorkingProblem::live_columns() const {
  return static_cast<int>(std::count(col_alive.begin() + 1, col_alive.end(), TRUE));
}
// Counts through the column view alone, as each coefficient also stands in a row list. The costs
// are kept apart and are not counted.
long WorkingProblem::live_entries() const {
  long count = 0;
  for (int j = 1; j <= columns; j++) {
    if (!col_alive[j]) continue;
    for (const Entry& e : col_entries[j]) count += row_alive[e.index] != 0;
  }
  return count;
}

WorkingProblem load_current_model() {
  WorkingProblem p;
  allocate_or_die([&] {
    p.rows = Rows;
    p.columns = Columns;
    // Rows and columns are numbered from 1 as in the model, hence the extra slot 0 in each array.
    p.row_low.assign(Rows + 1, 0);
    p.row_up.assign(Rows + 1, 0);
    p.col_low.assign(Columns + 1, 0);
    p.col_up.assign(Columns + 1, 0);
    p.cost.assign(Columns + 1, 0);
    p.integer.assign(Columns + 1, FALSE);
    p.row_alive.assign(Rows + 1, TRUE);
    p.col_alive.assign(Columns + 1, TRUE);
    p.row_entries.assign(Rows + 1, {});
    p.col_entries.assign(Columns + 1, {});
    return 0;
  });
  p.row_alive[0] = FALSE;  // the objective is not a row of the problem
  p.col_alive[0] = FALSE;
  // A scaled model's row i (the objective's at 0) is stored times its
  // factor, right-hand side and range included; its columns, which carry
  // integer marks, have none (see only_rows_scaled).
  const Real* factor = Lp->scaling_active ? Lp->scale.data() : nullptr;
  // A row is stored as an upper limit and a range below it. With factor 2, a stored right-hand
  // side of 20 and range of 8 mean an upper limit of 10 and a lower limit of 10 - 4 = 6; a range
  // of 0 makes an equality.
  for (int i = 1; i <= Rows; i++) {
    const Real f = factor ? factor[i] : 1;
    const Real up = Orig_rh[i];
    const Real range = Orig_upbo[i];
    p.row_up[i] = up >= Infinite ? kUnbounded : up <= -Infinite ? -kUnbounded : own_value(up, f);
    // Without a finite upper limit there is nothing to subtract the range from, so the lower side
    // is left open too.
    p.row_low[i] = range >= Infinite || is_unbounded(p.row_up[i])
                       ? -kUnbounded
                       : p.row_up[i] - own_value(range, f);
  }
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    // Bounds are taken over without a factor, which is right only if the columns are unscaled.
    p.col_low[j] = Orig_lowbo[v] <= -Infinite ? -kUnbounded : Orig_lowbo[v];
    p.col_up[j] = Orig_upbo[v] >= Infinite ? kUnbounded : Orig_upbo[v];
    p.integer[j] = Must_be_int[v] ? TRUE : FALSE;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      const Real a = factor ? own_value(Mat[k].value, factor[i]) : Mat[k].value;
      if (i == 0)
        p.cost[j] += a;
      else
        p.col_entries[j].push_back(Entry{i, a});
    }
    // Compacting first means the row lists receive merged, nonzero values. As j increases, each
    // row list comes out sorted by column without a sort of its own.
    p.compact_column(j);
    for (const Entry& e : p.col_entries[j]) p.row_entries[e.index].push_back(Entry{j, e.value});
  }
  return p;
}

bool only_rows_scaled(const lp_model* lp) {
  if (!lp->scaling_active) return true;
  // Column factors follow the row factors, at rows + 1 to sum. The test is exact: any factor other
  // than 1 counts as column scaling.
  for (int v = lp->rows + 1; v <= lp->sum; v++)
    if (lp->scale[v] != 1) return false;
  return true;
}

namespace {

// The reduced model scaled as the user's is: each row (the objective too)
// with the factor of the user's row it came from, rounded to a power of 2,
// so that the cuts and the objective's step read its rows' own values
// exactly.
void scale_rows_as_user(lp_model* lp, const ReducedModel& reduced, const lp_model* user) {
  allocate_or_die([&] {
    // Column factors start at 1 and are never changed below, so the reduced model again has only
    // its rows scaled.
    lp->scale.assign(lp->sum_alloc + 1, 1);
    return 0;
  });
  for (int r = 0; r <= lp->rows; r++) {
    const Real f = power_of_two_near(user->scale[reduced.row_of[r]]);
    lp->scale[r] = f;
    // An infinite right-hand side or range marks a missing limit and must keep that exact value,
    // so only finite ones are multiplied.
    if (std::fabs(lp->orig_rh[r]) < lp->infinite) lp->orig_rh[r] *= f;
    if (r > 0 && lp->orig_upbo[r] < lp->infinite) lp->orig_upbo[r] *= f;
  }
  for (int k = 0; k < lp->non_zeros; k++) lp->mat[k].value *= lp->scale[lp->mat[k].row_nr];
  lp->scaling_active = TRUE;
  lp->cols_scaled = FALSE;
  lp->eta_ok = FALSE;
}

}  // namespace

ReducedModel build_reduced_model(const WorkingProblem& p, const lp_model* user) {
  ReducedModel reduced;
  // new_row maps old row numbers to new ones and row_of maps back. If row 2 of 4 is dead, row_of
  // is 0, 1, 3, 4 and new_row[3] is 2. A dead row keeps 0, which is also the objective's number,
  // so row_alive must be tested before new_row is used.
  std::vector<int> new_row(p.rows + 1, 0);
  reduced.row_of.push_back(0);
  for (int i = 1; i <= p.rows; i++)
    if (p.row_alive[i]) {
      new_row[i] = static_cast<int>(reduced.row_of.size());
      reduced.row_of.push_back(i);
    }
  reduced.column_of.push_back(0);
  for (int j = 1; j <= p.columns; j++)
    if (p.col_alive[j]) reduced.column_of.push_back(j);
  const int m = static_cast<int>(reduced.row_of.size()) - 1;
  const int n = static_cast<int>(reduced.column_of.size()) - 1;

  lp_model* lp = make_lp(m, n);
  reduced.lp = lp;
  lp->model_name = user->model_name;
  lp->verbose = user->verbose;
  lp->debug = user->debug;
  lp->show_inversions = user->show_inversions;
  lp->trace_pivots = user->trace_pivots;
  lp->perturb_bounds = user->perturb_bounds;
  lp->num_inv_limit = user->num_inv_limit;
  lp->random_branching = user->random_branching;
  lp->stop_at_value = user->stop_at_value;
  lp->stop_value = user->stop_value;
  lp->cutoff = user->cutoff;
  lp->maximise = user->maximise;
  lp->floor_first = user->floor_first;
  lp->infinite = user->infinite;
  lp->epsilon = user->epsilon;
  lp->epsb = user->epsb;
  lp->epsd = user->epsd;
  lp->epsel = user->epsel;
  lp->search = user->search;
  lp->heuristics = user->heuristics;
  // These two are switched off whatever the user's model says, unlike the settings copied around
  // them.
  lp->presolve = FALSE;
  lp->cuts = FALSE;
  lp->node_cuts = user->node_cuts;
  lp->row_negated[0] = user->row_negated[0];

  const Real inf = user->infinite;
  for (int r = 1; r <= m; r++) {
    const int i = reduced.row_of[r];
    // The working problem keeps rows in their stored sign, so the flag that tells of a negated row
    // has to move along with them.
    lp->row_negated[r] = user->row_negated[i];
    lp->orig_rh[r] = p.row_up[i];
    lp->orig_upbo[r] = is_unbounded(p.row_low[i]) ? inf : p.row_up[i] - p.row_low[i];
    lp->orig_lowbo[r] = 0;
  }
  // This count sizes the matrix, so its conditions must match those of the filling loop below; an
  // entry placed but not counted would be written past the end.
  long entries = 0;
  for (int c = 1; c <= n; c++) {
    const int j = reduced.column_of[c];
    entries += p.cost[j] != 0;
    for (const Entry& e : p.col_entries[j]) entries += p.row_alive[e.index] != 0;
  }
  allocate_or_die([&] {
    lp->non_zeros = static_cast<int>(entries);
    lp->mat_alloc = std::max<int>(1, lp->non_zeros);
    lp->mat.assign(lp->mat_alloc, mat_entry{0, 0});
    lp->col_no.assign(lp->mat_alloc + 1, 0);
    return 0;
  });
  int placed = 0;
  lp->col_end[0] = 0;
  for (int c = 1; c <= n; c++) {
    const int j = reduced.column_of[c];
    const int v = m + c;
    // The cost goes in first as row 0. Renumbering keeps the rows' order, so a column list sorted
    // by index stays sorted here.
    if (p.cost[j] != 0) lp->mat[placed++] = mat_entry{0, p.cost[j]};
    for (const Entry& e : p.col_entries[j])
      if (p.row_alive[e.index]) lp->mat[placed++] = mat_entry{new_row[e.index], e.value};
    // Column c occupies the places from col_end[c - 1] up to but not including col_end[c].
    lp->col_end[c] = placed;
    lp->orig_lowbo[v] = is_unbounded(p.col_low[j]) ? -inf : p.col_low[j];
    lp->orig_upbo[v] = is_unbounded(p.col_up[j]) ? inf : p.col_up[j];
    lp->must_be_int[v] = p.integer[j] ? TRUE : FALSE;
  }
  lp->row_end_ok = FALSE;
  // Scaling multiplies the stored values in place, so it has to wait until the matrix and
  // right-hand sides are filled.
  if (user->scaling_active) scale_rows_as_user(lp, reduced, user);
  if (user->has_names) {
    set_row_name(lp, 0, user->row_names[0].c_str());
    for (int r = 1; r <= m; r++) set_row_name(lp, r, user->row_names[reduced.row_of[r]].c_str());
    for (int c = 1; c <= n; c++)
      set_col_name(lp, c, user->col_names[reduced.column_of[c]].c_str());
  }
  return reduced;
}
