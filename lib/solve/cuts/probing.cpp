// Probing on the binary columns of the current model: each binary is set
// to 0, then to 1, and the rows' activity bounds are propagated for a few
// passes. A value that makes some row impossible fixes the binary at the
// other one (from the global bounds, so for the whole model); the bounds
// that each value implies on the other columns give the implied bound
// relations y <= b0 + (b1 - b0) z and y >= b0 + (b1 - b0) z, with b0 and b1
// the bounds under z = 0 and z = 1; a bound both values imply on an
// integer column holds whatever z is.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cuts.h"

namespace {

// Entry visits allowed per nonzero of the model, and at least this many.
constexpr long kWorkPerNonzero = 5;
constexpr long kLeastWork = 200000;
constexpr int kMaxProbes = 2000;
// Probing stops after this many probes in a row found nothing (no bound,
// no relation that the root LP's point violates by kUsefulViolation,
// relative): where the first ones find nothing, the rest seldom do.
constexpr int kFruitlessProbes = 4;
constexpr Real kUsefulViolation = 1e-6;
// Waves of rows propagated after setting a binary.
constexpr int kPasses = 4;
// A row side passed by more than this (relative to 1 + |side|) is impossible.
constexpr Real kFeasibilityTolerance = 1e-6;
// An integer bound within this of a whole number rounds to it.
constexpr Real kIntegerTolerance = 1e-6;
// A continuous bound moves only by at least this (relative), so the
// passes do not crawl; and is relaxed by kBoundSlack (relative) for the
// rounding of the activities it comes from.
constexpr Real kLeastContinuousMove = 1e-3;
constexpr Real kBoundSlack = 1e-7;
// Activities with a term beyond this are not used (cancellation).
constexpr Real kLargestTerm = 1e9;
// Relations on continuous columns: the bounds a binary's values imply on
// them come from the rows' linear combinations alone, without rounding;
// on the generated facility models their cuts raised the root bound by
// 0.02% while crowding out Gomory cuts, and the nodes tripled (4 -> 13,
// 4 -> 20). On integer columns the rounding under each value gives what
// the LP does not see (egout: 34 nodes -> 2).
constexpr bool kContinuousRelations = false;
// The table holds at most this many relations.
constexpr std::size_t kMaxRelations = 100000;

struct RowSides {
  Real low, up;  // -Infinite / Infinite where a side is missing
};

class Prober {
 public:
  explicit Prober(int rows) : rows_(rows < 0 || rows > Rows ? Rows : rows) {
    index_ = rows_of_current_model();
    sides_.resize(Rows + 1);
    for (int i = 1; i <= Rows; i++) {
      const Real up = Orig_rh[i] < Infinite ? Orig_rh[i] : Infinite;
      const Real low = Orig_upbo[i] < Infinite && up < Infinite ? up - Orig_upbo[i] : -Infinite;
      sides_[i] = RowSides{low, up};
    }
    glow_.assign(Columns + 1, 0);
    gup_.assign(Columns + 1, 0);
    for (int j = 1; j <= Columns; j++) {
      glow_[j] = Orig_lowbo[Rows + j];
      gup_[j] = Orig_upbo[Rows + j];
    }
    low_ = glow_;
    up_ = gup_;
    stamp_.assign(Columns + 1, 0);
    slot_.assign(Columns + 1, 0);
    queued_.assign(Rows + 1, 0);
  }

  ProbingResult run(const std::vector<Real>& x) {
    ProbingResult result;
    long entries = 0;
    for (int j = 1; j <= Columns; j++) entries += Col_end[j] - Col_end[j - 1];
    budget_ = std::max(kLeastWork, kWorkPerNonzero * entries);
    int fruitless = 0;
    for (const int z : probe_order(x)) {
      if (work_ >= budget_ || result.probed >= kMaxProbes || fruitless >= kFruitlessProbes) break;
      if (glow_[z] == gup_[z]) continue;  // fixed by an earlier probe
      result.probed++;
      Side zero, one;
      zero.feasible = probe(z, 0, zero);
      one.feasible = probe(z, 1, one);
      if (!zero.feasible && !one.feasible) {
        result.infeasible = true;
        break;
      }
      if (!zero.feasible || !one.feasible) {
        make_global(one.feasible ? one : zero);
        fruitless = 0;
        continue;
      }
      fruitless = relate(z, zero, one, x, result) ? 0 : fruitless + 1;
    }
    result.work = work_;
    for (int j = 1; j <= Columns; j++)
      if (glow_[j] != Orig_lowbo[Rows + j] || gup_[j] != Orig_upbo[Rows + j])
        result.tightened.push_back(TightenedBound{j, glow_[j], gup_[j]});
    return result;
  }

 private:
  // The bounds one value of the probed binary gave the columns it moved
  // (the binary itself among them).
  struct Moved {
    int column;
    Real low, up;
  };
  struct Side {
    bool feasible = true;
    std::vector<Moved> moved;
  };

  int rows_;
  RowIndex index_;
  std::vector<RowSides> sides_;
  std::vector<Real> glow_, gup_;  // global bounds (probing tightens them)
  std::vector<Real> low_, up_;    // the bounds under the probe
  std::vector<int> stamp_;        // which probe last moved a column
  std::vector<int> slot_;
  int probe_id_ = 0;
  std::vector<int> moved_;  // columns moved by the current probe
  std::vector<char> queued_;
  long work_ = 0, budget_ = 0;

  bool is_binary(int j) const { return Must_be_int[Rows + j] && glow_[j] == 0 && gup_[j] == 1; }

  // Fractional binaries first (nearest 1/2 first), then by column length.
  std::vector<int> probe_order(const std::vector<Real>& x) const {
    struct Candidate {
      int column;
      Real distance;  // from 1/2
      int length;
    };
    std::vector<Candidate> c;
    for (int j = 1; j <= Columns; j++)
      if (is_binary(j))
        c.push_back(Candidate{j, std::fabs(x[j] - Real(0.5)), Col_end[j] - Col_end[j - 1]});
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
      const bool fa = a.distance < 0.5 - kIntegerTolerance,
                 fb = b.distance < 0.5 - kIntegerTolerance;
      if (fa != fb) return fa;
      if (fa && a.distance != b.distance) return a.distance < b.distance;
      if (a.length != b.length) return a.length > b.length;
      return a.column < b.column;
    });
    std::vector<int> order;
    for (const Candidate& k : c) order.push_back(k.column);
    return order;
  }

  void note_move(int j) {
    if (stamp_[j] != probe_id_) {
      stamp_[j] = probe_id_;
      moved_.push_back(j);
    }
  }

  // Sets a bound of column j under the probe; FALSE when its bounds cross.
  bool set_bound(int j, Real value, bool upper, std::vector<int>& next_rows) {
    const bool integer = Must_be_int[Rows + j] != 0;
    if (upper) {
      Real u = integer ? std::floor(static_cast<double>(value + kIntegerTolerance))
                       : value + kBoundSlack * (1 + std::fabs(value));
      if (!(u < up_[j])) return true;
      if (!integer && up_[j] < Infinite &&
          u > up_[j] - kLeastContinuousMove * (1 + std::fabs(up_[j])))
        return true;
      if (u < low_[j]) {
        if (u < low_[j] - kFeasibilityTolerance * (1 + std::fabs(low_[j]))) return false;
        u = low_[j];
      }
      up_[j] = u;
    } else {
      Real l = integer ? std::ceil(static_cast<double>(value - kIntegerTolerance))
                       : value - kBoundSlack * (1 + std::fabs(value));
      if (!(l > low_[j])) return true;
      if (!integer && low_[j] > -Infinite &&
          l < low_[j] + kLeastContinuousMove * (1 + std::fabs(low_[j])))
        return true;
      if (l > up_[j]) {
        if (l > up_[j] + kFeasibilityTolerance * (1 + std::fabs(up_[j]))) return false;
        l = up_[j];
      }
      low_[j] = l;
    }
    note_move(j);
    work_ += Col_end[j] - Col_end[j - 1];
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0 && i <= rows_ && !queued_[i]) {
        queued_[i] = 1;
        next_rows.push_back(i);
      }
    }
    return true;
  }

  // One row's activity bounds applied to its columns; FALSE when the row
  // cannot hold.
  bool propagate_row(int i, std::vector<int>& next_rows) {
    const int begin = index_.start[i], end = index_.start[i + 1];
    work_ += end - begin;
    Real least = 0, most = 0;
    int least_open = 0, most_open = 0;  // terms with an infinite bound
    Real widest = 0;                    // the largest |a| (up - low)
    for (int e = begin; e < end; e++) {
      const CutTerm& t = index_.entries[e];
      const Real lo = t.coef > 0 ? low_[t.column] : up_[t.column];
      const Real hi = t.coef > 0 ? up_[t.column] : low_[t.column];
      widest = std::max(widest, std::fabs(t.coef) * (up_[t.column] - low_[t.column]));
      if (std::fabs(lo) >= Infinite)
        least_open++;
      else if (std::fabs(t.coef * lo) > kLargestTerm)
        return true;
      else
        least += t.coef * lo;
      if (std::fabs(hi) >= Infinite)
        most_open++;
      else if (std::fabs(t.coef * hi) > kLargestTerm)
        return true;
      else
        most += t.coef * hi;
    }
    const RowSides& s = sides_[i];
    if (least_open == 0 && s.up < Infinite &&
        least > s.up + kFeasibilityTolerance * (1 + std::fabs(s.up)))
      return false;
    if (most_open == 0 && s.low > -Infinite &&
        most < s.low - kFeasibilityTolerance * (1 + std::fabs(s.low)))
      return false;
    // A side with more room than any one term spans moves no bound.
    const bool use_up =
        s.up < Infinite && (least_open == 1 || (least_open == 0 && s.up - least < widest));
    const bool use_low =
        s.low > -Infinite && (most_open == 1 || (most_open == 0 && most - s.low < widest));
    if (!use_up && !use_low) return true;
    for (int e = begin; e < end; e++) {
      const CutTerm t = index_.entries[e];
      if (t.coef == 0) continue;
      const Real lo = t.coef > 0 ? low_[t.column] : up_[t.column];
      const Real hi = t.coef > 0 ? up_[t.column] : low_[t.column];
      // a x <= up - (least activity of the others)
      if (use_up && (least_open == 0 || std::fabs(lo) >= Infinite)) {
        const Real rest = least_open == 0 ? least - t.coef * lo : least;
        if (!set_bound(t.column, (s.up - rest) / t.coef, t.coef > 0, next_rows)) return false;
      }
      // a x >= low - (greatest activity of the others)
      if (use_low && (most_open == 0 || std::fabs(hi) >= Infinite)) {
        const Real rest = most_open == 0 ? most - t.coef * hi : most;
        if (!set_bound(t.column, (s.low - rest) / t.coef, t.coef < 0, next_rows)) return false;
      }
    }
    return true;
  }

  // z at `value` and the rows propagated; the moved bounds in `side`, the
  // probe's bounds put back. FALSE when some row cannot hold.
  bool probe(int z, Real value, Side& side) {
    probe_id_++;
    moved_.clear();
    std::vector<int> rows, next;
    bool feasible = set_bound(z, value, value == 0, rows);
    // Stopping early leaves bounds that hold, only weaker ones.
    for (int pass = 0; feasible && pass < kPasses && !rows.empty() && work_ < budget_; pass++) {
      for (const int i : rows) queued_[i] = 0;
      for (const int i : rows)
        if (feasible) feasible = propagate_row(i, next);
      rows.swap(next);
      next.clear();
    }
    for (const int i : rows) queued_[i] = 0;
    for (const int i : next) queued_[i] = 0;
    for (const int j : moved_) {
      if (feasible) side.moved.push_back(Moved{j, low_[j], up_[j]});
      low_[j] = glow_[j];
      up_[j] = gup_[j];
    }
    return feasible;
  }

  // The only possible value of a binary: its side's bounds on the integer
  // columns hold for the whole model.
  void make_global(const Side& side) {
    for (const Moved& m : side.moved)
      if (Must_be_int[Rows + m.column]) {
        glow_[m.column] = low_[m.column] = std::max(glow_[m.column], m.low);
        gup_[m.column] = up_[m.column] = std::min(gup_[m.column], m.up);
      }
  }

  // Records the relations of one probe; FALSE when it found nothing useful
  // at x.
  bool relate(int z, const Side& zero, const Side& one, const std::vector<Real>& x,
              ProbingResult& result) {
    const std::size_t relations = result.relations.size();
    bool tightened = false;
    // Each column moved by either side, with its bounds under both.
    struct Both {
      Real low0, up0, low1, up1;
    };
    std::vector<std::pair<int, Both>> both;
    probe_id_++;  // stamp_ now marks the columns of `both`, slot_ their place
    for (const Moved& m : zero.moved) {
      stamp_[m.column] = probe_id_;
      slot_[m.column] = static_cast<int>(both.size());
      both.push_back({m.column, Both{m.low, m.up, glow_[m.column], gup_[m.column]}});
    }
    for (const Moved& m : one.moved) {
      if (stamp_[m.column] == probe_id_) {
        Both& b = both[slot_[m.column]].second;
        b.low1 = m.low;
        b.up1 = m.up;
      } else {
        both.push_back({m.column, Both{glow_[m.column], gup_[m.column], m.low, m.up}});
      }
    }
    for (const auto& [y, b] : both) {
      if (y == z) continue;
      if (Must_be_int[Rows + y]) {
        // What both values imply holds for the model.
        const Real low = std::max(glow_[y], std::min(b.low0, b.low1));
        const Real up = std::min(gup_[y], std::max(b.up0, b.up1));
        tightened = tightened || low != glow_[y] || up != gup_[y];
        glow_[y] = low_[y] = low;
        gup_[y] = up_[y] = up;
      }
      if (result.relations.size() >= kMaxRelations) continue;
      if (!kContinuousRelations && !Must_be_int[Rows + y]) continue;
      if (b.up0 < Infinite && b.up1 < Infinite && std::min(b.up0, b.up1) < gup_[y])
        result.relations.push_back(ImpliedBound{y, z, true, b.up0, b.up1 - b.up0});
      if (b.low0 > -Infinite && b.low1 > -Infinite && std::max(b.low0, b.low1) > glow_[y])
        result.relations.push_back(ImpliedBound{y, z, false, b.low0, b.low1 - b.low0});
    }
    for (std::size_t r = relations; r < result.relations.size() && !tightened; r++) {
      const ImpliedBound& b = result.relations[r];
      const Real excess = (b.upper ? 1 : -1) * (x[b.column] - (b.base + b.slope * x[b.binary]));
      tightened = excess > kUsefulViolation * (1 + std::fabs(b.base));
    }
    return tightened;
  }
};

}  // namespace

ProbingResult probe_binaries(const std::vector<Real>& x, int rows) {
  Prober prober(rows);
  return prober.run(x);
}

void apply_probing(const ProbingResult& result) {
  for (const TightenedBound& t : result.tightened) {
    Orig_lowbo[Rows + t.column] = t.low;
    Orig_upbo[Rows + t.column] = t.up;
  }
}
