// The free-format MPS writer: the record as it is, in the MPS dialect that
// read_free_mps reads, so that reading the file back gives the same record.
//
// - NAME, OBJSENSE (MAX, only for a maximised model), ROWS, COLUMNS with
//   integer columns between markers, RHS, RANGES, BOUNDS and ENDATA; fields
//   are separated by blanks, names padded to eight characters where they
//   are shorter, and may be as long as the record holds them.
// - Coefficients appear as the caller gave them, the objective in its own
//   sense (OBJSENSE carries the sense). A scaled model is written as
//   unscale would leave it.
// - A row stored negated is a G row, otherwise a row whose upper bound is
//   0 an E row and any other an L row; every finite upper bound of an L or
//   G row (0 too, on a G row) is written as its range, which the reader
//   takes as the range of the stored form.
// - Only nonzero right-hand sides are written. A column without any
//   coefficient gets one element line with the value 0, which makes it a
//   column and stores nothing.
// - Bounds: LO before UP, so that a negative upper bound meets the lower
//   bound already set. Columns that the fixed reader split (FR, MI) are two
//   columns of the record and are written as two columns.
// - Numbers have the fewest digits, six or more, that read back to the
//   value as a double.
//
// What even this format cannot carry is told in notes on standard error:
// names the reader cannot take (empty, holding white space, starting with
// '$', which opens a comment, a row named 'MARKER'), names used twice,
// negative ranges (read back as their size), bounds and ranges of 1e24 or
// more (read back as infinite) and Lagrangean constraints (in no format).
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "mps_output.h"
#include "notes.h"
#include "tabmodel.h"

namespace {

constexpr Real kReaderInfinity = 1e24;  // the free reader's infinite bound

// The kinds of loss the file may carry, tallied while it is written.
struct FreeMpsLosses {
  LossTally unreadable_names;  // rows, columns and the model
  LossTally repeated_names;    // rows and columns
  LossTally negative_ranges;   // rows
  LossTally infinite_values;   // rows and columns

  void name(std::string_view n, bool row) {
    if (n.empty() || has_white_space(n) || n[0] == '$' || (row && n == "'MARKER'"))
      unreadable_names.add(n.empty() ? "(empty)" : n);
  }
  void value(Real v, std::string_view owner) {
    if (std::fabs(v) >= kReaderInfinity) infinite_values.add(owner);
  }
  void print(const lp_model* lp) const {
    print_loss_note("names that are empty, hold white space or begin with '$' do not read back "
                    "from free MPS",
                    unreadable_names, "name", "names");
    print_loss_note("the free MPS reader refuses a name used twice", repeated_names, "name",
                    "names");
    print_loss_note("free MPS ranges read back as their size, the sign is lost", negative_ranges,
                    "row", "rows");
    print_loss_note("bounds and ranges of 1e24 or more read back from free MPS as infinite",
                    infinite_values, "item", "items");
    if (lp->lag_count > 0)
      print_note("Lagrangean constraints are held in no file format: " +
                 std::to_string(lp->lag_count) + " left out");
  }
};

class FreeMpsWriter {
 public:
  FreeMpsWriter(lp_model* lp, FILE* output)
      : lp_(lp), out_(output), names_(lp), repeated_(lp) {}
  void write();
  const FreeMpsLosses& losses() const { return losses_; }

 private:
  void rows();
  void columns();
  void marker(int& counter, const char* keyword);
  void rhs();
  void ranges();
  void bounds();
  // Whether the row's upper bound is written as its range.
  bool has_range(int i) const;

  lp_model* lp_;
  MpsOutput out_;
  MpsNames names_;
  RepeatedNames repeated_;
  FreeMpsLosses losses_;
};

const char* row_kind(const lp_model* lp, int i) {
  if (i == 0) return " N  ";
  if (lp->row_negated[i]) return " G  ";
  return lp->orig_upbo[i] == 0 ? " E  " : " L  ";
}

bool FreeMpsWriter::has_range(int i) const {
  const Real upper = lp_->orig_upbo[i];
  if (upper == lp_->infinite) return false;
  return lp_->row_negated[i] || upper != 0;
}

void FreeMpsWriter::rows() {
  out_.put("ROWS").end_line();
  for (int i = 0; i <= lp_->rows; i++) {
    out_.put(row_kind(lp_, i)).put(names_.row(i)).end_line();
    losses_.name(names_.row(i), true);
    if (repeated_.row(i)) losses_.repeated_names.add(names_.row(i));
  }
}

void FreeMpsWriter::marker(int& counter, const char* keyword) {
  char mark[32];  // room for every int
  const int length = std::snprintf(mark, sizeof mark, "MARK%04d", counter++);
  out_.put("    ").field(std::string_view(mark, length)).put("  'MARKER'  ").put(keyword);
  out_.end_line();
}

void FreeMpsWriter::columns() {
  out_.put("COLUMNS").end_line();
  int counter = 0;
  std::vector<int> order;
  for (int j = 1; j <= lp_->columns; j++) {
    const bool is_int = lp_->must_be_int[lp_->rows + j] != 0;
    if (is_int && counter % 2 == 0) marker(counter, "'INTORG'");
    if (!is_int && counter % 2 == 1) marker(counter, "'INTEND'");
    allocate_or_die([&] {
      entries_in_row_order(lp_, j, order);
      return 0;
    });
    if (j < lp_->columns) prefetch_column_rows(lp_, names_, j + 1);
    const std::string name(names_.column(j));
    losses_.name(name, false);
    if (repeated_.column(j)) losses_.repeated_names.add(name);
    bool written = false;
    for (int k : order) {
      const Real value = caller_value(lp_, j, k);
      if (value == 0) continue;
      out_.put("    ").field(name).put("  ").put(names_.row_field(lp_->mat[k].row_nr)).put("  ");
      out_.number(value).end_line();
      written = true;
    }
    if (!written) out_.put("    ").field(name).put("  ").put(names_.row_field(0)).put("  0").end_line();
  }
  if (counter % 2 == 1) marker(counter, "'INTEND'");
}

void FreeMpsWriter::rhs() {
  out_.put("RHS").end_line();
  for (int i = 1; i <= lp_->rows; i++) {
    Real value = lp_->orig_rh[i];
    if (lp_->row_negated[i]) value = -value;
    if (lp_->scaling_active) value /= lp_->scale[i];
    if (value == 0) continue;
    out_.put("    RHS       ").put(names_.row_field(i)).put("  ").number(value).end_line();
  }
}

void FreeMpsWriter::ranges() {
  bool header = false;
  for (int i = 1; i <= lp_->rows; i++) {
    if (!has_range(i)) continue;
    if (!header) out_.put("RANGES").end_line();
    header = true;
    Real range = lp_->orig_upbo[i];
    if (lp_->scaling_active) range /= lp_->scale[i];
    out_.put("    RGS       ").put(names_.row_field(i)).put("  ").number(range).end_line();
    if (range < 0) losses_.negative_ranges.add(names_.row(i));
    losses_.value(range, names_.row(i));
  }
}

void FreeMpsWriter::bounds() {
  out_.put("BOUNDS").end_line();
  for (int j = 1; j <= lp_->columns; j++) {
    const int k = lp_->rows + j;
    const Real factor = lp_->scaling_active ? lp_->scale[k] : 1;
    const Real lower = lp_->orig_lowbo[k];
    const Real upper = lp_->orig_upbo[k];
    if (lower != 0) {
      out_.put(" LO BND       ").field(names_.column(j)).put("  ").number(lower * factor);
      out_.end_line();
      losses_.value(lower * factor, names_.column(j));
    }
    if (upper != lp_->infinite) {
      out_.put(" UP BND       ").field(names_.column(j)).put("  ").number(upper * factor);
      out_.end_line();
      losses_.value(upper * factor, names_.column(j));
    }
  }
}

void FreeMpsWriter::write() {
  out_.put("NAME");
  if (!lp_->model_name.empty()) out_.put("          ").put(lp_->model_name);
  out_.end_line();
  if (has_white_space(lp_->model_name)) losses_.unreadable_names.add(lp_->model_name);
  if (lp_->maximise) out_.put("OBJSENSE").end_line().put("    MAX").end_line();
  rows();
  columns();
  rhs();
  ranges();
  bounds();
  out_.put("ENDATA").end_line();
}

}  // namespace

void write_free_mps(lp_model* lp, FILE* output) {
  FreeMpsLosses losses;
  allocate_or_die([&] {
    FreeMpsWriter writer(lp, output);
    writer.write();
    losses = writer.losses();
    return 0;
  });  // the file is handed to the stream before the notes
  losses.print(lp);
}
