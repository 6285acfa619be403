/*
 * Runs built programs as child processes for the tests and supplies reference data and number
 * texts to compare against. Input, output and errors all pass through scratch files: the text form
 * of a run writes its input to one and hands over to the file form, which builds a shell command,
 * waits for it, then reads and removes the files. The number helpers find the shortest faithful
 * text by trying one precision after another.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tabmodel.h"

std::string read_file(const std::string& path) {
  // A file that can't be opened gives the same empty string as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string temp_path(const std::string& suffix) {
  // The process id keeps parallel test programs apart, the counter separates calls within one.
  // Nothing is created here.
  static std::atomic<int> counter{0};
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr ? base : "/tmp") + "/tabmodel_test_" +
         std::to_string(getpid()) + "_" + std::to_string(counter++) + suffix;
}

namespace {
std::string shell_quote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) {
    if (c == '\'') {
      // Closes the quoted part, adds an escaped quote and reopens: a'b becomes 'a'\''b'.
      for (char q : {'\'', '\\', '\'', '\''}) quoted.push_back(q);
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}
}  // namespace

RunResult run_program_on_file(const std::string& name, const std::string& input_path,
                              const std::vector<std::string>& args) {
  const std::string out = temp_path(".out");
  const std::string err = temp_path(".err");
  std::string command = shell_quote(std::string(TABMODEL_BIN_DIR) + "/" + name);
  for (const auto& a : args) command.append(" ").append(shell_quote(a));
  command.append(" < ").append(shell_quote(input_path));
  command.append(" > ").append(shell_quote(out));
  command.append(" 2> ").append(shell_quote(err));
  const int raw = std::system(command.c_str());
  RunResult r;
  // A shell killed by a signal gets the number a shell reports for a killed child, so signal 11
  // gives 139 either way.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = read_file(out);
  r.err = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

RunResult run_program(const std::string& name, const std::string& input,
                      const std::vector<std::string>& args) {
  const std::string in = temp_path(".in");
  write_file(in, input);
  RunResult r = run_program_on_file(name, in, args);
  std::remove(in.c_str());
  return r;
}

std::string data_dir() { return TABMODEL_DATA_DIR; }

bool have_data() {
  // Only the netlib table is probed; other folders may still be absent.
  std::ifstream probe(data_dir() + "/netlib/optima.tsv");
  return probe.good();
}

bool heavy_tests_excluded() {
  const char* skip = std::getenv("TABMODEL_SKIP_HEAVY");
  // An empty value counts as unset.
  return skip != nullptr && *skip != '\0' && std::string(skip) != "0";
}

std::vector<KnownOptimum> known_optima(const std::string& folder) {
  std::vector<KnownOptimum> list;
  std::ifstream in(data_dir() + "/" + folder + "/optima.tsv");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    KnownOptimum k;
    std::string third;
    // The third field must be present but is dropped. Lines with too few fields or a malformed
    // number are skipped.
    if (!(fields >> k.name >> k.rows >> k.columns >> third >> k.value)) continue;
    k.file = data_dir() + "/" + folder + "/" + k.name + ".mps";
    list.push_back(k);
  }
  return list;
}

std::string exactly(const std::string& text) {
  std::string pattern = "^";
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('$');
  return pattern;
}

Entries column_entries(const lp_model* lp, int j) {
  Entries entries;
  // Columns count from 1: with col_end 0, 2, 5, column 2 holds entries 2 to 4.
  for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++)
    entries.emplace_back(lp->mat[k].row_nr, static_cast<double>(lp->mat[k].value));
  return entries;
}

namespace {

std::string printf_digits(double value, int digits, bool plus) {
  char text[64];
  std::snprintf(text, sizeof text, plus ? "%+.*g" : "%.*g", digits, value);
  return text;
}

int exact_digits(double value) {
  // NaN never equals itself, so the search below could not succeed.
  if (!std::isfinite(value)) return 6;
  for (int n = 6; n < 17; n++)
    if (std::strtod(printf_digits(value, n, false).c_str(), nullptr) == value) return n;
  // 17 digits always identify a double. 1234567 stops at 7, since 6 digits give 1.23457e+06.
  return 17;
}

}  // namespace

std::string printf_exact(double value, bool plus) {
  // Negative zero also compares equal to 0 and so loses its sign.
  if (value == 0) return plus ? "+0" : "0";
  return printf_digits(value, exact_digits(value), plus);
}

std::string printf_fitted(double value, int width) {
  const std::string exact = printf_exact(value);
  const int digits = value == 0 ? 6 : exact_digits(value);
  if (static_cast<int>(exact.size()) <= width) return exact;
  // 0.123456789 in width 9: 8 digits take 10 characters, 7 give 0.1234568, which fits.
  for (int n = digits - 1; n > 6; n--) {
    const std::string text = printf_digits(value, n, false);
    if (static_cast<int>(text.size()) <= width) return text;
  }
  // The six-digit text is returned even when it is wider than the width.
  return value == 0 ? exact : printf_digits(value, 6, false);
}

lp_model* read_common_lp_text(const std::string& text) {
  FILE* stream = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  // Without this the reader would start at the end of the text.
  std::rewind(stream);
  lp_model* lp = read_common_lp(stream);
  std::fclose(stream);
  return lp;
}
