// The link between terminate_process() and the error capture in force.
#ifndef TABMODEL_ERROR_CAPTURE_INTERNAL_H
#define TABMODEL_ERROR_CAPTURE_INTERNAL_H

// An error_capture is in force: a fatal end becomes an lp_error.
bool capture_in_force();
// Throws the lp_error of the capture in force: the last line printed on
// standard error since the capture began (or since its text was last
// taken) is the message; the lines before it stay as its diagnostics.
[[noreturn]] void throw_captured_error(int status);

#endif  // TABMODEL_ERROR_CAPTURE_INTERNAL_H
