// The basis factor of the dual method: B = L U of the basis matrix in
// double precision, kept up to date after each basis change, with ftran and
// btran whose work follows the nonzeros they touch.
//
// Variable numbering (shared with the dual method): variable k in 0..n-1 is
// structural column k of the matrix given to set_matrix; variable n + i
// (i in 0..m-1) is the logical variable of row i, whose column is the unit
// column +e_i. The basis holds m variables; position p (0..m-1) of the
// basis is the p-th entry of the `basic` array given to factorize, and the
// solution of B x = a is indexed by position.
#ifndef TABMODEL_BASIS_FACTOR_H
#define TABMODEL_BASIS_FACTOR_H

#include <memory>
#include <vector>

// A vector of fixed dimension with the list of its possibly nonzero
// entries: value[] is dense, and zero wherever index[] does not list it.
// The list may name an entry whose value has become zero, never twice.
struct SparseVector {
  int dim = 0;
  int count = 0;              // entries listed in index[0..count-1]
  std::vector<int> index;     // [0..dim-1], the first count in use
  std::vector<double> value;  // [0..dim-1]

  // Dimension dim, all zero.
  void resize(int new_dim);
  // All zero again, in time proportional to the listed entries.
  void clear();
  // value[i] += v, listing i when it was not listed (value[i] == 0 before
  // counts as not listed: callers that add to an entry keep it nonzero or
  // call tidy).
  void add(int i, double v);
  // Drops entries with |value| <= drop from the list (and zeroes them).
  void tidy(double drop);
  // Rebuilds the list from the dense values (after dense work).
  void reindex();
  // The same entries as `other` (of the same dimension), listed alike.
  void assign(const SparseVector& other);
};

class BasisFactor {
 public:
  BasisFactor();
  ~BasisFactor();
  BasisFactor(const BasisFactor&) = delete;
  BasisFactor& operator=(const BasisFactor&) = delete;

  // The structural matrix, column by column: m rows, n columns, entries of
  // column j at col_start[j]..col_start[j+1]-1. The arrays are copied.
  void set_matrix(int m, int n, const int* col_start, const int* row_index, const double* value);

  // Factorises the basis whose position p holds variable basic[p]. Returns
  // the rank deficiency (0 for a regular basis). Where it is not 0, each
  // position without a usable pivot gets the logical variable of a row
  // left without one (basic[] is changed in place) and the variables so
  // replaced are appended to *dropped when given, so the caller can make
  // them nonbasic; the factor is then that of the changed basis.
  int factorize(std::vector<int>& basic, std::vector<int>* dropped = nullptr);

  // x := B^-1 x: indexed by row on entry, by basis position on return.
  void ftran(SparseVector& x) const;
  // As ftran, for the column about to enter the basis: keeps what update()
  // needs from it.
  void ftran_entering(SparseVector& x);
  // As ftran_entering(x), and also := B^-1 also, in the same passes over
  // the factor (the dual method's steepest-edge vector beside its column).
  void ftran_entering(SparseVector& x, SparseVector& also);
  // y := B^-T y: indexed by basis position on entry, by row on return.
  void btran(SparseVector& y) const;

  // The column of the last ftran_entering replaces the basic variable at
  // `position`; `pivot` is that column's entry at `position` (a check of
  // the update's accuracy). Returns false when the update is unstable or
  // out of room: the factor is then invalid and the caller must factorize
  // the new basis before the next solve.
  bool update(int position, double pivot);

  // TRUE-ish hints for the caller's schedule: updates since the last
  // factorisation, and whether the factor has grown enough (or enough
  // updates have been made) that a new factorisation will pay.
  int updates_since_factorize() const;
  bool refactor_advised() const;

  // Nonzeros held (for statistics and tests).
  long nonzeros() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#endif  // TABMODEL_BASIS_FACTOR_H
