// The MPS reader: builds a model from fixed-column MPS text.
//
// The dialect, as this reader understands it:
// - A line starting with '*' is a comment; one starting with a blank is a
//   data line of the section in force; any other line is a header whose
//   first word (case counts) opens NAME, ROWS, COLUMNS, RHS, BOUNDS or
//   RANGES, or is ENDATA, which opens nothing: data lines after it are still
//   read under the section before it. Every header completes the pending
//   column.
// - Data lines are cut by column windows 1-4, 5-14, 15-24, 25-39, 40-49 and
//   50-64; the item count follows from the line's length alone, line end and
//   trailing blanks included.
// - The first N row is the objective. A second N row is dropped with a
//   notice, and from then on a row name that matches no row is dropped
//   silently instead of being fatal.
// - The entries of a column stand on consecutive lines; the column is added
//   when another column, a marker line, a header or the end of the input
//   follows. A name that comes back later starts a second column of that
//   name; look-ups find the first.
// - An RHS entry on the objective row only warns (the library ignores it).
// - FR x keeps x and appends x_ with negated coefficients; MI x removes x
//   and appends x- with negated coefficients. BV sets the upper bound to 1
//   and marks the column integer. Bounds are applied in the order of the
//   lines, so a bound that crosses the other one is fatal.
// - A range R is stored as the row's upper bound: an L row gets
//   b - R <= ax <= b, a G row b <= ax <= b + R, an E row b - R <= ax <= b.
// - A COLUMNS line of 5 items whose field 3 is not 'MARKER' (trailing
//   blanks count towards the items) is dropped; a note on standard error
//   says how many were and which came first.
// - Notes on standard error, each with a count and the first line: data
//   lines with text in a field that their section does not read (or after
//   column 64), which is ignored; data lines whose number field holds no
//   number while a later field holds text (a value that slipped out of its
//   window, read as 0); and an input that ends without an ENDATA line,
//   which may have been cut short (mps_endata_read() tells a caller).
// - A read error ends the reading as an input error (status 1).
// - Lines are taken 4094 characters at a time; each piece counts as a line.
//   A NUL byte ends what the reader sees of a line.
// - Further rules of this reader: an empty line is skipped like a comment;
//   a header without a word and a data line before the first header are
//   unrecognized lines; the model name is cut to 24 characters, and a NAME
//   line without a name keeps "unnamed"; rows declared after the COLUMNS
//   header are accepted while no column exists (the library refuses them
//   afterwards).
//
// Names are found through hashed indexes that mirror the record's name
// arrays, and a pending column is held sparsely, so reading costs time in
// proportion to the input.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "model_internal.h"
#include "mps_completeness.h"
#include "mps_lines.h"
#include "name_index.h"
#include "notes.h"
#include "tabmodel.h"

namespace {

enum class Section { none, name, rows, columns, rhs, bounds, ranges };

// The pending column: its entries in the order first met, and for each row
// (0..rows) the position of its entry, so a repeated row replaces the value.
struct PendingColumn {
  std::vector<int> position;  // [0..rows], -1: no entry
  struct Entry {
    int row;
    Real value;
  };
  std::vector<Entry> entries;
  bool allocated = false;
};

// Reader state, process-wide: one reading at a time.
lp_model* Mlp = nullptr;
int Lineno;
short Debug;
PendingColumn Last_column;
std::string Last_col_name;
short Column_ready;
short Int_section;
short Unconstrained_rows_found;
LossTally Dropped_lines;    // data lines that the item count drops
LossTally Unread_text;      // data lines with text where their section reads none
LossTally Missing_numbers;  // data lines with an empty number field and text after it
bool Endata_seen;

// Name look-up, mirroring row_names[0..rows] and "" + col_names[1..columns].
NameIndex Row_index;
NameIndex Col_index;
bool Row_index_stale;
bool Col_index_stale;

// Reader state of one call.
struct ReadState {
  Section section = Section::none;
  bool objective_seen = false;
};

// An input error: the message on standard error, then status 1.
[[noreturn]] __attribute__((format(printf, 1, 2))) void input_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  terminate_process(1);
}

// A line that is no comment, no header of a known section and no data line
// of a section in force.
[[noreturn]] void unrecognized_line(std::string_view line) {
  input_error("Unrecognized line %d: %.*s\n", Lineno, static_cast<int>(line.size()), line.data());
}

void trace(const char* text) {
  if (Debug) std::fputs(text, stderr);
}

// --- Names -----------------------------------------------------------------

// Runs a naming operation; when it created the name arrays (every row and
// column then gets its default name) both indexes are rebuilt later.
template <class F>
void naming(F&& name_it) {
  const short had_names = Mlp->has_names;
  name_it();
  if (!had_names) Row_index_stale = Col_index_stale = true;
}

void rebuild_row_index() {
  Row_index.clear(Mlp->rows + 1);
  if (Mlp->has_names)
    for (int i = 0; i <= Mlp->rows; i++) Row_index.add(Mlp->row_names[i], i);
  Row_index_stale = false;
}

void rebuild_col_index() {
  Col_index.clear(Mlp->columns + 1);
  Col_index.add("", 0);  // slot 0 is no column and holds the empty name
  if (Mlp->has_names)
    for (int j = 1; j <= Mlp->columns; j++) Col_index.add(Mlp->col_names[j], j);
  Col_index_stale = false;
}

// The first row (0..rows) of that name; -1 for an unknown name once an extra
// N row was met, otherwise an unknown name is fatal.
int find_row(const char* name) {
  if (Row_index_stale) rebuild_row_index();
  const int row = Row_index.find(name);
  if (row >= 0) return row;
  if (Unconstrained_rows_found) return -1;
  input_error("Unknown row name (%s) on line %d\n", name, Lineno);
}

// The first column (0..columns) of that name; an unknown name is fatal.
int find_var(const char* name) {
  if (Col_index_stale) rebuild_col_index();
  const int column = Col_index.find(name);
  if (column >= 0) return column;
  input_error("Unknown variable name (%s) on line %d\n", name, Lineno);
}

// Names the last column and enters the name in the index.
void name_last_column(const std::string& name) {
  const int j = Mlp->columns;
  naming([&] { set_col_name(Mlp, j, name.c_str()); });
  if (!Col_index_stale) Col_index.add(Mlp->col_names[j], j);
}

// --- The pending column ----------------------------------------------------

void allocate_pending_column() {
  Last_column.position = cleared_vector<int>(Mlp->rows + 1);
  std::fill(Last_column.position.begin(), Last_column.position.end(), -1);
  Last_column.entries.clear();
  Last_column.allocated = true;
}

void pending_column_follows_rows() {
  if (Last_column.allocated) resize_or_die(Last_column.position, Mlp->rows + 1, -1);
}

void store_pending(int row, Real value) {
  int& at = Last_column.position[row];
  if (at >= 0) {
    Last_column.entries[at].value = value;
    return;
  }
  at = static_cast<int>(Last_column.entries.size());
  allocate_or_die([&] {
    Last_column.entries.push_back({row, value});
    return 0;
  });
}

// Appends a column from its entries (rows in any order, each at most once)
// exactly as add_column of the dense vector would.
void append_column(std::vector<PendingColumn::Entry>& entries) {
  auto by_row = [](const PendingColumn::Entry& a, const PendingColumn::Entry& b) {
    return a.row < b.row;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), by_row))
    std::sort(entries.begin(), entries.end(), by_row);
  // Scratch space kept from column to column.
  static std::vector<int> rows;
  static std::vector<Real> values;
  resize_or_die(rows, entries.size());
  resize_or_die(values, entries.size());
  for (std::size_t k = 0; k < entries.size(); k++) {
    rows[k] = entries[k].row;
    values[k] = entries[k].value;
  }
  add_column_sparse(Mlp, rows.data(), values.data(), static_cast<int>(entries.size()));
}

// Completes the pending column, if there is one, and empties the buffer.
void addmpscolumn() {
  if (Column_ready) {
    append_column(Last_column.entries);
    name_last_column(Last_col_name);
    set_int(Mlp, Mlp->columns, Int_section);
  }
  Column_ready = FALSE;
  for (const auto& e : Last_column.entries) Last_column.position[e.row] = -1;
  Last_column.entries.clear();
}

// Column j's entries in the caller's sign, negated: the mirror image that
// the FR and MI bounds append.
std::vector<PendingColumn::Entry> negated_column(int j) {
  if (j < 1 || j > Mlp->columns) get_column(Mlp, j, nullptr);  // its range error
  std::vector<PendingColumn::Entry> copy;
  allocate_or_die([&] {
    for (int k = Mlp->col_end[j - 1]; k < Mlp->col_end[j]; k++) {
      const mat_entry& e = Mlp->mat[k];
      Real value = e.value;
      if (value != 0 && Mlp->row_negated[e.row_nr]) value = -value;
      copy.push_back({e.row_nr, -value});
    }
    return 0;
  });
  return copy;
}

// --- Data lines by section -------------------------------------------------

void rows_line(const MpsFields& f, ReadState& state) {
  if (Debug) std::fprintf(stderr, "Rows line: %s %s\n", f.field1, f.field2);
  static char no_coefficients[] = "";
  short kind;
  if (std::strcmp(f.field1, "N") == 0) {
    if (!state.objective_seen) {
      naming([&] { set_row_name(Mlp, 0, f.field2); });
      Row_index_stale = true;  // row 0 changed its name
      state.objective_seen = true;
    } else if (!Unconstrained_rows_found) {
      std::fprintf(stderr, "Unconstrained row %s will be ignored\n", f.field2);
      std::fprintf(stderr, "Further messages of this kind will be surpressed\n");
      Unconstrained_rows_found = TRUE;
    }
    return;
  } else if (std::strcmp(f.field1, "L") == 0) {
    kind = ROW_LE;
  } else if (std::strcmp(f.field1, "G") == 0) {
    kind = ROW_GE;
  } else if (std::strcmp(f.field1, "E") == 0) {
    kind = ROW_EQ;
  } else {
    input_error("Unknown relat '%s' on line %d\n", f.field1, Lineno);
  }
  str_add_constraint(Mlp, no_coefficients, kind, 0);
  const int row = Mlp->rows;
  naming([&] { set_row_name(Mlp, row, f.field2); });
  if (!Row_index_stale) Row_index.add(Mlp->row_names[row], row);
  pending_column_follows_rows();
}

void store_element(const char* row_name, double value) {
  const int row = find_row(row_name);
  if (row >= 0) store_pending(row, value);
}

void columns_line(const MpsFields& f, int items) {
  if (Debug)
    std::fprintf(stderr, "Columns line: %s %s %g %s %g\n", f.field2, f.field3, f.field4, f.field5,
                 f.field6);
  if (items == 4 || items == 6) {
    // Both look-ups usually miss the cache: start them together.
    if (!Row_index_stale) {
      Row_index.prefetch(f.field3);
      if (items == 6) Row_index.prefetch(f.field5);
    }
    if (Last_col_name != f.field2) {
      if (Column_ready) addmpscolumn();
      Last_col_name = f.field2;
    }
    Column_ready = TRUE;
    store_element(f.field3, f.field4);
    if (items == 6) store_element(f.field5, f.field6);
  } else if (items == 5) {
    if (std::strcmp(f.field3, "'MARKER'") != 0) {
      Dropped_lines.add_labelled([] { return "line " + std::to_string(Lineno); });
      return;
    }
    addmpscolumn();
    if (std::strcmp(f.field5, "'INTORG'") == 0) {
      Int_section = TRUE;
      trace("Switching to integer section\n");
    } else if (std::strcmp(f.field5, "'INTEND'") == 0) {
      Int_section = FALSE;
      trace("Switching to non-integer section\n");
    } else {
      std::fprintf(stderr, "Unknown marker (ignored) at line %d: %s\n", Lineno, f.field5);
    }
  } else {
    input_error("Wrong number of items (%d) in COLUMNS section (line %d)\n", items, Lineno);
  }
}

// The row/value pairs of an RHS or RANGES line: field 3 with field 4 and,
// on a six-item line, field 5 with field 6; rows that resolve to nothing
// are skipped.
template <class Apply>
void for_each_row_value(const MpsFields& f, int items, Apply apply) {
  int row = find_row(f.field3);
  if (row >= 0) apply(row, f.field4);
  if (items == 6) {
    row = find_row(f.field5);
    if (row >= 0) apply(row, f.field6);
  }
}

void rhs_line(const MpsFields& f, int items) {
  if (Debug)
    std::fprintf(stderr, "RHS line: %s %s %g %s %g\n", f.field2, f.field3, f.field4, f.field5,
                 f.field6);
  if (items != 4 && items != 6)
    input_error("Wrong number of items (%d) in RHS section line %d\n", items, Lineno);
  for_each_row_value(f, items, [](int row, double value) { set_rh(Mlp, row, value); });
}

// A range is stored as the row's upper bound, sign included.
void ranges_line(const MpsFields& f, int items) {
  if (Debug)
    std::fprintf(stderr, "RANGES line: %s %s %g %s %g\n", f.field2, f.field3, f.field4, f.field5,
                 f.field6);
  if (items != 4 && items != 6)
    input_error("Wrong number of items (%d) in RANGES section line %d\n", items, Lineno);
  for_each_row_value(f, items, [](int row, double value) { Mlp->orig_upbo[row] = value; });
}

enum class BoundType { up, lo, fx, pl, bv, fr, mi };
struct BoundWord {
  const char* word;
  BoundType type;
};
constexpr BoundWord kBoundTypes[] = {
    {"UP", BoundType::up}, {"LO", BoundType::lo}, {"FX", BoundType::fx}, {"PL", BoundType::pl},
    {"BV", BoundType::bv}, {"FR", BoundType::fr}, {"MI", BoundType::mi},
};

void free_bound(int j, const char* name) {
  std::fprintf(stderr, "Free variable %s is split in a positive part %s and a negative part %s_\n",
               name, name, name);
  std::vector<PendingColumn::Entry> mirror = negated_column(j);
  append_column(mirror);
  name_last_column(std::string(name) + "_");
}

void negative_bound(int j, const char* name) {
  std::fprintf(stderr, "Negative variable %s will be represented by -%s-\n", name, name);
  std::vector<PendingColumn::Entry> mirror = negated_column(j);
  del_column(Mlp, j);
  Col_index_stale = true;  // the later columns moved down
  append_column(mirror);
  name_last_column(std::string(name) + "-");
}

void bounds_line(const MpsFields& f) {
  if (Debug)
    std::fprintf(stderr, "BOUNDS line: %s %s %s %g\n", f.field1, f.field2, f.field3, f.field4);
  const int j = find_var(f.field3);
  const BoundWord* bound = nullptr;
  for (const BoundWord& b : kBoundTypes)
    if (std::strcmp(f.field1, b.word) == 0) bound = &b;
  if (bound == nullptr)
    input_error("BOUND type %s on line %d is not supported\n", f.field1, Lineno);
  switch (bound->type) {
    case BoundType::up:
      set_upbo(Mlp, j, f.field4);
      break;
    case BoundType::lo:
      set_lowbo(Mlp, j, f.field4);
      break;
    case BoundType::fx:
      set_lowbo(Mlp, j, f.field4);
      set_upbo(Mlp, j, f.field4);
      break;
    case BoundType::pl:
      break;
    case BoundType::bv:
      set_upbo(Mlp, j, 1);
      set_int(Mlp, j, TRUE);
      break;
    case BoundType::fr:
      free_bound(j, f.field3);
      break;
    case BoundType::mi:
      negative_bound(j, f.field3);
      break;
  }
}

// The fields (field_bit) that a data line of the section reads; 0 for a
// line that is dropped or fatal anyway.
unsigned fields_read(Section section, int items, const MpsFields& f) {
  constexpr unsigned pair = field_bit(2) | field_bit(3) | field_bit(4);
  constexpr unsigned second_pair = field_bit(5) | field_bit(6);
  switch (section) {
    case Section::rows:
      return field_bit(1) | field_bit(2);
    case Section::columns:
      if (items == 5)
        return std::strcmp(f.field3, "'MARKER'") == 0 ? field_bit(2) | field_bit(3) | field_bit(5)
                                                      : 0;
      [[fallthrough]];
    case Section::rhs:
    case Section::ranges:
      return items == 6 ? pair | second_pair : items == 4 ? pair : 0;
    case Section::bounds:
      return field_bit(1) | pair;
    default:
      return 0;
  }
}

// Tallies a line whose text stands where its section does not look, or
// whose number field is empty while text follows it (a value out of its
// window, read as 0). A line counts once, as the second kind if it is.
void check_fields(Section section, int items, const MpsFields& f) {
  const unsigned read = fields_read(section, items, f);
  if (read == 0) return;
  auto text_after = [&](int field) { return (f.text_in >> field) != 0; };
  const bool missing = ((read & field_bit(4)) && !f.number4_read && text_after(4)) ||
                       ((read & field_bit(6)) && !f.number6_read && text_after(6));
  auto label = [] { return "line " + std::to_string(Lineno); };
  if (missing)
    Missing_numbers.add_labelled(label);
  else if ((f.text_in & ~read) != 0)
    Unread_text.add_labelled(label);
}

void data_line(std::string_view line, ReadState& state) {
  MpsFields f;
  const int items = scan_line(line, &f);
  check_fields(state.section, items, f);
  switch (state.section) {
    case Section::none:
      unrecognized_line(line);
    case Section::name:
      input_error("Error, extra line under NAME line\n");
    case Section::rows:
      rows_line(f, state);
      break;
    case Section::columns:
      columns_line(f, items);
      break;
    case Section::rhs:
      rhs_line(f, items);
      break;
    case Section::bounds:
      bounds_line(f);
      break;
    case Section::ranges:
      ranges_line(f, items);
      break;
  }
}

// --- Header lines ----------------------------------------------------------

struct HeaderWord {
  const char* word;
  Section section;  // none for ENDATA, which opens no section
  const char* trace;
};
constexpr HeaderWord kHeaders[] = {
    {"NAME", Section::name, nullptr},
    {"ROWS", Section::rows, "Switching to ROWS section\n"},
    {"COLUMNS", Section::columns, "Switching to COLUMNS section\n"},
    {"RHS", Section::rhs, "Switching to RHS section\n"},
    {"BOUNDS", Section::bounds, "Switching to BOUNDS section\n"},
    {"RANGES", Section::ranges, "Switching to RANGES section\n"},
    {"ENDATA", Section::none, "Finished reading MPS file\n"},
};

// The word that starts at `from` (after white space) and ends at white space.
std::string_view word_at(std::string_view line, std::size_t from) {
  while (from < line.size() && is_mps_space(line[from])) from++;
  std::size_t end = from;
  while (end < line.size() && !is_mps_space(line[end])) end++;
  return line.substr(from, end - from);
}

void header_line(std::string_view line, ReadState& state) {
  addmpscolumn();
  // The word begins in column 1: a line that starts with white space other
  // than a blank has no word.
  const std::string_view word =
      is_mps_space(line.empty() ? ' ' : line[0]) ? std::string_view() : word_at(line, 0);
  for (const HeaderWord& h : kHeaders) {
    if (word != h.word) continue;
    if (h.trace != nullptr) trace(h.trace);
    if (h.section == Section::name) {
      const std::string_view name = word_at(line, word.size());
      if (!name.empty()) Mlp->model_name = stored_name(std::string(name).c_str());
    }
    if (h.section == Section::columns) allocate_pending_column();
    if (h.word == std::string_view("ENDATA")) Endata_seen = true;
    if (h.section != Section::none) state.section = h.section;
    return;
  }
  unrecognized_line(line);
}

// Nothing but a line end.
bool is_empty_line(std::string_view line) {
  return !line.empty() && line.find_first_not_of("\r\n") == std::string_view::npos;
}

void reset_reader(short debug) {
  Debug = debug;
  // A model left behind by a reading that never returned (a harness may
  // leave one by throwing from the exit hook) belongs to nobody.
  delete_lp(Mlp);
  Mlp = make_lp(0, 0);
  Last_col_name.clear();
  Int_section = FALSE;
  Column_ready = FALSE;
  Unconstrained_rows_found = FALSE;
  Dropped_lines = LossTally();
  Unread_text = LossTally();
  Missing_numbers = LossTally();
  Endata_seen = false;
  record_mps_endata(false);
  Lineno = 0;
  Last_column = PendingColumn();
  Row_index_stale = Col_index_stale = true;
}

}  // namespace

namespace {

// A reading that ends by an exception (an error reported instead of fatal)
// releases its model and its tables at once rather than at the next read.
struct AbandonedReading {
  bool handed_out = false;
  ~AbandonedReading() {
    if (handed_out) return;
    delete_lp(Mlp);
    Mlp = nullptr;
    Last_column = PendingColumn();
    Row_index.clear();
    Col_index.clear();
  }
};

}  // namespace

lp_model* read_mps(FILE* input, short verbose) {
  reset_reader(verbose);
  AbandonedReading abandoned;
  ReadState state;
  MpsLineSource source(input);
  std::string_view line;
  while (source.next(&line)) {
    Lineno++;
    const int length = static_cast<int>(line.size());
    if (!line.empty() && line[0] == '*') {
      if (Debug) std::fprintf(stderr, "Comment on line %d: %.*s", Lineno, length, line.data());
      continue;
    }
    if (Debug) std::fprintf(stderr, "Line %d: %.*s", Lineno, length, line.data());
    if (is_empty_line(line)) continue;
    if (!line.empty() && line[0] == ' ')
      data_line(line, state);
    else
      header_line(line, state);
  }
  if (const int error = source.read_error(); error != 0)
    input_error("Read error on line %d: %s\n", Lineno + 1, std::strerror(error));
  addmpscolumn();
  print_loss_note("MPS data lines of 5 items without 'MARKER' in field 3 are dropped",
                  Dropped_lines, "line", "lines");
  print_loss_note("MPS data lines hold text in a field that their section does not read, ignored",
                  Unread_text, "line", "lines");
  print_loss_note(
      "MPS number fields without a number but text in a later field are read as 0 (a value "
      "outside its columns?)",
      Missing_numbers, "line", "lines");
  if (!Endata_seen)
    print_note("the MPS input ends without an ENDATA line after line " + std::to_string(Lineno) +
               ": it may be cut short");
  record_mps_endata(Endata_seen);
  lp_model* model = Mlp;
  Last_column = PendingColumn();
  Row_index.clear();
  Col_index.clear();
  Mlp = nullptr;
  abandoned.handed_out = true;
  return model;
}
