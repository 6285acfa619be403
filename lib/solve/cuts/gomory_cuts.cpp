// Gomory mixed-integer cuts from the rows of the optimal tableau that the
// dual method left: one per basic integer column with a fractional value,
// the most fractional first.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cuts.h"
#include "dual_node.h"
#include "solver.h"

namespace {

// Rows looked at per call, at most: the most fractional basic values first.
constexpr int kMaxTableauRows = 300;
// A basic value this close to an integer gives no row.
constexpr Real kLeastBasicFraction = 0.005;
// Tableau entries below this are rounding noise of the factor.
constexpr Real kTableauZero = 1e-11;

bool integral(Real v) { return v == std::floor(static_cast<double>(v)); }

}  // namespace

RowIndex rows_of_current_model() {
  RowIndex index;
  index.start.assign(Rows + 2, 0);
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr != 0) index.start[Mat[k].row_nr + 1]++;
  for (int i = 1; i <= Rows + 1; i++) index.start[i] += index.start[i - 1];
  index.entries.resize(index.start[Rows + 1]);
  std::vector<int> next(index.start.begin(), index.start.end() - 1);
  for (int j = 1; j <= Columns; j++)
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++)
      if (Mat[k].row_nr != 0) index.entries[next[Mat[k].row_nr]++] = CutTerm{j, own_entry(k)};
  return index;
}

std::vector<char> integral_logicals() {
  std::vector<char> integer(Rows + 1, 0);
  for (int i = 1; i <= Rows; i++)
    integer[i] = integral(own_rhs(i)) && (Orig_upbo[i] >= Infinite || integral(own_range(i)));
  for (int j = 1; j <= Columns; j++) {
    const bool int_column = Must_be_int[Rows + j];
    for (int k = Col_end[j - 1]; k < Col_end[j]; k++) {
      const int i = Mat[k].row_nr;
      if (i != 0 && Mat[k].value != 0 && !(int_column && integral(own_entry(k)))) integer[i] = 0;
    }
  }
  return integer;
}

void separate_gomory(std::vector<Cut>& out) {
  struct Source {
    int variable;
    Real fraction;
  };
  std::vector<Source> sources;
  for (int p = 1; p <= Rows; p++) {
    const int v = Bas[p];
    if (v <= Rows || !Must_be_int[v]) continue;
    const Real value = Solution[v];
    const Real f = value - std::floor(static_cast<double>(value));
    const Real distance = std::min(f, 1 - f);
    if (distance >= kLeastBasicFraction) sources.push_back(Source{v, distance});
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.fraction > b.fraction; });
  if (static_cast<int>(sources.size()) > kMaxTableauRows) sources.resize(kMaxTableauRows);
  if (sources.empty()) return;
  const std::vector<char> integer = integral_logicals();
  const RowIndex rows = rows_of_current_model();
  std::vector<Real> alpha(Sum + 1);
  for (const Source& s : sources) {
    if (!dual_method_tableau_row(s.variable, alpha.data())) return;
    TableauRow row;
    row.value = Solution[s.variable];
    for (int w = 1; w <= Sum; w++) {
      if (Basis[w] || std::fabs(alpha[w]) < kTableauZero) continue;
      if (Orig_upbo[w] == Orig_lowbo[w]) continue;  // never moves: no distance
      const bool at_upper = !Lower[w];
      // The stored logical of row w is row_factor(w) times its own.
      const Real coef = w <= Rows ? alpha[w] * row_factor(w) : alpha[w];
      row.entries.push_back(TableauEntry{w, at_upper ? -coef : coef, at_upper, w <= Rows && integer[w]});
    }
    Cut cut;
    if (gomory_mixed_integer_cut(row, cut, &rows)) out.push_back(std::move(cut));
  }
}
