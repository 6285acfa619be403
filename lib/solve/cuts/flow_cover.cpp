// Flow cover cuts: mixed-integer rounding on rows whose continuous columns
// are bounded by binaries (x_j <= u_j z_j), after each such column is
// written u_j z_j - s_j. The rounding then sees the binaries that open the
// arcs instead of the flows, which is what closes a fixed-charge network's
// gap: the flows into a node whose demand they must meet are cut down to
// what the open arcs can carry.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cuts.h"

namespace {

// A variable upper bound x_j <= u z of a continuous column.
struct VariableBound {
  int binary = 0;  // 0: none
  Real u = 0;
};

bool is_binary(int j) {
  const int v = Rows + j;
  return Must_be_int[v] && Orig_lowbo[v] == 0 && Orig_upbo[v] == 1;
}

bool integral(Real v) { return v == std::floor(static_cast<double>(v)); }

bool integer_column(int j) {
  const int v = Rows + j;
  const Real lo = Orig_lowbo[v], up = Orig_upbo[v];
  return Must_be_int[v] && lo > -Infinite && integral(lo) && (up >= Infinite || integral(up));
}

bool vub_row(const RowSide& side) { return side.terms.size() == 2 && side.rhs == 0; }

// The variable upper bounds that rows a x - c z <= 0 (a, c > 0, x
// continuous, z binary) state, one per column: the tightest at the point.
std::vector<VariableBound> variable_bounds(const std::vector<RowSide>& sides,
                                           const std::vector<Real>& x) {
  std::vector<VariableBound> vb(Columns + 1);
  for (const RowSide& side : sides) {
    if (!vub_row(side)) continue;
    for (int k = 0; k < 2; k++) {
      const CutTerm& flow = side.terms[k];
      const CutTerm& gate = side.terms[1 - k];
      const int j = flow.column;
      if (Must_be_int[Rows + j] || !is_binary(gate.column) || !(flow.coef > 0) || !(gate.coef < 0))
        continue;
      const Real u = -gate.coef / flow.coef;
      VariableBound& b = vb[j];
      if (b.binary == 0 || u * x[gate.column] < b.u * x[b.binary]) b = VariableBound{gate.column, u};
    }
  }
  return vb;
}

// One variable of the row to round: a column measured from a bound, or the
// slack s = u z - x of a variable bound.
struct Part {
  int column;         // x_j
  int binary;         // z for a slack, else 0
  Real u;             // of the slack
  bool complemented;  // a column measured from its upper bound
  Real bound;         // that bound
};

// A column measured from its nearer finite bound (FALSE without one).
bool measure(int j, Real coef, const std::vector<Real>& x, bool integer, Part& part,
             MirTerm& term, Real& rhs) {
  const int v = Rows + j;
  const Real lo = Orig_lowbo[v], up = Orig_upbo[v];
  const bool has_lo = lo > -Infinite, has_up = up < Infinite;
  if (!has_lo && !has_up) return false;
  const bool comp = !has_lo || (has_up && up - x[j] < x[j] - lo);
  part = Part{j, 0, 0, comp, comp ? up : lo};
  term = MirTerm{comp ? -coef : coef, integer, comp ? up - x[j] : x[j] - lo};
  rhs -= coef * part.bound;
  return true;
}

// The rounded row sum g_k y_k <= r put back over the columns.
Cut put_back(const std::vector<Part>& parts, const std::vector<Real>& g, Real r,
             std::vector<Real>& dense, std::vector<int>& touched) {
  Cut cut;
  cut.rhs = r;
  auto add = [&](int j, Real c) {
    if (dense[j] == 0) touched.push_back(j);
    dense[j] += c;
    if (dense[j] == 0) dense[j] = 1e-300;  // stays listed; dropped below
  };
  for (std::size_t k = 0; k < parts.size(); k++) {
    if (g[k] == 0) continue;
    const Part& p = parts[k];
    if (p.binary != 0) {  // g s = g u z - g x
      add(p.binary, g[k] * p.u);
      add(p.column, -g[k]);
    } else {  // y = x - b: g x <= r + g b;  y = b - x: -g x <= r - g b
      add(p.column, p.complemented ? -g[k] : g[k]);
      cut.rhs += p.complemented ? -g[k] * p.bound : g[k] * p.bound;
    }
  }
  for (const int j : touched) {
    if (std::fabs(dense[j]) > 1e-290) cut.terms.push_back(CutTerm{j, dense[j]});
    dense[j] = 0;
  }
  touched.clear();
  return cut;
}

}  // namespace

void separate_flow_covers(const std::vector<Real>& x, std::vector<Cut>& out, int rows) {
  const std::vector<RowSide> sides = row_sides_of_current_model(rows);
  const std::vector<VariableBound> vb = variable_bounds(sides, x);
  std::vector<Real> dense(Columns + 1, 0), gate(Columns + 1, 0);
  std::vector<int> touched;
  for (const RowSide& side : sides) {
    if (vub_row(side)) continue;
    // Continuous columns nearer their variable bound become slacks; the
    // binaries gain u times the column's coefficient.
    std::vector<Part> parts;
    std::vector<MirTerm> terms;
    std::vector<int> gates;
    Real rhs = side.rhs;
    bool usable = true;
    for (const CutTerm& t : side.terms) {
      const int j = t.column, v = Rows + j;
      if (integer_column(j)) {
        if (gate[j] == 0) gates.push_back(j);
        gate[j] += t.coef;
        if (gate[j] == 0) gate[j] = 1e-300;
        continue;
      }
      const VariableBound& b = vb[j];
      const Real own = std::min(x[j] - Orig_lowbo[v], Orig_upbo[v] - x[j]);
      if (b.binary != 0 && b.u * x[b.binary] - x[j] <= own) {
        if (gate[b.binary] == 0) gates.push_back(b.binary);
        gate[b.binary] += t.coef * b.u;
        parts.push_back(Part{j, b.binary, b.u, false, 0});
        terms.push_back(MirTerm{-t.coef, false, b.u * x[b.binary] - x[j]});
        continue;
      }
      Part p;
      MirTerm m;
      if (!measure(j, t.coef, x, false, p, m, rhs)) usable = false;
      parts.push_back(p);
      terms.push_back(m);
    }
    const bool substituted =
        std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.binary != 0; });
    for (const int j : gates) {
      const Real coef = std::fabs(gate[j]) > 1e-290 ? gate[j] : 0;
      gate[j] = 0;
      if (coef == 0 || !usable) continue;
      Part p;
      MirTerm m;
      usable = measure(j, coef, x, true, p, m, rhs);
      parts.push_back(p);
      terms.push_back(m);
    }
    if (!usable || !substituted) continue;
    Cut best;
    Real best_efficacy = 0;
    std::vector<Real> g;
    Real r;
    for (const Real delta : mir_divisors(terms)) {
      if (!mir_of_row(terms, rhs, delta, g, r)) continue;
      Cut cut = put_back(parts, g, r, dense, touched);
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
