// Cutting planes for the best-bound search (not part of the installed
// interface): separators over the current model and an LP point, and the
// rounds at the root that add the useful cuts as rows.
//
// The row separators read the current model in its stored form (each row
// a.x <= b, an equality or ranged row also -a.x <= -(b - range)), its first
// `rows` rows, all when rows < 0: the rounds leave their own cut rows out,
// so no such cut is derived from another. The Gomory cuts come from the
// tableau of the LP with the cut rows in it. Points and cuts are in column
// numbers 1..Columns; a cut reads sum coef_j x_j <= rhs and holds at every
// point that satisfies the rows, the bounds and the integer marks.
//
// Cuts are derived and measured in the model's own terms. A scaled model
// stores row i multiplied by its factor r_i (its right-hand side and its
// range with it; the columns of a model with integer columns keep factor
// 1): the separators read each row divided by r_i, a Gomory row's
// logical, stored as r_i times the row's own, has its coefficient
// multiplied by r_i, and a cut row goes in with a factor of its own.
#ifndef TABMODEL_CUTS_H
#define TABMODEL_CUTS_H

#include <vector>

#include "solver.h"
#include "tabmodel.h"

// Row i's factor (1 while the model is not scaled), and row i's
// right-hand side and range (Infinite for none) in the model's own terms.
inline Real row_factor(int i) { return Lp->scaling_active ? Lp->scale[i] : 1; }
inline Real own_rhs(int i) {
  return Orig_rh[i] < Infinite && Orig_rh[i] > -Infinite ? own_value(Orig_rh[i], row_factor(i))
                                                         : Orig_rh[i];
}
inline Real own_range(int i) {
  return Orig_upbo[i] < Infinite ? own_value(Orig_upbo[i], row_factor(i)) : Orig_upbo[i];
}
// Entry k of the matrix in the model's own terms.
inline Real own_entry(int k) { return own_value(Mat[k].value, row_factor(Mat[k].row_nr)); }
// Whether every column's factor is 1, as the separators read the columns.
bool columns_unscaled();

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
// The cut's Euclidean norm.
Real cut_norm(const Cut& cut);
// The cosine of the angle between two cuts' normals, given their norms;
// both cuts' terms sorted by column.
Real cut_cosine(const Cut& a, Real norm_a, const Cut& b, Real norm_b);

// Makes a cut numerically safe: coefficients tiny beside the largest are
// dropped (the right-hand side relaxed by their least value over the
// bounds); FALSE when that is impossible, the ratio of the largest to the
// smallest coefficient is too large, or a number is not finite.
bool clean_cut(Cut& cut);

// Lifted cover inequalities from rows over binary columns (negative
// coefficients complemented): a cover C of the knapsack, chosen greedily
// from the point and made minimal, gives sum_C y_j <= |C| - 1; the other
// columns are lifted into it one by one, each with the largest coefficient
// that keeps it valid (found exactly by a table of the least weight that
// reaches each left-hand side). Where the point has items of C at one,
// those are fixed at one first: the inequality of the rest of C on the
// room they leave, the columns outside lifted up into it, and then the
// fixed ones lifted down, each with the smallest coefficient that keeps it
// valid (added to the right-hand side as well).
void separate_knapsack_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// Clique inequalities from the conflict graph of the binary columns (two
// literals conflict when a row cannot hold with both at 1): cliques grown
// greedily from the literals of largest value; sum of the literals <= 1.
void separate_cliques(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// Mixed-integer rounding on single rows: integer columns shifted to their
// bounds (complemented when nearer the upper one), continuous columns to a
// finite bound, the row divided by a few candidate factors and rounded.
void separate_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// The best of those cuts (by efficacy at x) from one row side, in `best`;
// FALSE when none cuts x off.
bool mir_of_side(const RowSide& side, const std::vector<Real>& x, Cut& best);

// Mixed-integer rounding on aggregated rows: from each row with a
// continuous column strictly inside its bounds at x, that column is
// eliminated by adding a nonnegative multiple of another row side tight at
// x that holds it, a few times over, and each sum is rounded as a single
// row.
void separate_aggregated_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// The rounding at the heart of those cuts: a row sum a_k y_k <= b over
// variables y_k >= 0 (the integer ones integral) divided by delta gives
// sum g_k y_k <= r, valid wherever the row is. FALSE when b / delta lies
// too near an integer for a safe cut.
struct MirTerm {
  Real coef;
  bool integer;
  Real value;  // y_k at the point
};
bool mir_of_row(const std::vector<MirTerm>& terms, Real rhs, Real delta, std::vector<Real>& g,
                Real& r);
// The divisors worth trying: 1 and the coefficients of the integer
// variables with fractional values (a few).
std::vector<Real> mir_divisors(const std::vector<MirTerm>& terms);

// Flow cover cuts on rows with continuous columns under variable upper
// bounds (rows x_j <= u_j z_j with a binary z_j, as fixed-charge networks
// have): each such column nearer its variable bound than its own is
// written u_j z_j - s_j with s_j >= 0, and the row so obtained is rounded
// as by separate_mir; s_j is then put back.
void separate_flow_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows = -1);

// Probing on the binary columns of the current model's rows 1..rows (all
// when rows < 0), the binaries with fractional values at x first, then
// the longest columns, within a work limit proportional to the model's
// nonzeros. Each binary z is set to 0 and to 1 and the rows' activity
// bounds propagated a few passes; relations hold for every point of the
// model, each reads column <= base + slope z (`upper`) or >= base + slope z.
struct ImpliedBound {
  int column;
  int binary;
  bool upper;
  Real base;   // the bound at z = 0
  Real slope;  // the bound at z = 1 less the bound at z = 0
};
// A global bound of an integer column that probing proved (a binary fixed
// where one of its values is impossible).
struct TightenedBound {
  int column;
  Real low, up;
};
struct ProbingResult {
  std::vector<ImpliedBound> relations;
  std::vector<TightenedBound> tightened;
  int probed = 0;
  long work = 0;            // entries visited
  bool infeasible = false;  // both values of some binary impossible
};
ProbingResult probe_binaries(const std::vector<Real>& x, int rows = -1);
// Sets the proven bounds on the current model.
void apply_probing(const ProbingResult& result);
// The relations of the table that x violates, as cuts.
void separate_implied_bounds(const std::vector<ImpliedBound>& table, const std::vector<Real>& x,
                             std::vector<Cut>& out);

// One row of the simplex tableau given by the caller: the basic variable
// (an integer column) plus sum over the nonbasic variables of coef times
// the variable's distance from the bound it sits at equals `value`, the
// basic variable's value. Variables are numbered as the solver numbers
// them: 1..Rows the rows' logical variables (r_i = b_i - a_i.x, bounds 0 and
// the row's range, in the model's own terms), Rows + j column j.
struct TableauEntry {
  int variable;
  Real coef;
  bool at_upper;         // the variable sits at its upper bound
  bool integer = false;  // a logical variable that is integral at every integer point
};
struct TableauRow {
  Real value;
  std::vector<TableauEntry> entries;
};
// The rows of the current model by rows (row i's entries at
// start[i]..start[i+1]-1, the objective left out), for a separator that
// visits a few rows many times.
struct RowIndex {
  std::vector<int> start;  // [0..Rows + 1]
  std::vector<CutTerm> entries;
};
RowIndex rows_of_current_model();
// The Gomory mixed-integer cut of the row, written over the columns (the
// logical variables replaced by their rows, read from `rows` when given,
// else from the matrix); FALSE when the basic value is (nearly) integral or
// the cut would not be numerically safe.
bool gomory_mixed_integer_cut(const TableauRow& row, Cut& cut, const RowIndex* rows = nullptr);

// Rows whose logical variable is integral at every integer point: integer
// coefficients on integer columns only, an integral right-hand side and
// range ([0..Rows], entry 0 unused).
std::vector<char> integral_logicals();

// Gomory mixed-integer cuts from the tableau rows of the basic integer
// columns with fractional values, in the basis (Bas, Basis, Lower) and at
// the point (Solution) of the LP that the dual method solved last.
void separate_gomory(std::vector<Cut>& out);

// Deletes the rows i of the record with drop[i] set (entries past its end
// read as not set), as del_constraint would one by one from the last: a
// dropped row's basis position goes with it, and a dropped row whose
// logical is basic takes that logical along (so a basis whose dropped rows
// all have basic logicals stays one).
void delete_rows(lp_model* lp, const std::vector<char>& drop);

// Cut rounds at the root of the best-bound search, on the current model
// (the search's working model): LP solved, cuts separated, the useful ones
// added as rows, until the bound stops moving; the cut rows slack at the
// end go again; probing first fixes binaries on it (their number in
// *bounds_proven when given). Returns the number of cut rows kept.
int run_root_cut_rounds(int* bounds_proven = nullptr);

// Cuts at the nodes of the best-bound search (node_cuts.cpp), all of them
// valid for the whole search, so that they stay rows of the working model.
// The root's rounds start the pool with the model's own row count (the
// separators read only those rows) and leave in it what they did not keep:
// the cuts waiting in their own pool and the cut rows they took out.
void start_node_cut_pool(int model_rows);
void keep_for_nodes(std::vector<Cut> cuts);
// The rows i of the current model with rows[i] set, as cuts into the pool.
void keep_rows_for_nodes(const std::vector<char>& rows);
std::size_t node_cut_pool_size();
// The families whose cuts the root's rounds kept (a mask of these), or
// all of them where the root kept no cut at all: the nodes' fresh rounds
// separate only those (none where the root kept only Gomory cuts).
enum NodeCutFamily { kNodeCovers = 1, kNodeCliques = 2, kNodeRounding = 4, kNodeFlowCovers = 8 };
void set_node_cut_families(int families);
int node_cut_families();
// The row count the pool was started with (0: no pool this solve).
int node_cut_model_rows();
// The cuts that cut the point x (columns 1..Columns) off by a useful
// efficacy, best first, none near-parallel to one before it, at most
// `room`: from the pool, and where `fresh` from those of covers, cliques,
// rounding on single and aggregated rows and flow covers that the root
// kept, over the model's own rows and global bounds (cleaned as the
// root's are). The cuts taken leave the
// pool; fresh ones that cut x off but were not taken wait in it.
std::vector<Cut> separate_node_cuts(const std::vector<Real>& x, bool fresh, int room);
// Adds the cuts as rows a.x <= b at the end of the current model (column
// variables move up by their count; each new row's logical is basic).
void add_node_cut_rows(const std::vector<Cut>& cuts);
// Takes the last `count` rows of the current model out again (the basis
// in the record is then to be set by the caller).
void take_back_node_cut_rows(int count);

#endif  // TABMODEL_CUTS_H
