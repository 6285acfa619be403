// Calls into the library from Python: one at a time (the library's working
// state is process-wide), with every fatal end turned into a Python
// exception and every warning and note into a Python warning.
#ifndef TABMODEL_PYTHON_LIBRARY_CALL_H
#define TABMODEL_PYTHON_LIBRARY_CALL_H

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>

#include "tabmodel.h"

namespace tabmodel_python {

namespace py = pybind11;

// The exception and warning classes of the module (set up at import).
struct ModuleTypes {
  py::object error;         // tabmodel.Error
  py::object note_warning;  // tabmodel.NoteWarning: a "note: " line
  py::object warning;       // tabmodel.LibraryWarning: any other message
};
ModuleTypes& module_types();

// The lock that lets one call into the library run at a time. Waiting for
// it releases the GIL, so a solve in another thread (which takes the GIL
// now and then to look for Ctrl-C) can finish.
std::unique_lock<std::mutex> library_lock();

// Every line of text as a Python warning ("note: " lines as NoteWarning).
// Throws py::error_already_set when a warning filter turns one into an error.
void warn_lines(const std::string& text);

// Raises tabmodel.Error with the library's message and status.
[[noreturn]] void raise_library_error(const lp_error& e);

// Runs f() with the library lock held and errors captured: the library's
// warnings become Python warnings, its fatal ends tabmodel.Error.
template <class F>
auto call(F&& f) -> decltype(f()) {
  auto lock = library_lock();
  error_capture capture;
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      warn_lines(capture.take_diagnostics());
    } else {
      auto result = f();
      warn_lines(capture.take_diagnostics());
      return result;
    }
  } catch (const lp_error& e) {
    warn_lines(capture.take_diagnostics());
    raise_library_error(e);
  }
}

}  // namespace tabmodel_python

#endif  // TABMODEL_PYTHON_LIBRARY_CALL_H
