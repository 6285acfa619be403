// Fuzzes a model's round trip through LP text: read_mps on the input,
// write_LP, read_lp_file on that text, write_MPS of the model it gives.
// None of it may crash (the fatal ends are caught through the exit hook),
// and whenever the text reads back, the second model must state the first
// as far as LP text carries it. Compared:
// - the sense, the number of rows, and each row's label, kind and
//   right-hand side;
// - every column that has a term or a bound line in the text, found by
//   name: its coefficient in every row, its bounds and its integer mark;
//   and no column besides those.
// Numbers pass through the writer's text, which reads back to the value as
// a double, and the LP reader keeps them so; the expected values are formed
// the same way and compared exactly.
// What the text does not carry, and what the second model holds instead:
// - a range on a row (the text holds one relation): no range; a range of
//   0 makes the row an equality, as the writer prints it;
// - a lower bound below 0: the reader keeps 0;
// - an upper bound at or above `infinite`: the reader keeps `infinite`;
// - a column with neither a term nor a bound line: it does not come back
//   (the integer declaration of an unknown name is ignored).
// Inputs whose text cannot state the model at all are not compared (the
// round trip must still not crash): a row naming fewer than two columns
// (one becomes a bound, none is refused), an objective naming none, a name
// that is not a name token of LP text, a row label that reads as the
// keyword "max:" or "min:", two columns of one name, and a printed number
// that is infinite or not a number.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_readers.h"

namespace {

using model_ptr = std::unique_ptr<lp_model, void (*)(lp_model*)>;

model_ptr owned(lp_model* lp) { return model_ptr(lp, delete_lp); }

bool is_name_char(unsigned char c) {
  return std::isalnum(c) || std::strchr("_[]{}&#$%~'^@./", c) != nullptr;
}

// A name token of LP text: a letter, then name characters, optionally
// ending in an angle-bracketed run of them.
bool is_lp_name(const std::string& name) {
  if (name.empty() || name.size() > NAME_LEN || !std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  std::size_t i = 1;
  while (i < name.size() && is_name_char(name[i])) i++;
  if (i == name.size()) return true;
  if (name[i] != '<' || name.back() != '>' || i + 2 >= name.size()) return false;
  for (std::size_t k = i + 1; k + 1 < name.size(); k++)
    if (!is_name_char(name[k])) return false;
  return true;
}

// A label printed as "max:" or "min:" scans as the objective's keyword.
bool is_keyword(const std::string& name) {
  if (name.size() != 3) return false;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "max" || lower == "min";
}

// A number as the text states it: the value as a double, every digit kept.
Real printed(Real value) { return static_cast<double>(value); }

// A coefficient as the LP reader stores it: the same.
Real printed_coefficient(Real value) { return printed(value); }

bool prints_finite(Real value) { return std::isfinite(static_cast<double>(value)); }

// The row kind that the writer prints (and the reader gives back).
char kind_of(const lp_model* lp, int row) {
  if (lp->orig_upbo[row] == 0) return '=';
  return lp->row_negated[row] ? '>' : '<';
}

Real user_rh(const lp_model* lp, int row) {
  return lp->row_negated[row] ? -lp->orig_rh[row] : lp->orig_rh[row];
}

std::string column_name(const lp_model* lp, int j) {
  return lp->has_names ? lp->col_names[j] : "x" + std::to_string(j);
}

// The model's columns, dense in the caller's sign: columns[j][row].
std::vector<std::vector<Real>> dense_columns(lp_model* lp) {
  std::vector<std::vector<Real>> columns(lp->columns + 1);
  for (int j = 1; j <= lp->columns; j++) {
    columns[j].assign(lp->rows + 1, 0);
    get_column(lp, j, columns[j].data());
  }
  return columns;
}

// Whether column j has a term or a bound line in the text.
bool comes_back(const lp_model* lp, const std::vector<Real>& column, int j) {
  const int k = lp->rows + j;
  if (lp->orig_lowbo[k] != 0 || lp->orig_upbo[k] != lp->infinite) return true;
  for (Real c : column)
    if (c != 0) return true;
  return false;
}

// Whether column j's name is printed anywhere, the integer declaration
// included.
bool printed_anywhere(const lp_model* lp, const std::vector<Real>& column, int j) {
  return comes_back(lp, column, j) || lp->must_be_int[lp->rows + j];
}

// Whether the text of `lp` states it in full (see the head of the file).
bool text_states_model(const lp_model* lp, const std::vector<std::vector<Real>>& columns) {
  std::vector<int> names_in_row(lp->rows + 1, 0);
  std::map<std::string, int> seen;
  for (int j = 1; j <= lp->columns; j++) {
    if (!printed_anywhere(lp, columns[j], j)) continue;
    const std::string name = column_name(lp, j);
    if (!is_lp_name(name) || seen[name]++ > 0) return false;
    const int k = lp->rows + j;
    if (lp->orig_lowbo[k] != 0 && !prints_finite(lp->orig_lowbo[k])) return false;
    if (lp->orig_upbo[k] != lp->infinite && !prints_finite(lp->orig_upbo[k])) return false;
    for (int i = 0; i <= lp->rows; i++) {
      if (columns[j][i] == 0) continue;
      if (!prints_finite(columns[j][i])) return false;
      names_in_row[i]++;
    }
  }
  if (names_in_row[0] == 0) return false;
  for (int i = 1; i <= lp->rows; i++) {
    if (names_in_row[i] < 2 || !prints_finite(user_rh(lp, i))) return false;
    if (lp->has_names && (!is_lp_name(lp->row_names[i]) || is_keyword(lp->row_names[i])))
      return false;
  }
  return true;
}

// Every way in which `b`, read from the text of `a`, fails to state `a`;
// empty when it states it.
std::string differences(lp_model* a, lp_model* b) {
  std::ostringstream out;
  if (a->maximise != b->maximise) out << "sense\n";
  if (a->rows != b->rows) out << "rows " << a->rows << " vs " << b->rows << "\n";
  if (!out.str().empty()) return out.str();
  for (int i = 1; i <= a->rows; i++) {
    if (a->has_names && a->row_names[i] != b->row_names[i]) out << "row " << i << " label\n";
    if (kind_of(a, i) != kind_of(b, i)) out << "row " << i << " kind\n";
    if (b->orig_upbo[i] != (a->orig_upbo[i] == 0 ? 0 : b->infinite))
      out << "row " << i << " range\n";
    if (user_rh(b, i) != printed(user_rh(a, i))) out << "row " << i << " right-hand side\n";
  }

  const auto columns_a = dense_columns(a);
  const auto columns_b = dense_columns(b);
  std::map<std::string, int> in_b;
  for (int m = 1; m <= b->columns; m++) in_b[column_name(b, m)] = m;
  int coming_back = 0;
  for (int j = 1; j <= a->columns; j++) {
    if (!comes_back(a, columns_a[j], j)) continue;
    coming_back++;
    const std::string name = column_name(a, j);
    const auto found = in_b.find(name);
    if (found == in_b.end()) {
      out << "column " << name << " missing\n";
      continue;
    }
    const int m = found->second, ka = a->rows + j, kb = b->rows + m;
    for (int i = 0; i <= a->rows; i++) {
      const Real c = columns_a[j][i];
      if (columns_b[m][i] != (c == 0 ? 0 : printed_coefficient(c)))
        out << "column " << name << " row " << i << " coefficient\n";
    }
    const Real low = a->orig_lowbo[ka] == 0 ? 0 : printed(a->orig_lowbo[ka]);
    if (b->orig_lowbo[kb] != (low > 0 ? low : 0)) out << "column " << name << " lower bound\n";
    const Real up = a->orig_upbo[ka] == a->infinite ? a->infinite : printed(a->orig_upbo[ka]);
    if (b->orig_upbo[kb] != (up < b->infinite ? up : b->infinite))
      out << "column " << name << " upper bound\n";
    if (a->must_be_int[ka] != b->must_be_int[kb]) out << "column " << name << " integer mark\n";
  }
  if (b->columns != coming_back)
    out << "columns " << b->columns << " vs " << coming_back << " with a term or a bound\n";
  return out.str();
}

// The LP text of a model.
std::string lp_text(lp_model* lp) {
  char* data = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  if (out == nullptr) std::abort();
  write_LP(lp, out);
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* sink = fuzz_setup();
  FILE* in = fuzz_input(data, size);
  if (in == nullptr) return 0;
  model_ptr first(nullptr, delete_lp);
  try {
    first = owned(read_mps(in, FALSE));
  } catch (const fuzz_exit&) {
  }
  std::fclose(in);
  if (!first) return 0;

  std::string text;
  try {
    text = lp_text(first.get());
  } catch (const fuzz_exit&) {
    return 0;  // the writer ran out of memory
  }
  FILE* text_in = fmemopen(text.data(), text.size(), "r");
  if (text_in == nullptr) return 0;
  model_ptr second(nullptr, delete_lp);
  try {
    second = owned(read_lp_file(text_in, FALSE, "round_trip"));  // closes the stream
    write_MPS(second.get(), sink);
  } catch (const fuzz_exit&) {
    // Text the LP reader refuses; the next reading closes the stream.
  }
  if (!second || !text_states_model(first.get(), dense_columns(first.get()))) return 0;

  const std::string found = differences(first.get(), second.get());
  if (!found.empty()) {
    std::fprintf(stderr, "The LP text does not give the model back:\n%s--- LP text:\n%s",
                 found.c_str(), text.c_str());
    std::abort();
  }
  return 0;
}
