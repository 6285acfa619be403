// Cuts at the nodes of the best-bound search. Only cuts that hold for the
// whole search are taken, so a node's cut can stay a row of the working
// model for every node after it: the pool the root's rounds left behind,
// and fresh covers, cliques, rounding and flow cover cuts, which the
// separators derive from the model's own rows (not from cut rows) and its
// global bounds, whatever the node's bounds are. Gomory cuts read the
// node's tableau, whose bounds are the node's, and are left to the root.
#include <algorithm>
#include <cmath>
#include <vector>

#include "alloc.h"
#include "cuts.h"
#include "solver.h"

namespace {

// A node's cut must cut its point off by this efficacy: stricter than the
// root's, since it stays a row of every later node's LP.
constexpr Real kNodeMinEfficacy = 1e-3;
// Two cuts whose normals' cosine exceeds this are near-parallel.
constexpr Real kMaxParallelism = 0.98;
// The pool holds at most this many cuts (the most efficacious at their
// last look stay).
constexpr std::size_t kNodePoolSize = 2000;

struct Scored {
  Cut cut;
  Real efficacy;
  Real norm;
};

struct NodeCutState {
  int model_rows = 0;
  int families = 0;  // NodeCutFamily bits
  std::vector<Scored> pool;  // norms kept, efficacies those of the last look
};

NodeCutState& state() {
  static NodeCutState s;
  return s;
}

Real cosine(const Scored& a, const Scored& b) { return cut_cosine(a.cut, a.norm, b.cut, b.norm); }

void sort_terms(Cut& c) {
  std::sort(c.terms.begin(), c.terms.end(),
            [](const CutTerm& a, const CutTerm& b) { return a.column < b.column; });
}

// The separators whose cuts hold for the whole search, of the families
// given.
void separate_global(const std::vector<Real>& x, int rows, int families, std::vector<Cut>& out) {
  if (families & kNodeCovers) separate_knapsack_covers(x, out, rows);
  if (families & kNodeCliques) separate_cliques(x, out, rows);
  if (families & kNodeRounding) {
    separate_mir(x, out, rows);
    separate_aggregated_mir(x, out, rows);
  }
  if (families & kNodeFlowCovers) separate_flow_covers(x, out, rows);
}

}  // namespace

void start_node_cut_pool(int model_rows) {
  NodeCutState& s = state();
  s.model_rows = model_rows;
  s.families = 0;
  s.pool.clear();
}

void keep_for_nodes(std::vector<Cut> cuts) {
  NodeCutState& s = state();
  for (Cut& c : cuts) {
    if (s.pool.size() >= kNodePoolSize) break;
    sort_terms(c);
    const Real norm = cut_norm(c);
    if (norm > 0) s.pool.push_back(Scored{std::move(c), 0, norm});
  }
}

void keep_rows_for_nodes(const std::vector<char>& rows) {
  std::vector<Cut> cuts(Rows + 1);
  for (int i = 1; i <= Rows; i++)
    if (i < static_cast<int>(rows.size()) && rows[i]) cuts[i].rhs = Orig_rh[i];
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i > 0 && i < static_cast<int>(rows.size()) && rows[i] && Mat[k].value != 0)
        cuts[i].terms.push_back(CutTerm{j, Mat[k].value});
    }
  std::vector<Cut> kept;
  for (int i = 1; i <= Rows; i++)
    if (i < static_cast<int>(rows.size()) && rows[i] && !cuts[i].terms.empty())
      kept.push_back(std::move(cuts[i]));
  keep_for_nodes(std::move(kept));
}

std::size_t node_cut_pool_size() { return state().pool.size(); }

int node_cut_model_rows() { return state().model_rows; }

void set_node_cut_families(int families) { state().families = families; }

int node_cut_families() { return state().families; }

std::vector<Cut> separate_node_cuts(const std::vector<Real>& x, bool fresh, int room) {
  NodeCutState& s = state();
  // The pool's cuts that cut x off come out of it (in one pass: most
  // nodes find none, and the pool is looked at in every node).
  std::vector<Scored> candidates;
  std::size_t waiting = 0;
  for (std::size_t k = 0; k < s.pool.size(); k++) {
    Scored& c = s.pool[k];
    c.efficacy = violation(c.cut, x) / c.norm;
    if (c.efficacy >= kNodeMinEfficacy)
      candidates.push_back(std::move(c));
    else if (waiting++ != k)
      s.pool[waiting - 1] = std::move(c);
  }
  s.pool.resize(waiting);
  if (fresh && s.families != 0 && !Lp->scaling_active) {
    std::vector<Cut> cuts;
    separate_global(x, s.model_rows, s.families, cuts);
    for (Cut& c : cuts) {
      if (!clean_cut(c)) continue;
      sort_terms(c);
      const Real norm = cut_norm(c);
      const Real e = norm > 0 ? violation(c, x) / norm : 0;
      if (e >= kNodeMinEfficacy) candidates.push_back(Scored{std::move(c), e, norm});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Scored& a, const Scored& b) { return a.efficacy > b.efficacy; });
  std::vector<std::size_t> kept;
  std::vector<Cut> out;
  for (std::size_t k = 0; k < candidates.size(); k++) {
    Scored& c = candidates[k];
    bool taken = false;
    if (static_cast<int>(out.size()) < room) {
      bool parallel = false;
      for (const std::size_t p : kept) parallel = parallel || cosine(c, candidates[p]) > kMaxParallelism;
      if (!parallel) {
        kept.push_back(k);
        out.push_back(c.cut);
        taken = true;
      }
    }
    // Not taken, it waits for a later node (whose point lies near this one).
    if (!taken && s.pool.size() < kNodePoolSize) s.pool.push_back(std::move(c));
  }
  return out;
}

namespace {

// After rows were added or taken out: the row index, the matrix copies and
// room in the eta file for the new row count.
void refresh_working_state() {
  Isvalid(Lp);
  const std::size_t need = static_cast<std::size_t>(Lp->rows_alloc) + Lp->num_inv_limit + 2;
  if (Lp->eta_col_end.size() < need) resize_or_die(Lp->eta_col_end, need);
  Eta_col_end = Lp->eta_col_end.data();
}

}  // namespace

void add_node_cut_rows(const std::vector<Cut>& cuts) {
  std::vector<Real> row(Columns + 1, 0);
  for (const Cut& c : cuts) {
    std::fill(row.begin(), row.end(), 0);
    for (const CutTerm& t : c.terms) row[t.column] = t.coef;
    add_constraint(Lp, row.data(), ROW_LE, c.rhs);
  }
  refresh_working_state();
}

void take_back_node_cut_rows(int count) {
  std::vector<char> drop(Rows + 1, 0);
  for (int r = Rows - count + 1; r <= Rows; r++) drop[r] = r >= 1;
  delete_rows(Lp, drop);
  refresh_working_state();
}
