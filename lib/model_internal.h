// Helpers shared by the model store's own files and the readers; not part
// of the installed interface.
#ifndef TABMODEL_MODEL_INTERNAL_H
#define TABMODEL_MODEL_INTERNAL_H

#include <string>
#include <vector>

#include "tabmodel.h"

// The model is the one the working variables mirror.
inline bool is_current(const lp_model* lp) { return lp == Lp; }

// Unbinds the current model, if any: afterwards no model is current.
void unbind_current_model();

// The default names of rows and columns.
std::string default_row_name(int row);
std::string default_col_name(int column);

// A Real as every printed report and file shows it: as a double, a zero
// without a sign (a -0 comes from negating a stored 0).
inline double printable(Real value) { return value == 0 ? 0.0 : static_cast<double>(value); }

// A name as the record stores it: at most NAME_LEN characters.
std::string stored_name(const char* name);

// Reads `count` numbers from text into v[first..first+count-1] of a cleared
// vector of `size` elements, as strtod reads them; text after the last
// needed number is ignored. A missing or malformed number calls error()
// with `message`.
std::vector<Real> read_numbers(const char* text, int size, int first, int count,
                               const char* message);

// Appends a column given by its nonzero entries, rows in increasing order
// within 0..rows, values in the caller's sign and units. The record ends up
// exactly as add_column of the equivalent dense vector leaves it, but the
// cost is proportional to the entries, not to the number of rows.
void add_column_sparse(lp_model* lp, const int* row_nrs, const Real* values, int count);

// Makes room ahead for `columns` more columns holding `entries` more
// entries, so that adding them one at a time moves no array. It changes
// only the arrays' capacity: the record reads the same before and after.
void reserve_column_space(lp_model* lp, long long columns, long long entries);

// Gives new column j (bounds [0, inf]) the bounds a reader read, in an
// order in which they never cross on the way; inf means none.
inline void set_read_bounds(lp_model* lp, int j, Real lower, Real upper, Real inf) {
  if (upper < 0) {
    set_lowbo(lp, j, lower);
    set_upbo(lp, j, upper);
  } else {
    if (upper != inf) set_upbo(lp, j, upper);
    if (lower != 0) set_lowbo(lp, j, lower);
  }
}

#endif  // TABMODEL_MODEL_INTERNAL_H
