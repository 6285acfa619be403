// The recovery path's basis factor: a sparse LU factorisation of the basic
// columns, written into the eta file in product form.
//
// The rows whose slack is basic, and row 0, are closed from the start; the
// basic columns are eliminated over the open rows with Markowitz pivoting
// (the fewest entries in the pivot's row and column beside it) under a
// threshold: a pivot is at least kThreshold times the largest entry left in
// its column. Pivot k in row p of column q gives
//
//   L_k: the eta column of q's remaining entries, pivot p (the elimination);
//   U_k: the eta column, pivot value 1, of q's entries in the rows closed
//        before p (row p's entries divided by the pivot, and the entries in
//        row 0 and the rows of basic slacks).
//
// The file holds L_1 .. L_n, then U_n .. U_1, so B^-1 = U_1 .. U_n L_n .. L_1
// and ftran and btran apply it as any other file. Its size is that of the
// two triangular factors, where eliminating the columns one after another
// against the file built so far fills in the inverse of U as well, which on
// a large staircase or network model is almost dense.
//
// A column whose largest remaining entry is negligible beside its own
// entries (kCarefulPivotTolerance) leaves the basis, nonbasic at 0, and the
// slack of a row left open takes its place, so the factor is always
// complete.
#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

constexpr Real kThreshold = 0.01;
// Columns of the fewest entries looked at for the pivot of least cost
// (after a row or column singleton, which costs nothing).
constexpr int kSearchColumns = 4;

struct Entry {
  int row;
  Real value;
};

struct Factor {
  std::vector<std::vector<Entry>> active;  // [1..Columns] entries in open rows
  std::vector<std::vector<Entry>> upper;   // [1..Columns] entries in closed rows
  std::vector<std::vector<int>> row_cols;  // [1..Rows] columns with an entry there (may be stale)
  std::vector<int> row_count;              // [0..Rows] entries in open rows' active columns
  std::vector<char> row_open;              // [0..Rows]
  std::vector<int> position;               // [0..Rows] scatter of a column's rows, or -1
  std::vector<Real> largest;               // [1..Columns] largest original entry (row 0 aside)
  // Active columns in buckets by their count of entries: a doubly linked list each.
  std::vector<int> bucket_head, next, prev, count;
  std::vector<int> pivots_col, pivots_row;  // in order
  std::vector<int> singleton_rows;          // open rows whose count fell to 1
};

void bucket_insert(Factor& f, int j) {
  const int c = f.count[j];
  f.prev[j] = 0;
  f.next[j] = f.bucket_head[c];
  if (f.next[j] != 0) f.prev[f.next[j]] = j;
  f.bucket_head[c] = j;
}

void bucket_remove(Factor& f, int j) {
  const int c = f.count[j];
  if (f.prev[j] != 0)
    f.next[f.prev[j]] = f.next[j];
  else
    f.bucket_head[c] = f.next[j];
  if (f.next[j] != 0) f.prev[f.next[j]] = f.prev[j];
}

void set_count(Factor& f, int j, int c) {
  bucket_remove(f, j);
  f.count[j] = c;
  bucket_insert(f, j);
}

Real column_max(const std::vector<Entry>& col) {
  Real m = 0;
  for (const Entry& e : col) m = std::max(m, std::fabs(e.value));
  return m;
}

// The basic columns in the active structure, their entries in closed rows
// in the upper one.
void load_basis(Factor& f, std::vector<int>& columns) {
  f.active.assign(Columns + 1, {});
  f.upper.assign(Columns + 1, {});
  f.row_cols.assign(Rows + 1, {});
  f.row_count.assign(Rows + 1, 0);
  f.row_open.assign(Rows + 1, 1);
  f.position.assign(Rows + 1, -1);
  f.largest.assign(Columns + 1, 0);
  f.row_open[0] = 0;
  for (int r = 1; r <= Rows; r++)
    if (Bas[r] <= Rows) f.row_open[Bas[r]] = 0;
  std::vector<char> loaded(Columns + 1, 0);
  std::vector<Real> value(Rows + 1, 0);
  std::vector<int> rows;
  for (int r = 1; r <= Rows; r++) {
    if (Bas[r] <= Rows) continue;
    const int j = Bas[r] - Rows;
    if (loaded[j]) continue;
    loaded[j] = 1;
    columns.push_back(j);
    // The column as setpivcol forms it: a row stored twice keeps its last
    // value, and row 0 holds the objective entry less Extrad.
    rows.clear();
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0 && f.position[i] < 0) {
        f.position[i] = 0;
        rows.push_back(i);
      }
      value[i] = Mat[k].value;
    }
    value[0] -= Extrad;
    rows.push_back(0);
    for (int i : rows) {
      const Real a = value[i];
      value[i] = 0;
      f.position[i] = -1;
      if (i != 0) f.largest[j] = std::max(f.largest[j], std::fabs(a));
      if (a == 0) continue;
      if (f.row_open[i]) {
        f.active[j].push_back({i, a});
        f.row_cols[i].push_back(j);
        f.row_count[i]++;
      } else {
        f.upper[j].push_back({i, a});
      }
    }
  }
  std::sort(columns.begin(), columns.end());
}

struct Choice {
  int row = 0, col = 0;
};

// Among column j's entries within the threshold, the row of least count
// (the larger magnitude breaks ties); its cost (row count - 1)(column count - 1).
long best_in_column(const Factor& f, int j, int* row) {
  const std::vector<Entry>& col = f.active[j];
  const Real limit = kThreshold * column_max(col);
  long best = -1;
  Real best_magnitude = 0;
  for (const Entry& e : col) {
    const Real m = std::fabs(e.value);
    if (m < limit || m == 0) continue;
    const long cost = static_cast<long>(f.row_count[e.row] - 1) * (f.count[j] - 1);
    if (best < 0 || cost < best || (cost == best && m > best_magnitude)) {
      best = cost;
      best_magnitude = m;
      *row = e.row;
    }
  }
  return best;
}

// A row singleton's column, when its entry there passes the threshold.
bool row_singleton_pivot(Factor& f, Choice* choice) {
  while (!f.singleton_rows.empty()) {
    const int r = f.singleton_rows.back();
    f.singleton_rows.pop_back();
    if (!f.row_open[r] || f.row_count[r] != 1) continue;
    for (int j : f.row_cols[r]) {
      if (f.count[j] < 0) continue;  // placed or left out
      const std::vector<Entry>& col = f.active[j];
      Real a = 0;
      for (const Entry& e : col)
        if (e.row == r) a = e.value;
      if (a == 0) continue;  // a stale pattern entry
      if (std::fabs(a) >= kThreshold * column_max(col)) {
        choice->row = r;
        choice->col = j;
        return true;
      }
      break;
    }
  }
  return false;
}

// The pivot of least cost among the first kSearchColumns columns of the
// fewest entries. A column met on the way whose entries are all negligible
// comes back alone, with row 0, to leave the basis; col 0: no column is left.
Choice choose_pivot(Factor& f) {
  Choice choice;
  if (row_singleton_pivot(f, &choice)) return choice;
  long best = -1;
  int searched = 0;
  for (int c = 1; c <= Rows && searched < kSearchColumns; c++) {
    for (int j = f.bucket_head[c]; j != 0 && searched < kSearchColumns; j = f.next[j]) {
      searched++;
      if (column_max(f.active[j]) <= kCarefulPivotTolerance * f.largest[j]) return Choice{0, j};
      int r = 0;
      const long cost = best_in_column(f, j, &r);
      if (cost >= 0 && (best < 0 || cost < best)) {
        best = cost;
        choice.row = r;
        choice.col = j;
      }
      if (best == 0) return choice;
    }
  }
  return choice;
}

void note_row_count(Factor& f, int r) {
  if (f.row_count[r] == 1) f.singleton_rows.push_back(r);
}

// Column j leaves the active structure (placed or left out).
void retire_column(Factor& f, int j) {
  bucket_remove(f, j);
  f.count[j] = -1;
  for (const Entry& e : f.active[j]) {
    f.row_count[e.row]--;
    note_row_count(f, e.row);
  }
}

// Eliminates row p with column q's pivot from every other active column.
void eliminate(Factor& f, int p, int q) {
  std::vector<Entry>& pivot_col = f.active[q];
  Real pivot = 0;
  for (const Entry& e : pivot_col)
    if (e.row == p) pivot = e.value;
  retire_column(f, q);
  f.row_open[p] = 0;
  for (const Entry& e : pivot_col) f.position[e.row] = -2;  // rows of q, for the fill test
  std::vector<int>& cols = f.row_cols[p];
  for (int j : cols) {
    if (f.count[j] < 0) continue;
    std::vector<Entry>& col = f.active[j];
    int at = -1;
    for (int k = 0; k < static_cast<int>(col.size()); k++) {
      if (col[k].row == p) {
        at = k;
        break;
      }
    }
    if (at < 0) continue;  // stale
    const Real u = col[at].value / pivot;
    f.upper[j].push_back({p, u});
    col[at] = col.back();
    col.pop_back();
    // column j -= u * column q over the open rows
    for (int k = 0; k < static_cast<int>(col.size()); k++)
      if (f.position[col[k].row] == -2) f.position[col[k].row] = k;
    for (const Entry& e : pivot_col) {
      if (e.row == p) continue;
      const int k = f.position[e.row];
      if (k >= 0) {
        col[k].value -= u * e.value;
      } else {
        col.push_back({e.row, -u * e.value});
        f.row_cols[e.row].push_back(j);
        f.row_count[e.row]++;
      }
    }
    for (const Entry& e : pivot_col) f.position[e.row] = -2;
    set_count(f, j, static_cast<int>(col.size()));
  }
  for (const Entry& e : pivot_col) f.position[e.row] = -1;
  cols.clear();
  cols.shrink_to_fit();
}

void ensure_room(int entries) {
  while (Eta_alloc - Eta_col_end[Eta_size] < entries + 2) resize_eta();
}

// Appends an eta column: the given entries times scale, then the pivot.
void append_eta(const std::vector<Entry>& entries, int skip_row, Real scale, int pivot_row,
                Real pivot_value) {
  ensure_room(static_cast<int>(entries.size()));
  int k = Eta_col_end[Eta_size];
  for (const Entry& e : entries) {
    if (e.row == skip_row || e.value == 0) continue;
    Eta_row_nr[k] = e.row;
    Eta_value[k++] = e.value * scale;
  }
  Eta_row_nr[k] = pivot_row;
  Eta_value[k++] = pivot_value;
  Eta_size++;
  Eta_col_end[Eta_size] = k;
}

}  // namespace

void build_careful_factor() {
  Factor f;
  std::vector<int> columns;
  load_basis(f, columns);
  const int n = static_cast<int>(columns.size());
  f.bucket_head.assign(Rows + 2, 0);
  f.next.assign(Columns + 1, 0);
  f.prev.assign(Columns + 1, 0);
  f.count.assign(Columns + 1, -1);
  for (int q = n - 1; q >= 0; q--) {  // lower indices first within a bucket
    const int j = columns[q];
    f.count[j] = static_cast<int>(f.active[j].size());
    bucket_insert(f, j);
  }
  for (int r = 1; r <= Rows; r++)
    if (f.row_open[r]) note_row_count(f, r);

  Eta_size = 0;
  for (int left = n; left > 0; left--) {
    if (f.bucket_head[0] != 0) {  // nothing left in the open rows
      retire_column(f, f.bucket_head[0]);
      continue;
    }
    const Choice c = choose_pivot(f);
    if (c.col == 0) break;
    if (c.row == 0) {
      retire_column(f, c.col);
      continue;
    }
    const std::vector<Entry>& col = f.active[c.col];
    Real pivot = 0;
    for (const Entry& e : col)
      if (e.row == c.row) pivot = e.value;
    append_eta(col, c.row, -1 / pivot, c.row, 1 / pivot);
    f.pivots_col.push_back(c.col);
    f.pivots_row.push_back(c.row);
    eliminate(f, c.row, c.col);
  }
  for (int k = static_cast<int>(f.pivots_col.size()) - 1; k >= 0; k--)
    append_eta(f.upper[f.pivots_col[k]], -1, -1, f.pivots_row[k], 1);

  // The basis the factor is of (every slack in its own row unless a column
  // took the row), and its values.
  for (int r = 1; r <= Rows; r++) Bas[r] = r;
  for (std::size_t k = 0; k < f.pivots_col.size(); k++)
    Bas[f.pivots_row[k]] = Rows + f.pivots_col[k];
  for (int v = 1; v <= Sum; v++) Basis[v] = FALSE;
  for (int r = 1; r <= Rows; r++) Basis[Bas[r]] = TRUE;
  for (int v = 1; v <= Sum; v++)
    if (Basis[v]) Lower[v] = TRUE;
  for (int r = 0; r <= Rows; r++) Rhs[r] = Rh[r];
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (Lower[v] || Basis[v]) continue;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) Rhs[Mat[k].row_nr] -= Upbo[v] * Mat[k].value;
  }
  for (int r = 1; r <= Rows; r++)
    if (!Lower[r] && !Basis[r]) Rhs[r] -= Upbo[r];
  careful_ftran(Rhs);
}
