// The four selection rules of the bounded revised simplex method.
//
// Prices: y = e_0^T B^-1 (btran of the unit row 0); the reduced cost of a
// nonbasic column j is d_j = y a_j over its stored entries (the objective
// coefficient in row 0 included), that of the slack of row r is y_r. A
// nonbasic variable at its upper bound (Lower FALSE) can only decrease, so
// its reduced cost counts with the opposite sign. Variables with an upper
// bound of 0 are fixed and never enter.
//
// Primal phase: colprim takes the most negative signed reduced cost below
// -Epsd (Dantzig's rule, lowest number on ties); rowprim takes the smallest
// ratio over the rows (lowest row on ties), or flips a bounded entering
// variable that no row limits, or reports unboundedness.
// Dual phase: rowdual takes the most violated basic variable (a nonzero
// basic variable fixed at zero at once); coldual takes the smallest ratio
// |d_v / alpha_v| over the eligible variables of the leaving row, ties going
// to the larger |alpha| and then to the lowest number. During the dual phase
// every column's objective coefficient is lowered by Extrad.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "matrix_copies.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// cost_row[Rows + j] := y a_j for every nonbasic column j that may enter,
// y being cost_row[0..Rows]; the other columns keep 0.
void price_columns(Real* cost_row) {
  if (matrix_copies_current()) {
    multiply_nonbasic(cost_row, cost_row + Rows, true, ProductStore::primal_prices);
    return;
  }
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (Basis[v] || Upbo[v] <= 0) continue;
    Real d = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) d += cost_row[Mat[k].row_nr] * Mat[k].value;
    cost_row[v] = d;
  }
}

}  // namespace

short colprim(int* colnr, short bound_flip, Real* cost_row) {
  *colnr = 0;
  Real best = -Epsd;
  const auto consider = [&](int v) {
    if (Basis[v] || Upbo[v] <= 0) return;
    const Real d = Lower[v] ? cost_row[v] : -cost_row[v];
    if (d < best) {
      best = d;
      *colnr = v;
    }
  };
  if (!bound_flip) {
    std::memset(cost_row + 1, 0, sizeof(Real) * Sum);  // +0 by its bits
    cost_row[0] = 1;
    btran(cost_row);
    price_columns(cost_row);
    // Rounding and choosing in one pass: each entry is rounded before it
    // is looked at, and the warnings come in index order as before.
    const Real tol = Epsd;
    for (int v = 1; v <= Sum; v++) {
      round_in_place(cost_row[v], tol);
      consider(v);
    }
  } else {
    for (int v = 1; v <= Sum; v++) consider(v);
  }
  if (Lp->trace_pivots) {
    if (*colnr > 0)
      std::fprintf(stderr, "col_prim:%7d, reduced cost: % 18.10f\n", *colnr,
                   static_cast<double>(best));
    else
      std::fprintf(stderr, "col_prim: no negative reduced costs found, optimality!\n");
  }
  if (*colnr == 0) {
    Doiter = FALSE;
    DoInvert = FALSE;
    Status = STAT_OPTIMUM;
  }
  return *colnr > 0;
}

namespace {

// One pass of the primal ratio test; entries below `reject` in magnitude
// count as zero. Returns the chosen row (0: none) and its ratio in theta.
int primal_ratio_pass(const Real* pcol, Real reject, Real* theta) {
  int row_nr = 0;
  for (int i = 1; i <= Rows; i++) {
    Real p = pcol[i];
    if (std::fabs(p) < reject) p = 0;
    if (p == 0) continue;
    const Real up = Upbo[Bas[i]];
    Real q;
    if (p > 0)
      q = Rhs[i] / p;
    else if (up < Infinite)
      q = (Rhs[i] - up) / p;
    else
      q = 2 * Infinite;
    q = round_to_zero(q, Epsel);
    if (q < *theta) {
      *theta = q;
      row_nr = i;
    }
  }
  return row_nr;
}

}  // namespace

short rowprim(int colnr, int* row_nr, Real* theta, Real* pcol) {
  *theta = Infinite;
  *row_nr = primal_ratio_pass(pcol, TREJ, theta);
  if (*row_nr == 0) *row_nr = primal_ratio_pass(pcol, 0, theta);

  if (*theta < 0) {
    std::fprintf(stderr, "Warning: Numerical instability, qout = %f\n",
                 static_cast<double>(*theta));
    std::fprintf(stderr, "pcol[%d] = % 18.10f, rhs[%d] = % 18.8f , upbo = % f\n", *row_nr,
                 static_cast<double>(pcol[*row_nr]), *row_nr, static_cast<double>(Rhs[*row_nr]),
                 static_cast<double>(Upbo[Bas[*row_nr]]));
  }

  if (*row_nr == 0) {
    if (Upbo[colnr] == Infinite) {
      Doiter = FALSE;
      DoInvert = FALSE;
      Status = STAT_UNBOUNDED;
    } else {
      int i = 1;
      while (i <= Rows && pcol[i] >= 0) i++;
      if (i <= Rows) {
        *row_nr = i;  // a bound flip; the row only holds the condensed column
      } else {
        // No row sees the column: it moves straight to its other bound.
        // (Toggled rather than set: a variable chosen at its upper bound
        // moves down to 0, it must not be left flagged at the upper bound.)
        Lower[colnr] = !Lower[colnr];
        Rhs[0] -= Upbo[colnr] * pcol[0];
        Doiter = FALSE;
        DoInvert = FALSE;
      }
    }
  }
  if (*row_nr > 0) Doiter = TRUE;
  if (Lp->trace_pivots)
    std::fprintf(stderr, "row_prim:%7d, pivot element:% 18.10f\n", *row_nr,
                 static_cast<double>(pcol[*row_nr]));
  return *row_nr > 0;
}

short rowdual(int* row_nr) {
  *row_nr = 0;
  Real best = -Epsb;
  for (int i = 1; i <= Rows; i++) {
    const Real u = Upbo[Bas[i]];
    const Real x = Rhs[i];
    if (u == 0 && x != 0) {
      *row_nr = i;
      break;
    }
    const Real g = std::min(x, u - x);
    if (g < best) {
      best = g;
      *row_nr = i;
    }
  }
  if (Lp->trace_pivots) {
    if (*row_nr > 0) {
      std::fprintf(stderr, "row_dual:%7d, rhs of selected row:           % 18.10f\n", *row_nr,
                   static_cast<double>(Rhs[*row_nr]));
      if (Upbo[Bas[*row_nr]] < Infinite)
        std::fprintf(stderr, "               upper bound of basis variable:    % 18.10f\n",
                     static_cast<double>(Upbo[Bas[*row_nr]]));
    } else {
      std::fprintf(stderr, "row_dual: no infeasibilities found\n");
    }
  }
  return *row_nr > 0;
}

namespace {

// The dual ratio test's choice so far: the smallest ratio |d_v / alpha_v|
// over the eligible variables, ties to the larger |alpha|, then to the
// lower number (variables are offered in increasing order).
struct DualChoice {
  Real g;  // -1 when the leaving variable goes down to its upper bound
  int colnr = 0;
  Real best_ratio = Infinite;
  Real best_pivot = 0;

  // Variable v, known nonbasic, with its rounded entries.
  void offer_nonbasic(int v, const Real& p, const Real& d) {
    if (is_zero(p) || Upbo[v] <= 0) return;  // h would be 0
    const Real s = Lower[v] ? 1 : -1;
    const Real h = s * g * p;
    if (!(h < 0)) return;
    const Real q = -s * d / h;
    if (q < best_ratio || (q == best_ratio && std::fabs(h) > std::fabs(best_pivot))) {
      best_ratio = q;
      best_pivot = h;
      colnr = v;
    }
  }
  void offer(int v, const Real* pivot_row, const Real* cost_row) {
    if (!Basis[v]) offer_nonbasic(v, pivot_row[v], cost_row[v]);
  }
};

// The variables whose pivot-row entry the last pricing left nonzero, in
// increasing order. After a bound flip the dual ratio test runs again on
// the same, untouched row, and only these entries can be candidates.
struct PivotRowNonzeros {
  const lp_model* lp = nullptr;
  const Real* row = nullptr;  // the row they describe; null: none recorded
  int sum = 0;
  std::vector<int> at;
  int count = 0;

  void start(Real* pivot_row) {
    if (at.size() < static_cast<std::size_t>(Sum) + 1) resize_or_die(at, Sum + 1);
    lp = Lp;
    row = pivot_row;
    sum = Sum;
    count = 0;
  }
  void note(int v, const Real& p) {
    if (!is_zero(p)) at[count++] = v;
  }
  bool describe(const Real* pivot_row) const {
    return row != nullptr && row == pivot_row && lp == Lp && sum == Sum;
  }
};
PivotRowNonzeros pivot_nonzeros;

// Rounds entries first..last of both rows, entry by entry.
void round_dual_rows(Real* pivot_row, Real* cost_row, int first, int last) {
  const Real pivot_tol = Epsel, cost_tol = Epsd;
  for (int v = first; v <= last; v++) {
    round_in_place(pivot_row[v], pivot_tol);
    round_in_place(cost_row[v], cost_tol);
  }
}

// Row row_nr of B^-1 times every nonbasic column, and the reduced costs
// of the shifted objective, both rounded. Where the matrix copies serve,
// each variable is offered to `choice` as soon as its entries are final
// (in increasing order, as the separate pass would), and TRUE is returned;
// otherwise the caller makes its choice in a pass of its own.
bool price_dual_rows(int row_nr, Real* pivot_row, Real* cost_row, DualChoice* choice) {
  std::memset(pivot_row, 0, sizeof(Real) * (Rows + 1));  // +0 by its bits
  std::memset(cost_row, 0, sizeof(Real) * (Rows + 1));
  cost_row[0] = 1;
  pivot_row[row_nr] = 1;
  btran_pair(pivot_row, cost_row);
  if (matrix_copies_current()) {
    // The products go to scratch arrays first: the entries of basic
    // columns keep what they held, as the column loop below leaves them.
    Real* d = matrix_copy_scratch(0);
    Real* a = matrix_copy_scratch(1);
    multiply_nonbasic_pair(cost_row, d, pivot_row, a, ProductStore::dual_prices);
    const Real shift = Extrad * cost_row[0];  // before row 0 is rounded
    const Real pivot_tol = Epsel, cost_tol = Epsd;
    PivotRowNonzeros& nz = pivot_nonzeros;
    nz.start(pivot_row);
    round_in_place(pivot_row[0], pivot_tol);
    round_in_place(cost_row[0], cost_tol);
    for (int v = 1; v <= Rows; v++) {
      round_in_place(pivot_row[v], pivot_tol);
      round_in_place(cost_row[v], cost_tol);
      nz.note(v, pivot_row[v]);
      choice->offer(v, pivot_row, cost_row);
    }
    // Copying in, rounding and clearing the scratch in one pass, each
    // entry rounded as the loop below would (pivot row first). A +0
    // product rounds to +0 whatever the tolerance, and is no candidate.
    // (The scratch entries of basic columns are +0 already.)
    for (int j = 1; j <= Columns; j++) {
      const int v = Rows + j;
      if (!Basis[v]) {
        if (is_plus_zero(a[j])) {
          set_plus_zero(pivot_row[v]);
          cost_row[v] = round_to_zero(d[j] - shift, cost_tol);
        } else {
          pivot_row[v] = round_to_zero(a[j], pivot_tol);
          cost_row[v] = round_to_zero(d[j] - shift, cost_tol);
          nz.note(v, pivot_row[v]);
          choice->offer_nonbasic(v, pivot_row[v], cost_row[v]);
          set_plus_zero(a[j]);
        }
        set_plus_zero(d[j]);
      } else {
        round_in_place(pivot_row[v], pivot_tol);
        round_in_place(cost_row[v], cost_tol);
        nz.note(v, pivot_row[v]);
      }
    }
    return true;
  }
  pivot_nonzeros.row = nullptr;
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (Basis[v]) continue;
    Real d = 0, a = 0;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      d += cost_row[Mat[k].row_nr] * Mat[k].value;
      a += pivot_row[Mat[k].row_nr] * Mat[k].value;
    }
    cost_row[v] = d - Extrad * cost_row[0];
    pivot_row[v] = a;
  }
  round_dual_rows(pivot_row, cost_row, 0, Sum);
  return false;
}

}  // namespace

short coldual(int row_nr, int* colnr, short bound_flip, Real* pivot_row, Real* cost_row) {
  Doiter = FALSE;
  DualChoice choice;
  choice.g = Rhs[row_nr] > Upbo[Bas[row_nr]] ? -1 : 1;
  const bool chosen = !bound_flip && price_dual_rows(row_nr, pivot_row, cost_row, &choice);
  if (!chosen && pivot_nonzeros.describe(pivot_row)) {
    const PivotRowNonzeros& nz = pivot_nonzeros;
    for (int n = 0; n < nz.count; n++) choice.offer(nz.at[n], pivot_row, cost_row);
  } else if (!chosen) {
    for (int v = 1; v <= Sum; v++) choice.offer(v, pivot_row, cost_row);
  }
  *colnr = choice.colnr;
  if (Lp->trace_pivots)
    std::fprintf(stderr, "col_dual:%7d, pivot element:  % 18.10f\n", *colnr,
                 static_cast<double>(pivot_row[*colnr]));
  if (*colnr > 0) Doiter = TRUE;
  return *colnr > 0;
}
