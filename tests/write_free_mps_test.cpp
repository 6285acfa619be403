// The free-format MPS writer: its layout, the record it reads back to
// through read_free_mps (everything a file can hold, exactly), and the notes
// on what even it cannot carry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

struct Written {
  std::string text;
  std::string notes;
};

Written free_mps_of(lp_model* lp) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  testing::internal::CaptureStderr();
  write_free_mps(lp, stream);
  std::fclose(stream);
  Written w{std::string(buffer, size), testing::internal::GetCapturedStderr()};
  std::free(buffer);
  return w;
}

lp_model* read_back(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  std::rewind(stream);
  testing::internal::CaptureStderr();
  lp_model* lp = read_free_mps(stream, FALSE);
  testing::internal::GetCapturedStderr();
  std::fclose(stream);
  return lp;
}

// Every field a file can carry, exactly; empty when the records agree.
std::string differences(const lp_model* a, const lp_model* b) {
  std::ostringstream out;
  if (a->rows != b->rows || a->columns != b->columns) return "sizes";
  if (a->model_name != b->model_name) out << "name ";
  if (a->maximise != b->maximise) out << "sense ";
  for (int i = 0; i <= a->rows; i++) {
    if (a->has_names && a->row_names[i] != b->row_names[i]) out << "row name " << i << " ";
    if (a->row_negated[i] != b->row_negated[i]) out << "sign " << i << " ";
    if (i > 0 && (a->orig_rh[i] != b->orig_rh[i] || a->orig_upbo[i] != b->orig_upbo[i]))
      out << "row " << i << " ";
  }
  for (int j = 1; j <= a->columns; j++) {
    const int k = a->rows + j;
    if (a->has_names && a->col_names[j] != b->col_names[j]) out << "column name " << j << " ";
    if (a->orig_lowbo[k] != b->orig_lowbo[k] || a->orig_upbo[k] != b->orig_upbo[k] ||
        a->must_be_int[k] != b->must_be_int[k])
      out << "column " << j << " ";
    for (int i = 0; i <= a->rows; i++)
      if (mat_elm(const_cast<lp_model*>(a), i, j) != mat_elm(const_cast<lp_model*>(b), i, j))
        out << "entry " << i << "," << j << " ";
  }
  return out.str();
}

void add_row(lp_model* lp, std::vector<Real> row, short kind, Real rh) {
  row.insert(row.begin(), 0);
  add_constraint(lp, row.data(), kind, rh);
}

// A model that uses everything the record holds: long names, every row
// kind, ranges (0 on a G row too), negative and fractional bounds, integer
// runs, an empty column, long numbers, a maximised objective.
lp_model* rich_model() {
  lp_model* lp = make_lp(0, 5);
  Real objective[] = {0, 1.0 / 3, -2, 0, 1e-7, 0.30000000000000004};
  set_obj_fn(lp, objective);
  add_row(lp, {1, 1, 0, 0, 2}, ROW_LE, 4);
  add_row(lp, {1, -1, 0, 1, 0}, ROW_GE, 1.0 / 7);
  add_row(lp, {0, 1, 0, 1, 1}, ROW_EQ, -2);
  add_row(lp, {3, 0, 0, 0, 1}, ROW_GE, 6);
  add_row(lp, {0, 0, 0, 1, 1}, ROW_LE, 0);
  lp->orig_upbo[1] = 2.5;  // 1.5 <= row 1 <= 4
  lp->orig_upbo[2] = 10;   // 1/7 <= row 2 <= 1/7 + 10
  lp->orig_upbo[4] = 0;    // a G row with range 0 stays a G row
  set_row_name(lp, 0, "profit_of_the_whole_plan");
  set_row_name(lp, 1, "r1");
  set_col_name(lp, 1, "a_very_long_column_name");
  set_lowbo(lp, 1, -3.25);
  set_upbo(lp, 1, 123456.78901234567);
  set_lowbo(lp, 2, -5);
  set_upbo(lp, 2, -1);  // both bounds below 0
  set_int(lp, 2, TRUE);
  set_int(lp, 3, TRUE);  // an empty integer column
  set_upbo(lp, 3, 9);
  set_maxim(lp);
  lp->model_name = "rich";
  return lp;
}

TEST(WriteFreeMps, TheRecordReadsBackAsItIs) {
  lp_model* lp = rich_model();
  const Written w = free_mps_of(lp);
  EXPECT_EQ(w.notes, "");
  lp_model* back = read_back(w.text);
  EXPECT_EQ(differences(lp, back), "") << w.text;
  // Written again, the file is the same.
  EXPECT_EQ(free_mps_of(back).text, w.text);
  delete_lp(back);
  delete_lp(lp);
}

TEST(WriteFreeMps, LayoutOfSenseRangesMarkersAndBounds) {
  lp_model* lp = rich_model();
  const std::string text = free_mps_of(lp).text;
  for (const char* line : {"NAME          rich\nOBJSENSE\n    MAX\nROWS\n",
                           " N  profit_of_the_whole_plan\n L  r1\n G  r_2\n E  r_3\n G  r_4\n",
                           "    a_very_long_column_name  profit_of_the_whole_plan  "
                           "0.3333333333333333\n",
                           "    MARK0000  'MARKER'  'INTORG'\n",
                           "    var_3     profit_of_the_whole_plan  0\n",
                           "RANGES\n    RGS       r1        2.5\n    RGS       r_2       10\n"
                           "    RGS       r_4       0\nBOUNDS\n",
                           " LO BND       var_2     -5\n UP BND       var_2     -1\n",
                           " UP BND       a_very_long_column_name  123456.78901234567\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  delete_lp(lp);
}

// Unnamed and scaled models: the default names, and the values as unscale
// would leave them.
TEST(WriteFreeMps, UnnamedAndScaledModels) {
  lp_model* lp = make_lp(0, 2);
  Real objective[] = {0, 3, 200};
  set_obj_fn(lp, objective);
  add_row(lp, {0.001, 40}, ROW_GE, 2);
  add_row(lp, {500, 0.5}, ROW_LE, 1000);
  lp->orig_upbo[2] = 300;  // a range, in the row's units as its right-hand side
  set_upbo(lp, 1, 8);
  lp_model* plain = copy_lp(lp);
  auto_scale(lp);
  ASSERT_TRUE(lp->scaling_active);
  const std::string text = free_mps_of(lp).text;
  EXPECT_NE(text.find(" N  r_0\n G  r_1\n L  r_2\n"), std::string::npos) << text;
  lp_model* back = read_back(text);
  const std::string plain_text = free_mps_of(plain).text;
  EXPECT_EQ(free_mps_of(back).text, plain_text);
  delete_lp(back);
  delete_lp(plain);
  delete_lp(lp);
}

TEST(WriteFreeMps, NotesOnWhatItCannotCarry) {
  lp_model* lp = make_lp(0, 3);
  add_row(lp, {1, 1, 1}, ROW_LE, 4);
  add_row(lp, {1, -1, 0}, ROW_LE, 1);
  set_row_name(lp, 1, "twice");
  set_row_name(lp, 2, "twice");
  set_col_name(lp, 1, "with blank");
  set_col_name(lp, 2, "$dollar");
  lp->orig_upbo[2] = -2;  // a range as read, sign included
  set_upbo(lp, 3, 1e30);
  Real lag[] = {0, 1, 1, 1};
  add_lag_con(lp, lag, ROW_LE, 3);
  EXPECT_EQ(free_mps_of(lp).notes,
            "note: names that are empty, hold white space or begin with '$' do not read back "
            "from free MPS: 2 names (first: with blank)\n"
            "note: the free MPS reader refuses a name used twice: 1 name (first: twice)\n"
            "note: free MPS ranges read back as their size, the sign is lost: 1 row (first: "
            "twice)\n"
            "note: bounds and ranges of 1e24 or more read back from free MPS as infinite: 1 item "
            "(first: var_3)\n"
            "note: Lagrangean constraints are held in no file format: 1 left out\n");
  delete_lp(lp);
}

}  // namespace
