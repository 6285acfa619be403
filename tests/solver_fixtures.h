// Small models for the solver's tests, built from text rows, and the set-up
// that puts a model into the state a branch-and-bound node solves from.
#ifndef TABMODEL_SOLVER_FIXTURES_H
#define TABMODEL_SOLVER_FIXTURES_H

#include <string>
#include <vector>

#include "solve/solver.h"
#include "tabmodel.h"

struct RowText {
  std::string coefs;  // one number per column
  short kind;
  double rh;
};

// A model with the given objective coefficients and rows; columns are
// continuous with bounds 0 and infinite until the test changes them.
inline lp_model* build_model(int columns, const std::string& objective,
                             const std::vector<RowText>& rows, bool maximise = false) {
  lp_model* lp = make_lp(0, columns);
  std::string obj = objective;
  str_set_obj_fn(lp, obj.data());
  for (const RowText& r : rows) {
    std::string coefs = r.coefs;
    str_add_constraint(lp, coefs.data(), r.kind, r.rh);
  }
  if (maximise) set_maxim(lp);
  return lp;
}

// Binds the model and loads its own bounds and right-hand sides into the
// working arrays (lower bounds must be 0), then inverts the stored basis.
inline void prepare_root(lp_model* lp) {
  set_globals(lp);
  Isvalid(lp);
  for (int v = 0; v <= Sum; v++) {
    Upbo[v] = Orig_upbo[v];
    Lowbo[v] = Orig_lowbo[v];
  }
  for (int r = 0; r <= Rows; r++) Rh[r] = Orig_rh[r];
  Extrad = 0;
  invert();
}

inline double d(Real x) { return static_cast<double>(x); }

// best_solution as doubles: objective, rows, columns.
inline std::vector<double> best_of(const lp_model* lp) {
  std::vector<double> out;
  for (int i = 0; i <= lp->sum; i++) out.push_back(d(lp->best_solution[i]));
  return out;
}

inline std::vector<double> duals_of(const lp_model* lp) {
  std::vector<double> out;
  for (int i = 1; i <= lp->rows; i++) out.push_back(d(lp->duals[i]));
  return out;
}

#endif  // TABMODEL_SOLVER_FIXTURES_H
