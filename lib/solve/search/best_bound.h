// The best-bound search's own pieces (not part of the installed interface):
// its open nodes, pseudo-costs, branching penalties, reduced-cost fixing and
// the root's rounding heuristic.
//
// Objective values inside the search are keys: the objective in the sense
// of a minimisation (the user's value negated while maximising), so a
// smaller key is always better. A node's key is a lower bound on the key of
// every integer point below it.
#ifndef TABMODEL_BEST_BOUND_H
#define TABMODEL_BEST_BOUND_H

#include <memory>
#include <vector>

#include "tabmodel.h"

// The key of a user objective value.
inline Real objective_key(Real value) { return Maximise ? -value : value; }

// The step of the objective's values at the integer points of the current
// model: the greatest common divisor of the costs when every costed column
// is integer and every cost an exact integer, else 0 (no step).
Real objective_step();

// ---------------------------------------------------------------------------
// Open nodes

// A bound of one variable that differs from the search's root bounds.
struct BoundChange {
  int v;
  double lowbo, upbo;  // integral values: branching and fixing only move these
};

// A basis to restart from: Bas and the Lower flags (Basis follows from Bas).
// Both children of a node share the basis their parent ended with.
struct StoredBasis {
  std::vector<int> bas;     // [0..Rows]
  std::vector<char> lower;  // [0..Sum]
};

// How a node came about, so its solve can teach the pseudo-costs.
struct BranchRecord {
  int v = 0;            // branching variable, 0 at the root
  bool up = false;      // the ceiling child
  Real distance = 0;    // how far the parent's value moved to the new bound
  Real parent_key = 0;  // the parent's LP key
};

struct Node {
  Real key;       // bound inherited from the parent (integer-rounded when possible)
  Real estimate;  // the key expected at the best integer point below (pseudo-costs)
  int depth;
  std::vector<BoundChange> changes;  // merged along the path, one per variable
  std::shared_ptr<const StoredBasis> start;
  BranchRecord branch;
};

// Open nodes in two orders at once: by bound (smallest key first; among
// equal keys the one with the smaller estimate, then the deeper one, then
// the newer one) and by estimate (smallest first, then by bound). A node
// taken out through one order is left in the other as a stale entry,
// skipped when it comes up.
class NodeQueue {
 public:
  void push(std::unique_ptr<Node> node);
  // The node with the smallest bound.
  std::unique_ptr<Node> pop();
  // The node with the smallest estimate.
  std::unique_ptr<Node> pop_best_estimate();
  bool empty() const { return live_ == 0; }
  int size() const { return live_; }
  Real best_key() const { return by_key_.front().key; }
  // The bound of the node with the smallest estimate.
  Real best_estimate_key() const { return by_estimate_.front().key; }
  // Drops every node whose key reaches `limit`.
  void prune(Real limit);
  // Calls f(Node&) on every open node (which must keep its key).
  template <class F>
  void for_each(F f) {
    for (std::unique_ptr<Node>& n : slots_)
      if (n) f(*n);
  }

 private:
  // A node's place in one heap, with the values it is ordered by.
  struct Entry {
    Real key, estimate;
    int depth;
    int slot;     // where the node lives
    long serial;  // of the node it was made for
  };
  static bool key_worse(const Entry& a, const Entry& b);
  static bool estimate_worse(const Entry& a, const Entry& b);
  bool stale(const Entry& e) const { return serials_[e.slot] != e.serial; }
  std::unique_ptr<Node> take(std::vector<Entry>& heap, bool (*worse)(const Entry&, const Entry&));
  void settle();
  void rebuild();
  std::vector<std::unique_ptr<Node>> slots_;
  std::vector<long> serials_;  // of the node in each slot, -1 when free
  std::vector<int> free_;
  std::vector<Entry> by_key_, by_estimate_;
  int live_ = 0;
  long serial_ = 0;
};

// ---------------------------------------------------------------------------
// Branching

// Per-unit objective increases observed when a variable was branched on.
class PseudoCosts {
 public:
  explicit PseudoCosts(int sum);
  // A child of a branch on v moved v by distance and raised the key by delta.
  void learn(int v, bool up, Real distance, Real delta);
  // The fractional integer column to branch on (0 when the point is
  // integral in every integer column it may still move); a column whose
  // bounds fix it is skipped.
  int choose(const Real* x, const Real* upbo, const Real* lowbo) const;
  // The rise expected in the child that moves v (fractional part f) up or down.
  Real expected_rise(int v, Real f, bool up) const;
  // The rise expected until x is integral: over its fractional integer
  // columns, the sum of the smaller expected rise of each column's children.
  Real rise_to_integral(const Real* x, const Real* upbo, const Real* lowbo) const;
  // The fractional integer columns that choose would consider, best score
  // first, at most `count` of them.
  std::vector<int> candidates(const Real* x, const Real* upbo, const Real* lowbo, int count) const;
  // Both directions of v observed at least `times` times.
  bool reliable(int v, int times) const { return count_[0][v] >= times && count_[1][v] >= times; }
  // The product score of the two children's rises.
  static Real score(Real rise_down, Real rise_up);
  // Rows were added before variable `at`: every variable from there on
  // moves up by `count`, and the new ones have no observations; a negative
  // count takes the -count variables from `at` on out again.
  void insert_variables(int at, int count);

 private:
  Real estimate(int v, bool up) const;
  std::vector<Real> sum_[2];
  std::vector<int> count_[2];
  Real total_[2] = {0, 0};
  int samples_[2] = {0, 0};
};

// ---------------------------------------------------------------------------
// Reduced-cost fixing

// After an optimal node solve with key z: every nonbasic integer column whose
// reduced cost shows that moving it t units away from its bound raises the
// key past `limit` gets its range cut to what can still beat the incumbent.
// Appends one change per tightened column to `fixes` (in the user's bounds).
void fix_by_reduced_costs(Real z, Real limit, const Real* upbo, const Real* lowbo,
                          std::vector<BoundChange>& fixes);

// A nonbasic integer column's reduced cost after an optimal node solve: the
// rise of the stored (scaled) objective per unit it moves away from the
// bound it stands at (rate > 0; columns that can gain are left out).
struct ReducedCost {
  int v;
  Real rate;
  bool at_lower;  // it stands at its lower bound and can only move up
};
// The reduced costs of the LP just solved, for the nonbasic integer columns
// that bounds upbo/lowbo leave free to move.
std::vector<ReducedCost> nonbasic_reduced_costs(const Real* upbo, const Real* lowbo);
// fix_by_reduced_costs with reduced costs kept from an LP solved earlier
// with key z (the root's, applied again after a better incumbent); upbo and
// lowbo are the bounds now, the near bound each column stood at unchanged.
void fix_by_reduced_costs(Real z, Real limit, const std::vector<ReducedCost>& costs,
                          const Real* upbo, const Real* lowbo, std::vector<BoundChange>& fixes);

// ---------------------------------------------------------------------------
// Branching penalties

// Lower bounds on the rise of the key in the children of a branch on the
// basic variable v (fractional part f) of the LP just solved by the dual
// method, with its node's bounds upbo/lowbo: from v's tableau row and the
// reduced costs of the nonbasic variables (each child moves v, and only
// they can move it). FALSE, with both rises 0, when that LP's basis is not
// at hand or the model is scaled.
bool branch_penalties(int v, Real f, const Real* upbo, const Real* lowbo, Real* down, Real* up);

// ---------------------------------------------------------------------------
// Rounding heuristic

// The integer columns of x rounded to a point that no row locks
// against (each rounded only in a direction no row can be violated by), or
// to the nearest integer where no such direction exists. Returns the
// rounded values of every integer column (others untouched) in `point`.
void round_solution(const Real* x, const Real* upbo, const Real* lowbo, std::vector<Real>& point);

#endif  // TABMODEL_BEST_BOUND_H
