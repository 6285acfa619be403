// The simplex driver and one simplex step.
//
// solvelp starts from the basis whose eta file invert has just built. If
// every basic value lies within its bounds (0 <= Rhs[i] <= Upbo[Bas[i]]) it
// runs the primal phase at once. Otherwise it runs a dual phase first, on an
// objective whose column coefficients are all lowered by Extrad = min(0, c_j)
// so that the starting basis is dual feasible; once no row is infeasible it
// drops the shift, reinverts, and finishes with the primal phase.
//
// A step moves the entering variable by theta along the condensed column:
// Rhs := Rhs - theta * alpha. If theta exceeds the entering variable's own
// upper bound it only flips to that bound (no basis change, no eta column,
// prices reused); otherwise it replaces the basic variable of the pivot row
// and the condensed column becomes the next eta column. A variable that
// enters from its upper bound is re-expressed as x = u - x', so that every
// basic variable has Lower TRUE. The file is rebuilt every num_inv_limit
// pivots.
//
// Numerical trouble ends the call with STAT_FAILED and its kind in
// Solve_trouble: a singular basis found by invert, a zero pivot right after
// an inversion, or a stall: far more steps than any solvable model needs
// without the objective row's value reaching a new extreme (or, in the
// dual phase, the feasibility gap a new low). The caller then hands the
// relaxation to the recovery path; nothing else of the method changes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "solver.h"
#include "tabmodel.h"

namespace {

// 0 <= Rhs[i] <= Upbo[Bas[i]] in every row.
bool basis_is_primal_feasible() {
  for (int i = 1; i <= Rows; i++)
    if (Rhs[i] < 0 || Rhs[i] > Upbo[Bas[i]]) return false;
  return true;
}

// The shift of the dual phase: the smallest objective coefficient, or 0.
Real dual_phase_shift() {
  Real shift = 0;
  for (int k = 0; k < Non_zeros; k++)
    if (Mat[k].row_nr == 0 && Mat[k].value < shift) shift = Mat[k].value;
  return shift;
}

// Sum of the bound violations of the basic variables.
Real feasibility_gap() {
  Real gap = 0;
  for (int i = 1; i <= Rows; i++) {
    if (Rhs[i] < 0)
      gap -= Rhs[i];
    else if (Rhs[i] > Upbo[Bas[i]])
      gap += Rhs[i] - Upbo[Bas[i]];
  }
  return gap;
}

// Watches the steps of one call for a stall. The limit is far above the
// longest run without progress of any solvable model seen, and grows with
// the model.
class StallWatch {
 public:
  explicit StallWatch(short primal)
      : limit_(kStallSteps + kStallStepsPerVariable * static_cast<long>(Sum)), primal_(primal) {
    restart();
  }
  // FALSE once the steps since the last progress exceed the limit.
  bool progressing(short primal) {
    if (primal != primal_) {
      primal_ = primal;
      restart();
      return true;
    }
    const Real value = Rhs[0];
    const Real margin = kProgressMargin * (1 + std::fabs(value));
    if (value > high_ + margin || value < low_ - margin) {
      high_ = std::max(high_, value);
      low_ = std::min(low_, value);
      idle_ = 0;
      return true;
    }
    idle_++;
    if (!primal_ && idle_ % kGapEvery == 0) {
      const Real gap = feasibility_gap();
      if (gap < best_gap_ - kProgressMargin * (1 + best_gap_)) {
        best_gap_ = gap;
        idle_ = 0;
      }
    }
    return idle_ <= limit_;
  }

 private:
  static constexpr long kStallSteps = 10000;
  static constexpr long kStallStepsPerVariable = 5;
  static constexpr Real kProgressMargin = 1e-12;
  static constexpr long kGapEvery = 64;  // the gap costs a pass over the rows

  void restart() {
    high_ = low_ = Rhs[0];
    best_gap_ = feasibility_gap();
    idle_ = 0;
  }

  long limit_;
  short primal_;
  Real high_ = 0, low_ = 0, best_gap_ = 0;
  long idle_ = 0;
};

void trace_step(int row_nr, int varin, Real theta, short bound_flip, short primal) {
  std::fprintf(stderr, "Theta = %16.4g ", static_cast<double>(theta));
  if (bound_flip) {
    if (Lower[varin])
      std::fprintf(stderr, "Iteration:%6d, variable%5d changed its upper bound of %12f to 0\n",
                   Lp->iteration_count, varin, static_cast<double>(Upbo[varin]));
    else
      std::fprintf(stderr, "Iteration:%6d, variable%5d changed from 0 to its upper bound of %12f\n",
                   Lp->iteration_count, varin, static_cast<double>(Upbo[varin]));
  } else {
    std::fprintf(stderr, "Iteration:%6d, variable%5d entered basis at:% 18.10f\n",
                 Lp->iteration_count, varin, static_cast<double>(Rhs[row_nr]));
  }
  if (primal)
    std::fprintf(stderr, "objective function value of this feasible basis: % 18.10f\n",
                 static_cast<double>(Rhs[0]));
  else
    std::fprintf(stderr, "feasibility gap of this basis:% 18.10f\n",
                 static_cast<double>(feasibility_gap()));
}

}  // namespace

void iteration(int row_nr, int varin, Real* theta, Real up, short* bound_flip, short* lower,
               short primal) {
  Lp->iteration_count++;
  *bound_flip = *theta > up + Epsb;
  if (*bound_flip) {
    *theta = up;
    *lower = !*lower;
  }
  const Real p = Eta_value[Eta_col_end[Eta_size + 1] - 1];
  subtract_condensed_column(*theta);
  if (!*bound_flip) {
    Rhs[row_nr] = *theta;
    const int leaving = Bas[row_nr];
    Basis[leaving] = FALSE;
    Bas[row_nr] = varin;
    Basis[varin] = TRUE;
    if (primal && p < 0) Lower[leaving] = FALSE;
    if (!*lower && up < Infinite) {
      *lower = TRUE;
      Rhs[row_nr] = up - Rhs[row_nr];
      negate_condensed_column();
    }
    addetacol();
    Num_inv++;
  }
  if (Lp->trace_pivots) trace_step(row_nr, varin, *theta, *bound_flip, primal);
}

namespace {

// One dual step: the leaving row (kept after a bound flip), the entering
// variable and the step length. A primal feasible basis switches to the
// primal phase; no entering variable means the model is infeasible.
void dual_step(int* row_nr, int* varin, Real* theta, short* primal, short bound_flip,
               Real* cost_row, Real* pivot_row, Real* pcol) {
  if (!bound_flip) rowdual(row_nr);
  if (*row_nr <= 0) {
    *primal = TRUE;
    Doiter = FALSE;
    Extrad = 0;
    DoInvert = TRUE;
    return;
  }
  if (!coldual(*row_nr, varin, bound_flip, pivot_row, cost_row)) {
    Status = STAT_INFEASIBLE;
    Verdict_variable = Bas[*row_nr];
    return;
  }
  setpivcol(Lower[*varin], *varin, pcol);
  if (pcol[*row_nr] == 0) {
    std::fprintf(stderr, "An attempt was made to divide by zero (Pcol[%d])\n", *row_nr);
    std::fprintf(stderr, "This indicates numerical instability\n");
    Doiter = FALSE;
    if (JustInverted) {
      std::fprintf(stderr, "Can't reinvert, failure\n");
      Status = STAT_FAILED;
      Solve_trouble = Trouble::zero_pivot;
    } else {
      std::fprintf(stderr, "Reinverting Eta\n");
      DoInvert = TRUE;
    }
    return;
  }
  condensecol(*row_nr, pcol);
  const Real above = Rhs[*row_nr] - Upbo[Bas[*row_nr]];
  if (above > 0) {
    *theta = above / pcol[*row_nr];
    // The step is a pivot, not a flip of the entering variable, exactly when
    // theta <= Upbo + Epsb (see iteration); the leaving variable then ends
    // at its upper bound. (Testing theta <= Upbo alone would leave it
    // flagged at 0 after a pivot with Upbo < theta <= Upbo + Epsb, and the
    // next inversion would put it there.)
    if (*theta <= Upbo[*varin] + Epsb) Lower[Bas[*row_nr]] = FALSE;
  } else {
    *theta = Rhs[*row_nr] / pcol[*row_nr];
  }
}

}  // namespace

int solvelp() {
  const int sum = Sum;
  std::vector<Real> cost_row = cleared_vector<Real>(sum + 1);
  std::vector<Real> pivot_row = cleared_vector<Real>(sum + 1);
  std::vector<Real> pcol = cleared_vector<Real>(Rows + 1);

  Lp->iteration_count = 0;
  short bound_flip = FALSE;
  Status = STAT_RUNNING;
  DoInvert = FALSE;
  Doiter = FALSE;

  short primal = basis_is_primal_feasible();
  if (Lp->trace_pivots)
    std::fprintf(stderr, primal ? "Start at feasible basis\n" : "Start at infeasible basis\n");
  if (primal) {
    // The factor was built by invert with the shift left by the previous
    // solve. If that solve ended inside its dual phase (infeasible or failed)
    // the shift is still in the eta file's objective row, and the primal
    // phase would price the basic columns with a shifted objective; rebuild
    // the factor with the true one.
    const bool factor_shifted = Extrad != 0 && Eta_size > 0;
    Extrad = 0;
    if (factor_shifted) invert();
  } else {
    Extrad = dual_phase_shift();
  }
  if (Lp->trace_pivots) std::fprintf(stderr, "Extrad = %f\n", static_cast<double>(Extrad));

  // The caller's inversion (or the one above) may have found the basis
  // singular.
  if (Solve_trouble != Trouble::none) Status = STAT_FAILED;

  int varin = 0, row_nr = 0;
  Real theta = 0;
  StallWatch watch(primal);
  while (Status == STAT_RUNNING) {
    if (Lp->break_off != nullptr && break_off_requested()) {
      Status = STAT_BROKEN_OFF;
      break;
    }
    Doiter = FALSE;
    DoInvert = FALSE;
    if (primal) {
      if (colprim(&varin, bound_flip, cost_row.data())) {
        setpivcol(Lower[varin], varin, pcol.data());
        if (rowprim(varin, &row_nr, &theta, pcol.data())) condensecol(row_nr, pcol.data());
      }
    } else {
      dual_step(&row_nr, &varin, &theta, &primal, bound_flip, cost_row.data(), pivot_row.data(),
                pcol.data());
    }
    if (Doiter) {
      iteration(row_nr, varin, &theta, Upbo[varin], &bound_flip, &Lower[varin], primal);
      if (!watch.progressing(primal)) {
        Solve_trouble = Trouble::stall;
        Status = STAT_FAILED;
      }
    }
    if (Num_inv >= Lp->num_inv_limit) DoInvert = TRUE;
    if (DoInvert) {
      if (Lp->show_inversions) std::fprintf(stderr, "Inverting: Primal = %d\n", primal);
      invert();
      if (Solve_trouble != Trouble::none) Status = STAT_FAILED;
    }
  }
  if (Status == STAT_UNBOUNDED) Verdict_variable = varin;
  Lp->iterations_total += Lp->iteration_count;
  return Status;
}
