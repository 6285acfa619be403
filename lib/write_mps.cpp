// The MPS writer: NAME, ROWS, COLUMNS (integer columns between markers),
// RHS, BOUNDS and ENDATA in the fixed-column layout the MPS reader reads.
//
// - Coefficients appear as the caller gave them (greater-or-equal rows are
//   not shown negated, scaling is divided out); a maximised objective is
//   written negated, so the file states the equivalent minimisation.
// - Right-hand sides and bounds are the stored values, only the row sign
//   undone; a zero right-hand side is written 0 whatever the row's sign.
// - A row whose upper bound (its range) is finite is an E row.
// - Numbers are printed as "%g" prints them, from the value as a double.
//
// What the fixed-column layout cannot carry, or the MPS reader will not
// read back, is tallied while the file is written and told in notes on
// standard error: names that do not fit their eight-character fields,
// ranges (written as equalities), the sense of a maximisation, columns with
// bounds but no coefficients (refused), negative upper bounds (refused:
// UP comes before LO) and columns that appear nowhere (left out).
//
// Each column's entries are printed from its stored entries in row order,
// exactly as expanding the column with get_column would give them, but
// without the dense vector of rows + 1 values per column.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "model_internal.h"
#include "notes.h"
#include "tabmodel.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 16;
constexpr int kNameField = 8;  // "%-8s": pads, never cuts
// How far from a rounding tie a scaled value must lie for its rounding to
// be certain (the scaling's error is below 1e-10 there).
constexpr double kTieMargin = 1e-6;

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// "%g" of a value of at least 1e-4 and below 1e6 whose six significant
// digits are plain to see: scaled by 10^k into [1e5, 1e6), it lies clearly
// off a rounding tie and clear of both ends, so the one rounding error of
// the scaling cannot change the six digits that "%g" rounds it to. Those
// digits are printed with k decimals, trailing zeros dropped. Returns the
// end of the text, or nullptr when the value needs the general conversion.
char* six_digit_fixed(double value, char* out) {
  const double a = std::fabs(value);
  if (!(a >= 1e-4 && a < 1e6)) return nullptr;
  int k = 0;
  while (a * kPowersOfTen[k] < 1e5) k++;  // at most 9: a >= 1e-4
  const double scaled = a * kPowersOfTen[k];
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < kTieMargin) return nullptr;
  if (scaled < 1e5 + 1 || scaled >= 1e6 - 1) return nullptr;
  long n = static_cast<long>(whole) + (fraction > 0.5);
  char digits[6];
  for (int d = 5; d >= 0; d--, n /= 10) digits[d] = static_cast<char>('0' + n % 10);
  int used = 6;
  while (used > 6 - k && digits[used - 1] == '0') used--;  // drop trailing zeros of decimals
  if (value < 0) *out++ = '-';
  if (k > 5) {  // below 1: 0.000ddd
    *out++ = '0';
    *out++ = '.';
    for (int z = 6; z < k; z++) *out++ = '0';
    return std::copy(digits, digits + used, out);
  }
  out = std::copy(digits, digits + 6 - k, out);
  if (used > 6 - k) {
    *out++ = '.';
    out = std::copy(digits + 6 - k, digits + used, out);
  }
  return out;
}

// Collects the output and hands it to the stream in large pieces.
class MpsOutput {
 public:
  explicit MpsOutput(FILE* stream)
      : stream_(stream), buffer_(allocate_or_die([] { return std::vector<char>(kFlushSize); })) {}
  ~MpsOutput() { flush(); }

  MpsOutput& put(std::string_view s) {
    if (s.size() > buffer_.size() - used_) {
      flush();
      if (s.size() > buffer_.size()) {
        std::fwrite(s.data(), 1, s.size(), stream_);
        return *this;
      }
    }
    char* out = buffer_.data() + used_;
    if (s.size() <= kShortPiece)
      for (char c : s) *out++ = c;  // the pieces are short: a loop beats a call
    else
      std::memcpy(out, s.data(), s.size());
    used_ += s.size();
    return *this;
  }
  // A name left-justified in a field of eight characters.
  MpsOutput& field(std::string_view name) {
    put(name);
    if (name.size() < static_cast<std::size_t>(kNameField))
      put(std::string_view(kBlanks, kNameField - name.size()));
    return *this;
  }
  // The "%g" conversion of the value as a double; a zero prints without a
  // sign, also when it is stored as -0.
  MpsOutput& number(Real value) {
    const double v = printable(value);
    char buf[64];
    std::to_chars_result result{buf, std::errc()};
    if (v == std::trunc(v) && std::fabs(v) < kWholeDigitsLimit)
      result = std::to_chars(buf, buf + sizeof buf, static_cast<long>(v));  // as "%g" has it
    else if (char* end = six_digit_fixed(v, buf); end != nullptr)
      result.ptr = end;
    else if (std::isfinite(v))
      result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    else
      result.ptr = buf + std::snprintf(buf, sizeof buf, "%g", v);  // infinities and NaN
    return put(std::string_view(buf, result.ptr - buf));
  }
  void end_line() { put("\n"); }

 private:
  static constexpr std::size_t kShortPiece = 16;
  static constexpr const char* kBlanks = "        ";
  static constexpr double kWholeDigitsLimit = 1e6;  // whole numbers "%g" prints in full

  void flush() {
    if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, stream_);
    used_ = 0;
  }
  FILE* stream_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// A row's or column's name; unnamed models print the default names, which
// is what the "r_%-6d" and "var_%-4d" fields give.
// The row names are looked up once per entry, in no order: they are kept
// together, each already padded to its field, so that a lookup stays cheap.
class Names {
 public:
  explicit Names(const lp_model* lp) : lp_(lp) {
    row_start_.reserve(lp->rows + 2);
    for (int i = 0; i <= lp->rows; i++) {
      row_start_.push_back(row_text_.size());
      const std::string name = lp->has_names ? lp->row_names[i] : default_row_name(i);
      row_text_ += name;
      if (name.size() < static_cast<std::size_t>(kNameField))
        row_text_.append(kNameField - name.size(), ' ');
    }
    row_start_.push_back(row_text_.size());
    all_in_field_ = row_text_.size() == static_cast<std::size_t>(kNameField) * (lp->rows + 1);
  }
  std::string_view row(int i) {
    if (lp_->has_names) return lp_->row_names[i];
    return scratch_ = default_row_name(i);
  }
  // The row's name padded to its field.
  std::string_view row_field(int i) const {
    if (all_in_field_) return std::string_view(row_text_.data() + kNameField * i, kNameField);
    return std::string_view(row_text_).substr(row_start_[i], row_start_[i + 1] - row_start_[i]);
  }
  // Starts fetching the row's field.
  void prefetch_row(int i) const {
    if (all_in_field_) __builtin_prefetch(row_text_.data() + kNameField * i);
  }
  std::string_view column(int j) {
    if (lp_->has_names) return lp_->col_names[j];
    return scratch_ = default_col_name(j);
  }

 private:
  const lp_model* lp_;
  std::string row_text_;
  std::vector<std::size_t> row_start_;
  bool all_in_field_ = false;  // every name fits its field: row i's field starts at 8 * i
  std::string scratch_;
};

const char* row_kind(const lp_model* lp, int row) {
  if (row == 0) return " N  ";
  if (lp->orig_upbo[row] != lp->infinite) return " E  ";
  return lp->row_negated[row] ? " G  " : " L  ";
}

// A name fits its fixed field when it is at most eight characters long and
// holds no white space (the reader takes the first word of a field).
bool fits_field(std::string_view name) {
  if (name.size() > static_cast<std::size_t>(kNameField)) return false;
  for (char c : name)
    if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
  return true;
}

// The kinds of loss the file may carry, tallied while it is written.
struct MpsLosses {
  LossTally unfit_names;          // rows, columns and markers
  LossTally ranges;               // rows
  LossTally bounds_only_columns;  // columns
  LossTally negative_upper;       // columns
  LossTally left_out_columns;     // columns

  void name(std::string_view n) {
    if (!fits_field(n)) unfit_names.add(n);
  }
  void print(const lp_model* lp) const {
    print_loss_note("names longer than 8 characters or holding a blank shift the fixed MPS fields",
                    unfit_names, "name", "names");
    print_loss_note("MPS is written without ranges, ranged rows become equalities", ranges, "row",
                    "rows");
    if (lp->maximise)
      print_note("MPS holds no sense of optimisation, the maximised objective is written negated");
    print_loss_note("the MPS reader refuses bounds of a column without coefficients",
                    bounds_only_columns, "column", "columns");
    print_loss_note("the MPS reader refuses a negative upper bound, written before the lower one",
                    negative_upper, "column", "columns");
    print_loss_note("columns without coefficients or bounds are left out of MPS", left_out_columns,
                    "column", "columns");
  }
};

void write_marker(MpsOutput& out, int& counter, const char* keyword, MpsLosses& losses) {
  char mark[32];  // room for every int
  const int length = std::snprintf(mark, sizeof mark, "MARK%04d", counter);
  losses.name(std::string_view(mark, length));
  out.put("    ")
      .put(std::string_view(mark, length))
      .put("  'MARKER'                 ")
      .put(keyword);
  out.end_line();
  counter++;
}

// The positions of column j's entries in increasing row order; of two
// entries of one row the later stored one counts, as in a dense copy.
void entries_in_row_order(const lp_model* lp, int j, std::vector<int>& order) {
  order.clear();
  const int begin = lp->col_end[j - 1];
  const int end = lp->col_end[j];
  for (int k = begin; k < end; k++)
    if (lp->mat[k].row_nr >= 0 && lp->mat[k].row_nr <= lp->rows) order.push_back(k);
  auto row_of = [lp](int k) { return lp->mat[k].row_nr; };
  auto ascending = [&](int a, int b) { return row_of(a) < row_of(b); };
  auto strictly_ascending = [&] {
    return std::adjacent_find(order.begin(), order.end(),
                              [&](int a, int b) { return row_of(a) >= row_of(b); }) == order.end();
  };
  if (strictly_ascending()) return;
  std::reverse(order.begin(), order.end());  // the LP reader stores rows downwards
  if (strictly_ascending()) return;
  std::stable_sort(order.begin(), order.end(), ascending);
  // After the reversal the last stored entry of a row comes first.
  order.erase(
      std::unique(order.begin(), order.end(), [&](int a, int b) { return row_of(a) == row_of(b); }),
      order.end());
}

// Marks in has_entries[1..columns] the columns that got an element line.
void write_columns(const lp_model* lp, MpsOutput& out, Names& names, MpsLosses& losses,
                   std::vector<char>& has_entries) {
  out.put("COLUMNS").end_line();
  int counter = 0;
  std::string name;
  std::vector<int> order;
  for (int j = 1; j <= lp->columns; j++) {
    const bool is_int = lp->must_be_int[lp->rows + j] != 0;
    if (is_int && counter % 2 == 0) write_marker(out, counter, "'INTORG'", losses);
    if (!is_int && counter % 2 == 1) write_marker(out, counter, "'INTEND'", losses);
    allocate_or_die([&] {
      entries_in_row_order(lp, j, order);
      return 0;
    });
    // The rows of a column lie far apart: the next column's are fetched
    // while this one is written.
    if (j < lp->columns)
      for (int k = lp->col_end[j]; k < lp->col_end[j + 1]; k++) {
        const int i = lp->mat[k].row_nr;
        if (i < 0 || i > lp->rows) continue;
        names.prefetch_row(i);
        __builtin_prefetch(&lp->row_negated[i]);
      }
    name = names.column(j);
    for (int k : order) {
      const int i = lp->mat[k].row_nr;
      Real value = lp->mat[k].value;
      if (value == 0) continue;
      if (lp->row_negated[i]) value = -value;
      if (lp->scaling_active) value /= lp->scale[i] * lp->scale[lp->rows + j];
      if (value == 0) continue;
      if (i == 0 && lp->maximise) value = -value;
      out.put("    ").field(name).put("  ").put(names.row_field(i)).put("  ").number(value);
      out.end_line();
      has_entries[j] = 1;
    }
    if (has_entries[j]) losses.name(name);
  }
  if (counter % 2 == 1) write_marker(out, counter, "'INTEND'", losses);
}

void write_rhs(const lp_model* lp, MpsOutput& out, Names& names) {
  out.put("RHS").end_line();
  for (int i = 1; i <= lp->rows; i++) {
    Real value = lp->orig_rh[i];
    if (lp->row_negated[i]) value = -value;
    out.put("    RHS       ").put(names.row_field(i)).put("  ").number(value);
    out.end_line();
  }
}

void write_bounds(const lp_model* lp, MpsOutput& out, Names& names, MpsLosses& losses,
                  const std::vector<char>& has_entries) {
  out.put("BOUNDS").end_line();
  for (int j = 1; j <= lp->columns; j++) {
    const int k = lp->rows + j;
    const bool up = lp->orig_upbo[k] < lp->infinite;
    const bool low = lp->orig_lowbo[k] != 0;
    if (up) {
      out.put(" UP BND       ").field(names.column(j)).put("  ").number(lp->orig_upbo[k]);
      out.end_line();
      // The reader applies UP first, against the lower bound 0.
      if (lp->orig_upbo[k] < 0) losses.negative_upper.add(names.column(j));
    }
    if (low) {
      out.put(" LO BND       ").field(names.column(j)).put("  ").number(lp->orig_lowbo[k]);
      out.end_line();
    }
    if (has_entries[j]) continue;
    // The reader knows a column by its element lines only.
    if (up || low) {
      losses.bounds_only_columns.add(names.column(j));
      losses.name(names.column(j));
    } else {
      losses.left_out_columns.add(names.column(j));
    }
  }
}

}  // namespace

void write_MPS(lp_model* lp, FILE* output) {
  MpsLosses losses;
  allocate_or_die([&] {
    MpsOutput out(output);
    Names names(lp);
    std::vector<char> has_entries(lp->columns + 1);
    out.put("NAME          ").put(lp->model_name).end_line();
    out.put("ROWS").end_line();
    for (int i = 0; i <= lp->rows; i++) {
      out.put(row_kind(lp, i)).put(names.row(i));
      out.end_line();
      losses.name(names.row(i));
      if (i > 0 && lp->orig_upbo[i] != lp->infinite && lp->orig_upbo[i] != 0)
        losses.ranges.add(names.row(i));
    }
    write_columns(lp, out, names, losses, has_entries);
    write_rhs(lp, out, names);
    write_bounds(lp, out, names, losses, has_entries);
    out.put("ENDATA").end_line();
    return 0;
  });  // the file is handed to the stream before the notes
  losses.print(lp);
}
