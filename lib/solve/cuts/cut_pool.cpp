// What every family shares: activity and efficacy, the numerical cleaning of
// a cut, and the pool that keeps the useful ones.
#include <algorithm>
#include <cmath>

#include "cuts.h"

namespace {

// Coefficients below this fraction of the largest are relaxed away.
constexpr double kTinyRelative = 1e-9;
// The largest ratio of two kept coefficients.
constexpr double kMaxDynamism = 1e6;
// A cut must move x* by this much to be kept.
constexpr double kMinEfficacy = 1e-5;
// Two cuts whose normals' cosine exceeds this are near-parallel.
constexpr double kMaxParallelism = 0.999;
// Numbers beyond this are no numbers a cut should hold.
constexpr double kHuge = 1e12;

double norm(const Cut& cut) {
  double s = 0;
  for (double v : cut.value) s += v * v;
  return std::sqrt(s);
}

double cosine(const Cut& a, const Cut& b, int columns, std::vector<double>& dense) {
  dense.assign(columns, 0.0);
  for (std::size_t k = 0; k < a.index.size(); k++) dense[a.index[k]] = a.value[k];
  double dot = 0;
  for (std::size_t k = 0; k < b.index.size(); k++) dot += dense[b.index[k]] * b.value[k];
  const double n = norm(a) * norm(b);
  return n > 0 ? dot / n : 1.0;
}

}  // namespace

const char* cut_family_name(CutFamily family) {
  switch (family) {
    case CutFamily::knapsack_cover:
      return "knapsack cover";
    case CutFamily::clique:
      return "clique";
    case CutFamily::mixed_integer_rounding:
      return "mixed-integer rounding";
    case CutFamily::gomory:
      return "Gomory";
    case CutFamily::count:
      break;
  }
  return "cut";
}

double cut_activity(const Cut& cut, const double* x) {
  double s = 0;
  for (std::size_t k = 0; k < cut.index.size(); k++) s += cut.value[k] * x[cut.index[k]];
  return s;
}

void measure_efficacy(Cut& cut, const double* x) {
  const double n = norm(cut);
  cut.efficacy = n > 0 ? (cut_activity(cut, x) - cut.upper) / n : 0;
}

bool CutPool::clean(const CutModel& model, Cut& cut) {
  if (!std::isfinite(cut.upper) || std::fabs(cut.upper) > kHuge) return false;
  double largest = 0;
  for (double v : cut.value) {
    if (!std::isfinite(v)) return false;
    largest = std::max(largest, std::fabs(v));
  }
  if (largest == 0) return false;
  // A dropped term v x_j is replaced by its least value over x_j's bounds,
  // moved to the right-hand side: the cut stays valid.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < cut.index.size(); k++) {
    const int j = cut.index[k];
    const double v = cut.value[k];
    if (std::fabs(v) >= kTinyRelative * largest) {
      cut.index[kept] = j;
      cut.value[kept++] = v;
      continue;
    }
    const double bound = v > 0 ? model.col_lower[j] : model.col_upper[j];
    if (!std::isfinite(bound)) return false;
    cut.upper -= v * bound;
  }
  cut.index.resize(kept);
  cut.value.resize(kept);
  double smallest = largest;
  for (double v : cut.value) smallest = std::min(smallest, std::fabs(v));
  return kept > 0 && largest / smallest <= kMaxDynamism && std::isfinite(cut.upper);
}

bool CutPool::offer(const CutModel& model, Cut cut, const double* x) {
  if (!clean(model, cut)) return false;
  measure_efficacy(cut, x);
  if (cut.efficacy < kMinEfficacy) return false;
  std::vector<double> dense;
  for (Cut& other : kept_) {
    if (cosine(other, cut, model.columns, dense) <= kMaxParallelism) continue;
    if (cut.efficacy <= other.efficacy) return false;
    other = std::move(cut);  // the deeper of two near-parallel cuts stays
    return true;
  }
  kept_.push_back(std::move(cut));
  return true;
}

int CutPool::count(CutFamily family) const {
  return static_cast<int>(
      std::count_if(kept_.begin(), kept_.end(), [&](const Cut& c) { return c.family == family; }));
}
