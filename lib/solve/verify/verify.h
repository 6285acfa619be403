// The checks every verdict of the solver passes before it leaves solve: an
// optimum (the point and its duals), an infeasible LP (a Farkas
// certificate), an unbounded LP (a primal ray and a feasible point), and
// an integer point. Each works on the current model as the caller built it,
// unscaled, in Real, and says yes or no; none trusts the factor that gave
// its certificate. Any method of the solver (the specified simplex, the
// recovery path, a dual method) hands its candidate here in the record's
// layout.
//
// Layouts (all in the caller's units, the model unscaled):
// - a point: sol[0..Sum] as best_solution holds it; only the columns
//   sol[Rows + 1..Sum] are read (row activities are formed afresh);
// - duals: duals[1..Rows] as the record's duals holds them, in the caller's
//   sign: the rate at which the objective (in its own sense) moves with the
//   row's right-hand side;
// - a Farkas certificate: y[1..Rows], multipliers on the rows as the caller
//   wrote them (a >= row not negated); it proves the LP infeasible when no
//   point within the column bounds and the row ranges can meet the sum of
//   the rows it weights;
// - a primal ray: ray[Rows + 1..Sum], a direction of the columns along
//   which every row and bound stays satisfied and the objective improves
//   without end.
//
// The column bounds are passed as upbo/lowbo[0..Sum] in the solver's
// stored units (a node's bounds, or Orig_upbo/Orig_lowbo for the model);
// the rows' ranges are the model's own.
#ifndef TABMODEL_VERIFY_H
#define TABMODEL_VERIFY_H

#include "tabmodel.h"

// How an integer column must sit at an integer.
enum class IntegerRule {
  ignore,          // integer marks not looked at (an LP relaxation)
  within_epsilon,  // within Epsilon, or fixed by its bounds (the depth-first search's rule)
  exact,           // integral to rounding (kIntegralTolerance)
};

// TRUE when sol satisfies every row and bound: a row within
// kPrimalRelative of the sum of its terms |a_ij x_j| and |b|, plus a floor
// of at most kPrimalFloor that shrinks with the row's largest coefficient
// (so that a row of tiny coefficients keeps its own tolerance).
bool verify_point(const Real* sol, const Real* upbo, const Real* lowbo, IntegerRule rule);

// TRUE when sol is a feasible point and duals prove it optimal: every
// reduced cost (and every row's dual) has the sign its bounds allow, up to
// kDualRelative of its terms plus a floor of kDualFloor that shrinks with
// the largest cost (at most 1), the complementary slackness of the pair
// (the duality gap, summed over the columns and rows) is within
// kGapRelative of the objective's terms, the primal and the dual
// objective agree to kObjectiveAgreement, and what the reduced costs could
// still move the objective by (each times the distance to the bound it
// points at, or where that bound is infinite how far its variable must go
// to change a row by that row's size) is within kObjectiveEffect of the
// objective's terms.
bool verify_optimum(const Real* sol, const Real* duals, const Real* upbo, const Real* lowbo);
// The same, leaving the rows' activities a.x (stored sign, unscaled, summed
// column by column, as add_row_activities sums them) in activity[1..Rows]
// when it returns TRUE, so that a caller need not form them a second time.
bool verify_optimum(const Real* sol, const Real* duals, const Real* upbo, const Real* lowbo,
                    Real* activity);

// TRUE when y proves that no point satisfies the rows and the bounds.
bool verify_infeasibility(const Real* y, const Real* upbo, const Real* lowbo);

// TRUE when sol is a feasible point and ray an improving direction that
// no row or bound stops.
bool verify_unboundedness(const Real* sol, const Real* ray, const Real* upbo, const Real* lowbo);

// Certificates from the factor the specified simplex (or any method on the
// same eta file) ended with, in the layouts above, into the buffers given
// (Rows + 1 or Sum + 1 entries). They change nothing of the solver's state.
// Each is refined once against the basic columns (refine FALSE: not, the
// cheaper first try of a caller that refines only when a check fails).
// The duals of the current basis (row 0 of its inverse).
void factor_duals(Real* duals, bool refine = true);
// The Farkas certificate of the row where basic variable `v` lies outside
// its bounds with nothing to bring it back (row of the inverse); FALSE
// when v is no longer basic.
bool factor_farkas(int v, Real* y, bool refine = true);
// The Farkas certificate of the basis's sum of infeasibilities (each
// basic variable below 0 weighted +1, above its bound -1, through the
// inverse): what a composite first phase ends with.
void factor_phase_farkas(Real* y);
// The ray along which nonbasic variable `v` improves the objective with no
// row to stop it (its transformed column); FALSE when v is basic.
bool factor_ray(int v, Real* ray);

// The verdict `result` of the LP just solved on the node bounds upbo/lowbo,
// from the working state the method left: TRUE when its certificate
// passes the check above. For STAT_OPTIMUM, Solution then holds the point.
bool node_verdict_proven(int result, const Real* upbo, const Real* lowbo);

// Tolerances of the checks (named once, used by the checks and their tests).
// The specified method works to absolute tolerances on scaled values
// (epsb, epsd): on the Netlib models it solves, its points miss rows by up
// to about 1e-6 of the rows' own terms (bandm) and its reduced costs have
// the wrong sign by up to about 5e-7 of theirs (etamacro), so the relative
// tolerances stand at 1e-6, where they accept what that method's own
// tolerances accept but not a point that misses a row by more, and no
// absolute term lets a row or a cost of tiny coefficients pass unjudged.
// A certificate (a Farkas combination, a ray) is checked to 1e-9 of its
// terms (kCertificateRelative).
constexpr Real kPrimalRelative = 1e-6;
constexpr Real kPrimalFloor = 1e-9;
constexpr Real kDualRelative = 1e-6;
constexpr Real kDualFloor = 1e-9;
constexpr Real kGapRelative = 1e-9;
constexpr Real kObjectiveAgreement = 1e-6;
constexpr Real kCertificateRelative = 1e-9;
// The margin of the finer reading of a Farkas certificate (farkas_check.cpp).
constexpr Real kFarkasFineMargin = 1e-12;
constexpr Real kIntegralTolerance = 1e-9;
// What the reduced costs of an optimum could still move its objective by,
// against the objective's terms sum |c_j x_j|: within 1e-6 of them, the
// share to which optima are compared, the answer is optimal to that
// precision. The specified method's answers on the shared models stay
// below 1e-8 of them (stair); the wrong optima of wide-range random models
// lay at 9e-6 (the dual method, a row's dual of the wrong sign, a hundred
// units off) to 5e-3 (an unbounded LP called optimal); a share of 1e-15 of all
// the terms the check sums (a few roundings of a double) stands for their
// rounding where the objective's own terms are nil. (At 1e-12 it let an
// optimum 6e-5 off through, on duals whose terms summed to 7e15.)
constexpr Real kObjectiveEffect = 1e-6;
constexpr Real kEffectRounding = 1e-15;
constexpr Real kRayNegligible = 1e-6;
constexpr Real kRayObjective = 1e-6;

#endif  // TABMODEL_VERIFY_H
