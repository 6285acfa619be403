// One iteration of the bounded dual simplex and the loop around it.
//
// Pricing: the leaving row maximises infeasibility^2 / w over the dual
// steepest-edge weights w_p = |e_p B^-1|^2, updated exactly after each
// pivot (one more ftran, of rho), or over Devex reference weights, which
// follow the pivot column alone and cost no solve.
//
// The ratio test flips bounds ("long steps"): along the dual ray the dual
// objective rises with slope |delta| (the leaving variable's infeasibility);
// passing the breakpoint of a boxed variable flips it to its other bound
// and lowers the slope by |alpha_j| (u_j - l_j). The breakpoints are taken
// in groups by Harris' two passes: the first finds the longest step that
// keeps every reduced cost within the tolerance of its sign, the second
// takes, among the breakpoints within it, the largest |alpha_j|. While the
// slope stays positive past a whole group, the group flips; otherwise that
// largest |alpha_j| enters. A reduced cost left on the wrong side within
// the tolerance is shifted to 0 (its cost changes; the shift is removed
// at the end).
#include <algorithm>
#include <cmath>

#include "dual_engine.h"

namespace {
// The row of the entering column computed two ways must agree this closely
// (relative), or the factor is rebuilt.
constexpr double kPivotAgreement = 1e-7;
constexpr int kMaxRefactorsInRow = 3;
}  // namespace

// Pricing reads the basic values through the basis each time: keeping
// their infeasibilities up to date instead costs more wherever the columns
// come out dense (fit2p: a third slower), and saved little on dfl001.
int DualSimplex::Engine::choose_leaving_row() const {
  int best = -1;
  double best_score = 0;
  for (int p = 0; p < m; p++) {
    const int k = basic[p];
    double infeasibility;
    if (x[k] < lower[k] - kPrimalTolerance)
      infeasibility = lower[k] - x[k];
    else if (x[k] > upper[k] + kPrimalTolerance)
      infeasibility = x[k] - upper[k];
    else
      continue;
    const double score = infeasibility * infeasibility / weight[p];
    if (score > best_score) {
      best_score = score;
      best = p;
    }
  }
  return best;
}

Outcome DualSimplex::Engine::dual_iteration() {
  const int p = choose_leaving_row();
  if (p < 0) return Outcome::optimal;
  const int leaving = basic[p];
  const bool to_lower = x[leaving] < lower[leaving];
  const double s = to_lower ? -1.0 : 1.0;
  double slope = to_lower ? lower[leaving] - x[leaving] : x[leaving] - upper[leaving];

  rho.clear();
  rho.add(p, 1.0);
  factor.btran(rho);
  rho.tidy(kDropTolerance);
  compute_pivot_row(s);
  collect_breakpoints(s, true);

  // Harris groups, flipped while the slope stays positive. The first
  // group's bound came with the breakpoints.
  std::vector<Breakpoint>& cand = breakpoints;
  static thread_local std::vector<int> flipped;
  flipped.clear();
  int q = -1;
  double t = 0;
  size_t live = cand.size();
  double bound = harris_bound;
  while (live > 0) {
    double drop = 0;
    int best = -1;
    double best_alpha = 0;
    for (size_t c = 0; c < live; c++) {
      const Breakpoint& cd = cand[c];
      if (cd.ratio > bound) continue;
      drop += std::fabs(cd.alpha) * (upper[cd.k] - lower[cd.k]);
      if (std::fabs(cd.alpha) > best_alpha) {
        best_alpha = std::fabs(cd.alpha);
        best = static_cast<int>(c);
      }
    }
    if (best < 0) break;  // cannot happen: the smallest ratio lies within the bound
    if (slope - drop > kPrimalTolerance && std::isfinite(drop)) {
      if (breakpoints_pruned) {
        // The step goes past the first group: every breakpoint is wanted.
        collect_breakpoints(s, false);
        live = cand.size();
        bound = harris_bound;
        continue;
      }
      // The whole group flips; the step goes on, with the next bound.
      slope -= drop;
      size_t keep = 0;
      double next_bound = kInf;
      for (size_t c = 0; c < live; c++) {
        const Breakpoint& cd = cand[c];
        if (cd.ratio > bound) {
          cand[keep++] = cd;
          const double dk = status[cd.k] == VarStatus::at_zero ? 0.0 : d[cd.k];
          next_bound = std::min(next_bound, (dk * (cd.alpha > 0 ? 1 : -1) + kDualTolerance) /
                                                std::fabs(cd.alpha));
        } else {
          flipped.push_back(cd.k);
        }
      }
      live = keep;
      bound = next_bound;
      continue;
    }
    q = cand[best].k;
    t = cand[best].ratio;
    break;
  }
  if (q < 0) {
    infeasible_position = p;
    ray_sign = to_lower ? -1 : 1;
    return Outcome::infeasible;
  }

  // The entering column, and the pivot checked against the row.
  // With steepest edge, tau = B^-1 rho comes from the same passes.
  const bool devex = options->pricing == DualPricing::devex;
  load_column(q, column);
  if (devex) {
    factor.ftran_entering(column);
  } else {
    tau.assign(rho);
    factor.ftran_entering(column, tau);
  }
  const double alpha_pq = column.value[p];
  const double alpha_row = pivot_row[q];
  if (std::fabs(alpha_pq - alpha_row) > kPivotAgreement * (1 + std::fabs(alpha_pq)) ||
      std::fabs(alpha_pq) < kPivotTolerance) {
    if (factor.updates_since_factorize() > 0) return Outcome::restart;  // refactor, then again
    // On a fresh factor the pivot is noise: another candidate must enter.
    rejected[q] = 1;
    rejected_list.push_back(q);
    return Outcome::rejected;
  }

  // Shift a reduced cost on the wrong side within the tolerance.
  if (t < 0) {
    work_cost[q] -= d[q];
    costs_changed = true;
    d[q] = 0;
    t = 0;
  }

  // Bound flips: x_B -= B^-1 (sum a_j dx_j).
  if (!flipped.empty()) {
    flips.clear();
    for (int k : flipped) {
      const bool was_lower = status[k] == VarStatus::at_lower;
      const double dx = was_lower ? upper[k] - lower[k] : lower[k] - upper[k];
      status[k] = was_lower ? VarStatus::at_upper : VarStatus::at_lower;
      x[k] += dx;
      if (k >= n) {
        flips.add(k - n, dx);
      } else {
        for (int e = col_start[k]; e < col_start[k + 1]; e++) flips.add(row_index[e], value[e] * dx);
      }
    }
    factor.ftran(flips);
    for (int c = 0; c < flips.count; c++) {
      const int pos = flips.index[c];
      x[basic[pos]] -= flips.value[pos];
    }
    flips.clear();
  }

  // Dual steepest-edge: w_p = |rho|^2 exactly, tau = B^-1 rho (above).
  // Devex keeps the weight of the pivot row as it stands and needs no tau.
  double wp = weight[p];
  if (!devex) {
    wp = 0;
    for (int c = 0; c < rho.count; c++) wp += rho.value[rho.index[c]] * rho.value[rho.index[c]];
  }

  // The primal step: the leaving variable reaches its bound.
  const double target = to_lower ? lower[leaving] : upper[leaving];
  const double theta = (x[leaving] - target) / alpha_pq;
  for (int c = 0; c < column.count; c++) {
    const int pos = column.index[c];
    const double a = column.value[pos];
    if (a == 0) continue;
    x[basic[pos]] -= theta * a;
    if (pos != p) {
      const double ratio = a / alpha_pq;
      if (devex) {
        weight[pos] = std::max(weight[pos], ratio * ratio * wp);
      } else {
        const double w = weight[pos] + ratio * (ratio * wp - 2 * tau.value[pos]);
        weight[pos] = std::max(w, std::max(kMinWeight, ratio * ratio));
      }
    }
  }
  x[q] += theta;
  x[leaving] = target;
  weight[p] = std::max(wp / (alpha_pq * alpha_pq), devex ? 1.0 : kMinWeight);
  if (!devex) tau.clear();

  // The dual step.
  if (t != 0) {
    const double step = t * s;
    const int* list = pivot_list.data();
    const double* alpha = pivot_row.data();
    double* dk = d.data();
    for (int c = 0; c < pivot_count; c++) dk[list[c]] -= step * alpha[list[c]];
  }
  d[leaving] = -s * t;
  d[q] = 0;

  // The basis change.
  const bool fixed = lower[leaving] == upper[leaving];
  swap_basis(p, q, leaving, to_lower || fixed ? VarStatus::at_lower : VarStatus::at_upper);
  iterations++;
  for (int k : rejected_list) rejected[k] = 0;
  rejected_list.clear();
  if (!factor.update(p, alpha_pq) || factor.refactor_advised()) {
    refactor();
    compute_primal();
    compute_dual();
  }
  return Outcome::restart;  // carry on
}

Outcome DualSimplex::Engine::dual_loop() {
  int refactors_in_row = 0;
  long last_iterations = iterations;
  for (;;) {
    if (stop_requested()) return Outcome::broken_off;
    if (options->iteration_limit >= 0 && iterations >= options->iteration_limit)
      return Outcome::limit;
    const Outcome o = dual_iteration();
    if (o == Outcome::rejected) continue;
    if (o != Outcome::restart) {
      for (int k : rejected_list) rejected[k] = 0;
      rejected_list.clear();
      return o;
    }
    if (iterations == last_iterations) {
      // The pivot disagreed with the row: a fresh factor, then try again.
      if (++refactors_in_row > kMaxRefactorsInRow) return Outcome::failed;
      refactor();
      compute_primal();
      compute_dual();
    } else {
      refactors_in_row = 0;
      last_iterations = iterations;
    }
  }
}
