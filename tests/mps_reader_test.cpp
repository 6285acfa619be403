// The MPS reader: field windows and item counts, line pieces, the record it
// builds (compared with a plain reader that scans names and collects dense
// columns, the way the format's rules are written), trace output, and
// hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mps_lines.h"
#include "tabmodel.h"
#include "test_support.h"

using ::testing::ExitedWithCode;

namespace {

FILE* text_stream(const std::string& text) {
  // fmemopen cannot open an empty buffer for reading on every libc.
  FILE* f = std::tmpfile();
  // The size is given explicitly, so NUL bytes inside the text reach the file too.
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// read_mps leaves the stream open, so it is closed here. The caller has to delete the model.
lp_model* read_text(const std::string& text, short verbose = FALSE) {
  FILE* f = text_stream(text);
  lp_model* lp = read_mps(f, verbose);
  std::fclose(f);
  return lp;
}

// Lays the values out in the fixed columns of the format: names from columns 5, 15 and 40, numbers
// right-aligned to end at columns 36 and 61. Without row2 the line has 37 characters with its line
// end and counts as 4 items; with it there are 62 characters and 6 items.
std::string element(const std::string& col, const std::string& row, const std::string& value,
                    const std::string& row2 = "", const std::string& value2 = "") {
  char line[128];
  if (row2.empty())
    std::snprintf(line, sizeof line, "    %-8s  %-8s  %12s\n", col.c_str(), row.c_str(),
                  value.c_str());
  else
    std::snprintf(line, sizeof line, "    %-8s  %-8s  %12s   %-8s  %12s\n", col.c_str(),
                  row.c_str(), value.c_str(), row2.c_str(), value2.c_str());
  return line;
}

// --- Fields ----------------------------------------------------------------

TEST(ScanLine, ItemCountFollowsTheLengthAlone) {
  // An item counts as soon as the line, its end included, reaches the first column of that item's
  // window. The windows begin at columns 5, 15, 25, 40 and 50, so 14 characters make 2 items and
  // 15 make 3.
  struct Case {
    int length;  // line end included
    int items;
  };
  const Case cases[] = {{1, 1},  {4, 1},  {5, 2},  {14, 2}, {15, 3}, {24, 3}, {25, 4},
                        {39, 4}, {40, 5}, {49, 5}, {50, 6}, {64, 6}, {200, 6}};
  for (const Case& c : cases) {
    // The line is blank throughout, which shows that the count does not look at the contents. The
    // fields then read as empty words and zeros.
    const std::string line = std::string(c.length - 1, ' ') + "\n";
    MpsFields f;
    EXPECT_EQ(scan_line(line, &f), c.items) << "length " << c.length;
    EXPECT_STREQ(f.field2, "");
    EXPECT_EQ(f.field4, 0);
  }
}

TEST(ScanLine, FieldsComeFromTheirWindows) {
  MpsFields f;
  // Words end at a blank or at their window's last column.
  const std::string line =
      " UP BOUNDSET1ABCOLUMNAMEXY      12.5e1 ROWNAME5678  -3.25     trailing\n";
  // Names may touch: BOUNDSET1A fills columns 5 to 14, and the B after it already belongs to field
  // 3. In the same way the 8 of ROWNAME5678 falls into column 50 and is read as the number of
  // field 6, where the blank behind it ends the number before -3.25.
  EXPECT_EQ(scan_line(line, &f), 6);
  EXPECT_STREQ(f.field1, "UP");
  EXPECT_STREQ(f.field2, "BOUNDSET1A");
  EXPECT_STREQ(f.field3, "BCOLUMNAME");
  EXPECT_EQ(f.field4, 0);  // window 25-39 starts with "XY"
  EXPECT_STREQ(f.field5, "ROWNAME567");
  EXPECT_EQ(f.field6, 8);  // window 50-64 holds "8  -3.25     tr"
  const std::string element_line = element("x", "r1", "1.5", "r2", "-2");
  EXPECT_EQ(scan_line(element_line, &f), 6);
  EXPECT_STREQ(f.field2, "x");
  EXPECT_STREQ(f.field3, "r1");
  EXPECT_EQ(f.field4, 1.5);
  EXPECT_STREQ(f.field5, "r2");
  EXPECT_EQ(f.field6, -2);
}

TEST(ScanLine, NumbersAreReadAsFormattedInputReadsThem) {
  struct Case {
    const char* text;
    double value;
  };
  // A number ends at the first character that cannot continue it, so 1.5x gives 1.5 and 1,5 gives
  // 1. Text that does not start a number gives 0, hexadecimal is understood, and a value too small
  // for a double becomes 0.
  const Case cases[] = {
      {"12", 12},    {"-0.5", -0.5}, {".25", 0.25},   {"+5", 5},
      {"1e3", 1000}, {"1.5x", 1.5},  {"1e", 1},       {"0x10", 16},
      {"abc", 0},    {"", 0},        {"1e-99999", 0}, {"- 1", 0},
      {"1,5", 1},    {"  7", 7},     {"1e5x", 1e5},   {"123456789012345", 123456789012345.0}};
  for (const Case& c : cases) {
    // 24 blanks put the text at column 25, the first one of field 4.
    const std::string line = std::string(24, ' ') + c.text + "\n";
    MpsFields f;
    scan_line(line, &f);
    EXPECT_EQ(f.field4, c.value) << c.text;
  }
  MpsFields f;
  scan_line(std::string(24, ' ') + "1e99999\n", &f);
  // Overflow gives infinity and "nan" a NaN; neither is turned into 0 or treated as an error. NaN
  // is unequal to itself, so it needs isnan.
  EXPECT_TRUE(std::isinf(f.field4));
  scan_line(std::string(24, ' ') + "nan\n", &f);
  EXPECT_TRUE(std::isnan(f.field4));
  // Only the window's fifteen characters are read.
  scan_line(std::string(24, ' ') + "1234567890123456789\n", &f);
  // Fifteen of the nineteen digits lie in columns 25 to 39; the other four are left out, not
  // rounded in.
  EXPECT_EQ(f.field4, 123456789012345.0);
}

TEST(ScanLine, PlainDecimalsGiveTheSameBitsAsFormattedInput) {
  // A fixed seed makes the sequence the same in every run, so a failing text can be found again.
  unsigned seed = 99;
  // A linear congruential step on an unsigned value, where overflow wraps by definition. The low
  // eight bits are dropped because they vary with short periods; the result lies between 0 and
  // 65535.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
  for (int k = 0; k < 20000; k++) {
    std::string text = next() % 3 == 0 ? "-" : "";
    const int length = 1 + next() % 14;
    // The position may be length or length + 1, which the digit loop never reaches, so some texts
    // have no decimal point. Position 0 gives a text such as .25.
    const int point = next() % (length + 2);
    for (int d = 0; d < length; d++) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + next() % 10);
    }
    // A sign, 14 digits and a point make 16 characters. Cutting to the width of the window lets
    // sscanf see exactly what scan_line sees.
    text = text.substr(0, 15);
    double expected = 0;
    std::sscanf(text.c_str(), "%lf", &expected);
    MpsFields f;
    scan_line(std::string(24, ' ') + text + "\n", &f);
    // The bytes are compared rather than the values, so a result of 0 where -0 is due also fails.
    ASSERT_EQ(std::memcmp(&f.field4, &expected, sizeof expected), 0) << text;
  }
}

// --- Line pieces -----------------------------------------------------------

std::vector<std::string> pieces_of(const std::string& text) {
  // Collects what MpsLineSource delivers. Each view is copied into a string of its own, so the
  // result does not rely on the source's buffer after the next call.
  FILE* f = text_stream(text);
  MpsLineSource source(f);
  std::vector<std::string> pieces;
  std::string_view line;
  while (source.next(&line)) pieces.emplace_back(line);
  std::fclose(f);
  return pieces;
}

// The line end counts towards the 4094 characters. 4093 letters and their line end fit in one
// piece; 4094 letters fill it, and the line end follows as a piece of its own. No piece joins the
// end of one line to the start of the next.
TEST(LineSource, LongLinesArriveInPiecesOf4094) {
  const std::string fits(4093, 'a');
  EXPECT_EQ(pieces_of(fits + "\n"), std::vector<std::string>{fits + "\n"});
  const std::string full(4094, 'b');
  EXPECT_EQ(pieces_of(full + "\nc\n"), (std::vector<std::string>{full, "\n", "c\n"}));
  const std::string longer(5000, 'd');
  EXPECT_EQ(pieces_of(longer + "\n"),
            (std::vector<std::string>{longer.substr(0, 4094), longer.substr(4094) + "\n"}));
}

TEST(LineSource, TenMegabyteLineAndNoFinalLineEnd) {
  const std::string big(10 << 20, 'x');
  const auto pieces = pieces_of(big + "\nend");
  // The division rounds up: 10485761 characters with the line end need 2562 pieces, and "end" adds
  // one more.
  ASSERT_EQ(pieces.size(), (big.size() + 1 + 4093) / 4094 + 1);
  // The last two pieces are left out of the check: the short rest of the long line and "end",
  // which is returned without a line end.
  for (std::size_t k = 0; k + 2 < pieces.size(); k++) ASSERT_EQ(pieces[k].size(), 4094u);
  EXPECT_EQ(pieces.back(), "end");
}

TEST(LineSource, NulByteEndsTheVisibleLine) {
  // The length 9 is given because the constructor would otherwise stop at the NUL. The rest of
  // that line, "cd" and its line end, is dropped, and the next piece starts at "ef".
  const std::string text = std::string("ab\0cd\nef\n", 9);
  EXPECT_EQ(pieces_of(text), (std::vector<std::string>{"ab", "ef\n"}));
  EXPECT_TRUE(pieces_of("").empty());
}

// --- The record, against a plain reader -------------------------------------

// The reading rules done the plain way: names found by scanning from 0
// (first match wins), each column collected densely and added with
// add_column, FR and MI through get_column, del_column and add_column.
class PlainReader {
 public:
  // Skipped lines are counted too. A line that begins with a blank is data for the current
  // section; any other is a header. The caller owns the model returned.
  lp_model* read(FILE* in) {
    lp = make_lp(0, 0);
    // fgets stores at most 4094 characters here, the same piece size as MpsLineSource, so both
    // readers cut long lines at the same places.
    char buffer[4095];
    while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
      lineno++;
      std::string_view line(buffer);
      if (line[0] == '*' || line.find_first_not_of("\r\n") == std::string_view::npos) continue;
      MpsFields f;
      const int items = scan_line(line, &f);
      if (line[0] == ' ')
        data(f, items);
      else
        header(line);
    }
    // Adds the last column when the input stops inside COLUMNS with no further header; after a
    // header nothing is pending and this adds nothing.
    complete();
    return lp;
  }

 private:
  // Scans from row 0, so the objective is found as well and the first of several equal names wins.
  // A name that is not found is accepted once a second N row has been seen, since such rows are
  // not stored; -1 then tells the caller to skip the entry.
  int find_row(const char* name) {
    if (lp->has_names)
      for (int i = 0; i <= lp->rows; i++)
        if (lp->row_names[i] == name) return i;
    EXPECT_TRUE(free_rows) << "unknown row " << name << " on line " << lineno;
    return -1;
  }
  // Columns are numbered from 1, so 0 stands for no column. An empty name gives 0 without a
  // failure.
  int find_var(const char* name) {
    if (name[0] == '\0') return 0;
    for (int j = 1; j <= lp->columns; j++)
      if (lp->col_names[j] == name) return j;
    ADD_FAILURE() << "unknown column " << name;
    return 0;
  }
  // Moves the collected column into the model. add_column comes first, because lp->columns is the
  // number of the new column only after it. The buffer is cleared in any case, so that no entry
  // slips into the next column.
  void complete() {
    if (ready) {
      add_column(lp, column.data());
      set_col_name(lp, lp->columns, column_name.c_str());
      set_int(lp, lp->columns, integer);
    }
    ready = false;
    std::fill(column.begin(), column.end(), 0);
  }
  // A header ends the pending column before the section changes, while the buffer still has the
  // right meaning.
  void header(std::string_view line) {
    complete();
    char word[4096] = "", second[4096] = "";
    // A piece has at most 4094 characters, so neither word can overrun its array.
    std::sscanf(std::string(line).c_str(), "%s %s", word, second);
    const std::string w = word;
    if (w == "NAME" && second[0] != '\0') lp->model_name = std::string(second).substr(0, 24);
    // Sized when the section begins, with slot 0 for the objective; rows added later enlarge it in
    // data().
    if (w == "COLUMNS") column.assign(lp->rows + 1, 0);
    if (w != "ENDATA" && w != "NAME") section = w;
    if (w == "NAME") section = "NAME";
  }
  // Appends the negated copy of column j under the bound's name plus a suffix. FR keeps the
  // original, so x is joined by x_. MI removes it, so y is replaced by y- at the end, and the
  // columns behind the old one move down by one. The copy has to be taken before the deletion.
  void mirror(int j, bool remove, const std::string& suffix) {
    std::vector<Real> copy(lp->rows + 1);
    get_column(lp, j, copy.data());
    if (remove) del_column(lp, j);
    for (Real& v : copy) v = -v;
    add_column(lp, copy.data());
    set_col_name(lp, lp->columns, (lp_name_of(j, remove) + suffix).c_str());
  }
  // Both arguments are ignored: the name is the one on the bound line, which data() stores before
  // it calls mirror.
  std::string lp_name_of(int, bool) { return bound_name; }
  // Shared by RHS and RANGES. A right-hand side goes through set_rh, while a range is written as
  // read into the row's upper bound. Entries for unstored free rows are skipped.
  void row_value(const char* name, double value) {
    const int row = find_row(name);
    if (row < 0) return;
    if (section == "RHS")
      set_rh(lp, row, value);
    else
      lp->orig_upbo[row] = value;
  }
  void data(const MpsFields& f, int items) {
    static char empty[] = "";
    if (section == "ROWS") {
      const std::string kind = f.field1;
      // The first N row only gives row 0 its name. Later N rows are not stored, but from then on
      // unknown row names are tolerated.
      if (kind == "N") {
        if (!objective) set_row_name(lp, 0, f.field2);
        if (objective) free_rows = true;
        objective = true;
        return;
      }
      // Rows start without entries and with right-hand side 0, because coefficients come later,
      // column by column. A kind other than N, L and G is taken as an equality.
      str_add_constraint(lp, empty, kind == "L" ? ROW_LE : kind == "G" ? ROW_GE : ROW_EQ, 0);
      set_row_name(lp, lp->rows, f.field2);
      // Keeps the column buffer in step with the rows when a ROWS section follows a COLUMNS
      // header.
      column.resize(lp->rows + 1, 0);
    } else if (section == "COLUMNS") {
      if (items == 4 || items == 6) {
        // A column ends when another name appears. Names are compared with the pending column
        // alone, so a name that returns later starts a second column of the same name.
        if (ready && column_name != f.field2) complete();
        column_name = f.field2;
        ready = true;
        int row = find_row(f.field3);
        // Entries are assigned, not added: if a row occurs twice in one column, the later value
        // stands.
        if (row >= 0) column[row] = f.field4;
        if (items == 6 && (row = find_row(f.field5)) >= 0) column[row] = f.field6;
      } else if (items == 5 && std::strcmp(f.field3, "'MARKER'") == 0) {
        // The pending column is finished before the mark changes, so that it still gets the old
        // one. A marker line has five items because its keyword stands in field 5 and nothing
        // follows.
        complete();
        if (std::strcmp(f.field5, "'INTORG'") == 0) integer = TRUE;
        if (std::strcmp(f.field5, "'INTEND'") == 0) integer = FALSE;
      }
    } else if (section == "RHS" || section == "RANGES") {
      row_value(f.field3, f.field4);
      if (items == 6) row_value(f.field5, f.field6);
    } else if (section == "BOUNDS") {
      const int j = find_var(f.field3);
      const std::string type = f.field1;
      bound_name = f.field3;
      if (type == "UP") set_upbo(lp, j, f.field4);
      if (type == "LO") set_lowbo(lp, j, f.field4);
      // The lower bound goes first. The library refuses an upper bound below the lower one, so
      // fixing a variable at -3 while its lower bound is still 0 would fail the other way round.
      if (type == "FX") set_lowbo(lp, j, f.field4), set_upbo(lp, j, f.field4);
      if (type == "BV") set_upbo(lp, j, 1), set_int(lp, j, TRUE);
      if (type == "FR") mirror(j, false, "_");
      if (type == "MI") mirror(j, true, "-");
    }
  }

  lp_model* lp = nullptr;
  int lineno = 0;
  std::string section;
  std::vector<Real> column;
  std::string column_name;
  std::string bound_name;
  // True while a column has been collected but not yet added to the model.
  bool ready = false;
  // The mark given to columns as they are completed; it lasts from an INTORG marker to the next
  // INTEND.
  short integer = FALSE;
  bool objective = false;
  bool free_rows = false;
};

// Ten bytes are the value part of the x86 extended format; the padding behind them has no defined
// contents and would give false differences. Comparing bits keeps 0 and -0 apart. NaNs count as
// equal whatever their bits, which == would deny.
bool same_real(Real a, Real b) {
  return std::memcmp(&a, &b, 10) == 0 || (std::isnan(a) && std::isnan(b));
}

// Expects the two records to be called a and b where it is used. The sizes are checked first, and
// fatally, because the loop indexes both vectors by the length of the first. The do-while makes
// the expansion one statement.
#define EXPECT_SAME_VECTOR(field)                                                     \
  do {                                                                                \
    ASSERT_EQ(a->field.size(), b->field.size()) << #field;                            \
    for (std::size_t k = 0; k < a->field.size(); k++)                                 \
      ASSERT_TRUE(same_value(a->field[k], b->field[k])) << #field << "[" << k << "]"; \
  } while (0)

template <class T>
bool same_value(const T& x, const T& y) {
  return x == y;
}
template <>
bool same_value(const Real& x, const Real& y) {
  return same_real(x, y);
}
// Compared member by member, so padding inside the struct plays no part.
template <>
bool same_value(const mat_entry& x, const mat_entry& y) {
  return x.row_nr == y.row_nr && same_real(x.value, y.value);
}

// Allocation sizes are compared as well, so the reader has to leave the same record as
// step-by-step building with the library's calls. Differing scalars are all reported, whereas the
// first differing vector ends the function.
void expect_same_record(const lp_model* a, const lp_model* b) {
  EXPECT_EQ(a->model_name, b->model_name);
  EXPECT_EQ(a->rows, b->rows);
  EXPECT_EQ(a->rows_alloc, b->rows_alloc);
  EXPECT_EQ(a->columns, b->columns);
  EXPECT_EQ(a->columns_alloc, b->columns_alloc);
  EXPECT_EQ(a->sum, b->sum);
  EXPECT_EQ(a->sum_alloc, b->sum_alloc);
  EXPECT_EQ(a->non_zeros, b->non_zeros);
  EXPECT_EQ(a->mat_alloc, b->mat_alloc);
  EXPECT_EQ(a->has_names, b->has_names);
  EXPECT_EQ(a->row_end_ok, b->row_end_ok);
  EXPECT_EQ(a->basis_ok, b->basis_ok);
  EXPECT_EQ(a->eta_ok, b->eta_ok);
  EXPECT_EQ(a->is_loaded, b->is_loaded);
  EXPECT_EQ(a->maximise, b->maximise);
  EXPECT_SAME_VECTOR(mat);
  EXPECT_SAME_VECTOR(col_end);
  EXPECT_SAME_VECTOR(col_no);
  EXPECT_SAME_VECTOR(row_end);
  EXPECT_SAME_VECTOR(orig_rh);
  EXPECT_SAME_VECTOR(must_be_int);
  EXPECT_SAME_VECTOR(orig_upbo);
  EXPECT_SAME_VECTOR(orig_lowbo);
  EXPECT_SAME_VECTOR(bas);
  EXPECT_SAME_VECTOR(basis);
  EXPECT_SAME_VECTOR(lower);
  EXPECT_SAME_VECTOR(row_negated);
  EXPECT_SAME_VECTOR(row_names);
  EXPECT_SAME_VECTOR(col_names);
  EXPECT_SAME_VECTOR(eta_col_end);
}

void expect_same_as_plain_reader(const std::string& path) {
  SCOPED_TRACE(path);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  lp_model* fast = read_mps(f, FALSE);
  // Both readers use the same stream, and read_mps leaves it open but moved on, so it has to be
  // set back to the start.
  std::rewind(f);
  lp_model* plain = PlainReader().read(f);
  std::fclose(f);
  expect_same_record(fast, plain);
  delete_lp(fast);
  delete_lp(plain);
}

TEST(ReadMps, SameRecordAsThePlainReaderOnTheConvertingGoldenCases) {
  const std::string dir = std::string(TABMODEL_SOURCE_DIR) + "/tests/golden/tasmire";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".mps") continue;
    const std::string stem = path.substr(0, path.size() - 4);
    // Takes the cases that end with status 0 and have no argument file. An input that ends in an
    // error would end this test program, as read_mps runs in process here.
    if (read_file(stem + ".status") != "0\n" || std::filesystem::exists(stem + ".args")) continue;
    expect_same_as_plain_reader(path);
    count++;
  }
  // Guards against passing without having compared anything, for instance with a wrong directory.
  EXPECT_GT(count, 20);
}

TEST(ReadMps, SameRecordAsThePlainReaderOnRealModels) {
  // The models are not needed to build or run the other tests, so a missing folder skips this one
  // instead of failing it.
  if (!have_data()) GTEST_SKIP() << "no model folder at " << data_dir();
  // The plain reader scans every name for every element: keep to the
  // smaller files.
  for (const char* folder : {"netlib", "miplib3"})
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/" + folder))
      if (entry.path().extension() == ".mps" && entry.file_size() < 600000)
        expect_same_as_plain_reader(entry.path().string());
}

TEST(ReadMps, SameRecordWithManyFreeAndNegativeBounds) {
  // Columns moving down under MI, FR columns appended, names repeated.
  std::string text = "NAME          MIXED\nROWS\n N  obj\n";
  for (int i = 1; i <= 30; i++)
    text += std::string(i % 3 ? " L  r" : " G  r") + std::to_string(i) + "\n";
  text += "COLUMNS\n";
  for (int j = 1; j <= 40; j++) {
    // j = 36 to 40 gives c1 to c5 again, and since other columns lie between, these become second
    // columns with equal names. Bounds must then act on the first match.
    const std::string c = "c" + std::to_string(j % 35);  // some names come back
    text += element(c, "obj", std::to_string(j), "r" + std::to_string(1 + j % 30), "-1.5");
    // For j = 5 both lines name r6, as 1 + 5 and 1 + 35 % 30 are equal; the later value 1.25 has
    // to replace -1.5.
    text += element(c, "r" + std::to_string(1 + (7 * j) % 30), std::to_string(j * 0.25));
  }
  text += "BOUNDS\n";
  // Every MI bound removes a column and appends its mirror, so the later columns move down between
  // one bound and the next. A lookup from names to numbers goes stale unless it follows these
  // moves.
  for (int j = 1; j <= 34; j += 3) text += " MI BND       c" + std::to_string(j) + "\n";
  for (int j = 2; j <= 34; j += 6) text += " FR BND       c" + std::to_string(j) + "\n";
  // c2_ is not in the COLUMNS section: it is the negative part that the FR bound on c2 has just
  // created, and it must be found by name like the others.
  text += " UP BND       c2_                4\nENDATA\n";
  const std::string path = temp_path(".mps");
  write_file(path, text);
  expect_same_as_plain_reader(path);
  std::remove(path.c_str());
}

// --- What the reader leaves in the record ------------------------------------

TEST(ReadMps, EmptyInputGivesTheEmptyModel) {
  lp_model* lp = read_text("");
  EXPECT_EQ(lp->rows, 0);
  EXPECT_EQ(lp->columns, 0);
  EXPECT_EQ(lp->model_name, "unnamed");
  EXPECT_EQ(lp->has_names, FALSE);
  EXPECT_EQ(Lp, nullptr);  // never bound as the current model
  delete_lp(lp);
}

TEST(ReadMps, ModelNameFromTheNameLine) {
  struct Case {
    const char* line;
    const char* name;
  };
  // A carriage return counts as white space and not as a name, so the default "unnamed" stays. A
  // second word is ignored, and a long name is cut after 24 characters, here after the x.
  const Case cases[] = {{"NAME          AFIRO\n", "AFIRO"},
                        {"NAME\n", "unnamed"},
                        {"NAME   \r\n", "unnamed"},
                        {"NAME  first second\n", "first"},
                        {"NAME  abcdefghijklmnopqrstuvwxyz0123\n", "abcdefghijklmnopqrstuvwx"}};
  for (const Case& c : cases) {
    lp_model* lp = read_text(c.line);
    EXPECT_EQ(lp->model_name, c.name) << c.line;
    delete_lp(lp);
  }
}

TEST(ReadMps, RangesAreStoredAsTheRowUpperBound) {
  lp_model* lp = read_text("ROWS\n N  obj\n L  l\n G  g\n E  e\nCOLUMNS\n" +
                           element("x", "l", "1", "g", "1") + element("x", "e", "1") + "RANGES\n" +
                           element("R", "l", "4", "g", "-6") + element("R", "e", "2"));
  EXPECT_EQ(lp->orig_upbo[1], 4);
  EXPECT_EQ(lp->orig_upbo[2], -6);  // as read, sign included
  EXPECT_EQ(lp->orig_upbo[3], 2);
  EXPECT_EQ(lp->orig_upbo[0], lp->infinite);
  delete_lp(lp);
}

// The notes of a reading: text where the section reads none, a number
// field without a number while text follows, a missing ENDATA line; each
// with its count and first line. mps_endata_read() tells the last one.
TEST(ReadMps, NotesOnFieldsAndAMissingEndata) {
  const std::string head = "NAME\nROWS\n N  obj\n L  r1\nCOLUMNS\n" + element("x", "r1", "1");
  const std::string unread =
      "note: MPS data lines hold text in a field that their section does not read, ignored: ";
  const std::string missing =
      "note: MPS number fields without a number but text in a later field are read as 0 (a value "
      "outside its columns?): ";
  // In the tail case the inserted text starts behind the 61 characters of the full element line.
  // Five blanks take it to column 67, beyond the last window, which ends at column 64. The LO and
  // UP pair leaves the upper bound at 4: unread text is reported, but the bound itself still
  // counts.
  const struct {
    std::string tail;
    std::string notes;
    double upper;  // of x
  } cases[] = {
      {"ENDATA\n", "", 1e24},
      {"BOUNDS\n UP BND       x         4\nENDATA\n", "", 4},
      // The value stands in field 5 (columns 40-49): read as 0.
      {"BOUNDS\n UP BND       x                        4\nENDATA\n",
       missing + "1 line (first: line 8)\n", 0},
      // Text in field 5 of a bound, twice; after column 64 once.
      {"BOUNDS\n UP BND       x         4              x\n LO BND       x         1"
       "              y\n"
       "ENDATA\n",
       unread + "2 lines (first: line 8)\n", 4},
      {"RHS\n" + element("RHS", "r1", "2", "r1", "2").insert(61, "     tail") + "ENDATA\n",
       unread + "1 line (first: line 8)\n", 1e24},
      // Field 1 of an element line is no field of COLUMNS.
      {" XX x         r1        2\nENDATA\n", unread + "1 line (first: line 7)\n", 1e24},
      {"", "note: the MPS input ends without an ENDATA line after line 6: it may be cut short\n",
       1e24},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    lp_model* lp = read_text(head + c.tail);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.notes) << c.tail;
    // The answer belongs to the most recent reading, so it has to be asked before the next case is
    // read.
    EXPECT_EQ(mps_endata_read(), c.tail.find("ENDATA") != std::string::npos ? TRUE : FALSE);
    // x is the first column, and columns follow the rows in the bounds array.
    EXPECT_EQ(lp->orig_upbo[lp->rows + 1], c.upper) << c.tail;
    delete_lp(lp);
  }
}

TEST(ReadMps, RowsAfterTheColumnsHeaderTakeEntries) {
  // The second ROWS section adds r2 and r3 after COLUMNS has already been opened, so the space for
  // a column has to grow from 2 slots to 4. The entry 7 of x in r3 would otherwise have no place.
  lp_model* lp = read_text("ROWS\n N  obj\n L  r1\nCOLUMNS\nROWS\n G  r2\n E  r3\nCOLUMNS\n" +
                           element("x", "r3", "7", "r1", "2") + element("y", "r2", "5"));
  ASSERT_EQ(lp->rows, 3);
  ASSERT_EQ(lp->columns, 2);
  std::vector<Real> column(lp->rows + 1);
  get_column(lp, 1, column.data());
  EXPECT_EQ(column, (std::vector<Real>{0, 2, 0, 7}));
  get_column(lp, 2, column.data());
  EXPECT_EQ(column, (std::vector<Real>{0, 0, 5, 0}));
  delete_lp(lp);
}

TEST(ReadMps, TraceLinesWithDebugOn) {
  const std::string input =
      "* note\nNAME          T\nROWS\n N  obj\n L  r1\nCOLUMNS\n" +
      element("x", "obj", "1", "r1", "2") + "    M         'MARKER'                 'INTORG'\n" +
      "    M         'MARKER'                 'INTEND'\n" + "RHS\n" + element("B", "r1", "3") +
      "BOUNDS\n UP BND       x         4\n" + "RANGES\n" + element("R", "r1", "1") + "ENDATA\n";
  testing::internal::CaptureStderr();
  lp_model* lp = read_text(input, TRUE);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string el1 = element("x", "obj", "1", "r1", "2");
  const std::string expected =
      "Comment on line 1: * note\n"
      "Line 2: NAME          T\n"
      "Line 3: ROWS\nSwitching to ROWS section\n"
      "Line 4:  N  obj\nRows line: N obj\n"
      "Line 5:  L  r1\nRows line: L r1\n"
      "Line 6: COLUMNS\nSwitching to COLUMNS section\n"
      "Line 7: " +
      el1 +
      "Columns line: x obj 1 r1 2\n"
      "Line 8:     M         'MARKER'                 'INTORG'\n"
      "Columns line: M 'MARKER' 0 'INTORG' 0\nSwitching to integer section\n"
      "Line 9:     M         'MARKER'                 'INTEND'\n"
      "Columns line: M 'MARKER' 0 'INTEND' 0\nSwitching to non-integer section\n"
      "Line 10: RHS\nSwitching to RHS section\n"
      "Line 11: " +
      element("B", "r1", "3") +
      "RHS line: B r1 3  0\n"
      "Line 12: BOUNDS\nSwitching to BOUNDS section\n"
      "Line 13:  UP BND       x         4\nBOUNDS line: UP BND x 4\n"
      "Line 14: RANGES\nSwitching to RANGES section\n"
      "Line 15: " +
      element("R", "r1", "1") +
      "RANGES line: R r1 1  0\n"
      "Line 16: ENDATA\nFinished reading MPS file\n";
  EXPECT_EQ(err, expected);
  delete_lp(lp);
}

// --- Errors, in process ----------------------------------------------------

TEST(ReadMpsDeathTest, InputErrorsEndWithStatusOne) {
  struct Case {
    std::string input;
    std::string message;
  };
  const std::string head = "ROWS\n N  obj\n L  r1\nCOLUMNS\n" + element("x", "obj", "1");
  // Section kinds and bound types are matched in capitals: n and up are refused. "R" with "r1"
  // ends in column 16, which makes 3 items where a number is required. The unrecognized line is
  // printed with its own line end, hence the two line ends in that message.
  const Case cases[] = {
      {head + "RANGES\n" + element("R", "zz", "1"), "Unknown row name (zz) on line 7\n"},
      {head + "RANGES\n    R         r1\n", "Wrong number of items (3) in RANGES section line 7\n"},
      {head + "BOUNDS\n UP BND       y         1\n", "Unknown variable name (y) on line 7\n"},
      {head + "BOUNDS\n up BND       x         1\n", "BOUND type up on line 7 is not supported\n"},
      {"ROWS\n n  obj\n", "Unknown relat 'n' on line 2\n"},
      {"NAME\n x\n", "Error, extra line under NAME line\n"},
      {"ENDATAX\n", "Unrecognized line 1: ENDATAX\n\n"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(read_text(c.input), ExitedWithCode(1), exactly(c.message)) << c.input;
}

TEST(ReadMpsDeathTest, LibraryErrorsEndWithStatus255) {
  const std::string head = "ROWS\n N  obj\n L  r1\nCOLUMNS\n" + element("x", "obj", "1");
  // The line stops after field 2, so the variable name is empty and stands for column 0, which
  // get_column refuses. The message about the split has already been printed by then, with nothing
  // where the name belongs.
  EXPECT_EXIT(read_text(head + "BOUNDS\n FR BND\n"), ExitedWithCode(255),
              exactly("Free variable  is split in a positive part  and a negative part _\n"
                      "Col. nr. out of range in get_column\n"));
  EXPECT_EXIT(read_text(head + "BOUNDS\n LO BND       x         5\n UP BND       x         4\n"),
              ExitedWithCode(255), exactly("Upperbound must be >= lowerbound\n"));
}

// --- Hostile input ---------------------------------------------------------

TEST(ReadMpsHostile, TenMegabyteLines) {
  const std::string big(10 << 20, 'A');
  RunResult r = run_program("tasmire", big);
  EXPECT_EQ(r.status, 1);
  // The first piece of 4094 characters is judged as a line of its own. It contains no line end, so
  // only the one added by the message follows it.
  EXPECT_EQ(r.err, "reading mps file\nUnrecognized line 1: " + big.substr(0, 4094) + "\n");
  // A piece of 4094 blanks counts as six items, so it is taken as an element line with empty
  // names, and the search for its row fails.
  r = run_program("tasmire", "ROWS\n N  obj\nCOLUMNS\n" + std::string(10 << 20, ' ') + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "reading mps file\nUnknown row name () on line 4\n");
  // The pieces all begin with an asterisk, so the whole line passes as comments, and the empty
  // model is written.
  r = run_program("tasmire", "*" + std::string(10 << 20, '*') + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "min:;\n");
}

TEST(ReadMpsHostile, MangledInputsEndInAModelOrAMessage) {
  std::string base = "NAME          M\nROWS\n N  obj\n L  r1\n G  r2\n E  r3\nCOLUMNS\n";
  base += "    MARKER    'MARKER'                 'INTORG'\n";
  base += element("x", "obj", "1", "r1", "2") + element("x", "r2", "3", "r3", "4");
  base += "    MARKER    'MARKER'                 'INTEND'\n";
  base += element("y", "obj", "-1", "r1", "1") + "RHS\n" + element("B", "r1", "5", "r2", "1");
  base += "RANGES\n" + element("R", "r3", "2") + "BOUNDS\n UP BND       x         4\n";
  base += " MI BND       y\n FR BND       x\nENDATA\n";
  // The fixed seed gives the same 60 inputs on every run, so the round number in a failure message
  // identifies its text.
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
  for (int round = 0; round < 60; round++) {
    std::string text = base;
    const int edits = 1 + next() % 6;
    for (int e = 0; e < edits; e++) {
      // The text must not be empty here, as the remainder by 0 is undefined; the check after each
      // edit sees to that.
      const std::size_t at = next() % text.size();
      // The edits overwrite one byte with an arbitrary value, NUL included, delete up to 19 bytes,
      // insert up to 49 equal bytes, or cut the text off. erase stops by itself at the end of the
      // string.
      switch (next() % 4) {
        case 0:
          text[at] = static_cast<char>(next() & 0xff);
          break;
        case 1:
          text.erase(at, next() % 20);
          break;
        case 2:
          text.insert(at, std::string(next() % 50, static_cast<char>(next() & 0xff)));
          break;
        case 3:
          text.resize(at);
          break;
      }
      if (text.empty()) text = "x";
    }
    const RunResult r = run_program("tasmire", text);
    // 0 is a finished conversion, 1 an input error and 255 an error from the library. Another
    // status means that the program did not end in one of its own ways.
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 255)
        << "status " << r.status << " for round " << round;
    // rfind with position 0 tests whether the text starts with the greeting, which has to be
    // printed before anything can go wrong.
    EXPECT_EQ(r.err.rfind("reading mps file\n", 0), 0u);
    // A failed run must not leave part of a model on standard output.
    if (r.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
