// Every shared Netlib and MIPLIB model through the common LP dialect: read
// the MPS file, write common LP, read that back, and compare the records
// place by place. Names the dialect takes come back unchanged (the others
// as sound replacements); every number comes back equal as a double; a
// greater-or-equal row with a range comes back as the less-or-equal row
// with the same limits, as its note says; a range comes back with the same
// two ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "common_lp_scanner.h"
#include "tabmodel.h"
#include "test_support.h"

namespace {

bool dialect_name(const std::string& s) { return is_common_lp_name(s); }

double as_double(Real v) { return static_cast<double>(v); }

// Column j's entries in the caller's sign (a row read back with the other
// kind is stored with the other sign).
Entries user_entries(const lp_model* lp, int j) {
  Entries entries = column_entries(lp, j);
  for (auto& [row, value] : entries)
    if (lp->row_negated[row]) value = -value;
  return entries;
}

// The limits of row i's activity, lower and upper (infinite for none).
std::pair<double, double> row_limits(const lp_model* lp, int i) {
  const Real b = lp->row_negated[i] ? -lp->orig_rh[i] : lp->orig_rh[i];
  const Real r = lp->orig_upbo[i];
  const double inf = as_double(lp->infinite);
  if (lp->row_negated[i]) return {as_double(b), r >= lp->infinite ? inf : as_double(b + r)};
  return {r >= lp->infinite ? -inf : as_double(b - r), as_double(b)};
}

int inexact_widths = 0;  // ranges whose width is not the same double

// Every difference, one line each.
std::string differences(const lp_model* a, const lp_model* b) {
  std::ostringstream out;
  if (a->rows != b->rows || a->columns != b->columns || a->maximise != b->maximise)
    return "sizes or sense differ\n";
  if (a->model_name != b->model_name && dialect_name(a->model_name)) out << "model name\n";
  std::map<std::string, int> seen;
  for (int i = 0; i <= a->rows; i++) {
    const std::string& name = a->row_names[i];
    const bool kept = dialect_name(name) && seen[name]++ == 0;
    if (kept && name != b->row_names[i]) out << "row " << i << " name " << b->row_names[i] << "\n";
    if (!dialect_name(b->row_names[i])) out << "row " << i << " replacement\n";
    if (i == 0) continue;
    const bool ge_ranged = a->row_negated[i] && a->orig_upbo[i] < a->infinite;
    if (ge_ranged) {
      if (row_limits(a, i) != row_limits(b, i)) out << "row " << name << " limits\n";
      continue;
    }
    if (a->row_negated[i] != b->row_negated[i]) out << "row " << name << " kind\n";
    if (as_double(a->orig_rh[i]) != as_double(b->orig_rh[i])) out << "row " << name << " rhs\n";
    // The text states a range by its two ends, and the reader takes the
    // width as their difference: the ends come back equal as doubles, the
    // width to within the rounding of that difference.
    if (row_limits(a, i) != row_limits(b, i)) out << "row " << name << " limits\n";
    if (as_double(a->orig_upbo[i]) != as_double(b->orig_upbo[i])) inexact_widths++;
  }
  seen.clear();
  for (int j = 1; j <= a->columns; j++) {
    const std::string& name = a->col_names[j];
    const bool kept = dialect_name(name) && seen[name]++ == 0;
    if (kept && name != b->col_names[j])
      out << "column " << j << " name " << b->col_names[j] << "\n";
    const int ka = a->rows + j, kb = b->rows + j;
    if (as_double(a->orig_lowbo[ka]) != as_double(b->orig_lowbo[kb]) ||
        as_double(a->orig_upbo[ka]) != as_double(b->orig_upbo[kb]))
      out << "column " << name << " bounds\n";
    if (a->must_be_int[ka] != b->must_be_int[kb]) out << "column " << name << " integer mark\n";
    if (user_entries(a, j) != user_entries(b, j)) out << "column " << name << " coefficients\n";
  }
  return out.str();
}

TEST(CommonLpRoundTrip, EverySharedModelReadsBackTheSame) {
  if (!have_data()) GTEST_SKIP() << "no real models in " << data_dir();
  int compared = 0;
  for (const char* folder : {"netlib", "miplib3"})
    for (const KnownOptimum& m : known_optima(folder)) {
      SCOPED_TRACE(m.name);
      FILE* in = std::fopen(m.file.c_str(), "r");
      ASSERT_NE(in, nullptr);
      testing::internal::CaptureStderr();
      lp_model* original = read_mps(in, FALSE);
      std::fclose(in);
      FILE* text_file = std::tmpfile();
      write_common_lp(original, text_file);
      const std::string notes = testing::internal::GetCapturedStderr();
      std::rewind(text_file);
      std::string text;
      char buffer[1 << 16];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, text_file)) != 0;)
        text.append(buffer, got);
      std::fclose(text_file);
      testing::internal::CaptureStderr();
      lp_model* again = read_common_lp_text(text);
      const std::string reader_err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(reader_err, "");
      EXPECT_EQ(differences(original, again), "");
      if (!notes.empty()) std::cout << "  " << m.name << ": " << notes;
      delete_lp(original);
      delete_lp(again);
      compared++;
    }
  std::cout << "  " << compared << " models read back the same; " << inexact_widths
            << " range widths differ in their last bits\n";
  EXPECT_EQ(compared, 68);
}

}  // namespace
