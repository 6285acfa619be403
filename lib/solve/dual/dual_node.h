// The dual method as the solver of a node's relaxation: between the working
// state of the model record and the engine of dual_simplex.h.
#ifndef TABMODEL_DUAL_NODE_H
#define TABMODEL_DUAL_NODE_H

#include "tabmodel.h"

// Solves the relaxation loaded in the working state (bounds upbo/lowbo of
// the node, entries 0..Sum in stored units, already shifted out as for the
// specified simplex; the starting basis in Bas/Basis/Lower) by the dual
// method. Leaves the final basis in Bas/Basis/Lower and its basic values in
// Rhs, in the specified layout. Returns STAT_OPTIMUM (Solution then holds
// the point, checked against the unscaled model), STAT_INFEASIBLE or
// STAT_UNBOUNDED (each with a certificate that was checked), STAT_BROKEN_OFF,
// or STAT_FAILED where it has no verdict it can stand by.
int solve_by_dual_method(const Real* upbo, const Real* lowbo);

// The duals of the last relaxation the dual method solved to its optimum,
// in the layout and signs of calculate_duals, into duals[0..Rows]. FALSE
// (and nothing written) when the last relaxation was not solved that way.
bool dual_method_duals(Real* duals);

// Row 0 of the inverse of that relaxation's final basis, as btran of e_0
// gives it on the specified path (stored sign and units): y[0] = 1 and
// y[i] minus the price of row i. FALSE (nothing written) as above.
bool dual_method_row_prices(Real* y);

// The row of basic variable v (1..Sum) in the tableau of that relaxation's
// final basis, stored units: alpha[1..Sum], 0 at the basic variables, with
// x_v + sum alpha_w x_w constant (the logical of row i being b_i - a_i x).
// FALSE (nothing written) when v is not basic there or the last
// relaxation was not solved that way.
bool dual_method_tableau_row(int v, Real* alpha);

// Every relaxation starts here: what the dual method answered for the
// last one no longer holds.
void forget_dual_method_answer();

#endif  // TABMODEL_DUAL_NODE_H
