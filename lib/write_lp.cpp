// The LP text writer: the objective, one line per constraint, the bound
// lines and the integer declaration.
//
// Each coefficient is printed as get_row hands it back (the row's sign and
// the scaling undone); the right-hand sides and bounds as the record stores
// them. Rows are taken from a row-wise view of the matrix built once, so
// the cost is linear in the model; the text is the same as fetching every
// row with get_row. Where scaling could make get_row report a column that
// has no entry (a zero or undefined scale product), that row is fetched
// with get_row itself.
//
// What the text cannot carry, or the LP reader will not read back, is
// tallied while the text is written and told in notes on standard error:
// negative lower bounds (read back as 0), row ranges (one relation per
// row), rows with a single variable (read back as bounds), rows and an
// objective without coefficients and names that are no LP names (refused
// or misread), negative upper bounds (refused), columns that appear
// nowhere (left out), and a text without any constraint (refused).
//
// Numbers are "%.Ng" of the value as a double with the fewest digits N, six
// or more, that read back to it: what "%g" prints wherever that reads back.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "notes.h"
#include "number_text.h"
#include "tabmodel.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 16;  // bytes collected before each write

// Collects the text and writes it to the stream in large pieces.
class LpText {
 public:
  explicit LpText(FILE* out) : out_(out) {
    allocate_or_die([&] {
      text_.reserve(2 * kFlushSize);
      return 0;
    });
  }
  ~LpText() { flush(); }
  void put(std::string_view s) {
    text_.append(s);
    if (text_.size() >= kFlushSize) flush();
  }
  // A stored name, as "%s" prints it.
  void name(const std::string& s) { put(std::string_view(s.c_str())); }
  // The value as "%.Ng" (or "%+.Ng" with plus) with the fewest digits,
  // six or more, that read back to it: "%g" wherever "%g" reads back.
  void number(double value, bool plus) {
    char text[kNumberTextSize];
    put(std::string_view(text, exact_number_text(value, plus, text) - text));
  }
  void integer(int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    put(std::string_view(digits, result.ptr - digits));
  }

 private:
  void flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), out_);
    text_.clear();
  }
  FILE* out_;
  std::string text_;
};

// How a coefficient prints: nothing, " +name", " -name" or " %+g name".
enum class TermKind : signed char { zero, plus_one, minus_one, other };

// One coefficient of a row, as get_row would hand it back.
struct RowTerm {
  int column;
  TermKind kind;
  double value;  // printed for TermKind::other
};

TermKind kind_of(Real c) {
  if (c == 0) return TermKind::zero;
  if (c == -1) return TermKind::minus_one;
  if (c == 1) return TermKind::plus_one;
  return TermKind::other;
}

// The value get_row gives for the entry of row i at mat[k], in column j.
Real row_value(const lp_model* lp, int i, int j, int k) {
  Real c = lp->mat[k].value;
  if (lp->scaling_active) c /= lp->scale[lp->rows + j] * lp->scale[i];
  if (lp->row_negated[i] && c != 0) c = -c;
  return c;
}

// The matrix by row: the terms of row r (0..rows) at first[r] up to
// first[r + 1] - 1 of `terms`, in column order. When a column holds a row
// twice, the first entry counts, as a column search finds it.
struct RowView {
  std::vector<int> first;
  std::vector<RowTerm> terms;
};

// Calls visit(row, column, position) for the first entry of each row in
// each column, columns in order; last_column is scratch of rows + 1 zeros.
template <class Visit>
void for_each_first_entry(const lp_model* lp, std::vector<int>& last_column, Visit visit) {
  for (int j = 1; j <= lp->columns; j++)
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const int r = lp->mat[k].row_nr;
      if (last_column[r] == j) continue;
      last_column[r] = j;
      visit(r, j, k);
    }
}

RowView build_row_view(const lp_model* lp) {
  RowView view;
  std::vector<int> last_column;
  allocate_or_die([&] {
    view.first.assign(lp->rows + 2, 0);
    last_column.assign(lp->rows + 1, 0);
    return 0;
  });
  for_each_first_entry(lp, last_column, [&](int r, int, int) { view.first[r + 1]++; });
  for (int r = 0; r <= lp->rows; r++) view.first[r + 1] += view.first[r];
  std::vector<int> next;
  allocate_or_die([&] {
    view.terms.resize(view.first[lp->rows + 1]);
    next.assign(view.first.begin(), view.first.end() - 1);
    last_column.assign(lp->rows + 1, 0);
    return 0;
  });
  for_each_first_entry(lp, last_column, [&](int r, int j, int k) {
    const Real c = row_value(lp, r, j, k);
    view.terms[next[r]++] = RowTerm{j, kind_of(c), static_cast<double>(c)};
  });
  return view;
}

// The characters of an LP name after its first letter: letters, digits,
// the name punctuation, "." and "/".
bool is_lp_name_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("_[]{}&#$%~'^@./", c) != nullptr;
}

// A name token of the LP text: a letter, name characters, and optionally a
// closing "<" name characters ">" part.
bool is_lp_name(std::string_view s) {
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
  std::size_t n = 1;
  while (n < s.size() && is_lp_name_char(s[n])) n++;
  if (n == s.size()) return true;
  if (s[n] != '<') return false;
  std::size_t m = n + 1;
  while (m < s.size() && is_lp_name_char(s[m])) m++;
  return m > n + 1 && m + 1 == s.size() && s[m] == '>';
}

// A row label reads back when it is a name other than max or min (in any
// case), which with the colon attached are the objective's keywords.
bool is_lp_label(std::string_view s) {
  if (!is_lp_name(s)) return false;
  if (s.size() != 3 || (s[0] | 0x20) != 'm') return true;
  const char c1 = s[1] | 0x20, c2 = s[2] | 0x20;
  return !((c1 == 'a' && c2 == 'x') || (c1 == 'i' && c2 == 'n'));
}

// The kinds of loss the text may carry, tallied while it is written.
struct LpLosses {
  LossTally negative_lower_bounds;  // columns
  LossTally ranges;                 // rows
  LossTally single_variable_rows;   // rows
  LossTally without_coefficients;   // rows, the objective included
  LossTally unreadable_names;       // rows and columns
  LossTally refused_bounds;         // columns and single-variable rows
  LossTally left_out_columns;       // columns
  int bound_lines = 0;

  void print(const lp_model* lp) const {
    print_loss_note("LP text keeps no negative lower bound, the LP reader reads 0",
                    negative_lower_bounds, "column", "columns");
    print_loss_note("LP text holds one relation per row, row ranges are lost", ranges, "row",
                    "rows");
    print_loss_note("rows with a single variable read back from LP text as bounds",
                    single_variable_rows, "row", "rows");
    print_loss_note("the LP reader refuses a row or objective without coefficients",
                    without_coefficients, "row", "rows");
    print_loss_note("names that are no LP names do not read back from LP text", unreadable_names,
                    "name", "names");
    print_loss_note("the LP reader refuses a negative upper bound", refused_bounds, "bound",
                    "bounds");
    print_loss_note("columns without coefficients or bounds are left out of LP text",
                    left_out_columns, "column", "columns");
    if (lp->rows == 0 && bound_lines == 0)
      print_note("the LP text holds no constraint, which the LP reader refuses");
  }
};

// A single term of a row: what is printed, and for which column.
struct PrintedTerm {
  TermKind kind;
  double value;
  int column;
};

class LpWriter {
 public:
  LpWriter(lp_model* lp, FILE* out)
      : lp_(lp),
        text_(out),
        view_(build_row_view(lp)),
        column_has_term_(allocate_or_die([&] { return std::vector<char>(lp->columns + 1); })) {
    find_column_scale_limits();
  }
  void write();
  const LpLosses& losses() const { return losses_; }

 private:
  void find_column_scale_limits();
  bool row_needs_get_row(int row) const;
  void column_name(int j);
  void term(TermKind kind, double value, int j);
  int row_terms(int row, PrintedTerm* last);
  void constraint(int row);
  void single_variable_row(int row, const PrintedTerm& t, Real rh);
  void bound_lines(int j);
  void integer_declaration();
  std::string row_label(int row) const;
  std::string column_label(int j) const;

  lp_model* lp_;
  LpText text_;
  RowView view_;
  std::vector<char> column_has_term_;        // [0..columns]: a nonzero term was printed
  std::vector<Real> dense_row_;              // [0..columns], for get_row, made when first needed
  bool some_column_scale_unusable_ = false;  // zero or not a number
  Real smallest_column_scale_ = 0;
  LpLosses losses_;
};

void LpWriter::find_column_scale_limits() {
  if (!lp_->scaling_active) return;
  for (int j = 1; j <= lp_->columns; j++) {
    const Real s = std::fabs(lp_->scale[lp_->rows + j]);
    if (std::isnan(s) || s == 0)
      some_column_scale_unusable_ = true;
    else if (smallest_column_scale_ == 0 || s < smallest_column_scale_)
      smallest_column_scale_ = s;
  }
}

// get_row divides every column's 0 by the scale product of the column and
// the row; that gives a nonzero (not a number) only when the product is 0
// or not a number. Such a row is printed from get_row itself.
bool LpWriter::row_needs_get_row(int row) const {
  if (!lp_->scaling_active || lp_->columns == 0) return false;
  const Real s = std::fabs(lp_->scale[row]);
  if (std::isnan(s) || s == 0 || some_column_scale_unusable_) return true;
  return !std::isinf(s) && smallest_column_scale_ * s == 0;
}

void LpWriter::column_name(int j) {
  if (lp_->has_names) {
    text_.name(lp_->col_names[j]);
  } else {
    text_.put("x");
    text_.integer(j);
  }
}

// How a row or column is named in a note: as the text names it.
std::string LpWriter::row_label(int row) const {
  if (row == 0) return "the objective";
  if (lp_->has_names) return lp_->row_names[row].c_str();
  std::string label = "row ";
  return label.append(std::to_string(row));
}

std::string LpWriter::column_label(int j) const {
  if (lp_->has_names) return lp_->col_names[j].c_str();
  std::string label = "x";
  return label.append(std::to_string(j));
}

// A term: nothing for 0, " +name" and " -name" for +1 and -1, otherwise
// " %+g name".
void LpWriter::term(TermKind kind, double value, int j) {
  switch (kind) {
    case TermKind::zero:
      return;
    case TermKind::minus_one:
      text_.put(" -");
      break;
    case TermKind::plus_one:
      text_.put(" +");
      break;
    case TermKind::other:
      text_.put(" ");
      text_.number(value, true);
      text_.put(" ");
      break;
  }
  column_name(j);
  column_has_term_[j] = 1;
}

// The terms of a row in column order, with the values get_row gives.
// Returns how many were printed; *last is the last of them.
int LpWriter::row_terms(int row, PrintedTerm* last) {
  int printed = 0;
  auto print = [&](TermKind kind, double value, int j) {
    if (kind == TermKind::zero) return;
    term(kind, value, j);
    *last = PrintedTerm{kind, value, j};
    printed++;
  };
  if (row_needs_get_row(row)) {
    if (dense_row_.empty())
      dense_row_ = allocate_or_die([&] { return std::vector<Real>(lp_->columns + 1); });
    get_row(lp_, row, dense_row_.data());
    for (int j = 1; j <= lp_->columns; j++)
      print(kind_of(dense_row_[j]), static_cast<double>(dense_row_[j]), j);
    return printed;
  }
  for (int p = view_.first[row]; p < view_.first[row + 1]; p++) {
    const RowTerm& t = view_.terms[p];
    print(t.kind, t.value, t.column);
  }
  return printed;
}

// A row with one variable reads back as a bound on it, which the reader
// refuses when it makes the variable negative: a bound rh / c below 0 with
// the relation, turned round by a negative c, less-or-equal or equal.
void LpWriter::single_variable_row(int row, const PrintedTerm& t, Real rh) {
  losses_.single_variable_rows.add_labelled([&] { return row_label(row); });
  const double c =
      t.kind == TermKind::other ? t.value : (t.kind == TermKind::plus_one ? 1.0 : -1.0);
  const bool equality = lp_->orig_upbo[row] == 0;
  const bool at_most = !equality && (lp_->row_negated[row] != 0) == (c < 0);
  const bool negative_bound = rh != 0 && (rh < 0) != (c < 0);
  if (negative_bound && (equality || at_most))
    losses_.refused_bounds.add_labelled([&] {
      // Bounds are named by their column; this one by its row.
      if (!lp_->has_names) return row_label(row);
      std::string label = "row ";
      return label.append(row_label(row));
    });
}

void LpWriter::constraint(int row) {
  if (lp_->has_names) {
    text_.name(lp_->row_names[row]);
    text_.put(":");
    if (!is_lp_label(lp_->row_names[row].c_str()))
      losses_.unreadable_names.add(lp_->row_names[row].c_str());
  }
  PrintedTerm last{};
  const int printed = row_terms(row, &last);
  const Real upbo = lp_->orig_upbo[row];
  if (upbo == 0)
    text_.put(" =");
  else if (lp_->row_negated[row])
    text_.put(" >");
  else
    text_.put(" <");
  text_.put(" ");
  Real rh = lp_->orig_rh[row];
  if (lp_->row_negated[row]) rh = -rh;
  text_.number(static_cast<double>(rh), false);
  text_.put(";\n");
  if (upbo != 0 && upbo < lp_->infinite)
    losses_.ranges.add_labelled([&] { return row_label(row); });
  if (printed == 0) losses_.without_coefficients.add_labelled([&] { return row_label(row); });
  if (printed == 1) single_variable_row(row, last, rh);
}

void LpWriter::bound_lines(int j) {
  const int k = lp_->rows + j;
  const Real lower = lp_->orig_lowbo[k];
  const Real upper = lp_->orig_upbo[k];
  if (lower != 0) {
    column_name(j);
    text_.put(" > ");
    text_.number(static_cast<double>(lower), false);
    text_.put(";\n");
    losses_.bound_lines++;
    if (lower < 0) losses_.negative_lower_bounds.add_labelled([&] { return column_label(j); });
  }
  if (upper != lp_->infinite) {
    column_name(j);
    text_.put(" < ");
    text_.number(static_cast<double>(upper), false);
    text_.put(";\n");
    losses_.bound_lines++;
    if (upper < 0) losses_.refused_bounds.add_labelled([&] { return column_label(j); });
  }
  // The reader knows a variable by its terms and bound lines only.
  const bool in_text = column_has_term_[j] || lower != 0 || upper != lp_->infinite;
  if (!in_text) losses_.left_out_columns.add_labelled([&] { return column_label(j); });
  if (lp_->has_names && (in_text || lp_->must_be_int[k]) && !is_lp_name(lp_->col_names[j].c_str()))
    losses_.unreadable_names.add(lp_->col_names[j].c_str());
}

// All integer columns on one line after an empty line: "int a,b" with
// names, "int x1, x3" without.
void LpWriter::integer_declaration() {
  bool first = true;
  for (int j = 1; j <= lp_->columns; j++) {
    if (!lp_->must_be_int[lp_->rows + j]) continue;
    if (first)
      text_.put("\nint ");
    else
      text_.put(lp_->has_names ? "," : ", ");
    first = false;
    column_name(j);
  }
  if (!first) text_.put(";\n");
}

void LpWriter::write() {
  text_.put(lp_->maximise ? "max:" : "min:");
  PrintedTerm last{};
  if (row_terms(0, &last) == 0) losses_.without_coefficients.add(row_label(0));
  text_.put(";\n");
  for (int i = 1; i <= lp_->rows; i++) constraint(i);
  for (int j = 1; j <= lp_->columns; j++) bound_lines(j);
  integer_declaration();
}

}  // namespace

void write_LP(lp_model* lp, FILE* output) {
  LpLosses losses;
  {
    LpWriter writer(lp, output);
    writer.write();
    losses = writer.losses();
  }  // the text is handed to the stream before the notes
  losses.print(lp);
}
