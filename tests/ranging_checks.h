// The check of sensitivity ranges against re-solving: a copy of a solved
// model with one objective coefficient or right-hand side moved just inside
// an end of its range, solved again from the stored basis, keeps that basis
// and moves the objective as the basis predicts (by the change times the
// column's value, or times the row's dual value); moved just outside, its
// solve changes the basis (or finds no optimum at all).
#ifndef TABMODEL_RANGING_CHECKS_H
#define TABMODEL_RANGING_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tabmodel.h"
#include "test_support.h"

namespace ranging_checks {

// The same basic variables, and the same bound for every nonbasic variable
// that can move.
inline bool same_basis(const lp_model* a, const lp_model* b) {
  for (int v = 1; v <= a->sum; v++) {
    if (a->basis[v] != b->basis[v]) return false;
    const bool movable = a->orig_upbo[v] > a->orig_lowbo[v];
    if (!a->basis[v] && movable && a->lower[v] != b->lower[v]) return false;
  }
  return true;
}

struct Move {
  bool cost;  // an objective coefficient, else a right-hand side
  int index;  // column or row
  Real value;
};

// Applies the move to a copy of the solved model and solves it from its
// stored basis. Returns the status; *copy_out holds the copy (the caller
// deletes it).
inline int resolve_moved(lp_model* lp, const Move& m, lp_model** copy_out) {
  lp_model* copy = copy_lp(lp);
  if (m.cost)
    set_mat(copy, 0, m.index, m.value);
  else
    set_rh(copy, m.index, m.value);
  *copy_out = copy;
  return solve(copy);
}

// The entry's current value in the caller's units.
inline Real current_value(lp_model* lp, bool cost, int index) {
  if (cost) return mat_elm(lp, 0, index);
  Real rh = lp->orig_rh[index];
  if (lp->row_negated[index]) rh = -rh;
  if (lp->scaling_active) rh /= lp->scale[index];
  return rh;
}

// Checks both finite ends of one item's range; counts the re-solves.
inline void check_item(lp_model* lp, bool cost, int index, int* resolves) {
  const item_range& r = cost ? lp->cost_ranges[index] : lp->rhs_ranges[index];
  const Real value = current_value(lp, cost, index);
  const Real objective = lp->best_solution[0];
  // What the objective moves by per unit of change while the basis holds.
  const Real rate = cost ? lp->best_solution[lp->rows + index] : lp->duals[index];
  const std::string what =
      std::string(cost ? "cost of column " : "rhs of row ") + std::to_string(index);
  for (int side = 0; side < 2; side++) {
    const Real end = side == 0 ? r.lower.value : r.upper.value;
    if (!(std::fabs(end) < lp->infinite)) continue;
    const Real width = std::fabs(end - value);
    const Real toward = side == 0 ? -1 : 1;
    if (width > 0) {
      const Real inside = value + toward * width * 0.999;
      lp_model* copy = nullptr;
      const int status = resolve_moved(lp, Move{cost, index, inside}, &copy);
      ++*resolves;
      EXPECT_EQ(status, STAT_OPTIMUM) << what << " inside at " << static_cast<double>(inside);
      if (status == STAT_OPTIMUM) {
        EXPECT_TRUE(same_basis(lp, copy))
            << what << " inside at " << static_cast<double>(inside) << " changed the basis";
        const Real predicted = objective + (inside - value) * rate;
        EXPECT_NEAR(static_cast<double>(copy->best_solution[0]), static_cast<double>(predicted),
                    1e-6 * (1 + std::fabs(static_cast<double>(objective))))
            << what << " inside at " << static_cast<double>(inside);
      }
      delete_lp(copy);
    }
    // The solver keeps a basis whose reduced costs (or basic values) miss
    // their bound by less than its tolerances, so a step past an end whose
    // pivot is small may not show: a second, ten times longer step must.
    bool changed = false;
    Real outside = 0;
    for (const double step : {1e-3, 1e-2}) {
      outside = end + toward * std::max(step * (1 + std::fabs(end)), 10 * step * width);
      lp_model* copy = nullptr;
      const int status = resolve_moved(lp, Move{cost, index, outside}, &copy);
      ++*resolves;
      changed = status != STAT_OPTIMUM || !same_basis(lp, copy);
      delete_lp(copy);
      if (changed) break;
    }
    EXPECT_TRUE(changed) << what << " outside at " << static_cast<double>(outside)
                         << " kept the basis";
  }
}

// A shared Netlib model, or nullptr when it is not there.
inline lp_model* read_netlib(const std::string& name) {
  const std::string path = data_dir() + "/netlib/" + name + ".mps";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return nullptr;
  testing::internal::CaptureStderr();
  lp_model* lp = read_mps(f, FALSE);
  testing::internal::GetCapturedStderr();
  std::fclose(f);
  return lp;
}

// Solves the model, fills its ranges and checks every step-th column and
// row (1: all of them). Returns the number of re-solves.
inline int check_model(lp_model* lp, int step) {
  if (solve(lp) != STAT_OPTIMUM) {
    ADD_FAILURE() << lp->model_name << " not solved";
    return 0;
  }
  if (compute_ranges(lp) != STAT_OPTIMUM) {
    ADD_FAILURE() << lp->model_name << ": no ranges";
    return 0;
  }
  int resolves = 0;
  for (int j = 1; j <= lp->columns; j += step) check_item(lp, true, j, &resolves);
  for (int i = 1; i <= lp->rows; i += step) check_item(lp, false, i, &resolves);
  return resolves;
}

}  // namespace ranging_checks

#endif  // TABMODEL_RANGING_CHECKS_H
