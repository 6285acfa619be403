// The presolve around the best-bound search. At its start the current model
// (the user's record) is read into a working problem and reduced; the
// search then runs on a new record holding what is left, bound as the
// current model. At its end the user's record is bound again and gets the
// results: the incumbent mapped back through the postsolve stack, its row
// activities and objective computed on the user's own matrix, checked
// against the user's rows, bounds and integer marks, and the duals of the
// rows that were kept. Removed rows report a dual of 0: exact for the rows
// that could never bind (empty, dominated, parallel to a kept row), not
// available for singleton rows turned into bounds and rows a free column
// was solved from. The user's stored basis is left as it was.
//
// The user's break-off hook sees the user's record: a hook on the reduced
// record copies the counters, the bound and the incumbent's value across
// (shifted by the objective constant of the removed columns) before asking
// it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "alloc.h"
#include "cuts.h"
#include "phase_clock.h"
#include "presolve.h"
#include "solver.h"
#include "verify.h"

namespace {

// Reduction rounds at most: later rounds rarely find much.
constexpr int kMaxRounds = 20;

struct Session {
  lp_model* user = nullptr;
  ReducedModel reduced;
  WorkingProblem problem;
  PostsolveStack post;
  Real offset = 0;         // user objective = reduced objective + offset
  Real user_start = 0;     // the user's Best_solution[0] before the search
  Real reduced_start = 0;  // the reduced model's
};
std::unique_ptr<Session> session;
// The constant between the bound model's objective and the user's while the
// reduced model is bound, 0 otherwise.
Real bound_model_offset = 0;

Real shifted(Real value, Real offset) {
  return std::fabs(value) < Infinite ? value + offset : value;
}

bool has_integer_columns() {
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v]) return true;
  return false;
}

void copy_counters(const lp_model* from, lp_model* to) {
  to->nodes_solved = from->nodes_solved;
  to->nodes_open = from->nodes_open;
  to->depth_reached = from->depth_reached;
  to->iteration_count = from->iteration_count;
  to->iterations_total = from->iterations_total;
  to->recoveries = from->recoveries;
  to->recovery_failures = from->recovery_failures;
  to->recovery_iterations = from->recovery_iterations;
  to->node_cuts_added = from->node_cuts_added;
}

short forward_break_off(lp_model* reduced, void* data) {
  const Session& s = *static_cast<Session*>(data);
  lp_model* user = s.user;
  copy_counters(reduced, user);
  user->best_bound = shifted(reduced->best_bound, s.offset);
  const Real incumbent = reduced->best_solution[0];
  user->best_solution[0] =
      incumbent == s.reduced_start ? s.user_start : shifted(incumbent, s.offset);
  return user->break_off(user, user->break_off_data);
}

// The eta file's column ends need room for rows + num_inv_limit columns and
// the one being condensed (as solve makes it for the user's record).
void ensure_eta_col_room(lp_model* lp) {
  const std::size_t need = static_cast<std::size_t>(lp->rows_alloc) + lp->num_inv_limit + 2;
  if (lp->eta_col_end.size() < need) resize_or_die(lp->eta_col_end, need);
  Eta_col_end = lp->eta_col_end.data();
}

// Best_solution of the bound user model from column values x[1..columns]:
// row activities and objective from the stored matrix, in the caller's
// sign and units, rounded as construct_solution rounds them.
void fill_solution(const std::vector<Real>& x) {
  for (int r = 0; r <= Rows; r++) Best_solution[r] = 0;
  for (int j = 1; j <= Columns; j++) Best_solution[Rows + j] = x[j];
  add_row_activities(Best_solution);
}

// The search had nothing left to decide: every column was fixed.
int solve_without_search(const Session& s) {
  std::vector<Real> x(s.problem.columns + 1, 0);
  s.post.undo(x);
  const Real incumbent = Best_solution[0];
  fill_solution(x);
  const Real value = Best_solution[0];
  // The rounding of a value, no more: 1e-9 of a value near 1e10 would
  // swallow a cutoff half a unit away.
  const Real tolerance = 1e-12 * std::max<Real>(1, std::fabs(incumbent));
  const bool better = std::fabs(incumbent) >= Infinite ||
                      (Maximise ? value > incumbent + tolerance : value < incumbent - tolerance);
  if (!better || !verify_point(Best_solution, Orig_upbo, Orig_lowbo, IntegerRule::exact)) {
    std::fill(Best_solution + 1, Best_solution + Sum + 1, 0);
    Best_solution[0] = incumbent;
    return better ? STAT_FAILED : STAT_WORSE;
  }
  for (int r = 0; r <= Rows; r++) Lp->duals[r] = 0;
  Lp->best_bound = value;
  Lp->nodes_open = 0;
  return STAT_OPTIMUM;
}

void report(const lp_model* user, const char* outcome) {
  if (!user->verbose) return;
  std::fprintf(stderr, "presolve: %d rows, %d columns and %d nonzeros removed%s\n",
               user->presolve_rows_removed, user->presolve_columns_removed,
               user->presolve_nonzeros_removed, outcome);
}

}  // namespace

int presolve_problem(WorkingProblem& p, PostsolveStack& post) {
  int total = 0;
  for (int round = 0; round < kMaxRounds; round++) {
    for (int i = 1; i <= p.rows; i++)
      if (p.row_alive[i]) p.compact_row(i);
    for (int j = 1; j <= p.columns; j++)
      if (p.col_alive[j]) p.compact_column(j);
    int changes = 0;
    using Pass = int (*)(WorkingProblem&, PostsolveStack&);
    static const Pass passes[] = {
        [](WorkingProblem& q, PostsolveStack&) { return merge_parallel_rows(q); },
        remove_fixed_columns,
        [](WorkingProblem& q, PostsolveStack&) { return remove_empty_rows(q); },
        [](WorkingProblem& q, PostsolveStack&) { return singleton_rows_to_bounds(q); },
        [](WorkingProblem& q, PostsolveStack&) { return tighten_bounds(q); },
        [](WorkingProblem& q, PostsolveStack&) { return tighten_binary_coefficients(q); },
        [](WorkingProblem& q, PostsolveStack&) { return fix_duplicate_columns(q); },
        remove_fixed_columns,
        remove_empty_columns,
        remove_free_column_singletons,
    };
    for (const Pass pass : passes) {
      changes += pass(p, post);
      if (p.infeasible) return total + changes;
    }
    // Dominated columns once, after the first round: the pass looks at many
    // pairs, and later rounds leave it little to find (fast0507: 28,640
    // columns in the first, 17 in the second, each taking half a second).
    if (round == 0) {
      const int dominated = fix_dominated_columns(p);
      if (dominated > 0) changes += dominated + remove_fixed_columns(p, post);
    }
    total += changes;
    if (changes == 0) break;
  }
  return total;
}

int start_presolved_search() {
  lp_model* user = Lp;
  user->presolve_rows_removed = user->presolve_columns_removed = user->presolve_nonzeros_removed =
      0;
  user->cuts_added = 0;
  user->node_cuts_added = 0;
  if ((!user->presolve && !user->cuts) || !only_rows_scaled(user) || !has_integer_columns())
    return kSearchGoesOn;
  auto s = std::make_unique<Session>();
  s->user = user;
  long entries = 0;
  int changes = 0;
  {
    PhaseTimer timer(SearchPhase::presolve);
    s->problem = load_current_model();
    entries = s->problem.live_entries();
    if (user->presolve) changes = presolve_problem(s->problem, s->post);
  }
  const WorkingProblem& p = s->problem;
  user->presolve_rows_removed = Rows - p.live_rows();
  user->presolve_columns_removed = Columns - p.live_columns();
  user->presolve_nonzeros_removed = static_cast<int>(entries - p.live_entries());
  if (p.infeasible) {
    report(user, ": infeasible");
    // As a search that finds nothing leaves them: no open node, the bound
    // at the cutoff.
    user->nodes_open = 0;
    user->best_bound = Best_solution[0];
    return STAT_INFEASIBLE;
  }
  // Cuts need a copy to add their rows to, even where presolve found nothing;
  // and a scaled model is searched on its copy, whose row factors are
  // powers of 2 (the dual method, which scales by powers of 2 itself, then
  // takes the path it takes on the unscaled model).
  const bool scaled = user->scaling_active;
  if (changes == 0 && !user->cuts && !scaled) return kSearchGoesOn;
  s->offset = Maximise ? -p.offset : p.offset;
  if (p.live_columns() == 0) {
    report(user, ": nothing left to search");
    return solve_without_search(*s);
  }
  if (changes > 0) report(user, "");
  s->user_start = Best_solution[0];
  {
    PhaseTimer timer(SearchPhase::presolve);
    s->reduced = build_reduced_model(p, user);
  }
  lp_model* reduced = s->reduced.lp;
  reduced->stop_value = user->stop_value - s->offset;
  reduced->empty_cols_reported = TRUE;
  if (user->break_off != nullptr) set_break_off(reduced, forward_break_off, s.get());
  set_globals(reduced);
  Isvalid(reduced);
  ensure_eta_col_room(reduced);
  bound_model_offset = s->offset;
  Best_solution[0] = shifted(s->user_start, -s->offset);
  s->reduced_start = Best_solution[0];
  Level = 0;
  int proven = 0;  // bounds that probing set on the copy
  if (user->cuts) {
    PhaseTimer timer(SearchPhase::cuts);
    user->cuts_added = run_root_cut_rounds(&proven);
  }
  reduced->eta_ok = FALSE;
  // Cuts at the nodes need the copy to add their rows to.
  if (changes == 0 && user->cuts_added == 0 && proven == 0 && !user->node_cuts && !scaled) {
    // The copy holds nothing the user's model lacks: search that one, as
    // without presolve and cuts (the same tree), with the work done so far.
    set_globals(user);
    Isvalid(user);
    bound_model_offset = 0;
    copy_counters(reduced, user);
    user->broken_off = reduced->broken_off;
    user->eta_ok = FALSE;
    Best_solution[0] = s->user_start;
    delete_lp(reduced);
    return kSearchGoesOn;
  }
  session = std::move(s);
  return kSearchGoesOn;
}

int end_presolved_search(int result) {
  if (!session) return result;
  std::unique_ptr<Session> s = std::move(session);
  lp_model* reduced = s->reduced.lp;
  lp_model* user = s->user;
  const bool found = result == STAT_OPTIMUM;
  std::vector<Real> x(s->problem.columns + 1, 0);
  if (found) {
    for (int c = 1; c <= reduced->columns; c++)
      x[s->reduced.column_of[c]] = reduced->best_solution[reduced->rows + c];
    s->post.undo(x);
  }
  const bool closed = reduced->best_bound == reduced->best_solution[0];
  const Real bound = shifted(reduced->best_bound, s->offset);
  set_globals(user);
  Isvalid(user);  // the matrix copies are the reduced record's
  bound_model_offset = 0;
  copy_counters(reduced, user);
  user->broken_off = reduced->broken_off;
  std::vector<Real> duals(reduced->duals.begin(), reduced->duals.begin() + reduced->rows + 1);
  const std::vector<int> row_of = s->reduced.row_of;
  delete_lp(reduced);
  user->best_bound = bound;
  if (!found) {
    Best_solution[0] = s->user_start;
    return result;
  }
  fill_solution(x);
  if (!verify_point(Best_solution, Orig_upbo, Orig_lowbo, IntegerRule::exact)) {
    // A fault of the reductions must not cost the answer: search the
    // user's model itself (the nodes already solved stay counted).
    if (user->verbose)
      std::fprintf(
          stderr, "presolve: the restored solution misses the model, searching without presolve\n");
    Best_solution[0] = s->user_start;
    user->presolve = FALSE;
    user->eta_ok = FALSE;
    Break_bb = user->broken_off;
    const int again = best_bound_search();
    user->presolve = TRUE;
    return again;
  }
  for (int r = 0; r <= Rows; r++) user->duals[r] = 0;
  for (std::size_t r = 0; r < row_of.size(); r++) user->duals[row_of[r]] = duals[r];
  if (closed) user->best_bound = Best_solution[0];
  return STAT_OPTIMUM;
}

Real objective_in_model_terms(Real value) { return shifted(value, bound_model_offset); }

void set_presolve(lp_model* lp, short presolve) { lp->presolve = presolve ? TRUE : FALSE; }

void set_cuts(lp_model* lp, short cuts) { lp->cuts = cuts ? TRUE : FALSE; }

void set_node_cuts(lp_model* lp, short on) { lp->node_cuts = on ? TRUE : FALSE; }

bool search_on_working_copy() { return session != nullptr; }
