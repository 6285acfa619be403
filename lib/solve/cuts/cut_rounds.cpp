// Cut rounds at the root of the best-bound search. Each round solves the
// root LP of the working model from the basis the last one ended with,
// separates covers, cliques and rounding cuts at its optimum, and adds as
// rows those that cut it off by a useful amount, are numerically safe and
// are not nearly parallel to one already kept in the round. The rounds stop
// when the LP bound no longer moves, the point is integral, nothing useful
// is found, or after a fixed number of rounds. (The LP is solved again from
// the last basis by today's primal machinery; the dual method will take that
// over.)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "cuts.h"
#include "solver.h"

namespace {

constexpr int kMaxRounds = 8;
// A cut is kept only if its efficacy (violation over norm) reaches this.
constexpr Real kMinEfficacy = 1e-4;
// Two cuts whose normals' cosine exceeds this are near-parallel.
constexpr Real kMaxParallelism = 0.98;
// At most this many cuts per round, and in all this many per row of the model.
constexpr int kMaxCutsPerRound = 100;
constexpr Real kMaxCutsPerRow = 1.0;
// The rounds stop when a round raised the bound by less than this (relative).
constexpr Real kLeastProgress = 1e-3;

struct Candidate {
  Cut cut;
  Real efficacy;
  int family;  // 0 cover, 1 clique, 2 rounding
};

Real cosine(const Cut& a, const Cut& b) {
  // Both sorted by column.
  Real dot = 0, na = 0, nb = 0;
  std::size_t p = 0, q = 0;
  while (p < a.terms.size() && q < b.terms.size()) {
    if (a.terms[p].column == b.terms[q].column)
      dot += a.terms[p++].coef * b.terms[q++].coef;
    else if (a.terms[p].column < b.terms[q].column)
      p++;
    else
      q++;
  }
  for (const CutTerm& t : a.terms) na += t.coef * t.coef;
  for (const CutTerm& t : b.terms) nb += t.coef * t.coef;
  return dot / std::sqrt(static_cast<double>(na * nb));
}

bool integral_point(const std::vector<Real>& x) {
  for (int j = 1; j <= Columns; j++)
    if (Must_be_int[Rows + j] && !is_int(x[j])) return false;
  return true;
}

Real key_of(Real value) { return Maximise ? -value : value; }


// After rows were added or removed: the row index, the matrix copies and
// room in the eta file for the new row count.
void refresh_working_state() {
  Isvalid(Lp);
  const std::size_t need = static_cast<std::size_t>(Lp->rows_alloc) + Lp->num_inv_limit + 2;
  if (Lp->eta_col_end.size() < need) resize_or_die(Lp->eta_col_end, need);
  Eta_col_end = Lp->eta_col_end.data();
}

int solve_root_lp() {
  std::vector<Real> up(Orig_upbo, Orig_upbo + Sum + 1), low(Orig_lowbo, Orig_lowbo + Sum + 1);
  Lp->eta_ok = FALSE;
  return solve_node_lp(up.data(), low.data(), Basis, Lower, Bas);
}

// The cuts of one round, best first: efficacious, safe, not near-parallel
// to one taken before them; at most `room`.
std::vector<Candidate> select_cuts(const std::vector<Real>& x, int room, int model_rows) {
  std::vector<Candidate> candidates;
  using Separator = void (*)(const std::vector<Real>&, std::vector<Cut>&, int);
  const Separator separators[] = {separate_knapsack_covers, separate_cliques, separate_mir};
  for (int f = 0; f < 3; f++) {
    std::vector<Cut> cuts;
    separators[f](x, cuts, model_rows);
    for (Cut& c : cuts) {
      if (!clean_cut(c)) continue;
      std::sort(c.terms.begin(), c.terms.end(),
                [](const CutTerm& a, const CutTerm& b) { return a.column < b.column; });
      const Real e = efficacy(c, x);
      if (e >= kMinEfficacy) candidates.push_back(Candidate{std::move(c), e, f});
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.efficacy > b.efficacy; });
  std::vector<Candidate> kept;
  for (Candidate& c : candidates) {
    if (static_cast<int>(kept.size()) >= room) break;
    bool parallel = false;
    for (const Candidate& k : kept) parallel = parallel || cosine(c.cut, k.cut) > kMaxParallelism;
    if (!parallel) kept.push_back(std::move(c));
  }
  return kept;
}

}  // namespace

int run_root_cut_rounds() {
  if (Lp->scaling_active) return 0;
  int added = 0;
  int kept_by_family[3] = {0, 0, 0};
  const int most = std::max(1, static_cast<int>(kMaxCutsPerRow * Rows));
  const int model_rows = Rows;
  // Without a cut kept the search starts from the basis it would have had:
  // among several LP optima the rounds' final basis may pick another one,
  // and the search a different tree, for nothing.
  const std::vector<int> start_bas(Bas, Bas + Rows + 1);
  const std::vector<short> start_basis(Basis, Basis + Sum + 1), start_lower(Lower, Lower + Sum + 1);
  auto restore_start = [&]() {
    std::copy(start_bas.begin(), start_bas.end(), Bas);
    std::copy(start_basis.begin(), start_basis.end(), Basis);
    std::copy(start_lower.begin(), start_lower.end(), Lower);
    Lp->eta_ok = FALSE;
  };
  if (solve_root_lp() != STAT_OPTIMUM) {
    restore_start();
    return 0;
  }
  const Real first_bound = key_of(Solution[0]);
  Real bound = first_bound;
  int rounds = 0;
  for (int round = 0; round < kMaxRounds && added < most; round++) {
    std::vector<Real> x(Columns + 1, 0);
    for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
    if (integral_point(x)) break;
    const std::vector<Candidate> cuts = select_cuts(x, std::min(kMaxCutsPerRound, most - added), model_rows);
    if (cuts.empty()) break;
    // The basis before the round: exact again if its cuts are taken back.
    const int old_rows = Rows, old_sum = Sum;
    const std::vector<int> bas(Bas, Bas + Rows + 1);
    const std::vector<short> basis(Basis, Basis + Sum + 1), lower(Lower, Lower + Sum + 1);
    std::vector<Real> row(Columns + 1, 0);
    for (const Candidate& c : cuts) {
      std::fill(row.begin(), row.end(), 0);
      for (const CutTerm& t : c.cut.terms) row[t.column] = t.coef;
      add_constraint(Lp, row.data(), ROW_LE, c.cut.rhs);
    }
    refresh_working_state();
    const int status = solve_root_lp();
    const Real moved = status == STAT_OPTIMUM ? key_of(Solution[0]) - bound : 0;
    if (status == STAT_OPTIMUM && moved <= kLeastProgress * std::max<Real>(1, std::fabs(bound))) {
      // A round that does not raise the bound only makes every LP larger.
      for (int r = Rows; r > old_rows; r--) del_constraint(Lp, r);
      std::copy(bas.begin(), bas.end(), Bas);
      std::copy(basis.begin(), basis.begin() + old_sum + 1, Basis);
      std::copy(lower.begin(), lower.begin() + old_sum + 1, Lower);
      Lp->basis_ok = TRUE;
      refresh_working_state();
      break;
    }
    rounds++;
    added += static_cast<int>(cuts.size());
    for (const Candidate& c : cuts) kept_by_family[c.family]++;
    if (status != STAT_OPTIMUM) break;  // the search finds out why
    bound = key_of(Solution[0]);
  }
  Lp->eta_ok = FALSE;
  if (added == 0) restore_start();
  Lp->cuts_added = added;
  if (Lp->verbose)
    std::fprintf(stderr,
                 "cuts: %d rounds, root bound %.10g -> %.10g, kept %d covers, %d cliques, %d rounding\n",
                 rounds, static_cast<double>(Maximise ? -first_bound : first_bound),
                 static_cast<double>(Maximise ? -bound : bound), kept_by_family[0],
                 kept_by_family[1], kept_by_family[2]);
  return added;
}
