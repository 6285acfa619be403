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
    if (Basis[v] || Upbo[v] <= 0) return false;
    const Real d = Lower[v] ? cost_row[v] : -cost_row[v];
    if (d < best) {
      best = d;
      *colnr = v;
      return true;
    }
    return false;
  };
  if (!bound_flip) {
    std::memset(cost_row + 1, 0, sizeof(Real) * Sum);  // +0 by its bits
    cost_row[0] = 1;
    btran(cost_row);
    price_columns(cost_row);
  }
  // Rounding (new prices only) and choosing in one pass: each entry is
  // rounded before it is looked at, and the warnings come in index order.
  const Real tol = Epsd;
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  // Most entries are decided on their bits: kept as they are by the
  // rounding, and not below best with the sign the variable's bound gives.
  const KeptByRounding kept(tol);
  const bool rounding = !bound_flip;
  const bool use_bits = bound_flip || kept.usable();
  NotBelow not_below(use_bits ? best : Real(0));
  for (int v = 1; v <= Sum; v++) {
    std::uint64_t m;
    std::uint16_t se;
    real_bits(cost_row[v], &m, &se);
    if (not_below.bits(m, se, !Lower[v]) & (!rounding | kept.bits(m, se))) continue;
    if (rounding) round_in_place(cost_row[v], tol);
    if (consider(v)) not_below = NotBelow(use_bits ? best : Real(0));
  }
#else
  for (int v = 1; v <= Sum; v++) {
    if (!bound_flip) round_in_place(cost_row[v], tol);
    consider(v);
  }
#endif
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
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  bool g_negative = false;
  QuotientFloor floor;  // above best_ratio

  void start(Real g_value) {
    g = g_value;
    g_negative = g < 0;
    floor.above(best_ratio);
  }
#else
  void start(Real g_value) { g = g_value; }
#endif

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
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
      floor.above(best_ratio);
#endif
    }
  }
  // The same, most offers decided on the bits. With p normal, h = +-p
  // exactly, its sign read from the bits; a candidate (h < 0) with d
  // normal and q = -s d / h > 0 has |q| = |d| / |p| rounded, so the
  // quotient floor tells when q is above best_ratio and can neither win
  // nor tie.
  void offer_fast(int v, const Real& p, const Real& d) {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
    std::uint64_t mp;
    std::uint16_t sep;
    real_bits(p, &mp, &sep);
    if ((mp | (sep & 0x7fff)) == 0) return;  // is_zero(p)
    if (is_normal_bits(mp, sep)) {
      const bool lower = Lower[v] != 0;
      if (!negative_scaled(sep, lower, g_negative)) return;
      std::uint64_t md;
      std::uint16_t sed;
      real_bits(d, &md, &sed);
      if (is_normal_bits(md, sed) && ((sed >> 15) != 0) != lower && floor.reached(md, sed, mp, sep))
        return;
    }
#endif
    offer_nonbasic(v, p, d);
  }
  void offer(int v, const Real* pivot_row, const Real* cost_row) {
    if (!Basis[v]) offer_fast(v, pivot_row[v], cost_row[v]);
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

// The columns' part of price_dual_rows on the matrix copies: d and a are
// the products, in scratch arrays or (kInPlace) in the rows' own entries,
// d = cost_row + Rows and a = pivot_row + Rows. Copying in, rounding and
// clearing the scratch in one pass, each entry rounded as round_dual_rows
// would (pivot row first), and each variable offered once its entries are
// final, in increasing order. A +0 product rounds to +0 whatever the
// tolerance, and is no candidate. (The scratch entries of basic columns
// are +0 already; in place, the products of basic columns are not written.)
template <bool kInPlace>
void price_dual_columns(Real* pivot_row, Real* cost_row, Real* a, Real* d, const Real& shift,
                        DualChoice* choice) {
  const Real pivot_tol = Epsel, cost_tol = Epsd, two_cost_tol = 2 * cost_tol;
  const KeptByRounding pivot_kept(pivot_tol), cost_kept(cost_tol);
  PivotRowNonzeros& nz = pivot_nonzeros;
  // d - shift is +0 when d has shift's bits, shift finite in a canonical
  // encoding (x - x), and +0 rounds to +0. Pivot entries the rounding
  // keeps silently are copied by their bits.
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  std::uint64_t shift_m;
  std::uint16_t shift_se;
  real_bits(shift, &shift_m, &shift_se);
  const bool shift_plain = is_normal_bits(shift_m, shift_se) ||
                           ((shift_se & 0x7fff) == 0 && (shift_m >> 63) == 0);
#else
  const bool shift_plain = false;
#endif
  // With a shift of +0 (no shift, the common case), d - shift is d itself
  // for +0 and normal values, and those the rounding keeps are copied too.
  const bool no_shift = is_plus_zero(shift);
  const auto price_cost = [&](int v, int j) {
    if (no_shift && cost_kept(d[j])) {
      if (!kInPlace) std::memcpy(&cost_row[v], &d[j], sizeof(Real));
    } else if (shift_plain && same_bits(d[j], shift)) {
      set_plus_zero(cost_row[v]);
    } else {
      // |t| >= 2 tol is round_to_zero's own first test.
      const Real t = d[j] - shift;
      cost_row[v] = std::fabs(t) >= two_cost_tol ? t : round_to_zero(t, cost_tol);
    }
  };
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    if (!Basis[v]) {
      if (is_plus_zero(a[j])) {
        if (!kInPlace) set_plus_zero(pivot_row[v]);
        price_cost(v, j);
      } else {
        if (!pivot_kept(a[j]))
          pivot_row[v] = round_to_zero(a[j], pivot_tol);
        else if (!kInPlace)
          std::memcpy(&pivot_row[v], &a[j], sizeof(Real));
        price_cost(v, j);
        nz.note(v, pivot_row[v]);
        choice->offer_fast(v, pivot_row[v], cost_row[v]);
        if (!kInPlace) set_plus_zero(a[j]);
      }
      if (!kInPlace) set_plus_zero(d[j]);
    } else {
      if (!pivot_kept(pivot_row[v])) round_in_place(pivot_row[v], pivot_tol);
      if (!cost_kept(cost_row[v])) round_in_place(cost_row[v], cost_tol);
      nz.note(v, pivot_row[v]);
    }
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
    // The entries of basic columns keep what they held, as the column loop
    // below leaves them: a walk over the columns writes only the nonbasic
    // ones, so it writes straight into the rows; a walk over the rows
    // takes scratch arrays.
    Real* d = cost_row + Rows;
    Real* a = pivot_row + Rows;
    const bool in_place = multiply_nonbasic_pair_by_columns(cost_row, d, pivot_row, a,
                                                            ProductStore::dual_prices);
    if (!in_place) {
      d = matrix_copy_scratch(0);
      a = matrix_copy_scratch(1);
      multiply_nonbasic_pair(cost_row, d, pivot_row, a, ProductStore::dual_prices);
    }
    const Real shift = Extrad * cost_row[0];  // before row 0 is rounded
    const Real pivot_tol = Epsel, cost_tol = Epsd;
    PivotRowNonzeros& nz = pivot_nonzeros;
    nz.start(pivot_row);
    round_in_place(pivot_row[0], pivot_tol);
    round_in_place(cost_row[0], cost_tol);
    // Entries the rounding keeps silently are left alone on their bits.
    const KeptByRounding pivot_kept(pivot_tol), cost_kept(cost_tol);
    for (int v = 1; v <= Rows; v++) {
      if (!pivot_kept(pivot_row[v])) round_in_place(pivot_row[v], pivot_tol);
      if (!cost_kept(cost_row[v])) round_in_place(cost_row[v], cost_tol);
      nz.note(v, pivot_row[v]);
      choice->offer(v, pivot_row, cost_row);
    }
    if (in_place)
      price_dual_columns<true>(pivot_row, cost_row, a, d, shift, choice);
    else
      price_dual_columns<false>(pivot_row, cost_row, a, d, shift, choice);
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
  choice.start(Rhs[row_nr] > Upbo[Bas[row_nr]] ? -1 : 1);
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
