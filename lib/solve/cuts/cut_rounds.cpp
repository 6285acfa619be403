// Cut rounds at the root of the best-bound search. Each round solves the
// root LP of the working model by the dual method from the basis the last
// one ended with, separates covers, cliques, rounding and flow cover cuts
// over the model's rows and Gomory cuts from the optimal tableau, takes
// back the pool's cuts of earlier rounds, and adds as rows those that cut
// the optimum off by a useful amount, are numerically safe and are not
// nearly parallel to one already kept in the round; the rest wait in the
// pool. A cut row slack for several rounds in a row leaves the LP, and so
// does every cut slack at the end, so the nodes' LPs stay small. The rounds
// stop when the LP bound no longer moves, the point is integral, nothing
// useful is found, or after a fixed number of rounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "alloc.h"
#include "best_bound.h"
#include "cuts.h"
#include "presolve.h"
#include "solver.h"

namespace {

constexpr int kMaxRounds = 20;
// A cut is kept only if its efficacy (violation over norm) reaches this.
constexpr Real kMinEfficacy = 1e-4;
// Two cuts whose normals' cosine exceeds this are near-parallel.
constexpr Real kMaxParallelism = 0.98;
// At most this many cuts per round, and in the LP at once this many per
// row of the model (or kLeastCutRoom, whichever is more).
constexpr int kMaxCutsPerRound = 200;
constexpr Real kMaxCutsPerRow = 2.0;
constexpr int kLeastCutRoom = 50;
// The rounds stop when a round raised the bound by less than this (relative).
constexpr Real kLeastProgress = 1e-3;
// Cuts that waited in the pool, at most (the most efficacious stay).
constexpr int kPoolSize = 1000;
// A cut row whose slack exceeds this (relative to its right-hand side) is slack.
constexpr Real kSlackTolerance = 1e-6;
// A Gomory cut may have at most this many times the nonzeros of the
// model's average row (or kLeastGomorySupport, whichever is more): a
// tableau row mixes many rows, and a cut far denser than the rows weighs
// on every node's LP like that many rows (set covering models, with rows
// of five entries and cuts of seventy, lose more in the nodes than the
// bound gains; nw04's cuts, three rows long, close it at the root).
constexpr double kGomoryRowLengths = 8;
constexpr std::size_t kLeastGomorySupport = 50;
// The LP's rounding taken off a bound before it is rounded up to a step.
constexpr Real kStepSlack = 1e-6;
// A cut row slack after this many rounds in a row leaves the LP.
constexpr int kSlackRounds = 3;

enum Family { kCover, kClique, kRounding, kGomory, kFlowCover, kImplied, kFamilies };
const char* const kFamilyNames[kFamilies] = {"covers", "cliques",    "rounding",
                                             "gomory", "flow cover", "implied bounds"};

struct Candidate {
  Cut cut;
  Real efficacy;
  int family;
  Real norm;
};

// A cut row of the working model.
struct CutRow {
  int family;
  int slack_rounds = 0;
};

Real cosine(const Candidate& a, const Candidate& b) {
  return cut_cosine(a.cut, a.norm, b.cut, b.norm);
}

bool parallel_to_any(const Candidate& c, const std::vector<Candidate>& kept) {
  for (const Candidate& k : kept)
    if (cosine(c, k) > kMaxParallelism) return true;
  return false;
}

bool integral_point(const std::vector<Real>& x) {
  for (int j = 1; j <= Columns; j++)
    if (Must_be_int[Rows + j] && !is_int(x[j])) return false;
  return true;
}

Real key_of(Real value) { return Maximise ? -value : value; }

// A bound in whole steps of the objective, rounded up (past the LP's
// rounding slack), as the search rounds a node's bound.
Real steps_up(Real key, Real step) {
  return std::ceil(static_cast<double>(key / step - kStepSlack));
}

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

// Whether the cut row r is slack at the LP optimum just solved: its logical
// basic, away from its bound.
bool slack_row(int r) {
  const Real rhs = own_rhs(r);  // Solution holds the row's own activity
  const Real room = rhs - Solution[r];
  return Basis[r] && room > kSlackTolerance * std::max<Real>(1, std::fabs(rhs));
}

// Deletes the cut rows marked in `drop` (each one's logical basic, so the
// basis stays one: the row takes its basic logical with it).
void drop_rows(const std::vector<char>& drop, int model_rows, std::vector<CutRow>& cut_rows) {
  std::vector<CutRow> kept;
  for (int r = model_rows + 1; r <= Rows; r++)
    if (!drop[r]) kept.push_back(cut_rows[r - model_rows - 1]);
  cut_rows = std::move(kept);
  delete_rows(Lp, drop);
  Lp->basis_ok = TRUE;
  refresh_working_state();
}

// The most nonzeros a Gomory cut of the current model may have.
std::size_t densest_gomory_cut() {
  long entries = 0;
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) entries += Mat[k].row_nr != 0;
  const double average = Rows > 0 ? static_cast<double>(entries) / Rows : 0;
  return std::max(kLeastGomorySupport, static_cast<std::size_t>(kGomoryRowLengths * average));
}

// Rounding on single rows and on aggregated ones.
void separate_rounding(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  separate_mir(x, out, rows);
  separate_aggregated_mir(x, out, rows);
}

// Separated cuts, cleaned and sorted by column, with their efficacy at x.
void collect(std::vector<Cut>& cuts, int family, const std::vector<Real>& x,
             std::size_t densest, std::vector<Candidate>& candidates) {
  for (Cut& c : cuts) {
    if (!clean_cut(c)) continue;
    if (family == kGomory && c.terms.size() > densest) continue;
    std::sort(c.terms.begin(), c.terms.end(),
              [](const CutTerm& a, const CutTerm& b) { return a.column < b.column; });
    const Real e = efficacy(c, x);
    const Real norm = cut_norm(c);
    candidates.push_back(Candidate{std::move(c), e, family, norm});
  }
}

// The cuts of one round, best first: efficacious, safe, not near-parallel
// to one taken before them; at most `room`. The efficacious ones left over
// go to the pool (whose earlier cuts compete again).
std::vector<Candidate> select_cuts(const std::vector<Real>& x, int room, int model_rows,
                                   std::size_t densest, const std::vector<ImpliedBound>& implied,
                                   std::vector<Candidate>& pool) {
  std::vector<Candidate> candidates;
  using Separator = void (*)(const std::vector<Real>&, std::vector<Cut>&, int);
  const Separator separators[] = {separate_knapsack_covers, separate_cliques, separate_rounding,
                                  nullptr, separate_flow_covers, nullptr};
  for (int f = 0; f < kFamilies; f++) {
    std::vector<Cut> cuts;
    if (f == kGomory)
      separate_gomory(cuts);
    else if (f == kImplied)
      separate_implied_bounds(implied, x, cuts);
    else
      separators[f](x, cuts, model_rows);
    collect(cuts, f, x, densest, candidates);
  }
  for (Candidate& c : pool) {
    c.efficacy = efficacy(c.cut, x);
    candidates.push_back(std::move(c));
  }
  pool.clear();
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.efficacy > b.efficacy; });
  std::vector<Candidate> kept;
  for (Candidate& c : candidates) {
    if (!(c.efficacy >= kMinEfficacy)) break;
    if (parallel_to_any(c, kept)) continue;
    if (static_cast<int>(kept.size()) < room)
      kept.push_back(std::move(c));
    else if (static_cast<int>(pool.size()) < kPoolSize)
      pool.push_back(std::move(c));
  }
  return kept;
}

// Probing at the root LP's point; the bounds it proves go on the model.
ProbingResult probe_and_fix(int model_rows) {
  std::vector<Real> x(Columns + 1, 0);
  for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
  ProbingResult result = probe_binaries(x, model_rows);
  if (result.infeasible) result.tightened.clear();  // the search finds out
  apply_probing(result);
  if (Lp->verbose)
    std::fprintf(stderr, "probing: %d binaries probed, %zu bounds proven, %zu implied bounds\n",
                 result.probed, result.tightened.size(), result.relations.size());
  return result;
}

// The factor a cut row of a scaled model is stored with: as the model's
// rows got theirs (from its smallest and largest coefficient), rounded to
// a power of 2 so that the stored row is the cut exactly.
Real cut_row_factor(const Cut& cut) {
  if (!Lp->scaling_active) return 1;
  Real smallest = Infinite, largest = 0;
  for (const CutTerm& t : cut.terms) {
    smallest = std::min<Real>(smallest, std::fabs(t.coef));
    largest = std::max<Real>(largest, std::fabs(t.coef));
  }
  return power_of_two_near(minmax_to_scale(smallest, largest));
}

// The cuts as rows r <= Rows + 1, ...: add_constraint stores a row as given
// with factor 1, so a scaled model's cut row is given multiplied by its
// factor, which is then recorded.
void add_cut_rows(const std::vector<Candidate>& cuts, std::vector<CutRow>& cut_rows) {
  std::vector<Real> row(Columns + 1, 0);
  for (const Candidate& c : cuts) {
    std::fill(row.begin(), row.end(), 0);
    const Real f = cut_row_factor(c.cut);
    for (const CutTerm& t : c.cut.terms) row[t.column] = t.coef * f;
    add_constraint(Lp, row.data(), ROW_LE, c.cut.rhs * f);
    if (Lp->scaling_active) Lp->scale[Rows] = f;
    cut_rows.push_back(CutRow{c.family});
  }
  refresh_working_state();
}

}  // namespace

int run_root_cut_rounds(int* bounds_proven) {
  if (bounds_proven != nullptr) *bounds_proven = 0;
  // Columns with factors (no model with integer columns has them) would
  // need the points and bounds read in their terms too.
  if (!columns_unscaled()) return 0;
  const int model_rows = Rows;
  const Real step = objective_step();
  const std::size_t densest = densest_gomory_cut();
  const int most = std::max(kLeastCutRoom, static_cast<int>(kMaxCutsPerRow * model_rows));
  std::vector<CutRow> cut_rows;  // rows model_rows + 1 .. Rows
  std::vector<Candidate> pool;
  start_node_cut_pool(model_rows);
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
  const ProbingResult probing = probe_and_fix(model_rows);
  if (bounds_proven != nullptr) *bounds_proven = static_cast<int>(probing.tightened.size());
  if (!probing.tightened.empty() && solve_root_lp() != STAT_OPTIMUM) {
    restore_start();
    return 0;
  }
  const Real probed_bound = key_of(Solution[0]);
  Real bound = probed_bound;
  int rounds = 0;
  bool optimal = true;
  for (int round = 0; round < kMaxRounds && !break_off_requested(); round++) {
    std::vector<Real> x(Columns + 1, 0);
    for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
    if (integral_point(x)) break;
    const int room = std::min(kMaxCutsPerRound, most - (Rows - model_rows));
    if (room <= 0) break;
    const std::vector<Candidate> cuts =
        select_cuts(x, room, model_rows, densest, probing.relations, pool);
    if (cuts.empty()) break;
    // The basis before the round: exact again if its cuts are taken back.
    const int old_rows = Rows, old_sum = Sum;
    const std::vector<int> bas(Bas, Bas + Rows + 1);
    const std::vector<short> basis(Basis, Basis + Sum + 1), lower(Lower, Lower + Sum + 1);
    add_cut_rows(cuts, cut_rows);
    const int status = solve_root_lp();
    const Real moved = status == STAT_OPTIMUM ? key_of(Solution[0]) - bound : 0;
    if (status == STAT_OPTIMUM && moved <= kLeastProgress * std::max<Real>(1, std::fabs(bound))) {
      // A round that does not raise the bound only makes every LP larger.
      std::vector<char> round_rows(Rows + 1, 0);
      std::fill(round_rows.begin() + old_rows + 1, round_rows.end(), 1);
      delete_rows(Lp, round_rows);
      cut_rows.resize(old_rows - model_rows);
      std::copy(bas.begin(), bas.end(), Bas);
      std::copy(basis.begin(), basis.begin() + old_sum + 1, Basis);
      std::copy(lower.begin(), lower.begin() + old_sum + 1, Lower);
      Lp->basis_ok = TRUE;
      refresh_working_state();
      optimal = solve_root_lp() == STAT_OPTIMUM;
      break;
    }
    rounds++;
    if (status != STAT_OPTIMUM) {  // the search finds out why
      optimal = false;
      break;
    }
    bound = key_of(Solution[0]);
    // Cut rows slack for several rounds leave; the optimum stays one.
    std::vector<char> drop(Rows + 1, 0);
    bool any = false;
    for (int r = model_rows + 1; r <= Rows; r++) {
      CutRow& c = cut_rows[r - model_rows - 1];
      c.slack_rounds = slack_row(r) ? c.slack_rounds + 1 : 0;
      drop[r] = c.slack_rounds >= kSlackRounds;
      any = any || drop[r];
    }
    if (any) {
      drop_rows(drop, model_rows, cut_rows);
      if (solve_root_lp() != STAT_OPTIMUM) {
        optimal = false;
        break;
      }
    }
  }
  if (optimal && Rows > model_rows) {
    // What is slack at the root's final optimum only weighs on the nodes;
    // with an objective step, so do cuts that leave the root's bound
    // rounded to the same step.
    std::vector<char> drop(Rows + 1, 0);
    const bool same_step = step > 0 && steps_up(probed_bound, step) == steps_up(bound, step);
    for (int r = model_rows + 1; r <= Rows; r++) drop[r] = same_step || slack_row(r);
    keep_rows_for_nodes(drop);
    drop_rows(drop, model_rows, cut_rows);
    if (same_step) bound = probed_bound;  // the start's basis comes back below
  }
  std::vector<Cut> waiting;
  for (Candidate& c : pool) waiting.push_back(std::move(c.cut));
  keep_for_nodes(std::move(waiting));
  Lp->eta_ok = FALSE;
  const int added = Rows - model_rows;
  if (added == 0 && probing.tightened.empty()) restore_start();
  Lp->cuts_added = added;
  int kept_by_family[kFamilies] = {};
  for (const CutRow& c : cut_rows) kept_by_family[c.family]++;
  set_node_cut_families(added == 0 ? kNodeCovers | kNodeCliques | kNodeRounding | kNodeFlowCovers
                                   : (kept_by_family[kCover] ? kNodeCovers : 0) |
                                         (kept_by_family[kClique] ? kNodeCliques : 0) |
                                         (kept_by_family[kRounding] ? kNodeRounding : 0) |
                                         (kept_by_family[kFlowCover] ? kNodeFlowCovers : 0));
  if (Lp->verbose) {
    std::fprintf(stderr, "cuts: %d rounds, root bound %.10g -> %.10g, kept", rounds,
                 static_cast<double>(objective_in_model_terms(Maximise ? -first_bound : first_bound)),
                 static_cast<double>(objective_in_model_terms(Maximise ? -bound : bound)));
    for (int f = 0; f < kFamilies; f++)
      std::fprintf(stderr, "%s %d %s", f == 0 ? "" : ",", kept_by_family[f], kFamilyNames[f]);
    std::fprintf(stderr, "\n");
  }
  return added;
}
