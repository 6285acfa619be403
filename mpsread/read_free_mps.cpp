// The free-format MPS reader: builds a model from MPS text whose fields are
// separated by white space rather than placed in fixed columns.
//
// The dialect, as this reader understands it:
// - Fields are separated by blanks and tabs (a carriage return, vertical
//   tab or form feed separates too); names hold no blanks. Lines may be of
//   any length. Empty lines, lines of blanks and lines starting with '*' are
//   skipped; on a data line, a field after the first that starts with '$'
//   begins a comment to the end of the line. A NUL byte anywhere is an input
//   error.
// - A line starting with a blank or a tab is a data line of the section in
//   force; any other line is a header: NAME [name], OBJSENSE [sense], ROWS,
//   COLUMNS, RHS, RANGES, BOUNDS or ENDATA, case counting. Any other word
//   is an unknown section; a header other than NAME and OBJSENSE takes no
//   further field. Sections may come in any order and more than once.
//   ENDATA ends the model: nothing after it is read, and an input without it
//   is an input error (it was cut short).
// - Numbers are decimal; coefficients and right-hand sides must be finite.
// - Row, column and model names hold at most NAME_LEN characters; a longer
//   one is an input error, never cut. Two rows, or two columns, of the same
//   name are an input error, so the entries of a column stand together.
// - OBJSENSE takes MIN, MAX, MINIMIZE or MAXIMIZE, on its header line or on
//   a data line of its own; MAX makes the model maximise.
// - ROWS: kind and name. The first N row is the objective; further N rows
//   are free rows, dropped with a notice, and their entries with them
//   (every other unknown row name stays an error).
// - COLUMNS: "column row value [row value]", or "name 'MARKER' 'INTORG'" /
//   "... 'INTEND'" around integer columns. Two entries for the same row and
//   column: the later wins.
// - RHS and RANGES: "[set] row value [row value]": an odd field count means
//   the set name is there. The first set named in a section is the one
//   read; lines of another set are skipped with one warning per section. A
//   nonzero right-hand side on the objective row (an objective constant)
//   only warns: the record has no place for it; a range on it is ignored
//   with a warning.
// - A range R makes an L row b - |R| <= ax <= b and a G row
//   b <= ax <= b + |R|; an E row becomes b <= ax <= b + R for R > 0 (held as
//   a G row) and b + R <= ax <= b for R < 0.
// - BOUNDS: "type [set] column [value]" (the value only for UP, LO, FX, LI
//   and UI; a value after BV, FR, MI or PL is ignored, and three fields of
//   those are a column and a value only when the third field is a number
//   and no column while the second is one). UP, LO and FX set
//   the bounds; MI makes the lower bound minus infinity and FR both bounds
//   infinite; PL makes the upper bound infinite; BV makes [0, 1] integer;
//   LI and UI set the lower or upper bound and mark the column integer. An
//   UP or UI bound below 0 on a column whose lower bound is 0 makes the
//   lower bound minus infinity, with a warning. Values of 1e24 (the record's
//   infinite) or more count as infinite. Bounds are taken in the order of
//   the lines; the final bounds must not cross.
// - The record holds finite lower bounds of any sign. A column with a lower
//   bound of minus infinity becomes, as the fixed-column reader makes FR and
//   MI columns: with an infinite upper bound, column x in place with bounds
//   [0, infinite] and a column x_ appended with negated coefficients; with a
//   finite upper bound u, x removed and a column x- appended with negated
//   coefficients and bounds [-u, infinite]. Both parts keep the integer mark
//   (an integer x is a difference of integers). The appended columns come in
//   the order of the bound lines that made the lower bounds minus infinite.
//
// The whole model is collected first and then built through the library's
// editing operations, so reading costs time in proportion to the input.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "free_mps_lines.h"
#include "mps_completeness.h"
#include "model_internal.h"
#include "name_index.h"
#include "tabmodel.h"

namespace {

constexpr double kInfinity = 1e24;  // the record's default infinite bound

enum class Section { none, name, objsense, rows, columns, rhs, ranges, bounds };

struct HeaderWord {
  const char* word;
  Section section;  // none for ENDATA
  const char* trace;
};
constexpr HeaderWord kHeaders[] = {
    {"NAME", Section::name, nullptr},
    {"OBJSENSE", Section::objsense, "Switching to OBJSENSE section\n"},
    {"ROWS", Section::rows, "Switching to ROWS section\n"},
    {"COLUMNS", Section::columns, "Switching to COLUMNS section\n"},
    {"RHS", Section::rhs, "Switching to RHS section\n"},
    {"RANGES", Section::ranges, "Switching to RANGES section\n"},
    {"BOUNDS", Section::bounds, "Switching to BOUNDS section\n"},
    {"ENDATA", Section::none, "Finished reading MPS file\n"},
};

struct SenseWord {
  const char* word;
  bool maximise;
};
constexpr SenseWord kSenses[] = {
    {"MIN", false}, {"MAX", true}, {"MINIMIZE", false}, {"MAXIMIZE", true}};

enum class RowKind { objective, le, ge, eq };
struct RowWord {
  const char* word;
  RowKind kind;
};
constexpr RowWord kRowKinds[] = {
    {"N", RowKind::objective}, {"L", RowKind::le}, {"G", RowKind::ge}, {"E", RowKind::eq}};

enum class BoundType { up, lo, fx, fr, mi, pl, bv, li, ui };
struct BoundWord {
  const char* word;
  BoundType type;
  bool has_value;
};
constexpr BoundWord kBoundTypes[] = {
    {"UP", BoundType::up, true},  {"LO", BoundType::lo, true},  {"FX", BoundType::fx, true},
    {"FR", BoundType::fr, false}, {"MI", BoundType::mi, false}, {"PL", BoundType::pl, false},
    {"BV", BoundType::bv, false}, {"LI", BoundType::li, true},  {"UI", BoundType::ui, true},
};

// One constraint row as read.
struct RowData {
  std::string name;
  RowKind kind;
  double rhs = 0;
  double range = 0;
  bool rhs_given = false;
  bool range_given = false;
};

// One column as read; its entries are entries[first .. next column's first).
struct ColumnData {
  std::string name;
  std::size_t first;
  bool is_int;
  double lower = 0;
  double upper = kInfinity;
  int bound_line = 0;      // last BOUNDS line that named the column
  int minus_inf_line = 0;  // last line that made the lower bound minus infinite
};

struct Entry {
  int row;  // 0 = objective
  double value;
};

// The first set name met in an RHS, RANGES or BOUNDS section, and whether
// a line of another set was reported.
struct SetChoice {
  std::string name;
  bool chosen = false;
  bool other_reported = false;
};

[[noreturn]] __attribute__((format(printf, 1, 2))) void input_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  terminate_process(1);
}

// A printf argument for a field: "%.*s" takes the length, then the text.
inline int len(std::string_view s) { return static_cast<int>(s.size()); }

// Owns the model until it is handed out, so that a harness that unwinds
// from the exit hook loses nothing.
struct ModelGuard {
  lp_model* lp = nullptr;
  ~ModelGuard() { delete_lp(lp); }
};

class FreeMpsReader {
 public:
  FreeMpsReader(FILE* input, short debug) : source_(input), debug_(debug) {}
  lp_model* read();

 private:
  void line(std::string_view text);
  void header(const FreeMpsFields& f);
  void data(const FreeMpsFields& f);
  void objsense_line(const FreeMpsFields& f);
  void rows_line(const FreeMpsFields& f);
  void columns_line(const FreeMpsFields& f);
  void marker_line(const FreeMpsFields& f);
  void rhs_or_range_line(const FreeMpsFields& f, bool range);
  void bounds_line(const FreeMpsFields& f);
  bool in_chosen_set(std::string_view set, SetChoice& choice, const char* section);
  void finish_column();
  void prefetch_next_column() const;

  void check_length(std::string_view name) const;
  std::string checked_name(std::string_view name) const {
    check_length(name);
    return std::string(name);
  }
  double number(std::string_view text, bool infinite_allowed = false) const;
  int find_row(std::string_view name) const;  // -1: a free row
  int find_column(std::string_view name) const;
  void trace(const char* text) const {
    if (debug_) std::fputs(text, stderr);
  }

  void build();
  void build_rows();
  void add_column(const ColumnData& c, bool negated);
  void build_columns();

  FreeMpsLineSource source_;
  short debug_;
  int lineno_ = 0;
  Section section_ = Section::none;
  bool ended_ = false;  // ENDATA met

  std::string model_name_;
  bool maximise_ = false;
  bool objective_seen_ = false;
  std::string objective_name_;
  bool free_rows_found_ = false;
  std::vector<RowData> rows_;  // [1..rows]; [0] unused
  NameIndex row_index_;        // objective 0, rows 1..rows
  NameIndex free_row_index_;   // further N rows

  std::vector<ColumnData> columns_;  // [0..columns-1]
  std::vector<Entry> entries_;
  std::vector<int> position_;  // [0..rows]: the current column's entry of a row, -1 none
  NameIndex col_index_;
  bool int_section_ = false;
  bool column_open_ = false;

  SetChoice rhs_set_, range_set_, bound_set_;
  ModelGuard model_;
};

// --- Fields ----------------------------------------------------------------

void FreeMpsReader::check_length(std::string_view name) const {
  if (name.size() > static_cast<std::size_t>(NAME_LEN))
    input_error("Name longer than %d characters on line %d: %.*s...\n", NAME_LEN, lineno_, NAME_LEN,
                name.data());
}

// Only bounds and ranges may be infinite.
double FreeMpsReader::number(std::string_view text, bool infinite_allowed) const {
  double value;
  if (!parse_free_mps_number(text, &value) || (!infinite_allowed && std::isinf(value)))
    input_error("Bad number %.*s on line %d\n", len(text), text.data(), lineno_);
  return value;
}

// Infinite bounds and ranges are the record's infinite.
double clamp_infinite(double v) {
  return v >= kInfinity ? kInfinity : v <= -kInfinity ? -kInfinity : v;
}

int FreeMpsReader::find_row(std::string_view name) const {
  check_length(name);
  const int row = row_index_.find(name);
  if (row >= 0) return row;
  if (free_row_index_.find(name) >= 0) return -1;
  input_error("Unknown row name (%.*s) on line %d\n", len(name), name.data(), lineno_);
}

int FreeMpsReader::find_column(std::string_view name) const {
  check_length(name);
  const int j = col_index_.find(name);
  if (j >= 0) return j;
  input_error("Unknown variable name (%.*s) on line %d\n", len(name), name.data(), lineno_);
}

// --- Lines -----------------------------------------------------------------

void FreeMpsReader::line(std::string_view text) {
  if (debug_) std::fprintf(stderr, "Line %d: %.*s\n", lineno_, len(text), text.data());
  if (std::memchr(text.data(), '\0', text.size()) != nullptr)
    input_error("NUL byte on line %d\n", lineno_);
  if (!text.empty() && text[0] == '*') return;
  FreeMpsFields f;
  split_fields(text, &f);
  if (f.count == 0) return;
  if (text[0] == ' ' || text[0] == '\t') {
    // On a data line, a field after the first that starts with '$' begins
    // a comment that runs to the end of the line.
    for (int k = 1; k < std::min(f.count, FreeMpsFields::kMaxFields); k++)
      if (f.field[k][0] == '$') f.count = k;
    data(f);
  } else {
    header(f);
  }
}

void FreeMpsReader::header(const FreeMpsFields& f) {
  if (column_open_) finish_column();
  const std::string_view word = f.field[0];
  for (const HeaderWord& h : kHeaders) {
    if (word != h.word) continue;
    const bool takes_word = h.section == Section::name || h.section == Section::objsense;
    if (f.count > (takes_word ? 2 : 1))
      input_error("Unexpected text after %s on line %d\n", h.word, lineno_);
    if (h.trace != nullptr) trace(h.trace);
    if (h.section == Section::none) {
      ended_ = true;
      return;
    }
    section_ = h.section;
    if (f.count == 2) {
      if (h.section == Section::name) model_name_ = checked_name(f.field[1]);
      if (h.section == Section::objsense) objsense_line(FreeMpsFields{{f.field[1]}, 1});
    }
    return;
  }
  input_error("Unknown section %.*s on line %d\n", len(word), word.data(), lineno_);
}

void FreeMpsReader::data(const FreeMpsFields& f) {
  switch (section_) {
    case Section::none:
    case Section::name:
      input_error("Data line outside a section on line %d\n", lineno_);
    case Section::objsense:
      objsense_line(f);
      break;
    case Section::rows:
      rows_line(f);
      break;
    case Section::columns:
      columns_line(f);
      break;
    case Section::rhs:
      rhs_or_range_line(f, false);
      break;
    case Section::ranges:
      rhs_or_range_line(f, true);
      break;
    case Section::bounds:
      bounds_line(f);
      break;
  }
}

[[noreturn]] void wrong_items(int count, const char* section, int lineno) {
  input_error("Wrong number of items (%d) in %s section on line %d\n", count, section, lineno);
}

void FreeMpsReader::objsense_line(const FreeMpsFields& f) {
  if (f.count != 1) wrong_items(f.count, "OBJSENSE", lineno_);
  for (const SenseWord& s : kSenses)
    if (f.field[0] == s.word) {
      maximise_ = s.maximise;
      return;
    }
  input_error("Unknown objective sense %.*s on line %d\n", len(f.field[0]), f.field[0].data(),
              lineno_);
}

void FreeMpsReader::rows_line(const FreeMpsFields& f) {
  if (f.count != 2) wrong_items(f.count, "ROWS", lineno_);
  const RowWord* kind = nullptr;
  for (const RowWord& k : kRowKinds)
    if (f.field[0] == k.word) kind = &k;
  if (kind == nullptr)
    input_error("Unknown row type %.*s on line %d\n", len(f.field[0]), f.field[0].data(), lineno_);
  const std::string name = checked_name(f.field[1]);
  if (row_index_.find(name) >= 0 || free_row_index_.find(name) >= 0)
    input_error("Duplicate row name %s on line %d\n", name.c_str(), lineno_);
  if (kind->kind == RowKind::objective) {
    if (!objective_seen_) {
      objective_seen_ = true;
      objective_name_ = name;
      row_index_.add(name, 0);
      return;
    }
    if (!free_rows_found_) {
      std::fprintf(stderr, "Unconstrained row %s will be ignored\n", name.c_str());
      std::fprintf(stderr, "Further messages of this kind will be surpressed\n");
      free_rows_found_ = true;
    }
    free_row_index_.add(name, 0);
    return;
  }
  if (rows_.empty()) rows_.emplace_back();  // slot 0 stands for the objective
  allocate_or_die([&] {
    rows_.push_back(RowData{name, kind->kind});
    return 0;
  });
  const int row = static_cast<int>(rows_.size()) - 1;
  row_index_.add(name, row);
  resize_or_die(position_, row + 1, -1);
}

void FreeMpsReader::finish_column() {
  ColumnData& c = columns_.back();
  auto by_row = [](const Entry& a, const Entry& b) { return a.row < b.row; };
  const auto begin = entries_.begin() + c.first;
  if (!std::is_sorted(begin, entries_.end(), by_row)) std::sort(begin, entries_.end(), by_row);
  for (auto e = begin; e != entries_.end(); ++e) position_[e->row] = -1;
  column_open_ = false;
}

void FreeMpsReader::marker_line(const FreeMpsFields& f) {
  if (column_open_) finish_column();
  if (f.field[2] == "'INTORG'") {
    int_section_ = true;
    trace("Switching to integer section\n");
  } else if (f.field[2] == "'INTEND'") {
    int_section_ = false;
    trace("Switching to non-integer section\n");
  } else {
    input_error("Unknown marker %.*s on line %d\n", len(f.field[2]), f.field[2].data(), lineno_);
  }
}

void FreeMpsReader::columns_line(const FreeMpsFields& f) {
  if (f.count == 3 && f.field[1] == "'MARKER'") return marker_line(f);
  if (f.count != 3 && f.count != 5) wrong_items(f.count, "COLUMNS", lineno_);
  const std::string_view name = f.field[0];
  if (!column_open_ || name != columns_.back().name) {
    if (column_open_) finish_column();
    const std::string stored = checked_name(name);
    if (col_index_.find(stored) >= 0)
      input_error("Column %s on line %d was read before: its entries must stand together\n",
                  stored.c_str(), lineno_);
    allocate_or_die([&] {
      columns_.push_back(ColumnData{stored, entries_.size(), int_section_});
      return 0;
    });
    col_index_.add(stored, static_cast<int>(columns_.size()));
    if (position_.empty()) position_.assign(1, -1);  // no rows yet: the objective's slot
    column_open_ = true;
  }
  for (int k = 1; k < f.count; k += 2) {
    const int row = find_row(f.field[k]);
    const double value = number(f.field[k + 1]);
    if (row < 0) continue;
    int& at = position_[row];
    if (at >= 0) {
      entries_[at].value = value;
      continue;
    }
    at = static_cast<int>(entries_.size());
    allocate_or_die([&] {
      entries_.push_back({row, value});
      return 0;
    });
  }
}

// A new column's look-up in the column index usually misses the cache:
// start loading the slot of the next line's first field while this line
// is read.
void FreeMpsReader::prefetch_next_column() const {
  const std::string_view ahead = source_.buffered();
  if (ahead.empty() || (ahead[0] != ' ' && ahead[0] != '\t')) return;
  std::size_t p = 1;
  while (p < ahead.size() && is_free_mps_blank(ahead[p]) && ahead[p] != '\n') p++;
  const std::size_t start = p;
  while (p < ahead.size() && !is_free_mps_blank(ahead[p])) p++;
  if (p == ahead.size() || p == start) return;  // the field may go on beyond the buffer
  col_index_.prefetch(ahead.substr(start, p - start));
}

// Whether a line of this set is read; the first set named in the section
// is the one.
bool FreeMpsReader::in_chosen_set(std::string_view set, SetChoice& choice, const char* section) {
  if (!choice.chosen) {
    choice.name = std::string(set);
    choice.chosen = true;
  }
  if (set == choice.name) return true;
  if (!choice.other_reported) {
    std::fprintf(stderr, "Warning: %s set %.*s on line %d ignored, only set %s is read\n", section,
                 len(set), set.data(), lineno_, choice.name.c_str());
    choice.other_reported = true;
  }
  return false;
}

void FreeMpsReader::rhs_or_range_line(const FreeMpsFields& f, bool range) {
  const char* section = range ? "RANGES" : "RHS";
  if (f.count < 2 || f.count > 5) wrong_items(f.count, section, lineno_);
  const int first = f.count % 2;  // an odd count starts with the set name
  if (first == 1 && !in_chosen_set(f.field[0], range ? range_set_ : rhs_set_, section)) return;
  for (int k = first; k < f.count; k += 2) {
    const int row = find_row(f.field[k]);
    const double value = number(f.field[k + 1], range);
    if (row < 0) continue;  // a free row
    if (row == 0) {
      if (range)
        std::fprintf(stderr, "Warning: range on the objective row on line %d ignored\n", lineno_);
      else if (value != 0)
        std::fprintf(stderr, "Warning: attempt to set RHS of objective function, ignored\n");
      continue;
    }
    RowData& r = rows_[row];
    if (range) {
      r.range = clamp_infinite(value);
      r.range_given = true;
    } else {
      r.rhs = value;
      r.rhs_given = true;
    }
  }
}

void FreeMpsReader::bounds_line(const FreeMpsFields& f) {
  if (f.count < 2) wrong_items(f.count, "BOUNDS", lineno_);
  const BoundWord* bound = nullptr;
  for (const BoundWord& b : kBoundTypes)
    if (f.field[0] == b.word) bound = &b;
  if (bound == nullptr)
    input_error("BOUND type %.*s on line %d is not supported\n", len(f.field[0]), f.field[0].data(),
                lineno_);
  // type [set] column value, or type [set] column [value] without a value.
  int column_field;
  if (bound->has_value) {
    if (f.count != 3 && f.count != 4) wrong_items(f.count, "BOUNDS", lineno_);
    column_field = f.count - 2;
  } else {
    if (f.count > 4) wrong_items(f.count, "BOUNDS", lineno_);
    column_field = f.count == 2 ? 1 : 2;
    // "BV x 1": three fields may also be a column and an unused value.
    double unused;
    if (f.count == 3 && col_index_.find(f.field[2]) < 0 && col_index_.find(f.field[1]) >= 0 &&
        parse_free_mps_number(f.field[2], &unused))
      column_field = 1;
  }
  if (column_field == 2 && !in_chosen_set(f.field[1], bound_set_, "BOUNDS")) return;
  ColumnData& c = columns_[find_column(f.field[column_field]) - 1];
  const double value =
      bound->has_value ? clamp_infinite(number(f.field[column_field + 1], true)) : 0;
  const double old_lower = c.lower;
  switch (bound->type) {
    case BoundType::ui:
      c.is_int = true;
      [[fallthrough]];
    case BoundType::up:
      c.upper = value;
      if (value < 0 && c.lower == 0) {
        std::fprintf(stderr,
                     "Warning: negative upper bound of column %s on line %d: lower bound set to "
                     "minus infinity\n",
                     c.name.c_str(), lineno_);
        c.lower = -kInfinity;
      }
      break;
    case BoundType::li:
      c.is_int = true;
      [[fallthrough]];
    case BoundType::lo:
      c.lower = value;
      break;
    case BoundType::fx:
      c.lower = c.upper = value;
      break;
    case BoundType::fr:
      c.lower = -kInfinity;
      c.upper = kInfinity;
      break;
    case BoundType::mi:
      c.lower = -kInfinity;
      break;
    case BoundType::pl:
      c.upper = kInfinity;
      break;
    case BoundType::bv:
      c.lower = 0;
      c.upper = 1;
      c.is_int = true;
      break;
  }
  c.bound_line = lineno_;
  if (c.lower == -kInfinity &&
      (old_lower != -kInfinity || bound->type == BoundType::fr || bound->type == BoundType::mi))
    c.minus_inf_line = lineno_;
}

// --- Building the model ----------------------------------------------------

void FreeMpsReader::build_rows() {
  lp_model* lp = model_.lp;
  static char no_coefficients[] = "";
  for (std::size_t i = 1; i < rows_.size(); i++) {
    const RowData& r = rows_[i];
    // An E row with a positive range is the G row b <= ax <= b + R.
    const bool eq_up = r.kind == RowKind::eq && r.range_given && r.range > 0;
    const short kind = r.kind == RowKind::le            ? ROW_LE
                       : r.kind == RowKind::ge || eq_up ? ROW_GE
                                                        : ROW_EQ;
    str_add_constraint(lp, no_coefficients, kind, 0);
    set_row_name(lp, static_cast<int>(i), r.name.c_str());
    if (r.rhs_given) set_rh(lp, static_cast<int>(i), r.rhs);
    // The row's upper bound is the range of its slack in the stored form.
    if (r.range_given && (r.kind != RowKind::eq || r.range != 0))
      lp->orig_upbo[i] = std::fabs(r.range);
  }
  if (objective_seen_) set_row_name(lp, 0, objective_name_.c_str());
}

void FreeMpsReader::add_column(const ColumnData& c, bool negated) {
  lp_model* lp = model_.lp;
  const std::size_t end = &c == &columns_.back() ? entries_.size() : (&c + 1)->first;
  static std::vector<int> rows;
  static std::vector<Real> values;
  resize_or_die(rows, end - c.first);
  resize_or_die(values, end - c.first);
  for (std::size_t k = c.first; k < end; k++) {
    rows[k - c.first] = entries_[k].row;
    values[k - c.first] = negated ? -entries_[k].value : entries_[k].value;
  }
  add_column_sparse(lp, rows.data(), values.data(), static_cast<int>(end - c.first));
}

void FreeMpsReader::build_columns() {
  lp_model* lp = model_.lp;
  reserve_column_space(lp, static_cast<long long>(columns_.size()),
                       static_cast<long long>(entries_.size()));
  std::vector<const ColumnData*> mirrored;
  for (const ColumnData& c : columns_) {
    if (c.lower == -kInfinity) {
      allocate_or_die([&] {
        mirrored.push_back(&c);
        return 0;
      });
      if (c.upper != kInfinity) continue;  // x- alone stands for x
    }
    add_column(c, false);
    const int j = lp->columns;
    set_col_name(lp, j, c.name.c_str());
    set_int(lp, j, c.is_int ? TRUE : FALSE);
    if (c.lower == -kInfinity) continue;  // the positive part of a free x
    set_read_bounds(lp, j, c.lower, c.upper, kInfinity);
  }
  std::stable_sort(mirrored.begin(), mirrored.end(), [](const ColumnData* a, const ColumnData* b) {
    return a->minus_inf_line < b->minus_inf_line;
  });
  for (const ColumnData* c : mirrored) {
    const bool free = c->upper == kInfinity;
    const char* name = c->name.c_str();
    const std::string part = c->name + (free ? "_" : "-");
    if (part.size() > static_cast<std::size_t>(NAME_LEN) || col_index_.find(part) >= 0)
      input_error(
          "No name for the negative part of column %s on line %d: %s is too long or taken\n", name,
          c->minus_inf_line, part.c_str());
    if (free)
      std::fprintf(stderr,
                   "Free variable %s is split in a positive part %s and a negative part %s_\n",
                   name, name, name);
    else
      std::fprintf(stderr, "Negative variable %s will be represented by -%s-\n", name, name);
    add_column(*c, true);
    const int j = lp->columns;
    set_col_name(lp, j, part.c_str());
    col_index_.add(part, j);
    set_int(lp, j, c->is_int ? TRUE : FALSE);
    if (!free && c->upper != 0) set_lowbo(lp, j, -c->upper);
  }
}

void FreeMpsReader::build() {
  // Crossing bounds, a lower bound of plus infinity or an upper bound of
  // minus infinity leave no value for the column.
  for (const ColumnData& c : columns_)
    if (c.lower > c.upper || c.lower == kInfinity || c.upper == -kInfinity)
      input_error("Bad bounds of column %s (lower %g, upper %g) after line %d\n", c.name.c_str(),
                  c.lower, c.upper, c.bound_line);
  lp_model* lp = model_.lp;
  if (!model_name_.empty()) lp->model_name = model_name_;
  if (maximise_) set_maxim(lp);
  build_rows();
  build_columns();
}

lp_model* FreeMpsReader::read() {
  record_mps_endata(false);
  model_.lp = make_lp(0, 0);
  row_index_.clear();
  free_row_index_.clear();
  col_index_.clear();
  std::string_view text;
  while (!ended_ && source_.next(&text)) {
    lineno_++;
    if (section_ == Section::columns) prefetch_next_column();
    line(text);
  }
  if (column_open_) finish_column();
  if (!ended_) input_error("Missing ENDATA after line %d: the file looks cut short\n", lineno_);
  record_mps_endata(true);
  build();
  lp_model* lp = model_.lp;
  model_.lp = nullptr;
  return lp;
}

}  // namespace

lp_model* read_free_mps(FILE* input, short debug) {
  FreeMpsReader reader(input, debug);
  return reader.read();
}
