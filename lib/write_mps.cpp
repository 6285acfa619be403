// The MPS writer: NAME, ROWS, COLUMNS (integer columns between markers),
// RHS, RANGES, BOUNDS and ENDATA in the fixed-column layout the MPS reader
// reads.
//
// - Coefficients appear as the caller gave them (greater-or-equal rows are
//   not shown negated, scaling is divided out); a maximised objective is
//   written negated, so the file states the equivalent minimisation.
// - Right-hand sides and bounds are the stored values, only the row sign
//   undone; a zero right-hand side is written 0 whatever the row's sign.
// - A row whose upper bound is 0 is an E row. Any other finite upper bound
//   is the range of an L or G row: a RANGES line in the set "RGS" carries
//   it, so the row reads back as it is.
// - Numbers are printed from the value as a double with the fewest digits,
//   six or more, that read back to it ("%g" where that reads back), but in
//   at most the 12 columns of a number field: a longer text is rounded to
//   the most digits that fit, and a note counts those numbers.
//
// What the fixed-column layout cannot carry, or the MPS reader will not
// read back, is tallied while the file is written and told in notes on
// standard error: names that do not fit their eight-character fields,
// numbers rounded to fit their field, the sense of a maximisation, columns with
// bounds but no coefficients (refused), bounds that cross (refused) and
// columns that appear nowhere (left out).
//
// Bounds come UP first, then LO, except that a negative upper bound comes
// after the lower one: the reader applies each line at once and refuses an
// upper bound below the lower bound it holds (0 until LO is read).
//
// Each column's entries are printed from its stored entries in row order,
// exactly as expanding the column with get_column would give them, but
// without the dense vector of rows + 1 values per column.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "model_internal.h"
#include "mps_output.h"
#include "notes.h"
#include "number_text.h"
#include "tabmodel.h"

namespace {

constexpr int kNumberField = 12;  // columns 25-36

const char* row_kind(const lp_model* lp, int row) {
  if (row == 0) return " N  ";
  if (lp->orig_upbo[row] == 0) return " E  ";
  return lp->row_negated[row] ? " G  " : " L  ";
}

// The kinds of loss the file may carry, tallied while it is written.
struct MpsLosses {
  LossTally unfit_names;          // rows, columns and markers
  LossTally rounded_numbers;      // numbers, by their exact text
  LossTally repeated_names;       // rows and columns
  LossTally bounds_only_columns;  // columns
  LossTally crossing_bounds;      // columns
  LossTally left_out_columns;     // columns

  void name(std::string_view n) {
    if (!fits_mps_field(n)) unfit_names.add(n);
  }
  void print(const lp_model* lp) const {
    print_loss_note("names longer than 8 characters or holding a blank shift the fixed MPS fields",
                    unfit_names, "name", "names");
    print_loss_note("names used twice read back as one row or column, the first",
                    repeated_names, "name", "names");
    print_loss_note(
        "numbers longer than the 12 columns of a fixed MPS field are rounded to fit, free MPS "
        "(tabsolve --write-free-mps) keeps every digit",
        rounded_numbers, "number", "numbers");
    if (lp->maximise)
      print_note("MPS holds no sense of optimisation, the maximised objective is written negated");
    print_loss_note("the MPS reader refuses bounds of a column without coefficients",
                    bounds_only_columns, "column", "columns");
    print_loss_note("the MPS reader refuses an upper bound below the lower bound",
                    crossing_bounds, "column", "columns");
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

// A number in its 12-column field, tallied when it had to be rounded.
void field_number(MpsOutput& out, Real value, MpsLosses& losses) {
  bool rounded;
  out.number(value, kNumberField, &rounded);
  if (rounded)
    losses.rounded_numbers.add_labelled([&] {
      char text[kNumberTextSize];
      return std::string(text, exact_number_text(static_cast<double>(value), false, text));
    });
}

// Marks in has_entries[1..columns] the columns that got an element line.
void write_columns(const lp_model* lp, MpsOutput& out, MpsNames& names, MpsLosses& losses,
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
    if (j < lp->columns) prefetch_column_rows(lp, names, j + 1);
    name = names.column(j);
    for (int k : order) {
      const int i = lp->mat[k].row_nr;
      Real value = caller_value(lp, j, k);
      if (value == 0) continue;
      if (i == 0 && lp->maximise) value = -value;
      out.put("    ").field(name).put("  ").put(names.row_field(i)).put("  ");
      field_number(out, value, losses);
      out.end_line();
      has_entries[j] = 1;
    }
    if (has_entries[j]) losses.name(name);
  }
  if (counter % 2 == 1) write_marker(out, counter, "'INTEND'", losses);
}

void write_rhs(const lp_model* lp, MpsOutput& out, MpsNames& names, MpsLosses& losses) {
  out.put("RHS").end_line();
  for (int i = 1; i <= lp->rows; i++) {
    Real value = lp->orig_rh[i];
    if (lp->row_negated[i]) value = -value;
    out.put("    RHS       ").put(names.row_field(i)).put("  ");
    field_number(out, value, losses);
    out.end_line();
  }
}

// The range of every L and G row with a finite upper bound; no section
// when there is none.
void write_ranges(const lp_model* lp, MpsOutput& out, MpsNames& names, MpsLosses& losses) {
  bool header = false;
  for (int i = 1; i <= lp->rows; i++) {
    const Real range = lp->orig_upbo[i];
    if (range == lp->infinite || range == 0) continue;
    if (!header) out.put("RANGES").end_line();
    header = true;
    out.put("    RGS       ").put(names.row_field(i)).put("  ");
    field_number(out, range, losses);
    out.end_line();
  }
}

void write_bounds(const lp_model* lp, MpsOutput& out, MpsNames& names, MpsLosses& losses,
                  const std::vector<char>& has_entries) {
  out.put("BOUNDS").end_line();
  for (int j = 1; j <= lp->columns; j++) {
    const int k = lp->rows + j;
    const bool up = lp->orig_upbo[k] < lp->infinite;
    const bool low = lp->orig_lowbo[k] != 0;
    const bool low_first = up && lp->orig_upbo[k] < 0;
    auto bound_line = [&](const char* type, Real value) {
      out.put(type).field(names.column(j)).put("  ");
      field_number(out, value, losses);
      out.end_line();
    };
    if (low && low_first) bound_line(" LO BND       ", lp->orig_lowbo[k]);
    if (up) bound_line(" UP BND       ", lp->orig_upbo[k]);
    if (low && !low_first) bound_line(" LO BND       ", lp->orig_lowbo[k]);
    if (up && lp->orig_upbo[k] < (low ? lp->orig_lowbo[k] : 0))
      losses.crossing_bounds.add(names.column(j));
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
    MpsNames names(lp);
    RepeatedNames repeated(lp);
    std::vector<char> has_entries(lp->columns + 1);
    out.put("NAME          ").put(lp->model_name).end_line();
    out.put("ROWS").end_line();
    for (int i = 0; i <= lp->rows; i++) {
      out.put(row_kind(lp, i)).put(names.row(i));
      out.end_line();
      losses.name(names.row(i));
      if (repeated.row(i)) losses.repeated_names.add(names.row(i));
    }
    for (int j = 1; j <= lp->columns; j++)
      if (repeated.column(j)) losses.repeated_names.add(names.column(j));
    write_columns(lp, out, names, losses, has_entries);
    write_rhs(lp, out, names, losses);
    write_ranges(lp, out, names, losses);
    write_bounds(lp, out, names, losses, has_entries);
    out.put("ENDATA").end_line();
    return 0;
  });  // the file is handed to the stream before the notes
  losses.print(lp);
}
