// The free-format MPS reader: golden cases (tests/free_mps/<case>.mps, read
// in a child process, with the LP text of the model, standard error and the
// status compared whole), what LP text cannot show (ranges), names of every
// allowed length, the public models rewritten in free format against the
// fixed-column reader, whole lines of any length, and hostile input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "free_mps_lines.h"
#include "mps_lines.h"
#include "tabmodel.h"
#include "test_support.h"

namespace {

// The text is written by its length, so zero bytes inside it reach the reader too. The rewind is
// needed both to read from the start and to switch the stream from writing to reading.
FILE* text_stream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// This reads in the test process itself, so it suits text that the reader accepts; text that may
// be refused goes through read_text_in_child. The caller owns the model and must delete it.
lp_model* read_text(const std::string& text) {
  FILE* f = text_stream(text);
  lp_model* lp = read_free_mps(f, FALSE);
  std::fclose(f);
  return lp;
}

// _exit skips the exit handlers inherited from the test process, but also the flushing of stdio,
// so both streams are flushed by hand or the captured text would be lost.
void flush_and_leave(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

// Reads the file in a child process that writes the model as LP text.
RunResult read_in_child(const std::string& path, short debug) {
  const std::string out = temp_path(".out");
  const std::string err = temp_path(".err");
  // Text still buffered at the fork would be copied into the child and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
      _exit(99);
    // An exit by the library must take the same route as success, so that its message is in the
    // file before the process ends.
    set_exit_hook(flush_and_leave);
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) _exit(98);
    lp_model* lp = read_free_mps(in, debug);
    write_LP(lp, stdout);
    delete_lp(lp);
    flush_and_leave(0);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  RunResult r;
  // A child killed by a signal gets 128 plus the signal number, for example 128 + 11 = 139 for a
  // segmentation fault. A crash therefore cannot pass for the status 1 of refused input.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = read_file(out);
  r.err = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

RunResult read_text_in_child(const std::string& text) {
  const std::string path = temp_path(".mps");
  write_file(path, text);
  RunResult r = read_in_child(path, FALSE);
  std::remove(path.c_str());
  return r;
}

// --- Golden cases ----------------------------------------------------------

TEST(FreeMpsGolden, EveryCaseGivesItsModelMessagesAndStatus) {
  const std::string dir = std::string(TABMODEL_SOURCE_DIR) + "/tests/free_mps";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".mps") continue;
    const std::string path = entry.path().string();
    // Cutting the four characters of ".mps" gives the common stem of the case's .args, .out, .err
    // and .status files.
    const std::string stem = path.substr(0, path.size() - 4);
    SCOPED_TRACE(entry.path().filename().string());
    const short debug = read_file(stem + ".args") == "debug\n" ? TRUE : FALSE;
    const RunResult r = read_in_child(path, debug);
    // With UPDATE_GOLDEN=1 the results are written before they are compared, so such a run accepts
    // whatever the reader did. Changes to the golden files then have to be judged by reading them.
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update != nullptr && *update == '1') {
      write_file(stem + ".out", r.out);
      write_file(stem + ".err", r.err);
      write_file(stem + ".status", std::to_string(r.status) + "\n");
    }
    EXPECT_EQ(r.out, read_file(stem + ".out"));
    EXPECT_EQ(r.err, read_file(stem + ".err"));
    EXPECT_EQ(std::to_string(r.status) + "\n", read_file(stem + ".status"));
    count++;
  }
  // A wrong or nearly empty folder would otherwise pass without comparing anything.
  EXPECT_GT(count, 50);
}

// --- What LP text cannot show ------------------------------------------------

TEST(FreeMpsReader, RangesGiveTheRowsTheirTwoLimits) {
  // Activity limits [low, high] of each row as the record holds it: the
  // stored row a x <= b (or = b) with slack in [0, upbo], G rows negated.
  lp_model* lp = read_text(R"(ROWS
 N obj
 L l1
 L l2
 G g1
 G g2
 E e1
 E e2
 E e3
 L l3
COLUMNS
 x obj 1 l1 1
 x l2 1 g1 1
 x g2 1 e1 1
 x e2 1 e3 1
 x l3 1
RHS
 RHS l1 10 l2 10
 RHS g1 10 g2 10
 RHS e1 10 e2 10
 RHS e3 10 l3 10
RANGES
 RNG l1 4 l2 -4
 RNG g1 4 g2 -4
 RNG e1 4 e2 -4
 RNG e3 0 l3 1e30
ENDATA
)");
  const double inf = 1e24;
  // The sign of a range counts only for E rows: with right-hand side 10, a range of 4 gives [10,
  // 14] and -4 gives [6, 10]. L rows always extend down and G rows up by its size. The 1e30 of l3
  // is expected as an infinite range, leaving no lower limit.
  const double expected[][2] = {{6, 10},  {6, 10}, {10, 14}, {10, 14},
                                {10, 14}, {6, 10}, {10, 10}, {-inf, 10}};
  ASSERT_EQ(lp->rows, 8);
  for (int i = 1; i <= lp->rows; i++) {
    const double b = static_cast<double>(lp->orig_rh[i]);
    const double r = static_cast<double>(lp->orig_upbo[i]);
    // A negated row holds -b and its slack widens the upper limit: g1 is stored with -10 and 4,
    // giving low 10 and high 10 + 4 = 14. A plain row such as l1 has high 10 and low 10 - 4 = 6.
    // Equality rows may be stored either way, since only the limits are compared.
    const double low = lp->row_negated[i] ? -b : r == inf ? -inf : b - r;
    const double high = !lp->row_negated[i] ? b : r == inf ? inf : -b + r;
    EXPECT_EQ(low, expected[i - 1][0]) << "row " << i;
    EXPECT_EQ(high, expected[i - 1][1]) << "row " << i;
  }
  delete_lp(lp);
}

// --- Names -----------------------------------------------------------------

TEST(FreeMpsReader, NamesOfEveryLengthUpTo24AreKeptWhole) {
  std::string rows = "ROWS\n N objective\n", columns = "COLUMNS\n", bounds = "BOUNDS\n";
  // Length n also serves as the row number, the objective coefficient and the upper bound. A name
  // that was cut or matched to the wrong row or column would show up as a wrong number below.
  for (int n = 1; n <= NAME_LEN; n++) {
    const std::string row = "r" + std::string(n - 1, 'a' + n % 26);
    const std::string column = "c" + std::string(n - 1, 'a' + n % 26);
    rows += " L " + row + "\n";
    columns += " " + column + " objective " + std::to_string(n) + " " + row + " 1\n";
    bounds += " UP BND " + column + " " + std::to_string(n) + "\n";
  }
  lp_model* lp =
      read_text("NAME " + std::string(NAME_LEN, 'm') + "\n" + rows + columns + bounds + "ENDATA\n");
  EXPECT_EQ(lp->model_name, std::string(NAME_LEN, 'm'));
  ASSERT_EQ(lp->rows, NAME_LEN);
  ASSERT_EQ(lp->columns, NAME_LEN);
  for (int n = 1; n <= NAME_LEN; n++) {
    EXPECT_EQ(lp->row_names[n], "r" + std::string(n - 1, 'a' + n % 26));
    EXPECT_EQ(lp->col_names[n], "c" + std::string(n - 1, 'a' + n % 26));
    EXPECT_EQ(lp->orig_upbo[lp->rows + n], n);
    EXPECT_EQ(column_entries(lp, n), (Entries{{0, n}, {n, 1}}));
  }
  delete_lp(lp);
}

// --- Lines, fields and numbers -------------------------------------------------

TEST(FreeMpsLines, LinesOfAnyLengthArriveWhole) {
  const std::string big(10 << 20, 'x');
  // The text covers a carriage return, an empty line, a line of 10 MiB and a longer last line with
  // no newline. The source removes only the newline, so the carriage return stays and is left to
  // split_fields.
  FILE* f = text_stream("a\r\n\n" + big + "\n" + big + "y");
  FreeMpsLineSource source(f);
  std::string_view line;
  std::vector<std::string> lines;
  while (source.next(&line)) lines.emplace_back(line);
  std::fclose(f);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a\r");
  EXPECT_EQ(lines[1], "");
  // A plain truth check keeps a failure from printing ten megabytes.
  EXPECT_TRUE(lines[2] == big);
  EXPECT_TRUE(lines[3] == big + "y");
}

TEST(FreeMpsLines, FieldsAreSeparatedByBlanksTabsAndLineEnds) {
  FreeMpsFields f;
  split_fields(" \tx  obj\t1.5 \r", &f);
  ASSERT_EQ(f.count, 3);
  EXPECT_EQ(f.field[0], "x");
  EXPECT_EQ(f.field[1], "obj");
  EXPECT_EQ(f.field[2], "1.5");
  // Because count can exceed the number of fields kept, it must be checked before it is used as a
  // limit for indexing field.
  split_fields("a b c d e f g h", &f);
  EXPECT_EQ(f.count, 8);  // counted beyond the fields kept
  EXPECT_EQ(f.field[5], "f");
}

TEST(FreeMpsLines, NumbersAreWholeDecimalFields) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Overflow yields an infinity and underflow a zero, and both count as numbers, so whoever needs
  // a finite value must check for it separately. Hexadecimal and nan are refused although strtod
  // would take them.
  const Case cases[] = {
      {"12", true, 12},          {"-0.5", true, -0.5},      {"+5", true, 5},
      {".25", true, 0.25},       {"1.", true, 1},           {"1e3", true, 1000},
      {"-1.5E-2", true, -0.015}, {"1e999", true, INFINITY}, {"-1e999", true, -INFINITY},
      {"1e-999", true, 0},       {"inf", true, INFINITY},   {"-Infinity", true, -INFINITY},
      {"nan", false, 0},         {"1.5x", false, 0},        {"", false, 0},
      {"+", false, 0},           {"+-1", false, 0},         {"--1", false, 0},
      {"0x10", false, 0},        {"1e", false, 0},          {"1,5", false, 0}};
  for (const Case& c : cases) {
    // No case has the value -7, so a number accepted without being stored would fail the
    // comparison.
    double v = -7;
    EXPECT_EQ(parse_free_mps_number(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// --- Public models in free format ----------------------------------------------

// Rewrites a fixed-column MPS file in free format: the fields of each data
// line joined by varying white space, numbers printed to round-trip, the
// set name left out of every second RHS and RANGES line, some CRLF line
// ends, and every name behind `prefix`.
std::string to_free_format(const std::string& fixed, const std::string& prefix) {
  static const char* const kGaps[] = {" ", "\t", "   ", " \t "};
  std::string out, section;
  int line_number = 0;
  std::size_t begin = 0;
  // Seventeen significant digits are enough to get the same double back when the text is read.
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  // Each piece includes its newline, so an empty line still has a first character to test. A last
  // line without a newline runs to the end of the text, and begin then passes the size and ends
  // the loop.
  while (begin < fixed.size()) {
    std::size_t end = fixed.find('\n', begin);
    if (end == std::string::npos) end = fixed.size();
    const std::string line = fixed.substr(begin, end - begin + 1);  // its line end too
    begin = end + 1;
    line_number++;
    std::vector<std::string> f;
    auto name = [&](const char* n) { f.push_back(prefix + n); };
    if (line[0] == '*') continue;
    // Text in the first column marks a section header. Only its name is copied, plus the model
    // name on a NAME line, which gets no prefix.
    if (line[0] != ' ') {
      MpsFields h;
      std::sscanf(line.c_str(), "%10s", h.field1);
      section = h.field1;
      std::string text = section;
      if (section == "NAME") {
        char model[32] = "";
        std::sscanf(line.c_str(), "%*s %24s", model);
        text += std::string(" ") + model;
      }
      out += text + "\n";
      continue;
    }
    MpsFields d;
    const int items = scan_line(line, &d);
    // Lines with an even number keep the set name, so the free reader meets RHS and RANGES lines
    // both with and without it.
    const bool set = line_number % 2 == 0;
    if (section == "ROWS") {
      f.push_back(d.field1);
      name(d.field2);
    } else if (section == "COLUMNS" && items == 5) {
      // Five items in COLUMNS indicate an integer marker, since ordinary lines have four or six.
      // Its fields are copied without the prefix because they name no row or column.
      if (std::strcmp(d.field3, "'MARKER'") != 0) continue;
      f = {d.field2, d.field3, d.field5};
    } else if (section == "COLUMNS" || section == "RHS" || section == "RANGES") {
      if (section == "COLUMNS")
        name(d.field2);
      else if (set)
        f.push_back(d.field2);
      name(d.field3);
      f.push_back(number(d.field4));
      if (items == 6) {
        name(d.field5);
        f.push_back(number(d.field6));
      }
    } else if (section == "BOUNDS") {
      f.push_back(d.field1);
      // A blank set name must be left out, as free format has no way to show an empty field.
      if (d.field2[0] != '\0') f.push_back(d.field2);
      name(d.field3);
      const std::string type = d.field1;
      // The other bound types are written without a number, even if the fixed line carried one.
      if (type == "UP" || type == "LO" || type == "FX") f.push_back(number(d.field4));
    }
    // Data lines must begin with white space, or their first field would be read as a section
    // name.
    std::string text = line_number % 3 ? " " : "\t";
    for (std::size_t k = 0; k < f.size(); k++)
      text += (k ? kGaps[(line_number + k) % 4] : "") + f[k];
    out += text + (line_number % 7 ? "\n" : " \r\n");
  }
  return out;
}

// Taking the reader as a parameter lets both formats go through the same steps. The caller owns
// the model.
lp_model* read_file_with(lp_model* (*reader)(FILE*, short), const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  lp_model* lp = reader(f, FALSE);
  std::fclose(f);
  return lp;
}

// An x86 long double keeps its value in ten bytes; the rest is padding that can differ between
// equal numbers. Comparing bytes also tells 0 from -0, which == would not.
bool same_real(Real a, Real b) { return std::memcmp(&a, &b, 10) == 0; }

// The model as read: sizes, names, kinds, right-hand sides, ranges, bounds,
// integer marks and every stored entry, bit for bit.
void expect_same_model(const lp_model* a, const lp_model* b, const std::string& prefix) {
  // The sizes are asserted first because the loops below index both models by the sizes of a. A
  // failed ASSERT leaves only this function, not the test that called it.
  ASSERT_EQ(a->rows, b->rows);
  ASSERT_EQ(a->columns, b->columns);
  ASSERT_EQ(a->non_zeros, b->non_zeros);
  EXPECT_EQ(a->model_name, b->model_name);
  EXPECT_EQ(a->maximise, b->maximise);
  ASSERT_EQ(a->has_names, b->has_names);
  for (int i = 0; i <= a->rows; i++) {
    if (a->has_names) {
      ASSERT_EQ(prefix + a->row_names[i], b->row_names[i]) << "row " << i;
    }
    ASSERT_EQ(a->row_negated[i], b->row_negated[i]) << "row " << i;
    ASSERT_TRUE(same_real(a->orig_rh[i], b->orig_rh[i])) << "row " << i;
  }
  // Indices up to rows belong to the rows and the rest to the columns, so one loop covers ranges
  // as well as bounds.
  for (int v = 0; v <= a->sum; v++) {
    ASSERT_TRUE(same_real(a->orig_upbo[v], b->orig_upbo[v])) << "variable " << v;
    ASSERT_TRUE(same_real(a->orig_lowbo[v], b->orig_lowbo[v])) << "variable " << v;
    ASSERT_EQ(a->must_be_int[v], b->must_be_int[v]) << "variable " << v;
  }
  for (int j = 1; j <= a->columns; j++) {
    if (a->has_names) {
      ASSERT_EQ(prefix + a->col_names[j], b->col_names[j]) << "column " << j;
    }
    // Equal column ends, together with equal entries in the same order, put every entry in the
    // same column of both models.
    ASSERT_EQ(a->col_end[j], b->col_end[j]) << "column " << j;
  }
  for (int k = 0; k < a->non_zeros; k++) {
    ASSERT_EQ(a->mat[k].row_nr, b->mat[k].row_nr) << "entry " << k;
    ASSERT_TRUE(same_real(a->mat[k].value, b->mat[k].value)) << "entry " << k;
  }
}

bool has_repeated_names(const lp_model* lp) {
  if (!lp->has_names) return false;
  // Copies are sorted so that equal names become neighbours and the model keeps its order. Rows
  // and columns are searched separately, since a row and a column may share a name.
  std::vector<std::string> rows(lp->row_names.begin(), lp->row_names.begin() + lp->rows + 1);
  std::vector<std::string> columns(lp->col_names.begin() + 1,
                                   lp->col_names.begin() + lp->columns + 1);
  for (auto* names : {&rows, &columns}) {
    std::sort(names->begin(), names->end());
    if (std::adjacent_find(names->begin(), names->end()) != names->end()) return true;
  }
  return false;
}

TEST(FreeMpsRealModels, SameModelAsTheFixedReaderAndTheSameOptima) {
  if (!have_data()) GTEST_SKIP() << "no model folder at " << data_dir();
  // Small enough to solve in a moment.
  const std::map<std::string, double> solved = {
      {"afiro", 0}, {"sc50a", 0}, {"sc105", 0}, {"blend", 0}, {"flugpl", 0}};
  std::map<std::string, double> known;
  for (const char* folder : {"netlib", "miplib3"})
    for (const KnownOptimum& k : known_optima(folder)) known[k.name] = k.value;
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"netlib", "miplib3"})
    for (const auto& entry : std::filesystem::directory_iterator(data_dir() + "/" + folder))
      if (entry.path().extension() == ".mps") files.push_back(entry.path());
  // Directory order is unspecified, and the position in the list decides which models get the
  // prefix, so sorting keeps that choice the same between runs.
  std::sort(files.begin(), files.end());
  EXPECT_GT(files.size(), 60u);
  const std::string path = temp_path(".mps");
  int solves = 0, skipped = 0;
  for (std::size_t m = 0; m < files.size(); m++) {
    const std::string model = files[m].stem().string();
    SCOPED_TRACE(model);
    // Every second model with names of 14 to 24 characters.
    const std::string prefix = m % 2 ? "long_prefix__" : "";
    write_file(path, to_free_format(read_file(files[m].string()), prefix));
    // A capture must be ended before the next one starts, so the branch that skips a model also
    // collects the text.
    testing::internal::CaptureStderr();
    lp_model* fixed = read_file_with(read_mps, files[m].string());
    // Names with blanks inside (forplan's "DEDO3 1R") come out of the
    // fixed columns as repeated names, which free format refuses.
    if (has_repeated_names(fixed)) {
      testing::internal::GetCapturedStderr();
      delete_lp(fixed);
      skipped++;
      continue;
    }
    lp_model* free = read_file_with(read_free_mps, path);
    testing::internal::GetCapturedStderr();
    if (!prefix.empty()) fixed->model_name = free->model_name;  // not renamed
    expect_same_model(fixed, free, prefix);
    if (solved.count(model)) {
      EXPECT_EQ(solve(free), STAT_OPTIMUM);
      EXPECT_EQ(solve(fixed), STAT_OPTIMUM);
      // The two models are expected to be identical bit for bit, so the solver should reach
      // exactly the same value. The published optimum is rounded and gets a tolerance: for a value
      // of 99 it is 1e-6 * 100 = 1e-4.
      EXPECT_EQ(free->best_solution[0], fixed->best_solution[0]);
      EXPECT_NEAR(static_cast<double>(free->best_solution[0]), known[model],
                  1e-6 * (1 + std::fabs(known[model])));
      solves++;
    }
    delete_lp(fixed);
    delete_lp(free);
  }
  std::remove(path.c_str());
  // Each model listed in solved must have been found and solved, so a missing file fails the test
  // instead of shrinking it.
  EXPECT_EQ(solves, static_cast<int>(solved.size()));
  EXPECT_LE(skipped, 1);
}

// --- Hostile input ---------------------------------------------------------

TEST(FreeMpsHostile, LongLinesAndBinaryEndInAModelOrAMessage) {
  const std::string big(10 << 20, 'A');
  RunResult r = read_text_in_child(big);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unknown section " + big + " on line 1\n");
  // The long name is in the second pair of the line, and the message shows just its first 24
  // characters, unlike the unknown section above, which is repeated whole.
  r = read_text_in_child("ROWS\n N obj\nCOLUMNS\n x obj 1 " + big + " 2\nENDATA\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Name longer than 24 characters on line 4: " + big.substr(0, 24) + "...\n");
  // A million digits are a well-formed number but overflow a double, so the field is refused as a
  // coefficient although its syntax is right.
  const std::string huge(1 << 20, '1');  // no finite coefficient
  r = read_text_in_child("ROWS\n N obj\nCOLUMNS\n x obj " + huge + "\nENDATA\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Bad number " + huge + " on line 4\n");
  // The first byte is not white space, so the line is taken for a section header and reading ends
  // there, before the later bytes matter.
  r = read_text_in_child(std::string("\x01\x80\xff\n\t\x7f\n", 7));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Unknown section \x01\x80\xff on line 1\n");
}

TEST(FreeMpsHostile, MangledInputsEndInAModelOrAMessage) {
  const std::string base =
      "NAME m\nOBJSENSE\n MAX\nROWS\n N obj\n L r1\n G r2\n E r3\n N free\nCOLUMNS\n"
      " M 'MARKER' 'INTORG'\n x obj 1 r1 2\n x r2 3 r3 4\n M 'MARKER' 'INTEND'\n"
      " y obj -1 r1 1\n z free 1 r3 1\nRHS\n B r1 5 r2 1\n r3 2\nRANGES\n R r3 2\n"
      "BOUNDS\n UP BND x 4\n MI BND y\n UP BND y 3\n FR z\n BV BND x\n LI x 1\nENDATA\n";
  // A fixed seed gives the same series of numbers in each run, so a failing round can be repeated.
  unsigned seed = 4321;
  // Unsigned arithmetic wraps by definition. The shift drops the low eight bits, which repeat
  // after short periods in such a generator, and leaves a number from 0 to 65535.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
  for (int round = 0; round < 60; round++) {
    std::string text = base;
    // Each round applies one to six edits on top of each other: a changed byte, a removed stretch,
    // a run of one byte or a copied piece of the text itself.
    for (int e = 1 + next() % 6; e > 0; e--) {
      const std::size_t at = next() % text.size();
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
          text.insert(at, text.substr(next() % text.size(), next() % 40));
          break;
      }
      // An erase can remove everything, and the next edit takes a remainder by the size, which
      // must not be zero.
      if (text.empty()) text = "x";
    }
    const RunResult r = read_text_in_child(text);
    // This also rejects death by a signal, at 128 or more, and the 98 and 99 that the child uses
    // when it cannot open its files.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << " round " << round;
    if (r.status != 0) {
      // The model is written only after the whole input was read, so refused input must leave no
      // partial LP text, and it must give some message.
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(r.err.empty());
    }
  }
}

}  // namespace
