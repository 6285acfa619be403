// Mixed-integer rounding on single rows, and the Gomory mixed-integer cut
// of a tableau row: both round one equation or inequality over
// non-negative variables (each column measured from one of its bounds).
#include <algorithm>
#include <cmath>

#include "cuts.h"

namespace {

// The fractional part of the right-hand side must lie this far from an
// integer: nearer, the rounding divides by almost nothing.
constexpr Real kLeastFraction = 0.01;
// Divisors tried per row, at most.
constexpr int kMaxDivisors = 8;
// Largest ratio of a cut's largest to its smallest coefficient.
constexpr Real kMaxDynamism = 1e6;
// Coefficients below this times the largest are dropped (the right-hand
// side relaxed by what they could contribute).
constexpr Real kTinyCoefficient = 1e-9;

Real fraction(Real v) { return v - std::floor(static_cast<double>(v)); }

bool integral_bounds(int v) {
  const Real lo = Orig_lowbo[v], up = Orig_upbo[v];
  return (lo <= -Infinite || lo == std::floor(static_cast<double>(lo))) &&
         (up >= Infinite || up == std::floor(static_cast<double>(up)));
}

// Column j measured from a bound: y = x - low (complemented FALSE) or
// y = up - x (TRUE). The bound nearer the point is taken; FALSE when the
// column has no finite bound.
struct Measured {
  int column;
  Real coef;  // of y
  bool complemented;
  Real bound;
  bool integer;
  Real value;  // y at the point
};

bool measure(int j, Real coef, const std::vector<Real>& x, Measured& m) {
  const int v = Rows + j;
  const Real lo = Orig_lowbo[v], up = Orig_upbo[v];
  const bool has_lo = lo > -Infinite, has_up = up < Infinite;
  if (!has_lo && !has_up) return false;
  m.column = j;
  m.integer = Must_be_int[v] && integral_bounds(v);
  m.complemented = !has_lo || (has_up && up - x[j] < x[j] - lo);
  m.bound = m.complemented ? up : lo;
  m.coef = m.complemented ? -coef : coef;
  m.value = m.complemented ? up - x[j] : x[j] - lo;
  return true;
}

// sum g_y y <= r over measured columns, written over x.
Cut over_columns(const std::vector<Measured>& ms, const std::vector<Real>& g, Real r) {
  Cut cut;
  cut.rhs = r;
  for (std::size_t k = 0; k < ms.size(); k++) {
    if (g[k] == 0) continue;
    const Measured& m = ms[k];
    // y = x - b: g x <= r + g b;  y = b - x: -g x <= r - g b.
    cut.terms.push_back(CutTerm{m.column, m.complemented ? -g[k] : g[k]});
    cut.rhs += m.complemented ? -g[k] * m.bound : g[k] * m.bound;
  }
  return cut;
}

}  // namespace

bool clean_cut(Cut& cut) {
  Real largest = 0;
  for (const CutTerm& t : cut.terms) largest = std::max(largest, std::fabs(t.coef));
  if (!(largest > 0) || !std::isfinite(static_cast<double>(largest))) return false;
  std::vector<CutTerm> kept;
  for (const CutTerm& t : cut.terms) {
    if (std::fabs(t.coef) >= kTinyCoefficient * largest) {
      kept.push_back(t);
      continue;
    }
    // Without the term the others may reach rhs - coef x_j, at most rhs
    // minus the term's least value.
    const int v = Rows + t.column;
    const Real bound = t.coef > 0 ? Orig_lowbo[v] : Orig_upbo[v];
    if (std::fabs(bound) >= Infinite) return false;
    cut.rhs -= t.coef * bound;
  }
  Real smallest = largest;
  for (const CutTerm& t : kept) smallest = std::min(smallest, std::fabs(t.coef));
  if (largest > kMaxDynamism * smallest || !std::isfinite(static_cast<double>(cut.rhs))) return false;
  cut.terms = std::move(kept);
  return !cut.terms.empty();
}

void separate_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  for (const RowSide& side : row_sides_of_current_model(rows)) {
    std::vector<Measured> ms;
    Real rhs = side.rhs;
    bool usable = true, any_integer = false;
    for (const CutTerm& t : side.terms) {
      Measured m;
      if (!measure(t.column, t.coef, x, m)) {
        usable = false;
        break;
      }
      rhs -= t.coef * m.bound;  // coef x = coef b +- coef y
      any_integer = any_integer || m.integer;
      ms.push_back(m);
    }
    if (!usable || !any_integer) continue;
    std::vector<Real> divisors = {1};
    for (const Measured& m : ms)
      if (m.integer && fraction(m.value) > 1e-6 && fraction(m.value) < 1 - 1e-6 &&
          static_cast<int>(divisors.size()) < kMaxDivisors)
        divisors.push_back(std::fabs(m.coef));
    Cut best;
    Real best_efficacy = 0;
    for (const Real delta : divisors) {
      if (!(delta > 0)) continue;
      const Real beta = rhs / delta;
      const Real f0 = fraction(beta);
      if (f0 < kLeastFraction || f0 > 1 - kLeastFraction) continue;
      std::vector<Real> g(ms.size(), 0);
      for (std::size_t k = 0; k < ms.size(); k++) {
        const Real alpha = ms[k].coef / delta;
        if (ms[k].integer) {
          const Real fj = fraction(alpha);
          g[k] = delta * (std::floor(static_cast<double>(alpha)) + std::max<Real>(0, fj - f0) / (1 - f0));
        } else if (alpha < 0) {
          g[k] = delta * alpha / (1 - f0);
        }
      }
      Cut cut = over_columns(ms, g, delta * std::floor(static_cast<double>(beta)));
      if (!clean_cut(cut)) continue;
      const Real e = efficacy(cut, x);
      if (e > best_efficacy) {
        best_efficacy = e;
        best = std::move(cut);
      }
    }
    if (best_efficacy > 0) out.push_back(std::move(best));
  }
}

bool gomory_mixed_integer_cut(const TableauRow& row, Cut& cut) {
  const Real f0 = fraction(row.value);
  if (f0 < kLeastFraction || f0 > 1 - kLeastFraction) return false;
  // sum g_j y_j >= 1 over the nonbasic variables' distances y_j.
  std::vector<Real> dense(Columns + 1, 0);
  Real rhs = -1;  // the cut as -sum g y <= -1, then y replaced
  for (const TableauEntry& e : row.entries) {
    const int v = e.variable;
    if (v < 1 || v > Sum) return false;
    const bool integer = v > Rows && Must_be_int[v] && integral_bounds(v);
    Real g;
    if (integer) {
      const Real fj = fraction(e.coef);
      g = fj <= f0 ? fj / f0 : (1 - fj) / (1 - f0);
    } else {
      g = e.coef > 0 ? e.coef / f0 : -e.coef / (1 - f0);
    }
    if (g == 0) continue;
    // -g y, with y = x - low (at lower) or up - x (at upper).
    const Real bound = e.at_upper ? Orig_upbo[v] : Orig_lowbo[v];
    if (std::fabs(bound) >= Infinite) return false;
    const Real sign = e.at_upper ? 1 : -1;  // -g y = sign g x + const
    if (v > Rows) {
      dense[v - Rows] += sign * g;
      rhs += sign * g * bound;  // -g(x - l) = -g x + g l; -g(u - x) = g x - g u
    } else {
      // The logical variable r_i = b_i - a_i.x of row i (stored form).
      const int i = v;
      for (int j = 1; j <= Columns; j++)
        for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
          if (Mat[k].row_nr == i) dense[j] -= sign * g * Mat[k].value;
      rhs += sign * g * bound - sign * g * Orig_rh[i];
    }
  }
  cut.terms.clear();
  for (int j = 1; j <= Columns; j++)
    if (dense[j] != 0) cut.terms.push_back(CutTerm{j, dense[j]});
  cut.rhs = rhs;
  return clean_cut(cut);
}
