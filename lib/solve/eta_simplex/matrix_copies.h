// Compact copies of the constraint matrix for the products y A of the
// pricing steps: one row by row, one column by column. Not part of the
// installed interface.
//
// Pricing needs d_j = sum_i y_i a_ij for the nonbasic columns, summed over
// column j's stored entries in storage order. The column copy does exactly
// that with denser arrays (values held as double when every value is one
// exactly, which loses nothing). When every column stores its entries by
// nondecreasing row, accumulating row by row (row 0, the objective, first)
// adds the same terms to each d_j in the same order, so the sums agree bit
// for bit; a row whose y_i is zero adds only zero terms, which change no sum
// (0 + 0 is +0 as well), so it is skipped. That skip is exact only when
// every stored value is finite (0 * inf is not zero), so the row copy is
// not used for a matrix with an infinite or NaN entry or with a column out
// of row order. The row walk pays off where y is mostly zero; each product
// takes whichever walk touches fewer entries.
#ifndef TABMODEL_MATRIX_COPIES_H
#define TABMODEL_MATRIX_COPIES_H

#include "tabmodel.h"

// Rebuilds both copies of lp's matrix (Isvalid calls it once per solve).
void build_matrix_copies(const lp_model* lp);

// TRUE when the copies mirror the current model's matrix.
bool matrix_copies_current();

// Counts the rebuilds: what is derived from the matrix once per solve stays
// valid while this number does not change.
long matrix_copies_generation();

// The earlier products a call may reuse. A caller that prices one vector
// after another, each differing from the last in a few rows, names its own
// store: a column none of whose rows changed bit for bit since its product
// was last taken from that store's vector, with the same matrix copies,
// adds the same terms in the same order, so its stored sum is copied. Only
// one caller may use each store; every other call passes none.
enum class ProductStore { none, primal_prices, dual_prices };

// acc[j] := y a_j (y indexed 0..Rows, acc by column 1..Columns) for every
// column j with Basis[Rows + j] FALSE and, if skip_fixed, Upbo[Rows + j] > 0.
// acc must be +0 everywhere on entry; every other column's entry is left +0
// (or, through the row walk, set back to +0).
void multiply_nonbasic(const Real* y, Real* acc, bool skip_fixed,
                       ProductStore store = ProductStore::none);

// multiply_nonbasic(y1, acc1, false, store1) and multiply_nonbasic(y2, acc2,
// false), the two products taken in one walk over the matrix where both
// would walk it column by column.
void multiply_nonbasic_pair(const Real* y1, Real* acc1, const Real* y2, Real* acc2,
                            ProductStore store1 = ProductStore::none);

// multiply_nonbasic_pair(y1, acc1, y2, acc2, store1) where it walks the
// columns, and TRUE: it then writes the nonbasic columns' entries only,
// whatever acc1 and acc2 held. FALSE, with nothing done, where it would
// walk the rows.
bool multiply_nonbasic_pair_by_columns(const Real* y1, Real* acc1, const Real* y2, Real* acc2,
                                       ProductStore store1);

// rhs[i] -= Upbo[v] a_ij for every column j whose variable v = Rows + j is
// at its upper bound (Lower FALSE), as a walk over the columns in order
// would subtract them, but row by row: each row's terms in the same order,
// its running value kept in a register instead of stored and reloaded for
// every term. FALSE when that does not pay or the row copy is missing; the
// caller then walks the columns itself.
bool subtract_upper_bound_terms(Real* rhs);

// A scratch array of Columns + 1 entries, all +0 between uses: a caller that
// multiplies into it sets every entry back to +0 when done (which = 0, 1).
Real* matrix_copy_scratch(int which);

#endif  // TABMODEL_MATRIX_COPIES_H
