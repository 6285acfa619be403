// The Python Model: one lp_model, owned. Python's indices count from 0
// (constraint 0 is the library's row 1, column 0 its column 1); they are
// converted here, once, at the boundary.
#ifndef TABMODEL_PYTHON_MODEL_H
#define TABMODEL_PYTHON_MODEL_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "tabmodel.h"

namespace tabmodel_python {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IntArray = py::array_t<int, py::array::c_style | py::array::forcecast>;

struct Model {
  lp_model* lp = nullptr;
  Model(int rows, int columns);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  // Replaces the owned record (the old one is released).
  void adopt(lp_model* record);
};

void bind_model(py::module_& m);
void bind_solve(py::module_& m, py::class_<Model>& model);

// A new numpy array of n doubles.
inline py::array_t<double> new_array(std::size_t n) { return py::array_t<double>(n); }

}  // namespace tabmodel_python

#endif  // TABMODEL_PYTHON_MODEL_H
