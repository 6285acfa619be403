// Cutting planes for the best-bound search (not part of the installed
// interface): separators over the current model and an LP point, and the
// rounds at the root that add the useful cuts as rows.
//
// The separators read the current model in its stored form (its first
// `rows` rows, all when rows < 0: the rounds leave their own cut rows out,
// so no cut is derived from another and rounding errors cannot pile up) (each row a.x <= b, an equality or ranged row also -a.x <= -(b - range)); the model
// must not be scaled. Points and cuts are in column numbers 1..Columns; a
// cut reads sum coef_j x_j <= rhs and holds at every point that satisfies
// the rows, the bounds and the integer marks.
#ifndef TABMODEL_CUTS_H
#define TABMODEL_CUTS_H

#include <vector>

#include "tabmodel.h"

struct CutTerm {
  int column;
  Real coef;
};

struct Cut {
  std::vector<CutTerm> terms;
  Real rhs = 0;
};

// One side of a row, as a.x <= b over columns.
struct RowSide {
  std::vector<CutTerm> terms;
  Real rhs;
};

// Rows 1..rows of the current model (all of them when rows < 0) as
// one-sided rows (both sides of equality and ranged rows).
std::vector<RowSide> row_sides_of_current_model(int rows = -1);

// How far x violates the cut (sum coef x - rhs; positive: cut off).
Real violation(const Cut& cut, const std::vector<Real>& x);
// The violation divided by the cut's Euclidean norm.
Real efficacy(const Cut& cut, const std::vector<Real>& x);

// Makes a cut numerically safe: coefficients tiny beside the largest are
// dropped (the right-hand side relaxed by their least value over the
// bounds); FALSE when that is impossible, the ratio of the largest to the
// smallest coefficient is too large, or a number is not finite.
bool clean_cut(Cut& cut);

// Lifted cover inequalities from rows over binary columns (negative
// coefficients complemented): a cover C of the knapsack, chosen greedily
// from the point, gives sum_C y_j <= |C| - 1, extended by every column
// whose coefficient is at least the cover's largest (a lifting that keeps
// it valid).
void separate_knapsack_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// Clique inequalities from the conflict graph of the binary columns (two
// literals conflict when a row cannot hold with both at 1): cliques grown
// greedily from the literals of largest value; sum of the literals <= 1.
void separate_cliques(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// Mixed-integer rounding on single rows: integer columns shifted to their
// bounds (complemented when nearer the upper one), continuous columns to a
// finite bound, the row divided by a few candidate factors and rounded.
void separate_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// One row of the simplex tableau given by the caller: the basic variable
// (an integer column) plus sum over the nonbasic variables of coef times
// the variable's distance from the bound it sits at equals `value`, the
// basic variable's value. Variables are numbered as the solver numbers
// them: 1..Rows the rows' logical variables (r_i = b_i - a_i.x, bounds 0 and
// the row's range), Rows + j column j.
struct TableauEntry {
  int variable;
  Real coef;
  bool at_upper;  // the variable sits at its upper bound
};
struct TableauRow {
  Real value;
  std::vector<TableauEntry> entries;
};
// The Gomory mixed-integer cut of the row, written over the columns (the
// logical variables replaced by their rows); FALSE when the basic value is
// (nearly) integral or the cut would not be numerically safe.
bool gomory_mixed_integer_cut(const TableauRow& row, Cut& cut);

// Cut rounds at the root of the best-bound search, on the current model
// (the search's working model): LP solved, cuts separated, the useful ones
// added as rows, until the bound stops moving. Returns the number of rows
// added.
int run_root_cut_rounds();

#endif  // TABMODEL_CUTS_H
