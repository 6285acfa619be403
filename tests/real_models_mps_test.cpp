// Every public MPS model of the data folder converts with tasmire: status 0,
// only the reader's known warnings, exactly the notes listed for the model,
// and LP text whose every line has the writer's layout, with as many terms,
// rows, bound lines and integer names as the model read in process holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tabmodel.h"
#include "test_support.h"

namespace {

// Converts each MPS model found with the tasmire program and checks the result against a second
// reading of the same file. Standard error is sorted into warnings and notes, whose kinds must
// match expected_notes. Standard output goes through shape_of, which parses every line and counts
// what it finds, while shape_of_model takes the same counts from the model that read_mps builds;
// the two must agree. split, used throughout, yields no empty part after a final separator, so a
// closing line end adds no extra line.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

bool is_number(const std::string& s) {
  // strtod converts nothing in an empty string and leaves end on the closing zero, so without this
  // line "" would pass as a number.
  if (s.empty()) return false;
  char* end;
  std::strtod(s.c_str(), &end);
  return *end == '\0';
}

// Counts the terms of " +x -2 y +3.5 z" and checks their form.
bool count_terms(const std::string& text, long* terms) {
  if (text.empty()) return true;
  if (text[0] != ' ') return false;
  const std::vector<std::string> tokens = split(text.substr(1), ' ');
  for (std::size_t k = 0; k < tokens.size(); k++) {
    const std::string& t = tokens[k];
    if (t.size() < 2 || (t[0] != '+' && t[0] != '-')) return false;
    // " %+g name" or " +name"/" -name".
    if (is_number(t) && k + 1 < tokens.size() && tokens[k + 1][0] != '+' && tokens[k + 1][0] != '-')
      k++;
    // Adds to the caller's total, so the objective and the rows share one counter.
    ++*terms;
  }
  return true;
}

struct LpShape {
  long terms = 0;
  int rows = 0;
  int bound_lines = 0;
  int integers = 0;
  std::string problem;  // empty when every line has the layout
};

// Reads the objective, then rows and bounds up to an empty line or the end, then the integer
// declaration if there is one. It returns at the first line out of layout, so the counts are
// complete only when problem is empty.
LpShape shape_of(const std::string& text) {
  LpShape s;
  const std::vector<std::string> lines = split(text, '\n');
  auto fail = [&](std::size_t k, const char* why) {
    s.problem =
        std::string(why) + " at line " + std::to_string(k + 1) + ": " + lines[k].substr(0, 200);
  };
  if (lines.empty() || text.back() != '\n') {
    s.problem = "no text or no final line end";
    return s;
  }
  std::size_t k = 0;
  const std::string& objective = lines[0];
  // The prefix test guards the rest: with four characters present, back() and substr(4, ...) stay
  // in range. "min: +x;" has size 8, so substr(4, 3) hands " +x" to count_terms.
  if ((objective.rfind("min:", 0) != 0 && objective.rfind("max:", 0) != 0) ||
      objective.back() != ';' ||
      !count_terms(objective.substr(4, objective.size() - 5), &s.terms)) {
    fail(0, "objective");
    return s;
  }
  for (k = 1; k < lines.size() && !lines[k].empty(); k++) {
    const std::string& line = lines[k];
    const std::size_t colon = line.find(':');
    const std::size_t last = line.rfind(' ');
    // last is the blank before the right-hand value. In "c1: +x > 3;" it is 8, and substr(9, 1) is
    // "3". last < 2 is refused because last - 1 and last - 2 are read below.
    if (line.back() != ';' || last == std::string::npos || last < 2 ||
        !is_number(line.substr(last + 1, line.size() - last - 2))) {
      fail(k, "line end");
      return s;
    }
    const char relation = line[last - 1];
    // In the same example colon is 2 and count_terms gets substr(3, 3), " +x". It is called last
    // because it changes s.terms, which must wait until the other tests have passed.
    if (colon != std::string::npos && colon < last - 2 && line[last - 2] == ' ' &&
        (relation == '<' || relation == '>' || relation == '=') &&
        count_terms(line.substr(colon + 1, last - 2 - colon - 1), &s.terms)) {
      s.rows++;
      continue;
    }
    // A bound line: "name > value;" or "name < value;".
    if (line.find(' ') == last - 2 && (relation == '<' || relation == '>') &&
        line[last - 2] == ' ') {
      // The first blank stands at last - 2, so the name holds none: "x > 3;" has its blanks at 1
      // and 3.
      s.bound_lines++;
      continue;
    }
    fail(k, "neither a row nor a bound");
    return s;
  }
  if (k < lines.size()) {
    // Exactly one line may follow the empty one. The size test comes first, so lines[k + 1] is
    // read only when it exists.
    if (k + 2 != lines.size() || lines[k + 1].rfind("int ", 0) != 0 || lines[k + 1].back() != ';') {
      fail(std::min(k + 1, lines.size() - 1), "integer declaration");
      return s;
    }
    s.integers = static_cast<int>(split(lines[k + 1].substr(4), ',').size());
  }
  return s;
}

// What the model read in process holds.
LpShape shape_of_model(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  lp_model* lp = read_mps(f, FALSE);
  std::fclose(f);
  LpShape s;
  for (int k = 0; k < lp->non_zeros; k++) s.terms += lp->mat[k].value != 0;
  s.rows = lp->rows;
  for (int j = 1; j <= lp->columns; j++) {
    const int v = lp->rows + j;
    // Each comparison adds 0 or 1, so a column with a nonzero lower and a finite upper bound adds
    // two lines. The defaults, 0 and infinite, add none.
    s.bound_lines += (lp->orig_lowbo[v] != 0) + (lp->orig_upbo[v] != lp->infinite);
    s.integers += lp->must_be_int[v] != 0;
  }
  delete_lp(lp);
  return s;
}

// Only these messages may stand between the two progress lines.
bool known_warning(const std::string& line) {
  static const char* const kStarts[] = {
      "Free variable ",
      "Negative variable ",
      "Unconstrained row ",
      "Further messages of this kind will be surpressed",
      "Warning: attempt to set RHS of objective function, ignored",
      "Unknown marker (ignored) at line "};
  for (const char* start : kStarts)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The kind of a note, by the start of its text.
std::string note_kind(const std::string& line) {
  static const std::pair<const char*, const char*> kKinds[] = {
      {"note: LP text keeps no negative lower bound", "lower"},
      {"note: LP text holds one relation per row", "range"},
      {"note: rows with a single variable read back", "single"},
      {"note: the LP reader refuses a row or objective without coefficients", "empty"},
      {"note: names that are no LP names", "name"},
      {"note: the LP reader refuses a negative upper bound", "upper"},
      {"note: columns without coefficients or bounds are left out", "left out"},
      {"note: the LP text holds no constraint", "no constraint"},
      {"note: MPS data lines of 5 items", "dropped lines"}};
  for (const auto& [start, kind] : kKinds)
    if (line.rfind(start, 0) == 0) return kind;
  // An unlisted note comes back whole, so it spoils the comparison with the expected kinds and
  // shows in the failure message.
  return "unknown note: " + line;
}

// The notes each shared model gets on its way to LP text, in the order
// they are printed; a model not listed gets none. Most of the losses are
// rows that hold a single variable and so read back as bounds.
const std::map<std::string, std::string>& expected_notes() {
  // Keys are file names up to the first dot; values are the kinds from note_kind joined by single
  // blanks. The map is static, so an iterator from one call can be compared with end() from
  // another.
  static const std::map<std::string, std::string> kNotes = {
      {"80bau3b", "lower single empty upper"},
      {"afiro", "single"},
      {"agg", "single"},
      {"agg3", "single"},
      {"bandm", "single name"},
      {"bell5", "single"},
      {"blend", "single name"},
      {"bnl2", "single empty"},
      {"boeing2", "lower range single empty name"},
      {"capri", "single"},
      {"cycle", "single empty"},
      {"d6cube", "single empty name"},
      {"e226", "single name"},
      {"egout", "name"},
      {"fast0507", "single"},
      {"fffff800", "single name"},
      {"flugpl", "single"},
      {"forplan", "range single empty name"},
      {"greenbea", "lower single empty upper"},
      {"lotfi", "single name"},
      {"maros", "single empty"},
      {"modszk1", "single empty"},
      {"p0033", "empty"},
      {"pilotnov", "single"},
      {"recipe", "name"},
      {"sc105", "empty"},
      {"sc205", "single empty"},
      {"sc50a", "empty"},
      {"scagr25", "single"},
      {"scfxm1", "single name"},
      {"scfxm2", "single name"},
      {"scfxm3", "single name"},
      {"scrs8", "single"},
      {"scsd1", "name"},
      {"scsd8", "name"},
      {"share2b", "single name"},
      {"shell", "name"},
      {"ship04l", "single empty"},
      {"ship08s", "single empty"},
      {"ship12l", "single empty"},
      {"ship12s", "single empty"},
      {"stair", "lower upper"},
      {"standgub", "single empty name left out"},
      {"standmps", "single"},
      {"stein27", "name"},
      {"stocfor1", "single"},
      {"stocfor2", "single"},
      {"woodw", "single"},
  };
  return kNotes;
}

std::vector<std::string> model_files() {
  std::vector<std::string> files;
  for (const char* folder : {"netlib", "miplib3"}) {
    const std::string dir = data_dir() + "/" + folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".mps") || name.ends_with(".mps.gz"))
        files.push_back(entry.path().string());
    }
  }
  // directory_iterator promises no order, so sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RealModelsMps, EveryModelConvertsToWellFormedLpText) {
  if (!have_data()) GTEST_SKIP() << "no model folder at " << data_dir();
  const std::vector<std::string> files = model_files();
  // Without this an empty list would let the test pass with nothing checked.
  EXPECT_GT(files.size(), 60u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string path = file;
    if (file.ends_with(".gz")) {
      path = temp_path(".mps");
      ASSERT_EQ(std::system(("gunzip -c '" + file + "' > '" + path + "'").c_str()), 0);
    }
    const RunResult r = run_program_on_file("tasmire", path);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> err = split(r.err, '\n');
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err.front(), "reading mps file");
    // The reader's warnings and notes, the second progress line, and the
    // writer's notes.
    const auto writing = std::find(err.begin(), err.end(), "writing lp file");
    ASSERT_NE(writing, err.end());
    std::string notes;
    for (auto line = err.begin() + 1; line != err.end(); ++line) {
      if (line == writing) continue;
      if (line->rfind("note: ", 0) == 0) {
        notes += (notes.empty() ? "" : " ") + note_kind(*line);
        continue;
      }
      // A line that is no note must be a known warning and stand before "writing lp file".
      EXPECT_TRUE(line < writing && known_warning(*line)) << *line;
    }
    std::string name = std::filesystem::path(file).filename().string();
    // Cuts at the first dot, so afiro.mps and afiro.mps.gz both look up "afiro".
    name = name.substr(0, name.find('.'));
    const auto listed = expected_notes().find(name);
    EXPECT_EQ(notes, listed == expected_notes().end() ? "" : listed->second);
    const LpShape text = shape_of(r.out);
    EXPECT_EQ(text.problem, "");
    const LpShape model = shape_of_model(path);
    EXPECT_EQ(text.terms, model.terms);
    EXPECT_EQ(text.rows, model.rows);
    EXPECT_EQ(text.bound_lines, model.bound_lines);
    EXPECT_EQ(text.integers, model.integers);
    // Only an unpacked copy is removed; for a plain .mps file path is the model in the data folder
    // itself. The removal has to wait until shape_of_model has read it.
    if (path != file) std::remove(path.c_str());
  }
}

}  // namespace
