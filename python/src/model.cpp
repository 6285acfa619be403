// The Model class: building, editing and reading back one model, and its
// files. Every method takes the library lock and reports the library's
// errors as tabmodel.Error (library_call.h).
#include "model.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library_call.h"

namespace tabmodel_python {

namespace {

// --- Boundary checks --------------------------------------------------------

void check_length(const char* what, py::ssize_t got, int want) {
  // The checks throw pybind11 exceptions. call() catches only lp_error, so these pass through it
  // unchanged, release the lock on the way and reach Python as ValueError or IndexError.
  if (got != want)
    throw py::value_error(std::string(what) + " needs " + std::to_string(want) +
                          " values, got " + std::to_string(got));
}

// A 0-based row index as the library's row number.
int library_row(const lp_model* lp, int i) {
  // Library row 0 is the objective, so constraint 0 is row 1 and, with 3 rows, the valid indices
  // 0..2 become 1..3. A negative index is refused; it does not count from the end as in a Python
  // list.
  if (i < 0 || i >= lp->rows)
    throw py::index_error("constraint " + std::to_string(i) + " is not in 0.." +
                          std::to_string(lp->rows - 1));
  return i + 1;
}

// A 0-based column index as the library's column number.
int library_column(const lp_model* lp, int j) {
  // Columns are numbered from 1 as well. Arrays that hold rows and columns together, such as
  // orig_upbo, need lp->rows added to this number, which the caller does.
  if (j < 0 || j >= lp->columns)
    throw py::index_error("column " + std::to_string(j) + " is not in 0.." +
                          std::to_string(lp->columns - 1));
  return j + 1;
}

// NaN has no place in a model: it would poison every comparison of the solver.
void check_numbers(const char* what, const double* values, py::ssize_t n) {
  for (py::ssize_t k = 0; k < n; k++)
    if (std::isnan(values[k])) throw py::value_error(std::string(what) + " hold a NaN");
}

// Both naming paths run this before the name reaches the model, so an overlong name changes
// nothing. A name of exactly NAME_LEN passes.
void check_name(const std::string& name) {
  if (name.size() > static_cast<std::size_t>(NAME_LEN))
    throw py::value_error("name '" + name + "' is longer than " + std::to_string(NAME_LEN) +
                          " characters");
}

void check_unscaled(const lp_model* lp) {
  // Python's models are never scaled in place (solve(scale=True) scales a
  // copy), so the stored values are the caller's.
  if (lp->scaling_active) throw py::value_error("the model is scaled");
}

// A value for the library: Python's infinities become the model's.
Real to_library(const lp_model* lp, double value) {
  // Only a true infinity is mapped. A finite value at or beyond lp->infinite goes in as it is, and
  // to_python gives it back as inf.
  if (std::isinf(value)) return value > 0 ? lp->infinite : -lp->infinite;
  return value;
}

// A value for Python: the model's infinity becomes inf.
double to_python(const lp_model* lp, Real value) {
  // The comparison is >= and not ==, so a value past the model's infinity also reads as inf.
  if (value >= lp->infinite) return INFINITY;
  if (value <= -lp->infinite) return -INFINITY;
  // The test also catches -0.0, which arises when the zero right-hand side of a negated row is
  // turned back, and returns a plain 0.0.
  return value == 0 ? 0.0 : static_cast<double>(value);
}

// --- The matrix ----------------------------------------------------------------

// The constraint part of the matrix in compressed columns, 0-based rows,
// the caller's signs; the objective separately.
struct Columns {
  // Holds columns + 1 offsets: the entries of library column j lie in rows and values from start[j
  // - 1] up to, but not including, start[j].
  std::vector<int> start;
  std::vector<int> rows;  // library rows (1..rows)
  std::vector<Real> values;
  std::vector<Real> objective;  // [0..columns]
};

// Walks the stored entries column by column, undoes the sign of negated rows and splits row 0 off
// into objective. For example, if column 1 has cost 3 and a 5 in row 2, and column 2 has only cost
// 4, the result is start {0, 1, 1}, rows {2}, values {5} and objective {0, 3, 4}.
Columns stored_columns(const lp_model* lp) {
  Columns c;
  c.start.assign(lp->columns + 1, 0);
  c.objective.assign(lp->columns + 1, 0);
  // non_zeros counts the objective's entries too, so this is an upper bound for the constraint
  // entries and the vectors never grow in the loop.
  c.rows.reserve(lp->non_zeros);
  c.values.reserve(lp->non_zeros);
  for (int j = 1; j <= lp->columns; j++) {
    for (int k = lp->col_end[j - 1]; k < lp->col_end[j]; k++) {
      const int row = lp->mat[k].row_nr;
      // Row 0 takes the same test as the constraints, so the objective also comes out in the
      // caller's signs.
      const Real value = lp->row_negated[row] ? -lp->mat[k].value : lp->mat[k].value;
      if (row == 0) {
        c.objective[j] = value;
      } else {
        c.rows.push_back(row);
        c.values.push_back(value);
      }
    }
    // Set even when the column added nothing: it then equals the previous offset, which is how an
    // empty column is expressed.
    c.start[j] = static_cast<int>(c.rows.size());
  }
  return c;
}

// Replaces the objective by handing the whole matrix back: the constraint entries are read out,
// the objective array is overwritten, and set_matrix_sparse receives both. All checks come first,
// so a bad array leaves the model as it was.
void set_objective(Model& m, DoubleArray c) {
  call([&] {
    check_unscaled(m.lp);
    check_length("the objective", c.size(), m.lp->columns);
    check_numbers("the objective coefficients", c.data(), c.size());
    Columns columns = stored_columns(m.lp);
    const double* in = c.data();
    // Shifts the caller's 0-based costs to library columns. Slot 0 belongs to no column and keeps
    // its 0. The rows from stored_columns are already library numbers and need no shift.
    for (int j = 1; j <= m.lp->columns; j++) columns.objective[j] = in[j - 1];
    set_matrix_sparse(m.lp, columns.start.data(), columns.rows.data(), columns.values.data(),
                      columns.objective.data());
  });
}

py::array_t<double> objective(Model& m) {
  return call([&] {
    check_unscaled(m.lp);
    const Columns columns = stored_columns(m.lp);
    py::array_t<double> out = new_array(m.lp->columns);
    double* o = out.mutable_data();
    for (int j = 1; j <= m.lp->columns; j++) o[j - 1] = static_cast<double>(columns.objective[j]);
    return out;
  });
}

// Takes standard compressed columns. With indptr {0, 2, 3}, indices {0, 1, 1} and data {1, 2, 3},
// the first column has 1 in constraint 0 and 2 in constraint 1, and the second has 3 in constraint
// 1; the library then sees rows {1, 2, 2}.
void set_matrix_csc(Model& m, IntArray indptr, IntArray indices, DoubleArray data) {
  call([&] {
    check_unscaled(m.lp);
    check_length("the column starts", indptr.size(), m.lp->columns + 1);
    check_length("the values", data.size(), static_cast<int>(indices.size()));
    check_numbers("the matrix values", data.data(), data.size());
    const int* p = indptr.data();
    // The first start must be 0 and the last the number of entries, so that no entry lies outside
    // the columns. p[columns] can be read here because the length was checked above.
    if (p[0] != 0 || p[m.lp->columns] != indices.size())
      throw py::value_error("the column starts do not cover the entries");
    // Copies are needed because the row numbers shift by one and the library takes its values as
    // Real; the caller's arrays stay untouched.
    std::vector<int> rows(indices.size());
    std::vector<Real> values(indices.size());
    const int* in = indices.data();
    const double* v = data.data();
    for (py::ssize_t k = 0; k < indices.size(); k++) {
      // Without the + 1, the entries of constraint 0 would land in row 0, the objective.
      rows[k] = in[k] + 1;
      values[k] = v[k];
    }
    // The column starts go in unchanged: they are offsets into the entries and count from 0 on
    // both sides. No objective array is passed.
    set_matrix_sparse(m.lp, p, rows.data(), values.data(), nullptr);
  });
}

// The counterpart of set_matrix_csc, whose input has this same shape. Objective entries are left
// out, so data can be shorter than num_nonzeros.
py::tuple matrix_csc(Model& m) {
  return call([&] {
    check_unscaled(m.lp);
    const Columns c = stored_columns(m.lp);
    py::array_t<int> indptr(c.start.size());
    py::array_t<int> indices(c.rows.size());
    py::array_t<double> data(c.values.size());
    std::copy(c.start.begin(), c.start.end(), indptr.mutable_data());
    int* r = indices.mutable_data();
    double* d = data.mutable_data();
    for (std::size_t k = 0; k < c.rows.size(); k++) {
      r[k] = c.rows[k] - 1;
      d[k] = static_cast<double>(c.values[k]);
    }
    return py::make_tuple(indptr, indices, data);
  });
}

// --- Rows ----------------------------------------------------------------------

short row_kind(const lp_model* lp, int row) {
  // A range of 0 makes both sides of the row coincide, so it is tested before the sign. An
  // inequality that was given range 0 therefore reads back as ROW_EQ. Otherwise the sign flag
  // decides, since a >= row is kept negated.
  if (lp->orig_upbo[row] == 0) return ROW_EQ;
  return lp->row_negated[row] ? ROW_GE : ROW_LE;
}

// Builds complete library arrays first and passes them on in a single call, so an error found in
// the loop leaves every row as it was.
void set_rows(Model& m, IntArray kinds, DoubleArray rhs, std::optional<DoubleArray> ranges) {
  call([&] {
    check_unscaled(m.lp);
    const int rows = m.lp->rows;
    check_length("the row kinds", kinds.size(), rows);
    check_length("the right-hand sides", rhs.size(), rows);
    if (ranges) check_length("the ranges", ranges->size(), rows);
    check_numbers("the right-hand sides", rhs.data(), rhs.size());
    if (ranges) check_numbers("the ranges", ranges->data(), ranges->size());
    // The arrays are indexed by library row, so slot 0 is only a filler for the objective. Without
    // ranges, r keeps the model's infinity throughout, which means no range.
    std::vector<short> k(rows + 1, ROW_LE);
    std::vector<Real> b(rows + 1, 0), r(rows + 1, m.lp->infinite);
    for (int i = 1; i <= rows; i++) {
      k[i] = static_cast<short>(kinds.data()[i - 1]);
      b[i] = to_library(m.lp, rhs.data()[i - 1]);
      if (ranges) r[i] = to_library(m.lp, ranges->data()[i - 1]);
      // Tested after the conversion, so a range of -inf, which becomes -lp->infinite, is refused
      // too, while +inf passes as no range.
      if (r[i] < 0) throw py::value_error("a range must not be negative");
    }
    set_row_kinds(m.lp, k.data(), b.data(), r.data());
  });
}

// Needs only the zero test and the sign flag, not the stored sizes, so unlike rhs and ranges it
// makes no check for scaling.
py::array_t<int> row_kinds(Model& m) {
  return call([&] {
    py::array_t<int> out(m.lp->rows);
    for (int i = 1; i <= m.lp->rows; i++) out.mutable_data()[i - 1] = row_kind(m.lp, i);
    return out;
  });
}

py::array_t<double> rhs(Model& m) {
  return call([&] {
    check_unscaled(m.lp);
    py::array_t<double> out = new_array(m.lp->rows);
    for (int i = 1; i <= m.lp->rows; i++) {
      // A negated row stores its right-hand side negated too: ax >= 3 is kept as -3 and returned
      // as 3. The sign is undone before to_python, so that an infinite side comes out with the
      // caller's sign.
      const Real b = m.lp->row_negated[i] ? -m.lp->orig_rh[i] : m.lp->orig_rh[i];
      out.mutable_data()[i - 1] = to_python(m.lp, b);
    }
    return out;
  });
}

// The range is stored as the upper bound of the row's slack. It is a width and not a position, so
// a negated row needs no sign change here.
py::array_t<double> ranges(Model& m) {
  return call([&] {
    check_unscaled(m.lp);
    py::array_t<double> out = new_array(m.lp->rows);
    for (int i = 1; i <= m.lp->rows; i++)
      out.mutable_data()[i - 1] =
          row_kind(m.lp, i) == ROW_EQ ? 0.0 : to_python(m.lp, m.lp->orig_upbo[i]);
    return out;
  });
}

// Appends the row through add_constraint and then sets its range by hand, since that call takes
// none. With kind ROW_GE, rh 2 and range 3, the row holds 2 <= ax <= 5 and its slack bound is 3.
int add_row(Model& m, DoubleArray coefficients, int kind, double rh, double range) {
  return call([&] {
    check_unscaled(m.lp);
    check_length("the row", coefficients.size(), m.lp->columns);
    check_numbers("the row's coefficients", coefficients.data(), coefficients.size());
    // NaN has to be refused before the next test, because NaN < 0 is false and would let it
    // through.
    if (std::isnan(rh) || std::isnan(range)) throw py::value_error("the row's rhs or range is NaN");
    if (range < 0) throw py::value_error("a range must not be negative");
    // The dense row is indexed by library column, so it has one slot more than there are columns,
    // and slot 0 stays 0.
    std::vector<Real> row(m.lp->columns + 1, 0);
    for (int j = 1; j <= m.lp->columns; j++) row[j] = coefficients.data()[j - 1];
    add_constraint(m.lp, row.data(), static_cast<short>(kind), to_library(m.lp, rh));
    // Read after add_constraint, when the count includes the new row, so it is that row's number.
    const int i = m.lp->rows;
    // An equality ignores the range argument: a nonzero slack bound would make row_kind report it
    // as an inequality. An infinite range leaves the bound as add_constraint set it.
    if (kind != ROW_EQ && range < INFINITY) {
      m.lp->orig_upbo[i] = range;  // the slack's bound: the row's range
      // The bound was written straight into the record and not through a library call, so the flag
      // has to be cleared here.
      m.lp->eta_ok = FALSE;
    }
    return i - 1;
  });
}

// --- Columns -------------------------------------------------------------------

int add_column_dense(Model& m, DoubleArray coefficients, double cost, double lower, double upper,
                     bool integer) {
  return call([&] {
    check_unscaled(m.lp);
    check_length("the column", coefficients.size(), m.lp->rows);
    check_numbers("the column's coefficients", coefficients.data(), coefficients.size());
    if (std::isnan(cost) || std::isnan(lower) || std::isnan(upper))
      throw py::value_error("the column's cost or bounds hold a NaN");
    // Slot 0 is the objective row, so the cost travels with the constraint coefficients in one
    // dense column of rows + 1 values.
    std::vector<Real> column(m.lp->rows + 1, 0);
    column[0] = cost;
    for (int i = 1; i <= m.lp->rows; i++) column[i] = coefficients.data()[i - 1];
    add_column(m.lp, column.data());
    // The new column is the last one, so the updated count is its number, which the setters below
    // need.
    const int j = m.lp->columns;
    set_upbo(m.lp, j, to_library(m.lp, upper));
    set_lowbo(m.lp, j, to_library(m.lp, lower));
    if (integer) set_int(m.lp, j, TRUE);
    return j - 1;
  });
}

void set_bounds(Model& m, DoubleArray lower, DoubleArray upper) {
  call([&] {
    check_length("the lower bounds", lower.size(), m.lp->columns);
    check_length("the upper bounds", upper.size(), m.lp->columns);
    check_numbers("the lower bounds", lower.data(), lower.size());
    check_numbers("the upper bounds", upper.data(), upper.size());
    for (int j = 1; j <= m.lp->columns; j++) {
      // Widen first, so the new pair is never checked against the old one.
      set_upbo(m.lp, j, m.lp->infinite);
      // For a column moving from [0, 1] to [5, 8], the pair goes through [0, inf] and [5, inf] to
      // [5, 8]. Setting the lower bound first would pair 5 with the old upper bound 1.
      set_lowbo(m.lp, j, to_library(m.lp, lower.data()[j - 1]));
      set_upbo(m.lp, j, to_library(m.lp, upper.data()[j - 1]));
    }
  });
}

py::array_t<double> bounds_of(Model& m, bool upper) {
  return call([&] {
    check_unscaled(m.lp);
    py::array_t<double> out = new_array(m.lp->columns);
    // Both arrays hold the rows first and then the columns, hence the index rows + j below: with 3
    // rows, column 0 is at index 4.
    const std::vector<Real>& b = upper ? m.lp->orig_upbo : m.lp->orig_lowbo;
    for (int j = 1; j <= m.lp->columns; j++)
      out.mutable_data()[j - 1] = to_python(m.lp, b[m.lp->rows + j]);
    return out;
  });
}

void set_integer(Model& m, py::array_t<bool, py::array::c_style | py::array::forcecast> mask) {
  call([&] {
    check_length("the integer marks", mask.size(), m.lp->columns);
    // Writes every column, so a false entry also clears a mark set earlier.
    for (int j = 1; j <= m.lp->columns; j++) set_int(m.lp, j, mask.data()[j - 1] ? TRUE : FALSE);
  });
}

// must_be_int is laid out like the bound arrays, with the columns after the rows.
py::array_t<bool> integer(Model& m) {
  return call([&] {
    py::array_t<bool> out(m.lp->columns);
    for (int j = 1; j <= m.lp->columns; j++)
      out.mutable_data()[j - 1] = m.lp->must_be_int[m.lp->rows + j] != 0;
    return out;
  });
}

// --- Names ---------------------------------------------------------------------

std::vector<std::string> names(Model& m, bool rows) {
  // A model without names gets generated ones from the library's 1-based numbers, so constraint 0
  // is r_1 and column 0 is var_1. They are made up for the answer and not stored.
  return call([&] {
    const int n = rows ? m.lp->rows : m.lp->columns;
    std::vector<std::string> out;
    out.reserve(n);
    for (int k = 1; k <= n; k++) {
      if (m.lp->has_names)
        out.push_back(rows ? m.lp->row_names[k] : m.lp->col_names[k]);
      else
        out.push_back((rows ? "r_" : "var_") + std::to_string(k));
    }
    return out;
  });
}

void set_names(Model& m, const std::vector<std::string>& list, bool rows) {
  call([&] {
    check_length(rows ? "the row names" : "the column names", static_cast<py::ssize_t>(list.size()),
                 rows ? m.lp->rows : m.lp->columns);
    // A separate pass before the first name is set, so one overlong name in the list leaves all
    // the names as they were.
    for (const std::string& name : list) check_name(name);
    for (std::size_t k = 0; k < list.size(); k++) {
      if (rows)
        set_row_name(m.lp, static_cast<int>(k) + 1, list[k].c_str());
      else
        set_col_name(m.lp, static_cast<int>(k) + 1, list[k].c_str());
    }
  });
}

// --- Files ---------------------------------------------------------------------

[[noreturn]] void raise_os_error(const std::string& path) {
  // The exception is built from errno, so this has to run before another call can change it.
  // Python picks the matching subclass itself, such as FileNotFoundError for a missing directory.
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
  throw py::error_already_set();
}

// Opening with "w" empties an existing file before the writer starts, so a failed write does not
// leave the old contents behind.
void write_file(Model& m, const std::string& path, void (*writer)(lp_model*, FILE*)) {
  call([&] {
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) raise_os_error(path);
    writer(m.lp, out);
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(out) != 0;
    // fclose comes first in the condition so that the file is closed in either case. Its result
    // counts too: buffered text is written out only then, and a full disk may not show before
    // that.
    if (std::fclose(out) != 0 || failed) raise_os_error(path);
  });
}

// The formats read() knows by name.
file_format format_named(const std::string& name) {
  struct Named {
    const char* name;
    file_format format;
  };
  // The match is exact, including case. "mps" and "fixed-mps" are two names for the same format.
  static const Named kNames[] = {{"detect", file_format::detect},
                                 {"lp", file_format::lp_text},
                                 {"mps", file_format::fixed_mps},
                                 {"fixed-mps", file_format::fixed_mps},
                                 {"free-mps", file_format::free_mps},
                                 {"common-lp", file_format::common_lp}};
  for (const Named& n : kNames)
    if (name == n.name) return n.format;
  throw py::value_error("unknown format '" + name +
                        "': use None, 'lp', 'mps', 'free-mps' or 'common-lp'");
}

// Reads from memory through a FILE, as read_model expects one. When no model comes back, the
// failure is described in the returned dict and not raised here, and this model keeps its old
// contents.
py::dict read_into(Model& m, py::bytes data, const std::string& format_name) {
  // Resolved before call(), so an unknown format name raises without waiting for the library lock.
  const file_format format = format_named(format_name);
  // Only a view of the bytes object's own memory; data stays alive for the whole function and
  // keeps it valid, also while the stream reads from it.
  std::string_view text = data;
  return call([&] {
    // fmemopen may refuse a size of 0, so empty input is read from an empty temporary file and
    // still gets a normal report. The const_cast does no harm because the stream is opened only
    // for reading.
    FILE* in = text.empty() ? std::tmpfile()
                            : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (in == nullptr) {
      PyErr_SetFromErrno(PyExc_OSError);
      throw py::error_already_set();
    }
    read_report report;
    lp_model* lp = read_model(in, format, &report);
    std::fclose(in);
    warn_lines(report.diagnostics);
    // Ownership of the new record passes to the model, and the previous one is deleted.
    if (lp != nullptr) m.adopt(lp);
    py::dict out;
    out["ok"] = lp != nullptr;
    out["format"] = file_format_name(report.format);
    out["guessed"] = report.guessed;
    out["status"] = report.status;
    out["message"] = report.message;
    out["line"] = report.line;
    out["note"] = report.note;
    return out;
  });
}

}  // namespace

// If make_lp fails, call() throws and the constructor does not complete. The destructor then does
// not run, so delete_lp is not given an lp that was never set.
Model::Model(int rows, int columns) {
  lp = call([&] { return make_lp(rows, columns); });
}

// Takes the lock directly and not through call(), which can throw a Python error for a warning or
// a failure; an exception leaving a destructor would end the process.
Model::~Model() {
  auto lock = library_lock();
  delete_lp(lp);
}

// Takes ownership of record and frees the current one. It must be called with the library lock
// held, as it is inside call(); locking again here would block on the same mutex. The record must
// not be the current lp. _copy_into meets this even for a model copied into itself, since the copy
// is finished before the old record is deleted.
void Model::adopt(lp_model* record) {
  delete_lp(lp);
  lp = record;
}

void bind_model(py::module_& module) {
  py::class_<Model> model(module, "_Model", R"(The library's side of tabmodel.Model (use that class).

Indices count from 0: constraint 0 is the model's first constraint and column
0 its first column; the objective is set and read on its own.)");
  model.def(py::init<int, int>(), py::arg("rows") = 0, py::arg("columns") = 0,
            "A model with `rows` constraints 0 <= 0 and `columns` columns in [0, inf), "
            "minimising 0.")
      .def_property_readonly("num_rows", [](Model& m) { return m.lp->rows; },
                             "The number of constraints.")
      .def_property_readonly("num_columns", [](Model& m) { return m.lp->columns; },
                             "The number of columns.")
      .def_property_readonly("num_nonzeros", [](Model& m) { return m.lp->non_zeros; },
                             "The stored matrix entries, the objective's included.")
      .def_property(
          "name", [](Model& m) { return m.lp->model_name; },
          [](Model& m, const std::string& name) {
            // The name is assigned directly to the record below, so this is where its length is
            // limited.
            check_name(name);
            call([&] { m.lp->model_name = name; });
          },
          "The model's name (at most 24 characters).")
      .def_property(
          "maximize", [](Model& m) { return m.lp->maximise != 0; },
          [](Model& m, bool maximize) {
            call([&] { maximize ? set_maxim(m.lp) : set_minim(m.lp); });
          },
          "True when the objective is maximised, False when minimised.")
      .def("set_objective", &set_objective, py::arg("c"),
           "Sets the objective coefficients, one per column (column 0 first).")
      .def_property_readonly("objective", &objective,
                             "The objective coefficients as a numpy array, one per column.")
      .def("_set_matrix_csc", &set_matrix_csc, py::arg("indptr"), py::arg("indices"),
           py::arg("data"), "Replaces the constraint matrix by compressed columns (0-based rows).")
      .def("_matrix_csc", &matrix_csc, "The constraint matrix as (indptr, indices, data).")
      .def("_set_rows", &set_rows, py::arg("kinds"), py::arg("rhs"), py::arg("ranges") = py::none(),
           "Sets every constraint's kind code, right-hand side and range.")
      .def_property_readonly("row_kinds", &row_kinds,
                             "Each constraint's kind: tabmodel.LE, EQ or GE (numpy array).")
      .def_property_readonly("rhs", &rhs, "Each constraint's right-hand side (numpy array).")
      .def_property_readonly(
          "ranges", &ranges,
          "Each constraint's range R (inf: none; 0 for equalities): a <= row holds "
          "b - R <= ax <= b, a >= row b <= ax <= b + R.")
      .def("_add_row", &add_row, py::arg("coefficients"), py::arg("kind"), py::arg("rhs"),
           py::arg("range"),
           "Appends a constraint (dense coefficients, kind code, rhs, range); returns its index.")
      .def("_add_column", &add_column_dense, py::arg("coefficients"), py::arg("objective"),
           py::arg("lower"), py::arg("upper"), py::arg("integer"),
           "Appends a column (dense coefficients, cost, bounds, mark); returns its index.")
      .def("set_bounds", &set_bounds, py::arg("lower"), py::arg("upper"),
           "Sets every column's lower and upper bound (numpy arrays, -inf/inf allowed).")
      .def_property_readonly(
          "lower", [](Model& m) { return bounds_of(m, false); }, "Column lower bounds.")
      .def_property_readonly(
          "upper", [](Model& m) { return bounds_of(m, true); }, "Column upper bounds.")
      .def("set_integer", &set_integer, py::arg("mask"),
           "Marks the columns integer where mask is true and continuous elsewhere.")
      .def_property_readonly("integer", &integer, "True for each integer column (numpy array).")
      .def(
          "set_coefficient",
          [](Model& m, int i, int j, double value) {
            // Needs no model state, so it runs before the lock is taken.
            if (std::isnan(value)) throw py::value_error("the coefficient is NaN");
            // The indices are converted inside call(), so the row and column counts are read under
            // the lock, and a bad index throws before set_mat is entered.
            call([&] { set_mat(m.lp, library_row(m.lp, i), library_column(m.lp, j), value); });
          },
          py::arg("i"), py::arg("j"), py::arg("value"),
          "Sets the coefficient of column j in constraint i (0-based).")
      .def(
          "coefficient",
          [](Model& m, int i, int j) {
            return call([&] {
              return static_cast<double>(
                  mat_elm(m.lp, library_row(m.lp, i), library_column(m.lp, j)));
            });
          },
          py::arg("i"), py::arg("j"), "The coefficient of column j in constraint i (0-based).")
      .def(
          "get_row",
          [](Model& m, int i) {
            return call([&] {
              // One slot more than there are columns, because the library fills the row by column
              // number; slot 0 is skipped when copying out.
              std::vector<Real> row(m.lp->columns + 1);
              get_row(m.lp, library_row(m.lp, i), row.data());
              py::array_t<double> out = new_array(m.lp->columns);
              for (int j = 1; j <= m.lp->columns; j++)
                out.mutable_data()[j - 1] = static_cast<double>(row[j]);
              return out;
            });
          },
          py::arg("i"), "Constraint i's coefficients, one per column (numpy array).")
      .def(
          "get_column",
          [](Model& m, int j) {
            return call([&] {
              // Slot 0 receives the objective's coefficient, so the copy below starts at row 1.
              std::vector<Real> column(m.lp->rows + 1);
              get_column(m.lp, library_column(m.lp, j), column.data());
              py::array_t<double> out = new_array(m.lp->rows);
              for (int i = 1; i <= m.lp->rows; i++)
                out.mutable_data()[i - 1] = static_cast<double>(column[i]);
              return out;
            });
          },
          py::arg("j"),
          "Column j's coefficients, one per constraint (numpy array; its objective "
          "coefficient is in objective).")
      .def_property_readonly(
          "row_names", [](Model& m) { return names(m, true); }, "The constraints' names.")
      .def_property_readonly(
          "column_names", [](Model& m) { return names(m, false); }, "The columns' names.")
      .def(
          "set_row_names",
          [](Model& m, const std::vector<std::string>& list) { set_names(m, list, true); },
          py::arg("names"), "Names every constraint (at most 24 characters each).")
      .def(
          "set_column_names",
          [](Model& m, const std::vector<std::string>& list) { set_names(m, list, false); },
          py::arg("names"), "Names every column (at most 24 characters each).")
      .def(
          "set_row_name",
          [](Model& m, int i, const std::string& name) {
            check_name(name);
            call([&] { set_row_name(m.lp, library_row(m.lp, i), name.c_str()); });
          },
          py::arg("i"), py::arg("name"), "Names constraint i (0-based).")
      .def(
          "set_column_name",
          [](Model& m, int j, const std::string& name) {
            check_name(name);
            call([&] { set_col_name(m.lp, library_column(m.lp, j), name.c_str()); });
          },
          py::arg("j"), py::arg("name"), "Names column j (0-based).")
      .def(
          "_write_lp", [](Model& m, const std::string& path) { write_file(m, path, write_LP); },
          py::arg("path"), "Writes LP text to the file at path.")
      .def(
          "_write_mps", [](Model& m, const std::string& path) { write_file(m, path, write_MPS); },
          py::arg("path"), "Writes fixed MPS to the file at path.")
      .def(
          "_write_free_mps",
          [](Model& m, const std::string& path) { write_file(m, path, write_free_mps); },
          py::arg("path"), "Writes free MPS to the file at path.")
      .def(
          "_write_common_lp",
          [](Model& m, const std::string& path) { write_file(m, path, write_common_lp); },
          py::arg("path"), "Writes the common LP dialect to the file at path.")
      .def(
          "_copy_into",
          [](Model& m, Model& target) { call([&] { target.adopt(copy_lp(m.lp)); }); },
          py::arg("target"), "Makes target own a copy of this model.")
      .def("_read_into", &read_into, py::arg("data"), py::arg("format"),
           "Reads a model from the bytes into this one (on success); returns the read's report.");
  // Passes on the same class object, so that further methods can be added to this Python class.
  bind_solve(module, model);
}

}  // namespace tabmodel_python
