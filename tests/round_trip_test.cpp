// The real models through both converters: MPS --tasmire--> L1
// --quorvel--> MPS --tasmire--> L2. The first pass may change a model on
// purpose (single-variable rows become bounds); after it nothing may change
// but what the 12 columns of a fixed MPS number field round: L1 and L2 must
// read as the same model, by name, every number of L2 exactly the one that
// the MPS text of L1's number reads back as. The notes of the first pass
// say which models change (tests/real_models_mps_test.cpp lists them);
// every LP text that does not read back was announced by one, and the MPS
// written from the LP texts that do needs no note but the one on rounded
// numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

lp_model* read_lp_text(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  return read_lp_file(stream, FALSE, "round_trip");
}

std::string kind_of(const lp_model* lp, int row) {
  if (lp->orig_upbo[row] == 0) return "=";
  return lp->row_negated[row] ? ">=" : "<=";
}

std::string printed(Real value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// What a number of the first model becomes in the second: through a fixed
// MPS field, or (from the second pass on) nothing at all.
Real passed_on(Real value, bool through_fixed_field) {
  if (!through_fixed_field) return value;
  return std::strtod(printf_fitted(static_cast<double>(value), 12).c_str(), nullptr);
}

// Every difference between the two models, one line each (empty: same).
// With `through_fixed_field`, each number of b must be the one a's number
// reads back as from its fixed MPS field (a bound that a single-variable
// row gives is a quotient, which the field may round too).
std::string differences(const lp_model* a, const lp_model* b, bool through_fixed_field) {
  auto pass = [&](Real v) { return passed_on(v, through_fixed_field); };
  std::ostringstream out;
  if (a->rows != b->rows) out << "rows " << a->rows << " vs " << b->rows << "\n";
  if (a->columns != b->columns) out << "columns " << a->columns << " vs " << b->columns << "\n";
  if (a->maximise != b->maximise) out << "sense differs\n";
  if (!out.str().empty()) return out.str();

  std::map<std::string, int> rows_of_b;
  for (int i = 0; i <= b->rows; i++) rows_of_b[b->row_names[i]] = i;
  std::vector<int> row_in_b(a->rows + 1, -1);
  for (int i = 0; i <= a->rows; i++) {
    const auto found = rows_of_b.find(a->row_names[i]);
    if (found == rows_of_b.end()) {
      out << "row " << a->row_names[i] << " missing\n";
      continue;
    }
    const int k = row_in_b[i] = found->second;
    if (i > 0 && kind_of(a, i) != kind_of(b, k)) out << "row " << a->row_names[i] << " kind\n";
    if (pass(a->orig_rh[i]) != b->orig_rh[k]) out << "row " << a->row_names[i] << " rhs\n";
  }

  std::map<std::string, int> columns_of_b;
  for (int j = 1; j <= b->columns; j++) columns_of_b[b->col_names[j]] = j;
  for (int j = 1; j <= a->columns; j++) {
    const std::string& name = a->col_names[j];
    const auto found = columns_of_b.find(name);
    if (found == columns_of_b.end()) {
      out << "column " << name << " missing\n";
      continue;
    }
    const int m = found->second;
    const Real low_a = a->orig_lowbo[a->rows + j], low_b = b->orig_lowbo[b->rows + m];
    const Real up_a = a->orig_upbo[a->rows + j], up_b = b->orig_upbo[b->rows + m];
    const bool same_bounds = pass(low_a) == low_b && pass(up_a) == up_b;
    if (!same_bounds)
      out << "column " << name << " bounds " << printed(low_a) << " " << printed(up_a) << " vs "
          << printed(low_b) << " " << printed(up_b) << "\n";
    if (a->must_be_int[a->rows + j] != b->must_be_int[b->rows + m])
      out << "column " << name << " integer mark\n";
    std::map<int, Real> entries_b;
    for (int k = b->col_end[m - 1]; k < b->col_end[m]; k++)
      entries_b[b->mat[k].row_nr] = b->mat[k].value;
    std::map<int, Real> entries_a;
    for (int k = a->col_end[j - 1]; k < a->col_end[j]; k++) {
      const int row = a->mat[k].row_nr;
      if (row_in_b[row] >= 0) entries_a[row_in_b[row]] = pass(a->mat[k].value);
    }
    if (entries_a != entries_b) out << "column " << name << " coefficients\n";
  }
  return out.str();
}

struct ModelFile {
  std::string name;
  std::string path;
};

std::vector<ModelFile> real_models() {
  std::vector<ModelFile> models;
  for (const char* folder : {"netlib", "miplib3"})
    for (const KnownOptimum& m : known_optima(folder)) models.push_back({m.name, m.file});
  return models;
}

// The note lines of a program's standard error.
std::string notes_of(const std::string& err) {
  std::string notes;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("note: ", 0) == 0) notes += line + "\n";
  return notes;
}

std::string last_line(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(RoundTrip, RealModelsReadTheSameAfterTheFirstPass) {
  if (!have_data()) GTEST_SKIP() << "no real models in " << data_dir();
  int compared = 0;
  for (const ModelFile& model : real_models()) {
    SCOPED_TRACE(model.name);
    const RunResult first = run_program_on_file("tasmire", model.path);
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult mps = run_program("quorvel", first.out);
    if (mps.status != 0) {
      // Text the LP grammar cannot take (names that are no name tokens,
      // rows without coefficients) or a negative bound it cannot state.
      ASSERT_EQ(mps.status, 1) << mps.err;
      const std::string notes = notes_of(first.err);
      EXPECT_TRUE(notes.find("note: the LP reader refuses") != std::string::npos ||
                  notes.find("note: names that are no LP names") != std::string::npos)
          << notes;
      std::cout << "  " << model.name << ": LP text does not read back: " << last_line(mps.err)
                << "\n";
      continue;
    }
    const std::string mps_notes = notes_of(mps.err);
    EXPECT_TRUE(mps_notes.empty() || mps_notes.rfind("note: numbers longer than the 12", 0) == 0)
        << mps_notes;
    const RunResult second = run_program("tasmire", mps.out);
    ASSERT_EQ(second.status, 0) << second.err;
    // One pass more: from the second pass on, every number is one that
    // the MPS text states, and nothing changes at all.
    const RunResult mps_again = run_program("quorvel", second.out);
    ASSERT_EQ(mps_again.status, 0) << mps_again.err;
    const RunResult third = run_program("tasmire", mps_again.out);
    ASSERT_EQ(third.status, 0) << third.err;

    lp_model* l1 = read_lp_text(first.out);
    lp_model* l2 = read_lp_text(second.out);
    lp_model* l3 = read_lp_text(third.out);
    EXPECT_EQ(differences(l1, l2, true), "");
    EXPECT_EQ(differences(l2, l3, false), "");
    delete_lp(l1);
    delete_lp(l2);
    delete_lp(l3);
    compared++;
  }
  std::cout << "  " << compared << " models read the same from L1 and L2\n";
  EXPECT_GT(compared, 0);
}

}  // namespace
