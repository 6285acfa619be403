// The answer on standard output and in a solution file.
//
// The report lists, by default, only the columns (and with --constraints the
// rows, with --duals the duals) whose value is not zero, and says how many
// it leaves out; --print-all lists every one in the library's own layout.
//
// The solution file (--write-solution FILE) is plain text, one item a line,
// fields separated by one blank, numbers in full precision (the shortest
// text that reads back to the same double; "inf" and "-inf" for infinite
// bounds), the name last, so that it may hold blanks:
//   tabsolve solution 1
//   status WORD EXIT_STATUS
//   objective VALUE
//   rows COUNT
//   row INDEX ACTIVITY LOWER UPPER DUAL STATUS NAME
//   columns COUNT
//   column INDEX VALUE LOWER UPPER REDUCED_COST STATUS NAME
// WORD is optimal, optimal_within_gap, stopped_feasible, stopped_none,
// infeasible, unbounded or failed; without a solution the file ends after
// the status line. STATUS is basic, lower, upper or fixed: where a row or
// column is nonbasic, the end of its range it stands at; "-" for a model
// with integer columns, whose last basis belongs to some node of the search.
// Duals and reduced costs are the derivatives of the objective with respect
// to the right-hand sides and the columns, in the model's own sense (of the
// node of the best solution for a model with integer columns).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tabsolve.h"

namespace tabsolve {

namespace {

// A value this close to 0 counts as zero in the report.
constexpr double kReportZero = 1e-11;

double printable(Real value) {
  const double v = static_cast<double>(value);
  return v == 0 ? 0.0 : v;  // no "-0"
}

bool is_zero(Real value) { return std::fabs(static_cast<double>(value)) < kReportZero; }

// One line of the report in the library's layout: the name in 10
// characters, the value in 16; an unnamed item shows as "Var [   j]  ".
void report_line(const lp_model* lp, const char* unnamed, int index, std::string_view name,
                 Real value, int digits) {
  if (lp->has_names)
    std::printf("%-10.*s%16.*g\n", static_cast<int>(name.size()), name.data(), digits,
                printable(value));
  else
    std::printf("%s [%4d]  %16.*g\n", unnamed, index, digits, printable(value));
}

// Lists values[first..last] under `name_of` (`unnamed` and the index in a
// model without names); the zero ones only with --print-all, and a line
// saying how many were left out.
template <class Name>
void report_block(const lp_model* lp, const options& o, const std::vector<Real>& values, int first,
                  int count, const char* noun, const char* unnamed, Name name_of) {
  int zeros = 0;
  if (!o.print_all)
    for (int k = 0; k < count; k++) zeros += is_zero(values[first + k]);
  if (zeros > 0)
    std::printf("Nonzero values only: %d of %d %s are zero (--print-all lists every one)\n", zeros,
                count, noun);
  for (int k = 0; k < count; k++) {
    const Real value = values[first + k];
    if (zeros > 0 && is_zero(value)) continue;
    report_line(lp, unnamed, k + 1, lp->has_names ? name_of(k + 1) : std::string_view(), value,
                o.digits);
  }
}

// A column as the report shows it: the MPS readers split a free column x
// into x and a mirror x_ (x's coefficients negated, both in [0, infinite]),
// and turn a column x with only an upper bound into x- = -x. The report
// shows the column the file named, with its signed value.
struct shown_column {
  int positive;           // column index, or 0
  int negative;           // column index subtracted, or 0
  std::string_view name;  // into the model's names; empty without names
};

// Column k's entries are exactly column j's negated.
bool is_mirror(const lp_model* lp, int j, int k) {
  const int length = lp->col_end[j] - lp->col_end[j - 1];
  if (lp->col_end[k] - lp->col_end[k - 1] != length) return false;
  for (int e = 0; e < length; e++) {
    const mat_entry& a = lp->mat[lp->col_end[j - 1] + e];
    const mat_entry& b = lp->mat[lp->col_end[k - 1] + e];
    if (a.row_nr != b.row_nr || a.value != -b.value) return false;
  }
  return true;
}

std::string_view without_last(const std::string& name) {
  return std::string_view(name).substr(0, name.size() - 1);
}

// Only names ending in "_" or "-" can take part in a merge, so the look-ups
// index those alone: most models have none, and a large one then pays no
// table of all its names.
struct split_names {
  std::unordered_map<std::string_view, int> mirror;  // x -> the first column named x_
  std::unordered_set<std::string_view> negated;      // x, for each column named x-
  std::unordered_set<std::string_view> taken;        // those x that some column is named
};

split_names find_split_names(const lp_model* lp) {
  split_names s;
  for (int j = 1; j <= lp->columns; j++) {
    const std::string& name = lp->col_names[j];
    if (name.empty()) continue;
    if (name.back() == '_') s.mirror.emplace(without_last(name), j);
    if (name.back() == '-') s.negated.insert(without_last(name));
  }
  if (!s.negated.empty())
    for (int j = 1; j <= lp->columns; j++)
      if (s.negated.count(lp->col_names[j])) s.taken.insert(lp->col_names[j]);
  return s;
}

std::vector<shown_column> shown_columns(const lp_model* lp, bool merge_split) {
  std::vector<shown_column> shown;
  shown.reserve(static_cast<std::size_t>(lp->columns));
  if (!lp->has_names) {
    for (int j = 1; j <= lp->columns; j++) shown.push_back(shown_column{j, 0, {}});
    return shown;
  }
  const split_names split = merge_split ? find_split_names(lp) : split_names{};
  std::vector<char> merged(lp->columns + 1, 0);
  auto free_range = [&](int j) {
    const int v = lp->rows + j;
    return lp->orig_lowbo[v] == 0 && lp->orig_upbo[v] >= lp->infinite;
  };
  for (int j = 1; j <= lp->columns; j++) {
    if (merged[j]) continue;
    const std::string& name = lp->col_names[j];
    shown_column c{j, 0, name};
    const auto mirror = split.mirror.empty() ? split.mirror.end() : split.mirror.find(name);
    if (mirror != split.mirror.end() && mirror->second > j && free_range(j) &&
        free_range(mirror->second) && is_mirror(lp, j, mirror->second)) {
      c.negative = mirror->second;
      merged[mirror->second] = 1;
    } else if (!name.empty() && name.back() == '-' && !split.taken.count(without_last(name))) {
      c = shown_column{0, j, without_last(name)};
    }
    shown.push_back(c);
  }
  return shown;
}

}  // namespace

// The depth-first search accepts an integer column within the integer
// tolerance of an integer: a note says how far the answer's farthest one
// lies.
void note_non_integral(const lp_model* lp) {
  int worst = 0;
  double distance = 0;
  for (int j = 1; j <= lp->columns; j++) {
    if (!lp->must_be_int[lp->rows + j]) continue;
    const double x = static_cast<double>(lp->best_solution[lp->rows + j]);
    const double d = std::fabs(x - std::round(x));
    if (d > distance) {
      distance = d;
      worst = j;
    }
  }
  if (worst == 0) return;
  if (lp->has_names)
    std::fprintf(stderr, "note: integer column %s is %g from an integer (the farthest)\n",
                 lp->col_names[worst].c_str(), distance);
  else
    std::fprintf(stderr, "note: integer column %d is %g from an integer (the farthest)\n", worst,
                 distance);
}

void print_solution_report(const lp_model* lp, const options& o) {
  note_non_integral(lp);
  const std::vector<Real>& best = lp->best_solution;
  std::printf("Value of objective function: %16.10g\n", printable(best[0]));
  const std::vector<shown_column> columns = shown_columns(lp, o.format != kLpText);
  std::vector<Real> values(columns.size() + 1, 0);
  for (std::size_t k = 0; k < columns.size(); k++) {
    const shown_column& c = columns[k];
    values[k + 1] = (c.positive ? best[lp->rows + c.positive] : 0) -
                    (c.negative ? best[lp->rows + c.negative] : 0);
  }
  report_block(lp, o, values, 1, static_cast<int>(columns.size()), "columns", "Var",
               [&](int k) { return columns[k - 1].name; });
  if (o.constraints) {
    std::printf("\nActual values of the constraints:\n");
    report_block(lp, o, best, 1, lp->rows, "constraints", "Row",
                 [&](int i) { return std::string_view(lp->row_names[i]); });
  }
  if (o.duals) {
    // Duals of a search that branched come from the node of the best solution.
    if (lp->depth_reached == 1)
      std::printf("\nDual values:\n");
    else
      std::printf("These are the duals from the node that gave the optimal solution.\n");
    report_block(lp, o, lp->duals, 1, lp->rows, "duals", "Row",
                 [&](int i) { return std::string_view(lp->row_names[i]); });
  }
}

namespace {

// The shortest "%.Ng" (N from 6 to 17) that reads back to the same double.
std::string full_number(double value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";
  // No "%.Ng" with fewer digits than the shortest text that reads back can
  // read back, so the search starts there.
  char text[40];
  int shortest = 6;
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (r.ec == std::errc()) {
    int mantissa = 0;  // the digits before the exponent
    for (const char* c = text; c < r.ptr && *c != 'e'; c++) mantissa += *c >= '0' && *c <= '9';
    shortest = std::max(shortest, std::min(mantissa, 17));
  }
  for (int digits = shortest; digits <= 17; digits++) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string full_number(const lp_model* lp, Real value) {
  if (value >= lp->infinite) return "inf";
  if (value <= -lp->infinite) return "-inf";
  return full_number(printable(value));
}

struct range {
  Real lower, upper;
};

// Row i's range in the caller's terms: the right-hand side is the upper end
// of a less-or-equal row and the lower end of a greater-or-equal one (stored
// negated); the logical variable's upper bound is the range's width.
range row_range(const lp_model* lp, int i) {
  const Real width = lp->orig_upbo[i];
  const Real rh = lp->row_negated[i] ? -lp->orig_rh[i] : lp->orig_rh[i];
  if (width == 0) return {rh, rh};
  const Real far = width >= lp->infinite ? lp->infinite : width;
  if (lp->row_negated[i]) return {rh, far >= lp->infinite ? lp->infinite : rh + far};
  return {far >= lp->infinite ? -lp->infinite : rh - far, rh};
}

// Where a nonbasic row stands: its logical variable at 0 puts the row at
// its right-hand side, at its upper bound at the other end of its range.
const char* row_status(const lp_model* lp, int i) {
  if (lp->basis[i]) return "basic";
  if (lp->orig_upbo[i] == 0) return "fixed";
  const bool at_rh = lp->lower[i] != 0;
  return (at_rh != (lp->row_negated[i] != 0)) ? "upper" : "lower";
}

const char* column_status(const lp_model* lp, int j) {
  const int v = lp->rows + j;
  if (lp->basis[v]) return "basic";
  if (lp->orig_lowbo[v] == lp->orig_upbo[v]) return "fixed";
  return lp->lower[v] ? "lower" : "upper";
}

// The item's name, or the default name the library would give it.
std::string file_name(const lp_model* lp, const char* prefix, int k,
                      const std::vector<std::string>& names) {
  return lp->has_names ? names[k] : prefix + std::to_string(k);
}

// c_j - sum_i y_i a_ij for every column, in the caller's signs.
std::vector<Real> reduced_costs(const lp_model* lp) {
  std::vector<Real> d(lp->columns + 1, 0);
  for (int j = 1; j <= lp->columns; j++) {
    Real sum = 0;
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const int row = lp->mat[k].row_nr;
      const Real a = lp->row_negated[row] ? -lp->mat[k].value : lp->mat[k].value;
      sum += row == 0 ? a : -lp->duals[row] * a;
    }
    d[j] = sum;
  }
  return d;
}

}  // namespace

void write_solution_file(lp_model* lp, const char* path, const char* word, int exit_status,
                         bool has_solution) {
  const bool to_stdout = std::strcmp(path, "-") == 0;
  FILE* out = to_stdout ? stdout : std::fopen(path, "w");
  if (out == nullptr) fail(kExitUnreadable, "cannot write '%s': %s", path, std::strerror(errno));
  std::fprintf(out, "tabsolve solution 1\nstatus %s %d\n", word, exit_status);
  if (has_solution) {
    // Bounds and coefficients in the caller's units.
    if (lp->scaling_active) unscale(lp);
    bool integer = false;
    for (int j = 1; j <= lp->columns; j++) integer = integer || lp->must_be_int[lp->rows + j];
    const bool basis_known = lp->basis_ok && !integer;
    const std::vector<Real>& best = lp->best_solution;
    std::fprintf(out, "objective %s\nrows %d\n", full_number(lp, best[0]).c_str(), lp->rows);
    for (int i = 1; i <= lp->rows; i++) {
      const range r = row_range(lp, i);
      std::fprintf(out, "row %d %s %s %s %s %s %s\n", i, full_number(lp, best[i]).c_str(),
                   full_number(lp, r.lower).c_str(), full_number(lp, r.upper).c_str(),
                   full_number(lp, lp->duals[i]).c_str(), basis_known ? row_status(lp, i) : "-",
                   file_name(lp, "r_", i, lp->row_names).c_str());
    }
    const std::vector<Real> d = reduced_costs(lp);
    std::fprintf(out, "columns %d\n", lp->columns);
    for (int j = 1; j <= lp->columns; j++) {
      const int v = lp->rows + j;
      std::fprintf(out, "column %d %s %s %s %s %s %s\n", j, full_number(lp, best[v]).c_str(),
                   full_number(lp, lp->orig_lowbo[v]).c_str(),
                   full_number(lp, lp->orig_upbo[v]).c_str(), full_number(lp, d[j]).c_str(),
                   basis_known ? column_status(lp, j) : "-",
                   file_name(lp, "var_", j, lp->col_names).c_str());
    }
  }
  if (to_stdout) return;  // checked with the rest of standard output
  const std::string label = "'" + std::string(path) + "'";
  finish_output(out, label.c_str());
  if (std::fclose(out) != 0)
    fail(kExitUnreadable, "error writing %s: %s", label.c_str(), std::strerror(errno));
}

}  // namespace tabsolve
