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
constexpr Real kMaxDynamism = 1e4;
// Coefficients below this times the largest are dropped (the right-hand
// side relaxed by what they could contribute).
constexpr Real kTinyCoefficient = 1e-6;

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
  // The right-hand side is not given extra room: moved by even 1e-12 of
  // itself, the vertices where a cut binds leave the integers by more than
  // the checks of a node's optimum allow, and the careful path must solve
  // those nodes again.
  return !cut.terms.empty();
}

bool mir_of_row(const std::vector<MirTerm>& terms, Real rhs, Real delta, std::vector<Real>& g,
                Real& r) {
  if (!(delta > 0)) return false;
  const Real beta = rhs / delta;
  const Real f0 = fraction(beta);
  if (f0 < kLeastFraction || f0 > 1 - kLeastFraction) return false;
  g.assign(terms.size(), 0);
  for (std::size_t k = 0; k < terms.size(); k++) {
    const Real alpha = terms[k].coef / delta;
    if (terms[k].integer) {
      const Real fj = fraction(alpha);
      g[k] = delta * (std::floor(static_cast<double>(alpha)) + std::max<Real>(0, fj - f0) / (1 - f0));
    } else if (alpha < 0) {
      g[k] = delta * alpha / (1 - f0);
    }
  }
  r = delta * std::floor(static_cast<double>(beta));
  return true;
}

std::vector<Real> mir_divisors(const std::vector<MirTerm>& terms) {
  std::vector<Real> divisors = {1};
  for (const MirTerm& t : terms)
    if (t.integer && fraction(t.value) > 1e-6 && fraction(t.value) < 1 - 1e-6 &&
        static_cast<int>(divisors.size()) < kMaxDivisors && std::fabs(t.coef) > 0)
      divisors.push_back(std::fabs(t.coef));
  return divisors;
}

bool mir_of_side(const RowSide& side, const std::vector<Real>& x, Cut& best) {
  std::vector<Measured> ms;
  std::vector<MirTerm> terms;
  Real rhs = side.rhs;
  bool any_integer = false;
  for (const CutTerm& t : side.terms) {
    Measured m;
    if (!measure(t.column, t.coef, x, m)) return false;
    rhs -= t.coef * m.bound;  // coef x = coef b +- coef y
    any_integer = any_integer || m.integer;
    ms.push_back(m);
    terms.push_back(MirTerm{m.coef, m.integer, m.value});
  }
  if (!any_integer) return false;
  Real best_efficacy = 0;
  std::vector<Real> g;
  Real r;
  for (const Real delta : mir_divisors(terms)) {
    if (!mir_of_row(terms, rhs, delta, g, r)) continue;
    Cut cut = over_columns(ms, g, r);
    if (!clean_cut(cut)) continue;
    const Real e = efficacy(cut, x);
    if (e > best_efficacy) {
      best_efficacy = e;
      best = std::move(cut);
    }
  }
  return best_efficacy > 0;
}

void separate_mir(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  for (const RowSide& side : row_sides_of_current_model(rows)) {
    Cut best;
    if (mir_of_side(side, x, best)) out.push_back(std::move(best));
  }
}

bool gomory_mixed_integer_cut(const TableauRow& row, Cut& cut, const RowIndex* rows) {
  const Real f0 = fraction(row.value);
  if (f0 < kLeastFraction || f0 > 1 - kLeastFraction) return false;
  // sum g_j y_j >= 1 over the nonbasic variables' distances y_j, written
  // -sum g y <= -1 and y replaced by x - low (at lower) or up - x (at upper).
  std::vector<Real> dense(Columns + 1, 0);
  std::vector<Real> logical(Rows + 1, 0);  // the cut's coefficient of each row's r_i
  bool any_logical = false;
  Real rhs = -1;
  for (const TableauEntry& e : row.entries) {
    const int v = e.variable;
    if (v < 1 || v > Sum) return false;
    const bool integer = v > Rows ? Must_be_int[v] && integral_bounds(v) : e.integer;
    Real g;
    if (integer) {
      const Real fj = fraction(e.coef);
      g = fj <= f0 ? fj / f0 : (1 - fj) / (1 - f0);
    } else {
      g = e.coef > 0 ? e.coef / f0 : -e.coef / (1 - f0);
    }
    if (g == 0) continue;
    const Real bound = v > Rows ? (e.at_upper ? Orig_upbo[v] : Orig_lowbo[v])
                                : (e.at_upper ? own_range(v) : Orig_lowbo[v]);
    if (std::fabs(bound) >= Infinite) return false;
    const Real sign = e.at_upper ? 1 : -1;  // -g y = sign g x + const
    rhs += sign * g * bound;  // -g(x - l) = -g x + g l; -g(u - x) = g x - g u
    if (v > Rows) {
      dense[v - Rows] += sign * g;
    } else {
      logical[v] += sign * g;
      any_logical = true;
    }
  }
  // r_i = b_i - a_i.x (stored form): c r_i = c b_i - c a_i.x.
  if (any_logical && rows != nullptr) {
    for (int i = 1; i <= Rows; i++) {
      if (logical[i] == 0) continue;
      for (int t = rows->start[i]; t < rows->start[i + 1]; t++)
        dense[rows->entries[t].column] -= logical[i] * rows->entries[t].coef;
      rhs -= logical[i] * own_rhs(i);
    }
  } else if (any_logical) {
    for (int j = 1; j <= Columns; j++)
      for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
        if (Mat[k].row_nr != 0) dense[j] -= logical[Mat[k].row_nr] * own_entry(k);
    for (int i = 1; i <= Rows; i++) rhs -= logical[i] * own_rhs(i);
  }
  cut.terms.clear();
  for (int j = 1; j <= Columns; j++)
    if (dense[j] != 0) cut.terms.push_back(CutTerm{j, dense[j]});
  cut.rhs = rhs;
  return clean_cut(cut);
}
