// Cutting planes for the best-bound search: separators that, given a MILP's
// rows and an LP point x*, find inequalities that every integer point of the
// rows satisfies and x* violates.
//
// The model is seen in its own columns x_0..x_{n-1} (0-based here), with
// bounds l <= x <= u and rows lo_i <= a_i x <= up_i (either end may be
// infinite). A cut is sum_k value[k] x_index[k] <= upper. Every separator
// only derives cuts from the rows and bounds it is given: a cut is valid for
// every point that satisfies them and the integer marks, so the caller must
// give it the bounds that hold at the node the cut will be used in (the
// root's bounds for cuts kept for the whole search).
#ifndef TABMODEL_CUTS_H
#define TABMODEL_CUTS_H

#include <string>
#include <vector>

// The rows and bounds the separators read, row by row.
struct CutModel {
  int columns = 0;
  std::vector<double> col_lower, col_upper;  // [0..columns-1], +-inf allowed
  std::vector<char> is_integer;              // [0..columns-1]
  std::vector<int> row_start;                // [0..rows]
  std::vector<int> row_index;                // [0..nonzeros-1]
  std::vector<double> row_value;             // [0..nonzeros-1]
  std::vector<double> row_lower, row_upper;  // [0..rows-1], +-inf allowed
  int rows() const { return static_cast<int>(row_lower.size()); }
  bool is_binary(int j) const { return is_integer[j] && col_lower[j] == 0 && col_upper[j] == 1; }
};

enum class CutFamily { knapsack_cover, clique, mixed_integer_rounding, gomory, count };
// The family's name, as reports print it.
const char* cut_family_name(CutFamily family);

struct Cut {
  std::vector<int> index;
  std::vector<double> value;
  double upper = 0;
  CutFamily family = CutFamily::gomory;
  // Activity at x* minus upper, over the norm of the coefficients: the
  // distance by which x* is cut off.
  double efficacy = 0;
};

// a . x for the cut's coefficients.
double cut_activity(const Cut& cut, const double* x);
// Computes cut.efficacy at x.
void measure_efficacy(Cut& cut, const double* x);

// Lifted (extended) knapsack covers of the rows whose columns are all
// binary after fixed columns are moved to the right-hand side.
void separate_knapsack_covers(const CutModel& model, const double* x, std::vector<Cut>& cuts);

// Clique cuts: the conflict graph of the binary columns and their
// complements (two literals that no row lets be 1 together), and cliques
// of it grown greedily around the fractional literals of x.
void separate_cliques(const CutModel& model, const double* x, std::vector<Cut>& cuts);

// Mixed-integer rounding on single rows: bounds substituted to the closest
// end at x, the row divided by the coefficients of its fractional integer
// columns in turn, and the rounding applied.
void separate_mixed_integer_rounding(const CutModel& model, const double* x,
                                     std::vector<Cut>& cuts);

// A row of the optimal tableau in terms of distances: every nonbasic
// variable k sits at one of its bounds, and t_k >= 0 is its distance from
// that bound (x_k - l_k at the lower bound, u_k - x_k at the upper). The
// row reads x_basic + sum_k coef[k] t_k = basic_value, basic_value being the
// basic column's value at the LP point (where every t_k is 0). Variables
// 0..columns-1 are the model's columns, columns + i the logical variable
// s_i = a_i x of row i, whose bounds are the row's ends.
struct TableauRow {
  double basic_value = 0;
  std::vector<int> variable;
  std::vector<double> coef;
  std::vector<char> at_upper;
};

// The Gomory mixed-integer cut of a tableau row whose basic variable is an
// integer column with a fractional value: nonbasic integer
// variables are the columns marked integer, and a row's logical variable
// counts as integer when all its columns and coefficients are integers.
// Returns false when the row gives no safe cut (a fraction too close to 0
// or 1, a variable at no finite bound).
bool gomory_cut(const CutModel& model, const TableauRow& row, Cut& cut);

// Keeps cuts that cut x off by a useful amount, are numerically safe (the
// ratio of the largest to the smallest coefficient bounded, tiny
// coefficients relaxed away soundly) and not nearly parallel to one kept.
class CutPool {
 public:
  // Cleans `cut` (in place) against the model's bounds; returns false when
  // nothing safe is left.
  static bool clean(const CutModel& model, Cut& cut);
  // Adds the cut when it passes the filters against the cuts kept so far.
  bool offer(const CutModel& model, Cut cut, const double* x);
  const std::vector<Cut>& kept() const { return kept_; }
  void clear() { kept_.clear(); }
  int count(CutFamily family) const;

 private:
  std::vector<Cut> kept_;
};

#endif  // TABMODEL_CUTS_H
