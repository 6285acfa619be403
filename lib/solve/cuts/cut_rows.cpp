// Many rows of a record taken out at once: what del_constraint does for one
// row, in one pass over the matrix and the variable arrays, for the cut
// rounds that drop dozens of cut rows at a time (one del_constraint per row
// compacts the whole matrix each time).
#include <utility>
#include <vector>

#include "cuts.h"
#include "model_internal.h"

void delete_rows(lp_model* lp, const std::vector<char>& drop) {
  const int rows = lp->rows;
  // new_index[i]: row i's number afterwards (0 when it goes); variables
  // past the rows move down by the rows dropped.
  std::vector<int> new_index(rows + 1, 0);
  int kept = 0;
  for (int i = 1; i <= rows; i++)
    if (!(i < static_cast<int>(drop.size()) && drop[i])) new_index[i] = ++kept;
  const int gone = rows - kept;
  if (gone == 0) return;
  auto variable = [&](int v) { return v <= rows ? new_index[v] : v - gone; };
  // A dropped row whose logical is basic takes it along: the logical goes
  // to the row's own position first.
  for (int r = 1; r <= rows; r++) {
    if (new_index[r] != 0 || !lp->basis[r]) continue;
    for (int p = 1; p <= rows; p++)
      if (lp->bas[p] == r) {
        std::swap(lp->bas[p], lp->bas[r]);
        break;
      }
  }
  int out = 0, in = 0;
  for (int j = 1; j <= lp->columns; j++) {
    for (; in < lp->col_end[j]; in++) {
      mat_entry e = lp->mat[in];
      if (e.row_nr != 0) {
        if (new_index[e.row_nr] == 0) continue;
        e.row_nr = new_index[e.row_nr];
      }
      lp->mat[out++] = e;
    }
    lp->col_end[j] = out;
  }
  lp->non_zeros = out;
  // Basis positions: a dropped row's position goes (as del_constraint
  // drops position r with row r), the others close up.
  int position = 0;
  for (int p = 1; p <= rows; p++) {
    if (new_index[p] == 0) continue;
    ++position;
    lp->bas[position] = variable(lp->bas[p]);
    lp->orig_rh[position] = lp->orig_rh[p];
    lp->row_negated[position] = lp->row_negated[p];
    if (lp->has_names) lp->row_names[position] = lp->row_names[p];
  }
  int w = 0;
  for (int v = 1; v <= lp->sum; v++) {
    if (v <= rows && new_index[v] == 0) continue;
    ++w;
    lp->lower[w] = lp->lower[v];
    lp->basis[w] = lp->basis[v];
    lp->orig_upbo[w] = lp->orig_upbo[v];
    lp->orig_lowbo[w] = lp->orig_lowbo[v];
    lp->must_be_int[w] = lp->must_be_int[v];
    if (lp->scaling_active) lp->scale[w] = lp->scale[v];
  }
  lp->rows -= gone;
  lp->sum -= gone;
  lp->row_end_ok = FALSE;
  if (is_current(lp)) set_globals(lp);
  lp->eta_ok = FALSE;
  lp->basis_ok = FALSE;
}
