// The extension module tabmodel._core: the Model class and the module's
// exception and warning classes. The package tabmodel (python/tabmodel/)
// builds the Python surface on it.
#include <pybind11/pybind11.h>

#include "library_call.h"
#include "model.h"

namespace py = pybind11;
using namespace tabmodel_python;

// Runs at import: it creates the three exception and warning classes, publishes them together with
// the library's row kinds and name length as module attributes, and last has bind_model add the
// rest. The classes are stored through the reference module_types() returns, so other code that
// asks for it works with the same class objects Python sees. Each class is a new reference, which
// reinterpret_steal takes over.
PYBIND11_MODULE(_core, m) {
  m.doc() = "The tabmodel library's bindings; use the package tabmodel.";
  ModuleTypes& types = module_types();
  types.error = py::reinterpret_steal<py::object>(
      PyErr_NewExceptionWithDoc("tabmodel.Error",
                                "An error the library reported: misuse of the interface or bad "
                                "input. The attribute status is the exit status the library "
                                "would have ended a program with (1 input, -1 otherwise).",
                                PyExc_RuntimeError, nullptr));
  types.warning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "tabmodel.LibraryWarning", "A warning the library printed.", PyExc_UserWarning, nullptr));
  // Takes types.warning as its base, so that class must exist first; a Python filter on
  // LibraryWarning then covers notes too.
  types.note_warning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "tabmodel.NoteWarning",
      "A 'note: ' line: what a file format cannot carry, or a data line a reader dropped.",
      types.warning.ptr(), nullptr));
  m.attr("Error") = types.error;
  m.attr("LibraryWarning") = types.warning;
  m.attr("NoteWarning") = types.note_warning;
  m.attr("LE") = ROW_LE;
  m.attr("EQ") = ROW_EQ;
  m.attr("GE") = ROW_GE;
  m.attr("NAME_LEN") = NAME_LEN;
  bind_model(m);
}
