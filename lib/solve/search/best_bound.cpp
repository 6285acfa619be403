// Best-bound branch and bound: the search a caller chooses with
// search = SEARCH_BEST_BOUND. The depth-first search stays the default.
//
// Open nodes wait in a queue ordered by their bound (the LP key of their
// parent), and the node with the smallest bound is solved next, so the
// smallest open bound is a proof of how far the incumbent can be from the
// optimum; every second node taken off the queue is instead the one whose
// estimate (its bound plus the rise the pseudo-costs expect until its point
// is integral) is best, so that good integer points are not left to the
// end. From every node taken off the queue the search plunges: it
// solves one child at once and queues the other, going deeper while the
// child's bound stays close to the best open bound (and always, until an
// incumbent is known), so integer points turn up early. A node stores only
// its bound changes against the root and the basis its parent ended with.
//
// What the model allows is used to prune harder than "not better":
// - when every costed column is integer with an integer cost, objective
//   values are multiples of the costs' greatest common divisor g, so a
//   node's bound rounds up to a multiple of g and a node is dropped unless
//   it can beat the incumbent by at least g;
// - reduced-cost fixing pulls in the bounds of nonbasic integer columns
//   that cannot move far without losing to the incumbent: at each node for
//   its subtree, and with the root LP's reduced costs (kept) for the whole
//   search again after every better incumbent (on a set partitioning model
//   most columns; the dual method then prices only the others);
// - branching uses pseudo-costs (most fractional until observations exist);
// - at the root, a rounding of the relaxation with the integer columns
//   fixed and the rest re-solved offers a first incumbent.
// An incumbent is always the optimum of some node's LP (a search node, or
// the fixed LP of the rounding), and its duals are that LP's.
#include "best_bound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "alloc.h"
#include "cuts.h"
#include "dual_node.h"
#include "heuristics.h"
#include "phase_clock.h"
#include "presolve.h"
#include "solver.h"
#include "verify.h"

namespace {

// Relative tolerance below which a key is not better than another, where
// the objective has no step: the rounding of an LP's value, far below any
// difference a caller's cutoff or a better point makes (1e-9 of 2e10 would
// already swallow a cutoff half a unit away).
constexpr Real kKeyTolerance = 1e-12;
// A key divided by the objective's step is rounded up after this is taken
// off, so rounding noise in the LP cannot lift a bound past an integer.
constexpr Real kStepSlack = 1e-6;
// Costs at or above this are not treated as integers.
constexpr Real kLargestIntegerCost = 1e15;
// Once an incumbent is known, a plunge goes on while the child's bound lies
// within this fraction of the gap above the best open bound.
constexpr Real kPlungeGapFraction = 0.5;
// Reliability branching: the candidates looked at, how many observations
// per direction make a column's pseudo-costs trusted, and how many
// candidates without a better score end the look.
constexpr int kStrongCandidates = 10;
constexpr int kReliableObservations = 4;
constexpr int kLookahead = 4;
// Node selection: every kEstimateTurn-th node taken off the queue is the
// one with the best estimate instead of the best bound, provided its bound
// lies within this fraction of the gap above the best bound (a turn put
// off is taken at the next node that qualifies); 0 takes every node by
// bound. Off: with the cuts at the root, turns of 2 made the generated
// knapsack models slower (1.06x, general-integer knapsacks 1.38x) and the
// shared MIPLIB models no faster on the whole (geometric mean 0.97x off).
constexpr int kEstimateTurn = 0;
constexpr Real kEstimateGapFraction = 0.5;
// Cuts at the nodes (set_node_cuts), among the first kNodeCutNodes nodes
// only: the pool is looked at in every such node while it holds cuts;
// fresh rounds run at the first node reached at each depth up to
// kFreshCutDepth, at most kNodeCutRounds rounds there. A round whose rows
// do not raise the node's bound by kNodeCutProgress (relative) takes them
// back out. The nodes add at most kNodeCutsPerRound rows at a time and,
// over the search, kNodeCutRowsPerRow per row of the model (or
// kLeastNodeCutRows); rows once kept stay to the end. Off by default: on
// the shared MIPLIB models they saved nodes and time on bell5 (0.81x),
// 10teams (0.86x) and lseu (0.6x), but pk1 (1.07x) and enigma went through
// more nodes (a node's LP solved with rows added and taken back leaves the
// dual method's weights behind, and the tree changes), so the total came
// out the same (1.00x); of the generated families the assignments took
// 0.64x, the facilities 1.1x and the general-integer knapsacks 1.05x.
constexpr int kFreshCutDepth = 10;
constexpr long kNodeCutNodes = 1000;
constexpr int kNodeCutRounds = 3;
constexpr Real kNodeCutProgress = 1e-3;
constexpr int kNodeCutsPerRound = 50;
constexpr Real kNodeCutRowsPerRow = 0.5;
constexpr int kLeastNodeCutRows = 50;

}  // namespace

// The step of the objective's values at integer points: the greatest common
// divisor of the costs when every costed column is integer and every cost an
// exact integer as the caller gave it (equal to its own rounding), else 0
// (no step).
Real objective_step() {
  long long step = 0;
  for (int j = 1; j <= Columns; j++) {
    const int v = Rows + j;
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      if (Mat[k].row_nr != 0 || Mat[k].value == 0) continue;
      Real c = Mat[k].value;
      if (Lp->scaling_active) c = own_value(c, Lp->scale[0] * Lp->scale[v]);
      c = std::fabs(c);
      const Real rounded = std::round(static_cast<double>(c));
      if (!Must_be_int[v] || c != rounded || rounded >= kLargestIntegerCost || rounded < 1)
        return 0;
      step = std::gcd(step, static_cast<long long>(rounded));
    }
  }
  return static_cast<Real>(step);
}

namespace {

// What solving one child of a node gave.
struct Probe {
  bool feasible;
  Real key;             // the child's LP key when feasible
  bool solved = false;  // its LP was solved (and its pseudo-cost learnt)
};

class Search {
 public:
  Search();
  int run();

 private:
  Real bound_of(Real key) const;
  Real prune_tolerance() const;
  bool useless(Real bound) const;
  bool round_bounds_inward();
  bool accept_incumbent();
  int least_integral_column() const;
  void branch_on(std::unique_ptr<Node> node, Real z, int v);
  void publish(const Node* current);
  bool load_bounds(const Node& node);
  void load_basis(const StoredBasis& start);
  int solve_from(const StoredBasis& start, const std::vector<Real>& up,
                 const std::vector<Real>& low, const std::vector<int>* moved = nullptr);
  int solve_root_or_node(const Node& node);
  std::shared_ptr<const StoredBasis> snapshot() const;
  void record_incumbent();
  void try_rounding(const std::vector<Real>& x, const StoredBasis& start);
  void try_heuristics(HeuristicEvent event, const Real* x);
  Real fixing_limit() const;
  void fix_at_root();
  Probe probe(int v, bool up, Real value, Real z, const StoredBasis& start);
  int select(const std::vector<Real>& x, Real z, const StoredBasis& start, Probe* down, Probe* up);
  void branch(std::unique_ptr<Node> node, Real z);
  std::unique_ptr<Node> take_open();
  bool fresh_cuts_due(const Node& node) const;
  bool node_cuts_due(const Node& node) const;
  int cut_node(Node& node);
  void add_cut_rows(const std::vector<Cut>& cuts, Node& node);
  void shift_variables(int old_rows, int count, Node& node);
  void take_back_cut_rows(int count, Node& node);
  std::unique_ptr<Node> child(const Node& parent, int v, bool up, Real value, Real key,
                              Real estimate, const std::vector<BoundChange>& fixes,
                              const std::shared_ptr<const StoredBasis>& start) const;

  const Real step_;
  std::vector<Real> root_up_, root_low_;  // root bounds (with the root's fixings)
  std::vector<Real> up_, low_;            // the node being solved
  std::vector<Real> probe_up_, probe_low_;
  // Where up_/low_ differ from the root's bounds; those of the LP solved
  // last (with where the root's own moved since), valid while last_known_
  // and the dual method's count of relaxations is last_relaxation_.
  std::vector<int> node_moved_, probe_moved_, last_moved_;
  bool last_known_ = false;
  long last_relaxation_ = -1;
  std::vector<short> basis_, lower_;
  std::vector<int> bas_;
  NodeQueue open_;
  PseudoCosts costs_;
  Real incumbent_;  // key of Best_solution[0]: the cutoff until a point is found
  bool found_ = false;
  // The smallest bound of a node whose LP failed even on the recovery path:
  // its subtree is unexplored, so the search's bound can never pass it.
  Real unresolved_ = Infinite;
  std::unique_ptr<Node> next_;  // the child a plunge goes on with
  PrimalHeuristics heuristics_;
  std::shared_ptr<const StoredBasis> root_start_;  // the root LP's final basis
  bool heuristics_due_ = false;  // an incumbent was recorded since they last ran
  // An incumbent came from the tree (a node, a probe or the root's rounding):
  // until then the search plunges, as it would without the heuristics,
  // whose early points (often poor) would otherwise end the plunges.
  bool tree_found_ = false;
  int since_estimate_ = 0;  // nodes taken by bound since the last by estimate
  // The dual method's count of relaxations when the node being branched
  // was solved: while it stands, the dual method holds that node's basis.
  long node_relaxation_ = -1;
  // What the reliability branching's probes cost, for the verbose summary.
  long probes_ = 0, infeasible_probes_ = 0, probe_iterations_ = 0;
  long left_out_ = 0;  // children the branching penalties left out
  // Per variable: a 0-1 column in an equality row of equal coefficients on
  // 0-1 columns only (a set partitioning or assignment row).
  std::vector<char> partitioning_;
  // The root LP's reduced costs and key, kept to fix more columns for the
  // whole search with every better incumbent; the incumbent they last fixed
  // with.
  std::vector<ReducedCost> root_costs_;
  Real root_z_ = 0;
  Real root_fixed_with_ = Infinite;
  // Cuts at the nodes: on for this search, the rows they may still add,
  // the depths whose first node had its fresh rounds, what they added.
  bool node_cuts_ = false;
  int node_cut_room_ = 0;
  std::vector<char> fresh_depth_done_;
  int node_cut_rows_ = 0, cut_nodes_ = 0;
};

// Marks the 0-1 columns that lie in a partitioning row: an equality row
// whose entries are all equal and all on 0-1 integer columns.
static std::vector<char> partitioning_columns(const std::vector<Real>& up,
                                              const std::vector<Real>& low) {
  auto binary = [&](int v) { return Must_be_int[v] && low[v] == 0 && up[v] == 1; };
  std::vector<char> row_ok(Rows + 1, 0);
  std::vector<Real> row_value(Rows + 1, 0);
  for (int i = 1; i <= Rows; i++) row_ok[i] = Orig_upbo[i] == 0 && Orig_lowbo[i] == 0;
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i == 0 || !row_ok[i]) continue;
      if (!binary(Rows + j) || (row_value[i] != 0 && row_value[i] != Mat[k].value))
        row_ok[i] = 0;
      else
        row_value[i] = Mat[k].value;
    }
  std::vector<char> marked(Sum + 1, 0);
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr != 0 && row_ok[Mat[k].row_nr] && row_value[Mat[k].row_nr] != 0)
        marked[Rows + j] = 1;
  return marked;
}

Search::Search()
    : step_(objective_step()),
      root_up_(Orig_upbo, Orig_upbo + Sum + 1),
      root_low_(Orig_lowbo, Orig_lowbo + Sum + 1),
      up_(Sum + 1),
      low_(Sum + 1),
      basis_(Sum + 1),
      lower_(Sum + 1),
      bas_(Rows + 1),
      costs_(Sum),
      incumbent_(objective_key(Best_solution[0])),
      partitioning_(partitioning_columns(root_up_, root_low_)) {
  const int model_rows = node_cut_model_rows();
  node_cuts_ = Lp->node_cuts && search_on_working_copy() && model_rows > 0 &&
               !Lp->scaling_active;
  node_cut_room_ =
      std::max(kLeastNodeCutRows, static_cast<int>(kNodeCutRowsPerRow * model_rows));
  fresh_depth_done_.assign(kFreshCutDepth + 1, 0);
}

// The bound that a node's LP key gives its subtree. The slack grows with
// the key: near 1e10 the LP's rounding alone exceeds 1e-6 of a unit step.
Real Search::bound_of(Real key) const {
  if (step_ == 0 || !(std::fabs(key) < Infinite)) return key;
  const Real steps = key / step_;
  const Real slack = kStepSlack + kKeyTolerance * std::fabs(steps);
  return step_ * std::ceil(static_cast<double>(steps - slack));
}

// How far below the incumbent a bound must lie to leave room for a better
// point. With a step, values at integer points and the bounds rounded to
// them are its exact multiples, whatever their size: half a step below a
// point found, nothing below a cutoff (which need not be a multiple, and
// which a point must beat strictly). Without one, the rounding of an LP's
// value.
Real Search::prune_tolerance() const {
  if (step_ > 0) return found_ ? step_ / 2 : 0;
  return kKeyTolerance * std::max<Real>(1, std::fabs(incumbent_));
}

// Nothing below a node with this bound can beat the incumbent.
bool Search::useless(Real bound) const {
  if (!(incumbent_ < Infinite)) return false;
  return bound >= incumbent_ - prune_tolerance();
}

// The best bound and the open node count, for a caller's break-off hook.
void Search::publish(const Node* current) {
  Real bound = std::min(incumbent_, unresolved_);
  if (!open_.empty() && open_.best_key() < bound) bound = open_.best_key();
  if (current != nullptr && current->key < bound) bound = current->key;
  if (next_ && next_->key < bound) bound = next_->key;
  // Adding 0 turns a -0 from the rounding or the sign flip into 0.
  Lp->best_bound = (Maximise ? -bound : bound) + Real(0);
  Lp->nodes_open = open_.size() + (current != nullptr) + (next_ != nullptr);
}

// The node's bounds: its changes within the root's bounds, which may have
// tightened since it was queued. FALSE when they leave some column no room
// (the node holds no point worth finding).
bool Search::load_bounds(const Node& node) {
  up_ = root_up_;
  low_ = root_low_;
  node_moved_.clear();
  bool room = true;
  for (const BoundChange& c : node.changes) {
    up_[c.v] = std::min<Real>(up_[c.v], c.upbo);
    low_[c.v] = std::max<Real>(low_[c.v], c.lowbo);
    if (low_[c.v] > up_[c.v]) room = false;
    node_moved_.push_back(c.v);
  }
  return room;
}

void Search::load_basis(const StoredBasis& start) {
  for (int v = 0; v <= Sum; v++) {
    basis_[v] = FALSE;
    lower_[v] = start.lower[v];
  }
  for (int r = 0; r <= Rows; r++) {
    bas_[r] = start.bas[r];
    basis_[bas_[r]] = TRUE;
  }
}

// The LP with bounds up/low, from the basis `start`, solved as every
// branch-and-bound node is (with the recovery path behind the specified
// simplex). The stored basis is not the factor's, so the factor is rebuilt.
// On STAT_OPTIMUM, Solution holds the checked point, and the duals and the
// reduced costs of the final basis can be read (calculate_duals and
// reduced-cost fixing take them from the dual method, which solves these
// nodes, or from the eta file where the careful path solved one).
//
// `moved`, where given, lists every variable at which up/low differ from the
// root's bounds: with the list of the last LP solved here (if the dual
// method solved nothing else since), it tells the dual method where the
// bounds may have changed, so that it compares only those.
int Search::solve_from(const StoredBasis& start, const std::vector<Real>& up,
                       const std::vector<Real>& low, const std::vector<int>* moved) {
  load_basis(start);
  Lp->eta_ok = FALSE;
  if (moved != nullptr && last_known_ && dual_method_relaxations() == last_relaxation_) {
    last_moved_.insert(last_moved_.end(), moved->begin(), moved->end());
    dual_method_bounds_differ_only_at(last_moved_);
  }
  const int status =
      solve_node_lp(up.data(), low.data(), basis_.data(), lower_.data(), bas_.data());
  last_known_ = moved != nullptr;
  if (last_known_) last_moved_ = *moved;
  last_relaxation_ = dual_method_relaxations();
  return status;
}

// A node's LP; the root's is timed as a phase of its own.
int Search::solve_root_or_node(const Node& node) {
  if (node.depth > 1) return solve_from(*node.start, up_, low_, &node_moved_);
  PhaseTimer timer(SearchPhase::root_lp);
  return solve_from(*node.start, up_, low_, &node_moved_);
}

std::shared_ptr<const StoredBasis> Search::snapshot() const {
  auto saved = std::make_shared<StoredBasis>();
  saved->bas.assign(Bas, Bas + Rows + 1);
  saved->lower.assign(Lower, Lower + Sum + 1);
  return saved;
}

// Solution (the optimum of the LP just solved) becomes the incumbent, with
// the duals of that LP.
void Search::record_incumbent() {
  if (Lp->debug || (Lp->verbose && !Lp->show_improved))
    std::fprintf(stderr, "*** new best solution: old: %g, new: %g ***\n",
                 static_cast<double>(objective_in_model_terms(Best_solution[0])),
                 static_cast<double>(objective_in_model_terms(Solution[0])));
  std::copy(Solution, Solution + Sum + 1, Best_solution);
  calculate_duals();
  incumbent_ = objective_key(Best_solution[0]);
  found_ = true;
  tree_found_ = true;
  if (Lp->show_improved) print_solution(Lp);
  if (Lp->stop_at_value) {
    const bool past =
        Maximise ? Best_solution[0] > Lp->stop_value : Best_solution[0] < Lp->stop_value;
    if (past) Break_bb = TRUE;
  }
  open_.prune(incumbent_ - prune_tolerance());
  heuristics_due_ = true;
}

// Rounds the node's point x, fixes the integer columns there and solves for
// the others; an optimum better than the incumbent becomes it.
void Search::try_rounding(const std::vector<Real>& x, const StoredBasis& start) {
  std::vector<Real> point;
  round_solution(x.data(), up_.data(), low_.data(), point);
  probe_up_ = up_;
  probe_low_ = low_;
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v]) probe_up_[v] = probe_low_[v] = point[v];
  if (solve_from(start, probe_up_, probe_low_) != STAT_OPTIMUM) return;
  if (!useless(objective_key(Solution[0]))) accept_incumbent();
}

// The search's working bounds of the integer columns rounded inward (the
// ceiling of the lower, the floor of the upper, in the caller's units), so
// that no node, rounding or fixing can put such a column at a fractional
// bound; the caller's model keeps its own. FALSE when some column's range
// holds no integer: the model is infeasible.
bool Search::round_bounds_inward() {
  const Real* s = Lp->scaling_active ? Lp->scale.data() : nullptr;
  // A bound within rounding of an integer is that integer.
  auto rounding = [](Real t) { return kIntegralTolerance * std::max<Real>(1, std::fabs(t)); };
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v]) continue;
    const Real unit = s ? s[v] : 1;
    Real& low = root_low_[v];
    Real& up = root_up_[v];
    if (low > -Infinite) {
      const Real l = low * unit;
      low = std::ceil(static_cast<double>(l - rounding(l))) / unit;
    }
    if (up < Infinite) {
      const Real u = up * unit;
      up = std::floor(static_cast<double>(u + rounding(u))) / unit;
    }
    if (low > up) return false;
  }
  return true;
}

// Solution, an LP optimum whose integer columns all lie within Epsilon of
// integers, made an integral point before it may become the incumbent: the
// integer columns go to their nearest integers and, where that moves any of
// them, the LP is solved again with them fixed there (so the continuous
// columns follow). The point must then satisfy the caller's model with its
// integer columns integral, and beat the incumbent. FALSE (nothing
// recorded) otherwise; the state of the factor is then that of the LP
// solved last.
bool Search::accept_incumbent() {
  bool moved = false;
  probe_up_ = up_;
  probe_low_ = low_;
  const Real* s = Lp->scaling_active ? Lp->scale.data() : nullptr;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v]) continue;
    const Real nearest = std::round(static_cast<double>(Solution[v]));
    if (nearest != Solution[v]) moved = true;
    probe_up_[v] = probe_low_[v] = s ? nearest / s[v] : nearest;
  }
  if (moved) {
    const auto start = snapshot();
    if (solve_from(*start, probe_up_, probe_low_) != STAT_OPTIMUM) return false;
    for (int v = Rows + 1; v <= Sum; v++)
      if (Must_be_int[v]) Solution[v] = std::round(static_cast<double>(Solution[v]));
  }
  if (!verify_point(Solution, Orig_upbo, Orig_lowbo, IntegerRule::exact)) return false;
  if (useless(objective_key(Solution[0]))) return false;
  record_incumbent();
  return true;
}

// The integer column farthest from an integer (by the exact rule, not
// Epsilon) that its bounds still let move, or 0.
int Search::least_integral_column() const {
  int best = 0;
  Real farthest = 0;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v] || low_[v] == up_[v]) continue;
    const Real d = std::fabs(Solution[v] - std::round(static_cast<double>(Solution[v])));
    if (d > farthest) {
      farthest = d;
      best = v;
    }
  }
  return farthest > kIntegralTolerance ? best : 0;
}

// The primal heuristics' point, if any: its integer columns fixed in the
// root bounds and the others solved from the root basis, so that it passes
// the checks of every node and its duals are an LP's. Better than the
// incumbent, it becomes it.
void Search::try_heuristics(HeuristicEvent event, const Real* x) {
  heuristics_due_ = false;
  if (!Lp->heuristics || !root_start_) return;
  const HeuristicOffer offer =
      heuristics_.suggest(event, root_up_.data(), root_low_.data(), x, root_start_->bas.data(),
                          root_start_->lower.data(), Best_solution, incumbent_);
  if (!offer.found) return;
  probe_up_ = root_up_;
  probe_low_ = root_low_;
  for (int v = Rows + 1; v <= Sum; v++) {
    if (!Must_be_int[v]) continue;
    const Real value = Lp->scaling_active ? offer.point[v] / Lp->scale[v] : offer.point[v];
    probe_up_[v] = probe_low_[v] = value;
  }
  if (solve_from(*root_start_, probe_up_, probe_low_) != STAT_OPTIMUM) return;
  // A basic column fixed at an integer reads back as the LP's arithmetic
  // left it (3 - 4e-16): the incumbent takes the integer itself and is
  // checked with it, as accept_incumbent does.
  for (int v = Rows + 1; v <= Sum; v++)
    if (Must_be_int[v]) Solution[v] = std::round(static_cast<double>(Solution[v]));
  if (!verify_point(Solution, Orig_upbo, Orig_lowbo, IntegerRule::exact)) return;
  if (useless(objective_key(Solution[0]))) return;
  const bool from_tree = tree_found_;
  record_incumbent();
  tree_found_ = from_tree;
  if (Lp->verbose) std::fprintf(stderr, "incumbent from %s\n", offer.source);
}

// The key a point must not pass to be worth finding: only a point found is
// a value at an integer point, a cutoff need not be a multiple of the step.
Real Search::fixing_limit() const {
  return step_ > 0 && found_ ? incumbent_ - step_ + kStepSlack * step_ : incumbent_;
}

// Reduced-cost fixing for the whole search with the root LP's reduced
// costs, once per incumbent: the root's bounds tighten for every node (the
// queued ones too, which load them), and the node at the root's own.
void Search::fix_at_root() {
  if (!(incumbent_ < root_fixed_with_) || root_costs_.empty()) return;
  root_fixed_with_ = incumbent_;
  std::vector<BoundChange> fixes;
  fix_by_reduced_costs(root_z_, fixing_limit(), root_costs_, root_up_.data(), root_low_.data(),
                       fixes);
  for (const BoundChange& f : fixes) {
    root_up_[f.v] = f.upbo;
    root_low_[f.v] = f.lowbo;
    last_moved_.push_back(f.v);
    if (Level == 1) {
      up_[f.v] = std::min<Real>(up_[f.v], f.upbo);
      low_[f.v] = std::max<Real>(low_[f.v], f.lowbo);
      node_moved_.push_back(f.v);
    }
  }
}

// Solves the child of the node being branched (key z) that moves v up or
// down, from the node's final basis, and learns from it. A child found
// integral and better becomes the incumbent.
Probe Search::probe(int v, bool up, Real value, Real z, const StoredBasis& start) {
  const Real c = std::ceil(static_cast<double>(value));
  probe_up_ = up_;
  probe_low_ = low_;
  if (up)
    probe_low_[v] = c;
  else
    probe_up_[v] = c - 1;
  if (probe_low_[v] > probe_up_[v]) return Probe{false, 0};
  const int iterations_before = Lp->iterations_total;
  probe_moved_ = node_moved_;
  probe_moved_.push_back(v);
  const int status = solve_from(start, probe_up_, probe_low_, &probe_moved_);
  probes_++;
  probe_iterations_ += Lp->iterations_total - iterations_before;
  if (status == STAT_BROKEN_OFF) return Probe{true, z};
  if (status == STAT_FAILED) return Probe{true, z};  // left for the child's own solve
  if (status != STAT_OPTIMUM) {
    infeasible_probes_++;
    return Probe{false, 0};
  }
  const Real key = objective_key(Solution[0]);
  costs_.learn(v, up, up ? c - value : value - (c - 1), key - z);
  const Probe solved{true, key, true};
  if (!useless(bound_of(key)) &&
      costs_.choose(Solution, probe_up_.data(), probe_low_.data()) == 0) {
    const std::vector<Real> saved =
        allocate_or_die([] { return std::vector<Real>(Solution, Solution + Sum + 1); });
    accept_incumbent();
    std::copy(saved.begin(), saved.end(), Solution);  // the probe's own point
  }
  return solved;
}

// Reliability branching: among the best candidates by pseudo-cost, those
// whose pseudo-costs rest on too few observations are probed (both children
// solved) and scored by the children's true rises; the others by their
// pseudo-costs. The search over candidates ends after kLookahead without a
// better score. Returns the column, with what its probes found (a child not
// probed reads feasible with key z); 0 when both children of some column
// are infeasible (so is the node).
int Search::select(const std::vector<Real>& x, Real z, const StoredBasis& start, Probe* down,
                   Probe* up) {
  const std::vector<int> candidates =
      costs_.candidates(x.data(), up_.data(), low_.data(), kStrongCandidates);
  int best = candidates.front();
  Real best_score = -1;
  *down = *up = Probe{true, z};
  int without_gain = 0;
  for (const int v : candidates) {
    const Real f = x[v] - std::floor(static_cast<double>(x[v]));
    Probe d{true, z}, u{true, z};
    Real s;
    if (costs_.reliable(v, kReliableObservations)) {
      s = PseudoCosts::score(costs_.expected_rise(v, f, false), costs_.expected_rise(v, f, true));
    } else {
      d = probe(v, false, x[v], z, start);
      u = probe(v, true, x[v], z, start);
      if (Break_bb || Lp->broken_off) return best;
      if (!d.feasible && !u.feasible) return 0;
      if (!d.feasible || !u.feasible) {  // one side only: branch here at once
        *down = d;
        *up = u;
        return v;
      }
      s = PseudoCosts::score(d.key - z, u.key - z);
    }
    if (s > best_score) {
      best_score = s;
      best = v;
      *down = d;
      *up = u;
      without_gain = 0;
    } else if (++without_gain >= kLookahead) {
      break;
    }
  }
  return best;
}

// A path's changes, kept in the order of the variables, with the node's
// fixings (a variable's new bounds replace its old ones) and its branch
// last over both: one merge, in time proportional to the changes.
std::vector<BoundChange> merged_changes(const std::vector<BoundChange>& path,
                                        std::vector<BoundChange> fixes, const BoundChange& branch) {
  const auto by_variable = [](const BoundChange& a, const BoundChange& b) { return a.v < b.v; };
  if (!std::is_sorted(fixes.begin(), fixes.end(), by_variable))
    std::stable_sort(fixes.begin(), fixes.end(), by_variable);
  std::vector<BoundChange> out;
  out.reserve(path.size() + fixes.size() + 1);
  const auto put = [&out](const BoundChange& c) {
    if (!out.empty() && out.back().v == c.v)
      out.back() = c;
    else
      out.push_back(c);
  };
  size_t p = 0, f = 0;
  bool branch_put = false;
  while (p < path.size() || f < fixes.size() || !branch_put) {
    // The smallest variable next; of equals the path first, then the
    // fixings, then the branch, so that the later replaces the earlier.
    int next = branch_put ? INT_MAX : branch.v;
    if (p < path.size()) next = std::min(next, path[p].v);
    if (f < fixes.size()) next = std::min(next, fixes[f].v);
    while (p < path.size() && path[p].v == next) put(path[p++]);
    while (f < fixes.size() && fixes[f].v == next) put(fixes[f++]);
    if (!branch_put && branch.v == next) {
      put(branch);
      branch_put = true;
    }
  }
  return out;
}

std::unique_ptr<Node> Search::child(const Node& parent, int v, bool up, Real value, Real key,
                                    Real estimate, const std::vector<BoundChange>& fixes,
                                    const std::shared_ptr<const StoredBasis>& start) const {
  const Real c = std::ceil(static_cast<double>(value));
  const Real new_low = up ? c : low_[v];
  const Real new_up = up ? up_[v] : c - 1;
  if (new_low > new_up) return nullptr;
  auto node = std::make_unique<Node>();
  node->key = key;
  node->estimate = estimate;
  node->depth = parent.depth + 1;
  node->start = start;
  node->branch = BranchRecord{v, up, up ? c - value : value - (c - 1), parent.key};
  node->changes = merged_changes(parent.changes, fixes, BoundChange{v, static_cast<double>(new_low),
                                                                    static_cast<double>(new_up)});
  return node;
}

// Branches the node just solved (key z): reduced-cost fixing, the root's
// rounding, the choice of column, and the two children (the one expected to
// rise less, or the up child of a partitioning row's column, is plunged
// into, the other queued).
void Search::branch(std::unique_ptr<Node> node, Real z) {
  const std::vector<Real> x(Solution, Solution + Sum + 1);
  std::vector<BoundChange> fixes;
  if (node->depth == 1) {
    root_costs_ = nonbasic_reduced_costs(up_.data(), low_.data());
    root_z_ = z;
    fix_at_root();
  } else if (incumbent_ < Infinite) {
    fix_by_reduced_costs(z, fixing_limit(), up_.data(), low_.data(), fixes);
    for (const BoundChange& f : fixes) {
      up_[f.v] = f.upbo;
      low_[f.v] = f.lowbo;
      node_moved_.push_back(f.v);
    }
  }
  const auto start = snapshot();
  if (node->depth == 1 && !found_) try_rounding(x, *start);
  if (node->depth == 1) {
    root_start_ = start;
    try_heuristics(HeuristicEvent::root, x.data());
    fix_at_root();  // with the incumbent the heuristics may have found
  }
  Probe down, up;
  const int v = select(x, z, *start, &down, &up);
  if (v == 0) return;
  const Real bound = bound_of(z);
  node->key = z;
  const Real f = x[v] - std::floor(static_cast<double>(x[v]));
  // A child not probed whose branch's penalty (read from the node's own
  // final basis, while nothing else has been solved) leaves it unable to
  // beat the incumbent is never solved. The others keep the node's bound:
  // as their keys the penalties ordered the queue worse (bell5 took three
  // times the nodes, enigma nine times, the generated knapsacks more).
  Real penalty_down, penalty_up;
  if ((!down.solved || !up.solved) && incumbent_ < Infinite &&
      dual_method_relaxations() == node_relaxation_ &&
      branch_penalties(v, f, up_.data(), low_.data(), &penalty_down, &penalty_up)) {
    for (Probe* p : {&down, &up}) {
      const Real penalty = p == &down ? penalty_down : penalty_up;
      if (p->solved || !useless(bound_of(z + penalty))) continue;
      p->feasible = false;
      left_out_++;
    }
  }
  const Real est_down = costs_.expected_rise(v, f, false),
             est_up = costs_.expected_rise(v, f, true);
  // A child's estimate: the rise to an integral point of every other
  // fractional column, plus the child's own rise (known when probed).
  const Real others =
      costs_.rise_to_integral(x.data(), up_.data(), low_.data()) - std::min(est_down, est_up);
  std::unique_ptr<Node> children[2];
  for (const bool side : {false, true}) {
    const Probe& p = side ? up : down;
    const Real key = std::max(bound, bound_of(p.key));
    if (p.feasible && !useless(key)) {
      const Real rise = p.solved ? p.key - z : side ? est_up : est_down;
      children[side] = child(*node, v, side, x[v], key, z + others + rise, fixes, start);
      if (children[side] && p.solved) children[side]->branch.v = 0;  // learnt already
    }
  }
  // A plunge sets a column of a partitioning row to one: that settles the
  // rest of the row, where the side that rises less only shaves a small
  // fraction off at each step and plunges hundreds of levels deep.
  const bool dive_up = partitioning_[v] ? true
                       : est_up != est_down ? est_up < est_down
                                            : !Floor_first;
  std::unique_ptr<Node> dive = std::move(children[dive_up]);
  std::unique_ptr<Node> other = std::move(children[!dive_up]);
  if (!dive) std::swap(dive, other);
  if (!dive) return;
  if (other) open_.push(std::move(other));
  bool plunge = !tree_found_;
  if (!plunge) {
    const Real best = open_.empty() ? dive->key : std::min(open_.best_key(), dive->key);
    plunge = dive->key <= best + kPlungeGapFraction * (incumbent_ - best);
  }
  if (plunge)
    next_ = std::move(dive);
  else
    open_.push(std::move(dive));
}

// Both children of the node just solved (key z, its point in Solution) on
// column v, queued: for a point that Epsilon calls integral but that
// cannot be made an integral incumbent.
void Search::branch_on(std::unique_ptr<Node> node, Real z, int v) {
  const Real bound = bound_of(z);
  node->key = z;
  for (const bool side : {false, true}) {
    std::unique_ptr<Node> c = child(*node, v, side, Solution[v], bound, z, {}, node->start);
    if (c) open_.push(std::move(c));
  }
}

// The next node off the queue: the best bound, which proves, but at every
// kEstimateTurn-th turn the best estimate, which heads for good integer
// points (an incumbent found late costs every node it would have pruned;
// on the models where the heuristics' points are poor, the search found
// its optimum thousands of nodes late), as long as that node's bound is
// not far above the best.
std::unique_ptr<Node> Search::take_open() {
  if (kEstimateTurn == 0 || ++since_estimate_ < kEstimateTurn) return open_.pop();
  if (incumbent_ < Infinite) {
    const Real best = open_.best_key();
    if (open_.best_estimate_key() > best + kEstimateGapFraction * (incumbent_ - best))
      return open_.pop();
  }
  since_estimate_ = 0;
  return open_.pop_best_estimate();
}

// Fresh rounds at the first node of a shallow depth, of the families the
// root found worth keeping (none where it kept only Gomory cuts: there
// they cost a wide model as much as a few nodes' LPs, and found nothing on
// the shared models), or of all where the root kept nothing (a knapsack
// whose LP optimum no cut separates may be cut once a column is fixed).
bool Search::fresh_cuts_due(const Node& node) const {
  return node.depth <= kFreshCutDepth && !fresh_depth_done_[node.depth] &&
         node_cut_families() != 0;
}

// Whether the node just solved looks for cuts: the pool while it holds
// any, fresh rounds where due.
bool Search::node_cuts_due(const Node& node) const {
  if (!node_cuts_ || node.depth <= 1 || node_cut_rows_ >= node_cut_room_ ||
      Lp->nodes_solved > kNodeCutNodes)
    return false;
  return fresh_cuts_due(node) || node_cut_pool_size() > 0;
}

// Cuts at the node just solved to its optimum (in Solution): rounds of
// cuts that hold for the whole search, each added as rows of the working
// model and the node's LP solved again from its basis (the new rows'
// logicals basic), while the point stays fractional, the node worth
// branching and the bound rises. Returns the status of the node's LP as
// it stands after them.
int Search::cut_node(Node& node) {
  const bool fresh = fresh_cuts_due(node);
  if (fresh) fresh_depth_done_[node.depth] = 1;
  bool cut = false;
  int status = STAT_OPTIMUM;
  for (int round = 0; round < (fresh ? kNodeCutRounds : 1); round++) {
    const Real z = objective_key(Solution[0]);
    if (useless(bound_of(z)) || costs_.choose(Solution, up_.data(), low_.data()) == 0) break;
    const int room = std::min(kNodeCutsPerRound, node_cut_room_ - node_cut_rows_);
    if (room <= 0) break;
    std::vector<Real> x(Columns + 1, 0);
    for (int j = 1; j <= Columns; j++) x[j] = Solution[Rows + j];
    const std::vector<Cut> cuts = separate_node_cuts(x, fresh, room);
    if (cuts.empty()) break;
    const auto before = snapshot();
    add_cut_rows(cuts, node);
    status = solve_from(*snapshot(), up_, low_, &node_moved_);
    if (status != STAT_OPTIMUM) break;
    const Real moved = objective_key(Solution[0]) - z;
    if (moved <= kNodeCutProgress * std::max<Real>(1, std::fabs(z))) {
      // A round that does not raise the bound would only weigh on every
      // later LP: its rows go again, and the node's LP is solved as it was.
      take_back_cut_rows(static_cast<int>(cuts.size()), node);
      status = solve_from(*before, up_, low_, &node_moved_);
      break;
    }
    cut = true;
  }
  cut_nodes_ += cut;
  return status;
}

// The cuts as rows at the end of the working model; the incumbent's point
// and every variable number the search holds follow the columns up.
void Search::add_cut_rows(const std::vector<Cut>& cuts, Node& node) {
  const int old_rows = Rows, old_sum = Sum;
  const int count = static_cast<int>(cuts.size());
  const std::vector<Real> best =
      allocate_or_die([&] { return std::vector<Real>(Best_solution, Best_solution + old_sum + 1); });
  add_node_cut_rows(cuts);
  for (int j = Columns; j >= 1; j--) Best_solution[Rows + j] = best[old_rows + j];
  for (int t = 0; t < count; t++) {
    Real activity = 0;
    for (const CutTerm& c : cuts[t].terms) activity += c.coef * best[old_rows + c.column];
    Best_solution[old_rows + 1 + t] = activity;
  }
  shift_variables(old_rows, count, node);
  node_cut_rows_ += count;
  Lp->node_cuts_added = node_cut_rows_;
}

// `count` rows were added after row old_rows: the search's variables past
// it move up, the new rows' logicals get their bounds and, in every stored
// basis, a basic position each. A negative count takes the -count rows
// after old_rows out again, before any basis was stored with them.
void Search::shift_variables(int old_rows, int count, Node& node) {
  const auto shift = [&](int v) { return v > old_rows ? v + count : v; };
  const int gone = count < 0 ? -count : 0;
  const auto resize = [&](auto& v, auto value) {
    const auto at = v.begin() + old_rows + 1;
    if (count > 0)
      v.insert(at, count, value);
    else
      v.erase(at, at + gone);
  };
  for (std::vector<Real>* b : {&root_up_, &up_}) resize(*b, Real(Infinite));
  for (std::vector<Real>* b : {&root_low_, &low_}) resize(*b, Real(0));
  for (int r = old_rows + 1; r <= old_rows + count; r++) {
    root_up_[r] = up_[r] = Orig_upbo[r];
    root_low_[r] = low_[r] = Orig_lowbo[r];
  }
  for (int& v : node_moved_) v = shift(v);
  for (ReducedCost& c : root_costs_) c.v = shift(c.v);
  last_moved_.clear();
  last_known_ = false;
  basis_.resize(Sum + 1);
  lower_.resize(Sum + 1);
  bas_.resize(Rows + 1);
  costs_.insert_variables(old_rows + 1, count);
  resize(partitioning_, char(0));
  // Nodes share bases: each is rebuilt once (the old one kept alive until
  // the end, so that its address names no other).
  std::map<const StoredBasis*, std::pair<std::shared_ptr<const StoredBasis>,
                                         std::shared_ptr<const StoredBasis>>>
      rebuilt;
  const auto remap_basis = [&](std::shared_ptr<const StoredBasis>& b) {
    if (!b) return;
    auto& entry = rebuilt[b.get()];
    if (!entry.second) {
      auto n = std::make_shared<StoredBasis>();
      n->bas.assign(Rows + 1, 0);
      n->bas[0] = b->bas[0];
      for (int p = 1; p <= old_rows; p++) n->bas[p] = shift(b->bas[p]);
      for (int p = old_rows + 1; p <= Rows; p++)
        n->bas[p] = count > 0 ? p : shift(b->bas[p + gone]);
      n->lower = b->lower;
      resize(n->lower, char(TRUE));
      entry = {b, n};
    }
    b = entry.second;
  };
  const auto remap_node = [&](Node& n) {
    for (BoundChange& c : n.changes) c.v = shift(c.v);
    if (n.branch.v > 0) n.branch.v = shift(n.branch.v);
    remap_basis(n.start);
  };
  remap_node(node);
  if (next_) remap_node(*next_);
  open_.for_each(remap_node);
  remap_basis(root_start_);
}

// The last `count` rows (cut rows just added) taken out again, with
// everything add_cut_rows moved.
void Search::take_back_cut_rows(int count, Node& node) {
  const int old_rows = Rows - count, old_sum = Sum;
  const std::vector<Real> best =
      allocate_or_die([&] { return std::vector<Real>(Best_solution, Best_solution + old_sum + 1); });
  take_back_node_cut_rows(count);
  for (int j = 1; j <= Columns; j++) Best_solution[Rows + j] = best[old_rows + count + j];
  shift_variables(old_rows, -count, node);
  node_cut_rows_ -= count;
  Lp->node_cuts_added = node_cut_rows_;
}

int Search::run() {
  if (!round_bounds_inward()) return STAT_INFEASIBLE;
  auto root = std::make_unique<Node>();
  root->key = -Infinite;
  root->estimate = -Infinite;
  root->depth = 1;
  root->start = snapshot();
  next_ = std::move(root);
  int root_status = STAT_INFEASIBLE;
  bool root_worse = false;
  while (true) {
    if (heuristics_due_ && !Break_bb) try_heuristics(HeuristicEvent::incumbent, nullptr);
    fix_at_root();
    std::unique_ptr<Node> node = std::move(next_);
    if (!node) {
      if (open_.empty()) break;
      node = take_open();
      if (useless(node->key)) continue;
    }
    publish(node.get());
    if (Break_bb || break_off_requested()) {
      open_.push(std::move(node));
      break;
    }
    Level = node->depth;
    Lp->nodes_solved++;
    if (Level > Lp->depth_reached) Lp->depth_reached = Level;
    if (!load_bounds(*node)) continue;
    int status = solve_root_or_node(*node);
    if (status == STAT_OPTIMUM && node_cuts_due(*node)) status = cut_node(*node);
    if (status == STAT_BROKEN_OFF) {
      open_.push(std::move(node));
      break;
    }
    if (node->depth == 1) root_status = status;
    node_relaxation_ = dual_method_relaxations();
    if (status == STAT_FAILED) unresolved_ = std::min(unresolved_, node->key);
    if (status != STAT_OPTIMUM) continue;
    const Real z = objective_key(Solution[0]);
    const BranchRecord& b = node->branch;
    if (b.v > 0) costs_.learn(b.v, b.up, b.distance, z - b.parent_key);
    if (useless(bound_of(z))) {
      // As in the depth-first search, a root that beats the cutoff but
      // cannot lead to a better integer point ends as infeasible.
      if (node->depth == 1) root_worse = useless(z);
      continue;
    }
    if (costs_.choose(Solution, up_.data(), low_.data()) == 0) {
      // Integral within Epsilon: made integral and checked. Where that
      // moved the objective off the node's bound (a large Epsilon, a point
      // that cannot be rounded), the node is branched on by the exact rule,
      // as any fractional node: its subtree may hold better points.
      const auto start = snapshot();
      const std::vector<Real> x =
          allocate_or_die([] { return std::vector<Real>(Solution, Solution + Sum + 1); });
      const bool accepted = accept_incumbent();
      std::copy(x.begin(), x.end(), Solution);
      if (useless(bound_of(z))) continue;
      const int v = least_integral_column();
      if (v == 0) {
        // Integral to rounding, yet not accepted (or not as good as its
        // bound): nothing better is to be had from this node's LP.
        if (!accepted) unresolved_ = std::min(unresolved_, node->key);
        continue;
      }
      node->start = start;
      branch_on(std::move(node), z, v);
      continue;
    }
    branch(std::move(node), z);
  }
  publish(nullptr);
  if (Lp->verbose)
    std::fprintf(stderr,
                 "strong branching: %ld probes (%ld infeasible), %ld iterations; %ld children "
                 "left out by their penalties\n",
                 probes_, infeasible_probes_, probe_iterations_, left_out_);
  if (Lp->verbose && node_cuts_)
    std::fprintf(stderr, "node cuts: %d rows at %d nodes\n", node_cut_rows_, cut_nodes_);
  if (open_.empty() && !next_ && found_ && !(unresolved_ < incumbent_))
    Lp->best_bound = Best_solution[0];
  Level = 0;
  // A node nothing could solve leaves its subtree unexplored: no verdict
  // about the whole is proven unless the incumbent passes its bound.
  const bool unproven =
      found_ ? unresolved_ < incumbent_ - prune_tolerance() : unresolved_ < Infinite;
  if (unproven && !Break_bb && !Lp->broken_off) return STAT_FAILED;
  if (found_) return STAT_OPTIMUM;
  if (root_status != STAT_OPTIMUM) return root_status;
  return root_worse ? STAT_WORSE : STAT_INFEASIBLE;
}

}  // namespace

// Every allocation of the search (its nodes, their bound changes and bases,
// the queue, the pseudo-costs) goes through the helpers, as in recover_lp.
int best_bound_search() {
  return allocate_or_die([] {
    reset_phase_clock();
    // The pool of cuts for the nodes is this solve's: the root's rounds
    // start it again.
    start_node_cut_pool(0);
    const int presolved = start_presolved_search();
    if (presolved != kSearchGoesOn) return presolved;
    // The nodes change only bounds (the matrix and its rows stay as they
    // are, the cut rounds done): the dual method keeps its copy of them from
    // node to node, until the search ends and the model is put back.
    struct Held {
      Held() { hold_dual_method_model(true); }
      ~Held() { hold_dual_method_model(false); }
    };
    int searched;
    {
      Held held;
      Search search;
      searched = search.run();
    }
    start_node_cut_pool(0);
    const int result = end_presolved_search(searched);
    if (Lp->verbose) report_phase_clock();
    return result;
  });
}

void set_heuristics(lp_model* lp, short on) { lp->heuristics = on ? TRUE : FALSE; }

void set_search(lp_model* lp, short search) {
  if (search != SEARCH_DEPTH_FIRST && search != SEARCH_BEST_BOUND)
    error("Unknown search %d", search);
  lp->search = search;
}

Real search_gap(const lp_model* lp) {
  const Real incumbent = lp->best_solution[0];
  if (!(std::fabs(incumbent) < lp->infinite)) return lp->infinite;
  return std::fabs(incumbent - lp->best_bound) / std::max<Real>(1, std::fabs(incumbent));
}
