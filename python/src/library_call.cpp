/*
 * Backs call(): one process-wide mutex admits callers one at a time, captured text becomes Python
 * warnings line by line, and an lp_error becomes a raised Python exception. The last two steps
 * work on Python objects, so they need the GIL, and they take their classes from module_types(),
 * which must be filled before then.
 */
#include "library_call.h"

namespace tabmodel_python {

ModuleTypes& module_types() {
  static ModuleTypes* types = new ModuleTypes();  // lives as long as the interpreter
  return *types;
}

std::unique_lock<std::mutex> library_lock() {
  static std::mutex library;
  std::unique_lock<std::mutex> lock(library, std::try_to_lock);
  // nogil ends after lock.lock() returns, so the GIL is retaken with the mutex already held.
  if (!lock.owns_lock()) {
    py::gil_scoped_release nogil;
    lock.lock();
  }
  return lock;
}

void warn_lines(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const bool note = line.rfind("note: ", 0) == 0;
    PyObject* category = note ? module_types().note_warning.ptr() : module_types().warning.ptr();
    if (PyErr_WarnEx(category, line.c_str(), 1) != 0) throw py::error_already_set();
  }
}

void raise_library_error(const lp_error& e) {
  py::object error = module_types().error(e.what());
  error.attr("status") = e.status();
  PyErr_SetObject(module_types().error.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace tabmodel_python
