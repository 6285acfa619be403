// The text of a model number in the writers' files: the fewest significant
// digits, from six up to seventeen, that read back to the same double.
// Where "%g" already reads back (six digits or fewer), the text is exactly
// what "%g" prints, so files of models with short numbers do not change.
#ifndef TABMODEL_NUMBER_TEXT_H
#define TABMODEL_NUMBER_TEXT_H

#include <cstddef>

// Room for the longest text: a sign, seventeen digits, the point and an
// exponent, with some to spare.
constexpr std::size_t kNumberTextSize = 40;

// Writes "%.Ng" of the value (or "%+.Ng" with plus) with the smallest N in
// 6..17 whose text reads back to the value; 17 always does. A zero prints
// as "0" (or "+0"), never with a sign of its own, also when it is -0.
// Infinities and NaN print as "%g" prints them. `out` holds at least
// kNumberTextSize characters; returns the end of the text (no terminator).
char* exact_number_text(double value, bool plus, char* out);

// The same within `width` characters where that is possible: the exact
// text when it fits, otherwise "%.Ng" with the largest N (at least 6) whose
// text fits, or with N = 6 when none does. *rounded tells whether the text
// fails to read back to the value.
char* fitted_number_text(double value, int width, char* out, bool* rounded);

#endif  // TABMODEL_NUMBER_TEXT_H
