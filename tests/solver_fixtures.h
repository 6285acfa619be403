// Small models for the solver's tests, built from text rows, and the set-up
// that puts a model into the state a branch-and-bound node solves from.
#ifndef TABMODEL_SOLVER_FIXTURES_H
#define TABMODEL_SOLVER_FIXTURES_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The model's LP relaxation solved as the best-bound search solves its root
// (by the dual method, at the model's own bounds), its messages swallowed;
// the node's status. Solution, Basis, Lower and Bas hold its result.
inline int solve_root_relaxation(lp_model* lp) {
  set_search(lp, SEARCH_BEST_BOUND);
  set_globals(lp);
  testing::internal::CaptureStderr();
  Isvalid(lp);
  std::vector<Real> up(Orig_upbo, Orig_upbo + Sum + 1), low(Orig_lowbo, Orig_lowbo + Sum + 1);
  const int status = solve_node_lp(up.data(), low.data(), Basis, Lower, Bas);
  testing::internal::GetCapturedStderr();
  return status;
}

inline double d(Real x) { return static_cast<double>(x); }

// A Real made from its significand and sign-exponent bits, for the
// encodings no arithmetic produces (pseudo-denormals, unnormals, ...).
inline Real real_from_bits(std::uint64_t significand, std::uint16_t sign_exponent) {
  Real x;
  std::memset(&x, 0, sizeof x);
  std::memcpy(&x, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &sign_exponent, 2);
  return x;
}

// Values that try the bit-level shortcuts around a tolerance tol > 0:
// zeros, denormals, the odd encodings, NaN, infinities, and both signs of
// the values just below, at and above tol / 2, tol and 2 tol.
inline std::vector<Real> special_reals(Real tol) {
  const std::uint64_t top = std::uint64_t{1} << 63;
  std::vector<Real> out = {
      real_from_bits(0, 0),                 // +0
      real_from_bits(0, 0x8000),            // -0
      real_from_bits(1, 0),                 // the smallest denormal
      real_from_bits(top - 1, 0x8000),      // the largest denormal, negative
      real_from_bits(top | 5, 0),           // pseudo-denormal
      real_from_bits(top | 5, 0x8000),      // pseudo-denormal, negative
      real_from_bits(top, 1),               // the smallest normal
      real_from_bits(top >> 1, 0x3fff),     // unnormal
      real_from_bits(top >> 1, 0xbfff),     // unnormal, negative
      real_from_bits(0, 0x4001),            // pseudo-zero
      real_from_bits(top | (top >> 1), 0x7fff),  // quiet NaN
      real_from_bits(top | (top >> 1), 0xffff),  // negative quiet NaN
      real_from_bits(top | 1, 0x7fff),      // signalling NaN
      real_from_bits(top, 0x7fff),          // +inf
      real_from_bits(top, 0xffff),          // -inf
      real_from_bits(0, 0x7fff),            // pseudo-infinity
      real_from_bits(1, 0x7fff),            // pseudo-NaN
      1, 1e30L, LDBL_MAX,
  };
  for (const Real base : {Real(0.5) * tol, tol, 2 * tol, 3 * tol}) {
    const Real near[] = {std::nextafter(base, Real(0)), base, std::nextafter(base, 2 * base)};
    for (const Real x : near) {
      out.push_back(x);
      out.push_back(-x);
    }
  }
  return out;
}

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
