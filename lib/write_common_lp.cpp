// The writer of the common LP dialect (read back by read_common_lp):
// "Minimize" or "Maximize" with the objective, "Subject To" with one row a
// line, "Bounds", "General" and "End".
//
// The text reads back to the same record: the rows and columns in their
// order, kinds, right-hand sides, ranges, bounds and integer marks, every
// number in the shortest "%.Ng" (N from 6 to 17) that reads back to the
// same double. In detail:
// - A column is known to the reader from its first appearance, so the
//   objective names, with a 0 where it has no coefficient, every column up
//   to the last one whose first appearance further on would come out of
//   order (or that appears nowhere else).
// - A less-or-equal row with a range R is written "b - R <= expr <= b", a
//   greater-or-equal one "b <= expr <= b + R", which reads back as a
//   less-or-equal row with the same limits (the form other tools read; a
//   note tells). A row without coefficients is written with 0 in place of
//   its expression.
// - Names that the dialect cannot take (empty, a leading digit or ".",
//   other characters than its own, a keyword such as "end", "free" or
//   "inf") and names used twice are written as the default names of the
//   record (r_N, var_N), made unique; one note tells how many and the
//   first.
// - What the text cannot carry is told in notes: Lagrangean constraints,
//   columns without a lower bound (read back split in two, as the MPS
//   readers split them) and numbers that are not finite.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "alloc.h"
#include "common_lp_scanner.h"
#include "model_internal.h"
#include "notes.h"
#include "number_text.h"
#include "tabmodel.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 16;  // bytes collected before each write
constexpr std::size_t kLineWidth = 72;       // where an expression wraps

// The shortest "%.Ng", N from 6 to 17, that reads back to the same double;
// a zero is written without a sign.
std::string shortest_number(double value) {
  char text[kNumberTextSize];
  return std::string(text, exact_number_text(value, false, text));
}

// The far end of a range written as "far <= expr <= b" (or, for a
// greater-or-equal row, "b <= expr <= far"): the reader takes the range as
// the difference of the two ends, so among the doubles next to b - R (or
// b + R) the text is the shortest one whose difference gives R back.
std::string range_end(Real b, Real range, bool above) {
  const double wanted = static_cast<double>(range);
  double candidate = static_cast<double>(above ? b + range : b - range);
  const double first = candidate;
  for (int step = 0; step < 8 && std::isfinite(candidate); step++) {
    for (int digits = 6; digits <= 17; digits++) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", digits, candidate);
      const Real end = std::strtod(text, nullptr);
      if (static_cast<double>(above ? end - b : b - end) == wanted) return end == 0 ? "0" : text;
    }
    // Try the doubles on either side in turn: first + 1, - 1, + 2, ...
    const int k = step / 2 + 1;
    candidate = first;
    for (int n = 0; n < k; n++)
      candidate = std::nextafter(candidate, step % 2 == 0 ? HUGE_VAL : -HUGE_VAL);
  }
  return shortest_number(first);
}

// The names written: the record's where the dialect takes them, the
// record's default names (made unique) elsewhere.
class NamePlan {
 public:
  void plan(int count, int first, bool has_names, const std::vector<std::string>& names,
            std::string (*default_name)(int), LossTally* replaced) {
    names_ = cleared_vector<std::string>(count + 1);
    std::unordered_set<std::string> taken;
    std::vector<int> pending;
    for (int i = first; i <= count; i++) {
      const char* own = has_names ? names[i].c_str() : "";
      if (is_common_lp_name(own) && taken.insert(own).second)
        names_[i] = own;
      else
        pending.push_back(i);
    }
    for (int i : pending) {
      std::string name = default_name(i);
      for (int n = 2; !taken.insert(name).second; n++) name = default_name(i) + "_" + std::to_string(n);
      const std::string own = has_names ? names[i].c_str() : "";
      replaced->add((own.empty() ? std::string("(none)") : own) + " as " + name);
      names_[i] = std::move(name);
    }
  }
  const std::string& operator[](int i) const { return names_[i]; }

 private:
  std::vector<std::string> names_;
};

// One coefficient of a row as get_row hands it back.
struct RowTerm {
  int column;
  double value;
};

class CommonLpWriter {
 public:
  CommonLpWriter(lp_model* lp, FILE* out) : lp_(lp), out_(out) {}
  ~CommonLpWriter() { flush(); }
  void write();
  void print_notes() const;

 private:
  void put(std::string_view s) {
    text_.append(s);
    line_length_ += s.size();
    if (text_.size() >= kFlushSize) flush();
  }
  void end_line() {
    put("\n");
    line_length_ = 0;
  }
  void flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), out_);
    text_.clear();
  }
  void number(Real value, const std::string& where);
  void term(double value, int column, const std::string& where);
  void build_row_view();
  int objective_prefix() const;
  void objective();
  void row(int i);
  void bounds();
  void generals();
  Real unscaled_rh(int i) const;
  Real unscaled_bound(Real value, int j) const;

  lp_model* lp_;
  FILE* out_;
  std::string text_;
  std::size_t line_length_ = 0;
  NamePlan row_names_, column_names_;
  std::vector<int> first_;  // row r's terms at first_[r]..first_[r + 1] - 1
  std::vector<RowTerm> terms_;
  LossTally replaced_, ge_ranged_, unbounded_below_, not_finite_, lagrangean_;
};

void CommonLpWriter::number(Real value, const std::string& where) {
  const double v = static_cast<double>(value);
  if (!std::isfinite(v)) not_finite_.add(where);
  put(shortest_number(v));
}

// " + 3 x", " - x"; a line that has grown long enough wraps first.
void CommonLpWriter::term(double value, int column, const std::string& where) {
  if (line_length_ > kLineWidth) {
    end_line();
    put("  ");
  }
  put(std::signbit(value) && value != 0 ? " - " : " + ");
  const double magnitude = std::fabs(value);
  if (magnitude != 1) {
    number(magnitude, where);
    put(" ");
  }
  put(column_names_[column]);
}

// The matrix by row, the columns of each row in order, as get_row gives
// the values (sign and scaling undone; the first entry of a row in a
// column counts).
void CommonLpWriter::build_row_view() {
  const int m = lp_->rows;
  first_ = cleared_vector<int>(m + 2);
  std::vector<int> last_column = cleared_vector<int>(m + 1);
  auto visit = [&](auto&& f) {
    std::fill(last_column.begin(), last_column.end(), 0);
    for (int j = 1; j <= lp_->columns; j++)
      for (int k = lp_->col_end[j - 1]; k < lp_->col_end[j]; k++) {
        const int r = lp_->mat[k].row_nr;
        if (last_column[r] == j) continue;
        last_column[r] = j;
        f(r, j, lp_->mat[k].value);
      }
  };
  visit([&](int r, int, Real) { first_[r + 1]++; });
  for (int r = 0; r <= m; r++) first_[r + 1] += first_[r];
  terms_ = cleared_vector<RowTerm>(first_[m + 1]);
  std::vector<int> next(first_.begin(), first_.end() - 1);
  visit([&](int r, int j, Real c) {
    if (lp_->scaling_active) c /= lp_->scale[lp_->rows + j] * lp_->scale[r];
    if (lp_->row_negated[r] && c != 0) c = -c;
    terms_[next[r]++] = RowTerm{j, static_cast<double>(c)};
  });
}

Real CommonLpWriter::unscaled_rh(int i) const {
  Real rh = lp_->orig_rh[i];
  if (lp_->scaling_active) rh /= lp_->scale[i];
  return lp_->row_negated[i] ? -rh : rh;
}

Real CommonLpWriter::unscaled_bound(Real value, int j) const {
  if (lp_->scaling_active && std::fabs(value) < lp_->infinite) value *= lp_->scale[lp_->rows + j];
  return value;
}

// How many columns, from the first, the objective must name so that the
// reader meets every column first in the record's order.
int CommonLpWriter::objective_prefix() const {
  const int n = lp_->columns;
  std::vector<long> position = cleared_vector<long>(n + 1);  // 0: nowhere after the objective
  long counter = 0;
  auto meet = [&](int j) {
    if (position[j] == 0) position[j] = ++counter;
  };
  for (int r = 1; r <= lp_->rows; r++) {
    bool empty = true;
    for (int p = first_[r]; p < first_[r + 1]; p++)
      if (terms_[p].value != 0) {
        meet(terms_[p].column);
        empty = false;
      }
    if (empty && n > 0) meet(1);  // written "0 x1 rel b"
  }
  for (int j = 1; j <= n; j++) {
    const int k = lp_->rows + j;
    if (lp_->orig_lowbo[k] != 0 || lp_->orig_upbo[k] < lp_->infinite) meet(j);
  }
  // The General section names only columns the reader knows already.
  int prefix = 0;
  for (int p = first_[0]; p < first_[1]; p++)
    if (terms_[p].value != 0) prefix = std::max(prefix, terms_[p].column);
  int start = n + 1;  // columns start..n come in order after the objective
  while (start > 1 && position[start - 1] != 0 &&
         (start == n + 1 || position[start - 1] < position[start]))
    start--;
  return std::max(prefix, start - 1);
}

void CommonLpWriter::objective() {
  put(lp_->maximise ? "Maximize" : "Minimize");
  end_line();
  put(" ");
  put(row_names_[0]);
  put(":");
  const int prefix = objective_prefix();
  std::vector<double> cost = cleared_vector<double>(prefix + 1);
  for (int p = first_[0]; p < first_[1]; p++)
    if (terms_[p].column <= prefix) cost[terms_[p].column] = terms_[p].value;
  for (int j = 1; j <= prefix; j++) {
    if (cost[j] != 0) {
      term(cost[j], j, row_names_[0]);
      continue;
    }
    if (line_length_ > kLineWidth) {
      end_line();
      put("  ");
    }
    put(" + 0 ");
    put(column_names_[j]);
  }
  end_line();
}

void CommonLpWriter::row(int i) {
  const std::string& name = row_names_[i];
  put(" ");
  put(name);
  put(":");
  const Real b = unscaled_rh(i);
  Real range = lp_->orig_upbo[i];
  if (lp_->scaling_active && range < lp_->infinite) range /= lp_->scale[i];
  const bool negated = lp_->row_negated[i] != 0;
  const bool ranged = range < lp_->infinite && range != 0;
  // A greater-or-equal row with a range has the same limits as the
  // less-or-equal row the dialect knows; with a range 0, as an equality.
  if (negated && range < lp_->infinite) ge_ranged_.add(name);
  std::string far_end;
  if (ranged) {  // "b - R <= expr <= b", "b <= expr <= b + R"
    far_end = range_end(b, range, negated);
    put(" ");
    if (negated)
      number(b, name);
    else
      put(far_end);
    put(" <=");
  }
  bool empty = true;
  for (int p = first_[i]; p < first_[i + 1]; p++)
    if (terms_[p].value != 0) {
      term(terms_[p].value, terms_[p].column, name);
      empty = false;
    }
  const bool equality = range == 0;
  if (empty && lp_->columns > 0) {  // "0 x rel b", as other tools write it
    put(" 0 ");
    put(column_names_[1]);
    empty = false;
  }
  if (empty && !ranged) {  // "b rel 0", the relation turned round
    put(" ");
    number(b, name);
    put(equality ? " = " : negated ? " <= " : " >= ");
    put("0");
  } else {
    if (empty) put(" 0");
    put(ranged ? " <= " : equality ? " = " : negated ? " >= " : " <= ");
    if (ranged && negated)
      put(far_end);
    else
      number(b, name);
  }
  end_line();
}

void CommonLpWriter::bounds() {
  bool header = false;
  for (int j = 1; j <= lp_->columns; j++) {
    const int k = lp_->rows + j;
    const Real lower = unscaled_bound(lp_->orig_lowbo[k], j);
    const Real upper = unscaled_bound(lp_->orig_upbo[k], j);
    const bool no_lower = lp_->orig_lowbo[k] <= -lp_->infinite;
    const bool no_upper = lp_->orig_upbo[k] >= lp_->infinite;
    if (lower == 0 && no_upper) continue;
    if (!header) put("Bounds\n");
    header = true;
    const std::string& name = column_names_[j];
    if (no_lower) unbounded_below_.add(name);
    put(" ");
    if (no_lower && no_upper) {
      put(name);
      put(" free");
    } else if (lower == upper) {
      put(name);
      put(" = ");
      number(lower, name);
    } else if (no_upper) {
      put(name);
      put(" >= ");
      if (no_lower)
        put("-inf");
      else
        number(lower, name);
    } else if (lower == 0) {
      put(name);
      put(" <= ");
      number(upper, name);
    } else {
      if (no_lower)
        put("-inf");
      else
        number(lower, name);
      put(" <= ");
      put(name);
      put(" <= ");
      number(upper, name);
    }
    end_line();
  }
}

void CommonLpWriter::generals() {
  bool header = false;
  for (int j = 1; j <= lp_->columns; j++) {
    if (!lp_->must_be_int[lp_->rows + j]) continue;
    if (!header) {
      put("General\n");
      header = true;
    } else if (line_length_ > kLineWidth) {
      end_line();
    }
    put(" ");
    put(column_names_[j]);
  }
  if (header) end_line();
}

void CommonLpWriter::write() {
  row_names_.plan(lp_->rows, 0, lp_->has_names, lp_->row_names, default_row_name, &replaced_);
  column_names_.plan(lp_->columns, 1, lp_->has_names, lp_->col_names, default_col_name,
                     &replaced_);
  for (int k = 0; k < lp_->lag_count; k++) lagrangean_.add("lag[" + std::to_string(k) + "]");
  build_row_view();
  if (is_common_lp_name(lp_->model_name)) {
    put("\\ Problem name: ");
    put(lp_->model_name);
    end_line();
  }
  objective();
  put("Subject To\n");
  for (int i = 1; i <= lp_->rows; i++) row(i);
  bounds();
  generals();
  put("End\n");
  flush();  // the text reaches the stream before the notes
}

void CommonLpWriter::print_notes() const {
  print_loss_note("names the common LP dialect cannot take, or missing, are written as replacements",
                  replaced_, "name", "names");
  print_loss_note(
      "greater-or-equal rows with a range read back from common LP as less-or-equal rows (or "
      "equalities) with the same limits",
      ge_ranged_, "row", "rows");
  print_loss_note("columns without a lower bound read back from common LP split in two",
                  unbounded_below_, "column", "columns");
  print_loss_note("numbers that are not finite do not read back from common LP", not_finite_,
                  "number", "numbers");
  print_loss_note("common LP holds no Lagrangean constraints, they are left out", lagrangean_,
                  "constraint", "constraints");
}

}  // namespace

void write_common_lp(lp_model* lp, FILE* output) {
  CommonLpWriter writer(lp, output);
  writer.write();
  writer.print_notes();
}
