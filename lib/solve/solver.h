// The solver's inner routines (module solve). They work on the current
// model through the working variables of tabmodel.h, never on a record
// passed in (except Isvalid). Not part of the installed interface.
//
// Variable numbering: 0 is the objective row's own basic variable (basic in
// row 0 for ever), 1..Rows the slacks of the rows, Rows + j column j. While
// the simplex runs every variable has lower bound 0 and upper bound Upbo[v].
#ifndef TABMODEL_SOLVER_H
#define TABMODEL_SOLVER_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tabmodel.h"

// ---------------------------------------------------------------------------
// Rounding rule shared by every vector operation of the solver

// Exact tests for zero read a Real's bits instead of loading it onto the
// floating-point stack, which costs several times more for the 80-bit
// format; they give what x == 0 gives for every bit pattern (an 80-bit
// value is zero exactly when its significand and exponent are).
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
inline void real_bits(const Real& x, std::uint64_t* significand, std::uint16_t* sign_exponent) {
  std::memcpy(significand, &x, 8);
  std::memcpy(sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
}
inline bool is_zero(const Real& x) {
  std::uint64_t m;
  std::uint16_t se;
  real_bits(x, &m, &se);
  return (m | (se & 0x7fff)) == 0;
}
// x is +0 (not -0).
inline bool is_plus_zero(const Real& x) {
  std::uint64_t m;
  std::uint16_t se;
  real_bits(x, &m, &se);
  return (m | se) == 0;
}
// x is neither infinite nor NaN.
inline bool is_finite_bits(const Real& x) {
  std::uint64_t m;
  std::uint16_t se;
  real_bits(x, &m, &se);
  return (se & 0x7fff) != 0x7fff;
}
#else
inline bool is_finite_bits(const Real& x) { return std::isfinite(x); }
inline bool is_zero(const Real& x) { return x == 0; }
inline bool is_plus_zero(const Real& x) { return x == 0 && !std::signbit(x); }
#endif

// a and b hold the same value bit for bit (the 80-bit format's padding
// bytes aside).
inline bool same_bits(const Real& a, const Real& b) {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  return std::memcmp(&a, &b, 10) == 0;
#else
  return std::memcmp(&a, &b, sizeof(Real)) == 0;
#endif
}

// x := +0 by its bits (one plain store, no trip through the FPU).
inline void set_plus_zero(Real& x) { std::memset(&x, 0, sizeof x); }

// Magnitude keys. For a finite value in a canonical encoding (zero and
// denormals with the explicit integer bit clear, normals with it set), the
// exponent field and significand read as one unsigned integer order the
// values exactly by magnitude. NaN, infinities and the unnormal and
// pseudo-denormal encodings have no key: the tests below never decide for
// them (nor for denormals), and such values take the floating-point path.
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
using RealKey = unsigned __int128;
inline RealKey magnitude_key(std::uint64_t m, std::uint16_t se) {
  return (static_cast<RealKey>(se & 0x7fff) << 64) | m;
}
// x is normal (and finite).
inline bool is_normal_bits(std::uint64_t m, std::uint16_t se) {
  return ((m >> 63) != 0) & (static_cast<unsigned>((se & 0x7fff) - 1) < 0x7ffe);
}
// The key of |t| when t is normal, else 0 (no key).
inline RealKey normal_key(const Real& t) {
  std::uint64_t m;
  std::uint16_t se;
  real_bits(t, &m, &se);
  return is_normal_bits(m, se) ? magnitude_key(m, se) : 0;
}
#endif

// Decides on the bits that round_in_place(x, tol) leaves x as it is and
// says nothing: x is +0, or normal with |x| >= 2 tol. Decides nothing
// (always FALSE) unless 2 tol is positive and normal, so that tol > 0.
struct KeptByRounding {
#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
  RealKey floor;  // key of 2 tol, 0: none
  explicit KeptByRounding(Real tol) : floor(2 * tol > 0 ? normal_key(2 * tol) : 0) {}
  bool usable() const { return floor != 0; }
  // For x's bits, with usable() TRUE.
  bool bits(std::uint64_t m, std::uint16_t se) const {
    return ((m | se) == 0) | (is_normal_bits(m, se) & (magnitude_key(m, se) >= floor));
  }
  bool operator()(const Real& x) const {
    std::uint64_t m;
    std::uint16_t se;
    real_bits(x, &m, &se);
    return usable() && bits(m, se);
  }
#else
  explicit KeptByRounding(Real) {}
  bool usable() const { return false; }
  bool operator()(const Real&) const { return false; }
#endif
};

#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
// Decides on the bits of x that x (-x when negate) is not below best:
// best is negative and normal, and x is +0, or normal with a positive sign
// once negated or with |x| <= |best|. Decides nothing (always FALSE) for
// any other best.
struct NotBelow {
  RealKey key;  // of |best|, 0: none
  explicit NotBelow(const Real& best) : key(best < 0 ? normal_key(best) : 0) {}
  // (Bitwise operators: the sign is the data's, branching on it costs.)
  bool bits(std::uint64_t m, std::uint16_t se, bool negate) const {
    const bool positive = ((se >> 15) != 0) == negate;
    return (key != 0) & (((m | se) == 0) |
                         (is_normal_bits(m, se) & (positive | (magnitude_key(m, se) <= key))));
  }
};
#endif

// Warnings about values close to a tolerance stop after this many.
constexpr int kMaxRoundingWarnings = 20;

// The rounding rule for a value that lies near the tolerance (|v| < 2 tol).
Real round_near_tolerance(Real value, Real tol);

// The rounding rule: |v| < tol becomes exactly 0; a value with
// 0.5 tol < |v| < 2 tol is reported (at most kMaxRoundingWarnings times per
// process, then one suppression line). Returns the rounded value. Values of
// 2 tol and more, the common case, pass straight through.
inline Real round_to_zero(Real value, Real tol) {
  const Real magnitude = value < 0 ? -value : value;
  if (magnitude >= 2 * tol) return value;
  // No warning below half the tolerance: the common zeros stay inline.
  if (!(magnitude > 0.5 * tol)) return magnitude < tol ? Real(0) : value;
  return round_near_tolerance(value, tol);
}
// x := round_to_zero(x, tol), storing only where the value changes.
// (+0, the common entry of a sparse vector, is left as it is when tol > 0.)
inline void round_in_place(Real& x, Real tol) {
  if (is_plus_zero(x) && tol > 0) return;
  const Real magnitude = x < 0 ? -x : x;
  if (magnitude >= 2 * tol) return;
  if (magnitude > 0.5 * tol)
    x = round_near_tolerance(x, tol);
  else if (magnitude < tol)
    set_plus_zero(x);
}
// The same applied to vec[first..last].
void round_vector(Real* vec, int first, int last, Real tol);

// ---------------------------------------------------------------------------
// Basis factor and eta file

// Builds the row index if row_end_ok is FALSE and reports columns without
// entries once; returns TRUE.
short Isvalid(lp_model* lp);
// Applies eta columns first..last (increasing) to vec[0..Rows], then rounds.
void ftran(int first, int last, Real* vec);
// Applies eta columns Eta_size..1 transposed to vec[0..Rows].
void btran(Real* vec);
// btran of two vectors in one sweep over the eta file.
void btran_pair(Real* vec1, Real* vec2);
// Doubles the eta file's capacity.
void resize_eta();
// Copies vec as the next, not yet counted, eta column with pivot row_nr.
void condensecol(int row_nr, Real* vec);
// Turns the condensed column into an eta column and counts it.
void addetacol();
// vec := transformed column of varin, negated when lower is FALSE.
void setpivcol(short lower, int varin, Real* vec);
// Pivots column colnr into row row_nr without transformation (invert only).
void minoriteration(int colnr, int row_nr);
// Updates Rhs along the condensed column; varin becomes basic in row_nr.
void rhsmincol(Real theta, int row_nr, int varin);
// Rhs[i] := round_to_zero(Rhs[i] - theta a_i, Epsb) over the entries a_i of
// the condensed column.
void subtract_condensed_column(Real theta);
// Negates every entry of the condensed column.
void negate_condensed_column();
// Rebuilds the eta file and Rhs for the basis in Bas/Basis/Lower. A basic
// column without a usable pivot is left out, nonbasic at 0, and
// Solve_trouble becomes Trouble::singular_basis.
void invert();
// The same for the recovery path, as a sparse LU factor with threshold
// pivoting written in product form (build_careful_factor): a column whose
// entries left over the open rows are all below kCarefulPivotTolerance times
// its largest entry is left out. Up to 2 Rows eta columns; prints nothing.
void careful_invert();
void build_careful_factor();
constexpr Real kCarefulPivotTolerance = 1e-8;
// Room in the eta file's column ends for count columns and one being condensed.
void ensure_eta_columns(int count);
// ftran, btran and setpivcol for the recovery path: the same products
// without rounding values below the tolerances (only those below
// kNegligible become 0).
constexpr Real kNegligible = 1e-15;
void careful_ftran(Real* vec);
void careful_btran(Real* vec);
void careful_setpivcol(short lower, int varin, Real* vec);

// ---------------------------------------------------------------------------
// Numerical trouble of the specified path, found by invert or solvelp. The
// node solve clears it, and the recovery path runs when it is set.

enum class Trouble {
  none,
  singular_basis,
  zero_pivot,
  stall,
  failed_check,
  unproven_verdict,
  no_dual_verdict
};
extern Trouble Solve_trouble;

// The variable behind the last infeasible or unbounded verdict of solvelp
// or recover_lp: the basic variable whose row proves infeasibility, or the
// entering variable whose column no row stops. The checks derive the
// verdict's certificate from it (verify.h).
extern int Verdict_variable;
// Counts the calls of solve: what the checks form once per solve is keyed
// on it.
extern long Solve_serial;

// ---------------------------------------------------------------------------
// Pricing and ratio tests

#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
// s g p < 0 for s, g = +-1 (s = 1 for a variable at its lower bound) and
// a normal p with sign and exponent bits se.
inline bool negative_scaled(std::uint16_t se, bool lower, bool g_negative) {
  return ((se >> 15) != 0) != (!lower != g_negative);
}

// The dual ratio test's bound: a normal value r above the best ratio so
// far. For normal d and p, |d| / |p| >= r exactly means the rounded
// quotient is at least r too, so above the best: no ratio to compare.
struct QuotientFloor {
  std::uint64_t m = 0;  // significand and exponent field of r
  int e = 0;            // 0: no bound
  // r := the next value above best (the smallest normal one when best is
  // zero, negative or denormal); none for infinities, NaN and the
  // non-canonical encodings.
  void above(const Real& best) {
    std::uint64_t bm;
    std::uint16_t bse;
    real_bits(best, &bm, &bse);
    const int be = bse & 0x7fff;
    if ((be == 0 && (bm >> 63) == 0) || (is_normal_bits(bm, bse) && (bse >> 15) != 0)) {
      m = std::uint64_t{1} << 63;
      e = 1;
    } else if (is_normal_bits(bm, bse)) {
      m = bm + 1;
      e = be;
      if (m == 0) {
        m = std::uint64_t{1} << 63;
        e = be + 1 == 0x7fff ? 0 : be + 1;
      }
    } else {
      e = 0;
    }
  }
  // |d| >= r |p| exactly, for normal d and p given by their bits (FALSE
  // without a bound). With x = m 2^(e - 16446) the test is
  // md 2^(ed - e - ep + 16446) >= m mp, the right side in [2^126, 2^128).
  // k >= 65 holds, k <= 62 fails, and k = 63, 64 are computed. (Without
  // branches: the outcome varies from entry to entry.)
  bool reached(std::uint64_t md, std::uint16_t sed, std::uint64_t mp, std::uint16_t sep) const {
    const int k = (sed & 0x7fff) - e - (sep & 0x7fff) + 16446;
    const int shift = k < 63 ? 0 : (k > 64 ? 64 : k);
    const bool near = (k >= 63) & ((static_cast<RealKey>(md) << shift) >= static_cast<RealKey>(m) * mp);
    return (e != 0) & ((k >= 65) | near);
  }
};
#endif

short colprim(int* colnr, short bound_flip, Real* cost_row);
short rowprim(int colnr, int* row_nr, Real* theta, Real* pcol);
short rowdual(int* row_nr);
short coldual(int row_nr, int* colnr, short bound_flip, Real* pivot_row, Real* cost_row);

// ---------------------------------------------------------------------------
// Simplex driver

// Solves the relaxation in the working variables; returns the final Status.
int solvelp();
// One pivot or bound flip along the condensed column.
void iteration(int row_nr, int varin, Real* theta, Real up, short* bound_flip, short* lower,
               short primal);

// ---------------------------------------------------------------------------
// Break-off

// TRUE once the current model's break-off hook has asked the solve to stop
// (broken_off and Break_bb are then set); FALSE without a hook.
bool break_off_requested();

// ---------------------------------------------------------------------------
// Solution and duals, branch and bound

short is_int(Real value);
void construct_solution(Real* sol);
// The rows of sol[0..Rows] (zero on entry) from its column values
// sol[Rows + 1..Sum], in the caller's units and sign; construct_solution's
// last step, shared with the dual method.
void add_row_activities(Real* sol);
void calculate_duals();
int milpsolve(Real* upbo, Real* lowbo, short* sbasis, short* slower, int* sbas);
// The best-bound search from the model's bounds and stored basis; returns
// what milpsolve would for the root (0 when an incumbent was found).
int best_bound_search();

// ---------------------------------------------------------------------------
// A scaled model in its own terms

// A stored value of a scaled model in the model's own terms: stored /
// factor, where the factor is the product of the value's row and column
// factors. Dividing does not always give back what was multiplied (3 times
// a factor, divided again, reads 2.9999999999999999996 about one time in
// ten), so a quotient within a few units in the last place of an integer is
// that integer: the presolve, the objective's step and the cuts ask
// whether coefficients are integral. A factor of 1 gives the value as it
// is.
Real own_value(Real stored, Real factor);
// The power of 2 nearest a positive scale factor (1 for any other): rows
// stored with such a factor give their own values back exactly.
Real power_of_two_near(Real factor);

// ---------------------------------------------------------------------------
// One node's relaxation, recovery and checks

// Solves the relaxation of one branch-and-bound node: loads the bounds
// upbo/lowbo (entries 0..Sum, stored units) and the starting basis into the
// working state, perturbs the bounds when the model asks for it, shifts the
// lower bounds out, inverts and runs solvelp. When that fails numerically
// (a singular basis, a zero pivot right after an inversion, a stall) or its
// verdict fails its check (verify/verify.h: an optimum with its duals, an
// infeasible LP with a Farkas certificate, an unbounded one with a ray and
// a point), the relaxation is solved again by the recovery path (the dual
// method first, then the careful simplex), whose verdict is checked the
// same way. With the dual method chosen (lp_method), and on every node of
// the best-bound search, the dual method solves it instead, the careful
// simplex behind it. Returns STAT_OPTIMUM (Solution then holds the checked
// point), STAT_INFEASIBLE, STAT_UNBOUNDED (each proven), STAT_FAILED
// (nothing proved a verdict) or STAT_BROKEN_OFF. The final basis stays in
// the working state.
int solve_node_lp(const Real* upbo, const Real* lowbo, const short* basis, const short* lower,
                  const int* bas);

// The careful simplex of the recovery path on the working state as loaded
// for a node (bounds shifted): threshold pivoting, a two-pass ratio test,
// a composite first phase, perturbation against stalling and a restart from
// the slack basis. Returns STAT_OPTIMUM with the final factor freshly built,
// STAT_INFEASIBLE, STAT_UNBOUNDED, STAT_FAILED or STAT_BROKEN_OFF.
// With fine_pivots the ratio test takes pivots down to 1e-13 of the
// columns' scale: a second try for an unbounded verdict whose ray a pivot
// below the usual 1e-9 stops.
int recover_lp(bool fine_pivots = false);

// The checks of every verdict are declared in verify/verify.h.

#endif  // TABMODEL_SOLVER_H
