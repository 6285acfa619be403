// Every public Netlib and MIPLIB model, read in process and written by each
// writer, must read back as the model it was:
// - write_MPS + read_mps, where every name fits its 8-character field: the
//   same rows, kinds, ranges, columns, bounds, integer marks and numbers,
//   each number equal as a double to what its 12-column field reads back
//   as (the number itself whenever it fits);
// - write_free_mps + read_free_mps: the same record, every number exactly,
//   for every model, also maximised;
// - write_LP + read_lp_file: the same numbers by name, except what the
//   writer's notes announce (negative lower bounds, ranges, rows with one
//   variable, text the reader refuses).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

struct Ended {
  int status;
};

// Runs a reader; an input error that would end the process fails the test.
template <class Read>
lp_model* read_or_fail(Read read) {
  const exit_hook previous = set_exit_hook([](int status) { throw Ended{status}; });
  lp_model* lp = nullptr;
  try {
    lp = read();
  } catch (const Ended& e) {
    ADD_FAILURE() << "the reader ended the process with status " << e.status;
  }
  set_exit_hook(previous);
  return lp;
}

// Writes with `write`, returns the notes and leaves the text in `stream`,
// rewound.
template <class Write>
std::string write_to(FILE* stream, Write write) {
  testing::internal::CaptureStderr();
  write(stream);
  std::fflush(stream);
  std::rewind(stream);
  return testing::internal::GetCapturedStderr();
}

lp_model* read_model(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return nullptr;
  testing::internal::CaptureStderr();  // the reader's notices on FR and MI
  lp_model* lp = read_or_fail([&] { return read_mps(in, FALSE); });
  testing::internal::GetCapturedStderr();
  std::fclose(in);
  return lp;
}

// A row as the caller states it: kind, right-hand side and range.
char kind_of(const lp_model* lp, int i) {
  if (lp->orig_upbo[i] == 0) return 'E';
  return lp->row_negated[i] ? 'G' : 'L';
}
Real caller_rh(const lp_model* lp, int i) {
  return lp->row_negated[i] ? -lp->orig_rh[i] : lp->orig_rh[i];
}

// Column j's nonzero entries in the caller's sign, by row.
std::map<int, Real> caller_column(const lp_model* lp, int j) {
  std::map<int, Real> entries;
  for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
    const int i = lp->mat[k].row_nr;
    const Real v = lp->row_negated[i] ? -lp->mat[k].value : lp->mat[k].value;
    if (v != 0) entries[i] = v;
  }
  return entries;
}

bool names_are_unique(const lp_model* lp) {
  std::set<std::string> rows(lp->row_names.begin(), lp->row_names.begin() + lp->rows + 1);
  std::set<std::string> columns(lp->col_names.begin() + 1, lp->col_names.begin() + lp->columns + 1);
  return rows.size() == static_cast<std::size_t>(lp->rows + 1) &&
         columns.size() == static_cast<std::size_t>(lp->columns);
}

// Every name fits its 8-character field, and no two rows, or two columns,
// share one (a reader finds the first).
bool names_fit_fixed_fields(const lp_model* lp) {
  auto fits = [](const std::string& name) {
    return name.size() <= 8 && name.find_first_of(" \t") == std::string::npos;
  };
  if (!names_are_unique(lp)) return false;
  for (int i = 0; i <= lp->rows; i++)
    if (!fits(lp->row_names[i])) return false;
  for (int j = 1; j <= lp->columns; j++)
    if (!fits(lp->col_names[j])) return false;
  return true;
}

bool has(const std::string& notes, const char* text) {
  return notes.find(text) != std::string::npos;
}

// --- Fixed MPS --------------------------------------------------------------

// What a number becomes through its 12-column field.
Real through_field(Real v) {
  return std::strtod(printf_fitted(static_cast<double>(v), 12).c_str(), nullptr);
}

std::string fixed_differences(const lp_model* a, const lp_model* b, long* rounded) {
  std::ostringstream out;
  if (a->rows != b->rows || a->columns != b->columns) {
    out << "sizes " << a->rows << "x" << a->columns << " vs " << b->rows << "x" << b->columns;
    return out.str();
  }
  auto same = [&](Real x, Real y) {
    const Real expected = through_field(x);
    if (expected != static_cast<Real>(static_cast<double>(x))) ++*rounded;
    return expected == y;
  };
  for (int i = 0; i <= a->rows; i++) {
    if (a->row_names[i] != b->row_names[i]) out << "row " << i << " name\n";
    if (i == 0) continue;
    if (kind_of(a, i) != kind_of(b, i)) out << "row " << a->row_names[i] << " kind\n";
    if (!same(caller_rh(a, i), caller_rh(b, i))) out << "row " << a->row_names[i] << " rhs\n";
    const bool ranged = a->orig_upbo[i] != a->infinite && a->orig_upbo[i] != 0;
    if (ranged && !same(a->orig_upbo[i], b->orig_upbo[i]))
      out << "row " << a->row_names[i] << " range\n";
  }
  for (int j = 1; j <= a->columns; j++) {
    const int ka = a->rows + j;
    if (a->col_names[j] != b->col_names[j]) out << "column " << j << " name\n";
    if (a->must_be_int[ka] != b->must_be_int[ka]) out << "column " << j << " integer mark\n";
    if (!same(a->orig_lowbo[ka], b->orig_lowbo[ka])) out << "column " << j << " lower\n";
    const bool upper = a->orig_upbo[ka] < a->infinite;
    if (upper ? !same(a->orig_upbo[ka], b->orig_upbo[ka]) : b->orig_upbo[ka] != b->infinite)
      out << "column " << j << " upper\n";
    const std::map<int, Real> ea = caller_column(a, j), eb = caller_column(b, j);
    if (ea.size() != eb.size()) {
      out << "column " << j << " entries\n";
      continue;
    }
    for (const auto& [row, value] : ea)
      if (!eb.count(row) || !same(value, eb.at(row))) out << "column " << j << " row " << row << "\n";
  }
  return out.str();
}

// Models the fixed writer announces it cannot round-trip: a column without
// coefficients (the reader knows a column by its element lines).
bool fixed_file_reads_back(const lp_model* lp) {
  for (int j = 1; j <= lp->columns; j++)
    if (caller_column(lp, j).empty()) return false;
  return true;
}

// --- Free MPS ---------------------------------------------------------------

// Every field of the record that a file can carry, compared exactly.
std::string record_differences(const lp_model* a, const lp_model* b) {
  std::ostringstream out;
  if (a->rows != b->rows || a->columns != b->columns) {
    out << "sizes " << a->rows << "x" << a->columns << " vs " << b->rows << "x" << b->columns;
    return out.str();
  }
  if (a->model_name != b->model_name) out << "model name\n";
  if (a->maximise != b->maximise) out << "sense\n";
  for (int i = 0; i <= a->rows; i++) {
    if (a->row_names[i] != b->row_names[i]) out << "row " << i << " name\n";
    if (a->row_negated[i] != b->row_negated[i]) out << "row " << i << " sign\n";
    if (i == 0) continue;
    if (a->orig_rh[i] != b->orig_rh[i]) out << "row " << i << " rhs\n";
    if (a->orig_upbo[i] != b->orig_upbo[i]) out << "row " << i << " range\n";
    if (a->orig_lowbo[i] != b->orig_lowbo[i]) out << "row " << i << " lower\n";
  }
  for (int j = 1; j <= a->columns; j++) {
    const int k = a->rows + j;
    if (a->col_names[j] != b->col_names[j]) out << "column " << j << " name\n";
    if (a->must_be_int[k] != b->must_be_int[k]) out << "column " << j << " integer mark\n";
    if (a->orig_lowbo[k] != b->orig_lowbo[k] || a->orig_upbo[k] != b->orig_upbo[k])
      out << "column " << j << " bounds\n";
    std::map<int, Real> ea, eb;
    for (int p = a->col_end[j - 1]; p < a->col_end[j]; p++) ea[a->mat[p].row_nr] = a->mat[p].value;
    for (int p = b->col_end[j - 1]; p < b->col_end[j]; p++) eb[b->mat[p].row_nr] = b->mat[p].value;
    if (ea != eb) out << "column " << j << " entries\n";
  }
  return out.str();
}

// --- LP text ----------------------------------------------------------------


// By name: every row with two or more variables, every column's bounds
// (lower bounds below 0 read back as 0; columns of single-variable rows
// get their bounds from those rows) and integer marks, every coefficient.
std::string lp_differences(const lp_model* a, const lp_model* b) {
  std::ostringstream out;
  std::map<std::string, int> rows_of_b, columns_of_b;
  for (int i = 0; i <= b->rows; i++) rows_of_b[b->row_names[i]] = i;
  for (int j = 1; j <= b->columns; j++) columns_of_b[b->col_names[j]] = j;
  std::vector<std::map<int, Real>> rows_a(a->rows + 1);
  for (int j = 1; j <= a->columns; j++)
    for (const auto& [i, v] : caller_column(a, j)) rows_a[i][j] = v;
  std::vector<char> bound_by_row(a->columns + 1);
  for (int i = 1; i <= a->rows; i++)
    if (rows_a[i].size() == 1) bound_by_row[rows_a[i].begin()->first] = 1;
  for (int i = 0; i <= a->rows; i++) {
    if (i > 0 && rows_a[i].size() < 2) continue;  // a bound now
    const auto found = i == 0 ? rows_of_b.find(b->row_names[0]) : rows_of_b.find(a->row_names[i]);
    if (found == rows_of_b.end()) {
      out << "row " << a->row_names[i] << " missing\n";
      continue;
    }
    const int r = found->second;
    if (i > 0 && kind_of(a, i) != kind_of(b, r)) out << "row " << a->row_names[i] << " kind\n";
    if (i > 0 && caller_rh(a, i) != caller_rh(b, r)) out << "row " << a->row_names[i] << " rhs\n";
    std::map<int, Real> row_b;
    for (int j = 1; j <= b->columns; j++) {
      const Real v = mat_elm(const_cast<lp_model*>(b), r, j);
      if (v != 0) row_b[j] = v;
    }
    if (row_b.size() != rows_a[i].size()) out << "row " << a->row_names[i] << " terms\n";
    for (const auto& [j, v] : rows_a[i]) {
      const auto column = columns_of_b.find(a->col_names[j]);
      if (column == columns_of_b.end() || !row_b.count(column->second) ||
          row_b.at(column->second) != v)
        out << "row " << a->row_names[i] << " column " << a->col_names[j] << "\n";
    }
  }
  for (int j = 1; j <= a->columns; j++) {
    const auto column = columns_of_b.find(a->col_names[j]);
    if (column == columns_of_b.end()) continue;  // in no row and without bounds: left out
    const int ka = a->rows + j, kb = b->rows + column->second;
    if (a->must_be_int[ka] != b->must_be_int[kb]) out << "column " << a->col_names[j] << " int\n";
    if (bound_by_row[j]) continue;
    const Real lower = a->orig_lowbo[ka] < 0 ? 0 : a->orig_lowbo[ka];
    if (lower != b->orig_lowbo[kb] || a->orig_upbo[ka] != b->orig_upbo[kb])
      out << "column " << a->col_names[j] << " bounds\n";
  }
  return out.str();
}

std::vector<KnownOptimum> real_models() {
  std::vector<KnownOptimum> models;
  for (const char* folder : {"netlib", "miplib3"})
    for (const KnownOptimum& m : known_optima(folder)) models.push_back(m);
  return models;
}

TEST(FileRoundTrip, FixedMpsKeepsEveryModelWhoseNamesFit) {
  if (!have_data()) GTEST_SKIP() << "no real models in " << data_dir();
  int compared = 0;
  long rounded = 0;
  for (const KnownOptimum& m : real_models()) {
    SCOPED_TRACE(m.name);
    lp_model* a = read_model(m.file);
    ASSERT_NE(a, nullptr);
    if (!names_fit_fixed_fields(a) || !fixed_file_reads_back(a)) {
      delete_lp(a);
      continue;
    }
    FILE* file = std::tmpfile();
    const std::string notes = write_to(file, [&](FILE* out) { write_MPS(a, out); });
    lp_model* b = read_or_fail([&] { return read_mps(file, FALSE); });
    std::fclose(file);
    ASSERT_NE(b, nullptr);
    long model_rounded = 0;
    EXPECT_EQ(fixed_differences(a, b, &model_rounded), "");
    // A note counts the rounded numbers exactly when there are some.
    EXPECT_EQ(has(notes, "are rounded to fit"), model_rounded > 0) << notes;
    rounded += model_rounded;
    delete_lp(a);
    delete_lp(b);
    compared++;
  }
  std::cout << "  " << compared << " models read back from fixed MPS, " << rounded
            << " numbers rounded to their field\n";
  EXPECT_GT(compared, 40);
}

// A model whose names the fixed reader made ambiguous (it keeps only the
// first word of a field, and "A 1" and "A 2" are both A) is announced by a
// note and not read back: the free reader refuses a name used twice.
TEST(FileRoundTrip, FreeMpsKeepsEveryRecord) {
  if (!have_data()) GTEST_SKIP() << "no real models in " << data_dir();
  int compared = 0, announced = 0;
  for (const KnownOptimum& m : real_models()) {
    SCOPED_TRACE(m.name);
    lp_model* a = read_model(m.file);
    ASSERT_NE(a, nullptr);
    if (compared % 2 == 1) set_maxim(a);  // the sense travels too
    FILE* file = std::tmpfile();
    const std::string notes = write_to(file, [&](FILE* out) { write_free_mps(a, out); });
    if (!names_are_unique(a)) {
      EXPECT_TRUE(has(notes, "the free MPS reader refuses a name used twice")) << notes;
      std::fclose(file);
      delete_lp(a);
      announced++;
      continue;
    }
    EXPECT_EQ(notes, "");
    lp_model* b = read_or_fail([&] { return read_free_mps(file, FALSE); });
    std::fclose(file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(record_differences(a, b), "");
    delete_lp(a);
    delete_lp(b);
    compared++;
  }
  std::cout << "  " << compared << " records read back from free MPS, " << announced
            << " announced as holding a name twice\n";
  EXPECT_GT(compared, 60);
}

TEST(FileRoundTrip, LpTextKeepsEveryNumberTheNotesDoNotExcept) {
  if (!have_data()) GTEST_SKIP() << "no real models in " << data_dir();
  int compared = 0, refused = 0;
  for (const KnownOptimum& m : real_models()) {
    SCOPED_TRACE(m.name);
    lp_model* a = read_model(m.file);
    ASSERT_NE(a, nullptr);
    FILE* file = std::tmpfile();
    const std::string notes = write_to(file, [&](FILE* out) { write_LP(a, out); });
    if (has(notes, "refuses") || has(notes, "do not read back")) {
      std::fclose(file);  // announced: the reader would stop at it
      delete_lp(a);
      refused++;
      continue;
    }
    testing::internal::CaptureStderr();  // the reader's warnings on bounds
    lp_model* b = read_or_fail([&] { return read_lp_file(file, FALSE, "back"); });  // closes it
    testing::internal::GetCapturedStderr();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(lp_differences(a, b), "");
    delete_lp(a);
    delete_lp(b);
    compared++;
  }
  std::cout << "  " << compared << " models read back from LP text, " << refused
            << " announced as not reading back\n";
  EXPECT_GT(compared, 0);
}

}  // namespace
