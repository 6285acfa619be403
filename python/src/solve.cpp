// Model._solve: the solve with the GIL released, limits and Ctrl-C through
// the break-off hook, and the results as numpy arrays.
#include <time.h>

#include <pybind11/stl.h>

#include <cmath>
#include <string>

#include "library_call.h"
#include "model.h"

namespace tabmodel_python {

namespace {

// Solves a model with the GIL released while a hook watches for limits and signals. solve_model
// checks its arguments, fills a Watch and installs watch_solve with that Watch as its data; the
// hook answers TRUE to stop the solve and records why. Afterwards an exception left by a signal
// handler is raised again, or results() copies the answer into a dict. Guards take the hook off,
// put epsilon back and delete a scaled copy on the way out.
constexpr double kSignalPollSeconds = 0.05;  // how often a solve looks for Ctrl-C

double coarse_seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// What the break-off hook watches, and why it stopped the solve.
struct Watch {
  double deadline = -1;  // coarse seconds; < 0: no time limit
  long node_limit = -1;  // < 0: none
  double next_poll = 0;
  const char* stopped_by = nullptr;  // "time", "nodes" or "interrupt"
  PyObject* error[3] = {nullptr, nullptr, nullptr};  // the exception a signal handler raised
};

// Called while the GIL is released, so the limit tests touch no Python state and only the signal
// poll takes the lock. A node limit of 0 is met at the first call.
short watch_solve(lp_model* lp, void* data) {
  Watch& w = *static_cast<Watch*>(data);
  if (w.node_limit >= 0 && lp->nodes_solved >= w.node_limit) {
    w.stopped_by = "nodes";
    return TRUE;
  }
  const double now = coarse_seconds();
  if (w.deadline >= 0 && now >= w.deadline) {
    w.stopped_by = "time";
    return TRUE;
  }
  if (now >= w.next_poll) {
    // Set before the poll, so the lock is taken at most once per interval. next_poll starts at 0,
    // which makes the first poll immediate.
    w.next_poll = now + kSignalPollSeconds;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
      // Moves the pending exception, with its references, out of the interpreter until solve() has
      // returned; solve_model puts it back.
      PyErr_Fetch(&w.error[0], &w.error[1], &w.error[2]);
      w.stopped_by = "interrupt";
      return TRUE;
    }
  }
  return FALSE;
}

// Takes the hook off the model however the solve ends (Watch lives on the
// stack of the call).
struct HookGuard {
  lp_model* lp;
  Real epsilon;
  ~HookGuard() {
    set_break_off(lp, nullptr, nullptr);
    lp->epsilon = epsilon;
  }
};

short search_named(const std::string& search) {
  if (search == "depth-first") return SEARCH_DEPTH_FIRST;
  if (search == "best-bound") return SEARCH_BEST_BOUND;
  throw py::value_error("unknown search '" + search + "': use 'depth-first' or 'best-bound'");
}

// The LP method by its Python name.
short method_named(const std::string& method) {
  if (method == "specified") return LP_METHOD_SPECIFIED;
  if (method == "dual") return LP_METHOD_DUAL;
  throw py::value_error("unknown method '" + method + "': use 'specified' or 'dual'");
}

// Copies count values starting at index from. With 2 rows and 3 columns, x starts at 3 and takes
// entries 3 to 5, after the objective at 0 and the row activities at 1 and 2.
py::array_t<double> slice(const std::vector<Real>& v, int from, int count) {
  py::array_t<double> out = new_array(count);
  for (int k = 0; k < count; k++) out.mutable_data()[k] = static_cast<double>(v[from + k]);
  return out;
}

py::dict results(lp_model* lp, int status, const Watch& watch) {
  py::dict out;
  out["status"] = status;
  // For other statuses the point and the duals are given as None, so Python never receives numbers
  // that are not a solution.
  const bool has_point = status == STAT_OPTIMUM || status == STAT_LIMIT_FEASIBLE;
  py::object none = py::none();
  out["objective"] = has_point ? py::object(py::float_(static_cast<double>(lp->best_solution[0])))
                               : none;
  out["x"] = has_point ? py::object(slice(lp->best_solution, lp->rows + 1, lp->columns)) : none;
  out["row_activity"] = has_point ? py::object(slice(lp->best_solution, 1, lp->rows)) : none;
  out["duals"] = has_point ? py::object(slice(lp->duals, 1, lp->rows)) : none;
  out["iterations"] = lp->iterations_total;
  out["nodes"] = lp->nodes_solved;
  const bool best_bound = lp->search == SEARCH_BEST_BOUND;
  out["best_bound"] = best_bound ? py::object(py::float_(static_cast<double>(lp->best_bound))) : none;
  out["gap"] = best_bound ? py::object(py::float_(static_cast<double>(search_gap(lp)))) : none;
  out["stopped_by"] = watch.stopped_by != nullptr ? py::object(py::str(watch.stopped_by)) : none;
  return out;
}

py::dict solve_model(Model& m, const std::string& method, const std::string& search,
                     std::optional<double> time_limit, std::optional<long> node_limit,
                     std::optional<double> epsilon, bool scale) {
  const short method_code = method_named(method);
  const short search_code = search_named(search);
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // as well.
  if (time_limit && !(*time_limit >= 0)) throw py::value_error("time_limit must be >= 0");
  if (epsilon && !(*epsilon > 0)) throw py::value_error("epsilon must be > 0");
  Watch watch;
  // An infinite limit leaves the deadline at -1, meaning none.
  if (time_limit && std::isfinite(*time_limit)) watch.deadline = coarse_seconds() + *time_limit;
  if (node_limit) watch.node_limit = *node_limit;
  return call([&] {
    // A scaled solve works on a copy: the caller's model keeps its units.
    lp_model* scaled = nullptr;
    struct CopyGuard {
      // A reference, because the guard is built while scaled is still null and must see the
      // pointer copy_lp returns later.
      lp_model*& copy;
      ~CopyGuard() { delete_lp(copy); }
    } copy_guard{scaled};
    lp_model* target = m.lp;
    if (scale) {
      scaled = copy_lp(m.lp);
      auto_scale(scaled);
      target = scaled;
    }
    // Saves epsilon before it may be overwritten below. Declared after copy_guard, it is destroyed
    // first, while the scaled copy it writes to still exists.
    HookGuard hook{target, target->epsilon};
    set_search(target, search_code);
    set_lp_method(target, method_code);
    if (epsilon) target->epsilon = *epsilon;
    set_break_off(target, watch_solve, &watch);
    int status;
    {
      py::gil_scoped_release nogil;
      status = solve(target);
    }
    // The GIL is held again here, as PyErr_Restore requires; it takes back the references the hook
    // fetched, and error_already_set carries the exception to Python.
    if (watch.error[0] != nullptr) {
      PyErr_Restore(watch.error[0], watch.error[1], watch.error[2]);
      throw py::error_already_set();
    }
    return results(target, status, watch);
  });
}

}  // namespace

void bind_solve(py::module_&, py::class_<Model>& model) {
  model.def("_solve", &solve_model, py::arg("method"), py::arg("search"), py::arg("time_limit"),
            py::arg("node_limit"), py::arg("epsilon"), py::arg("scale"),
            "Solves the model (see Model.solve); returns the results as a dict.");
}

}  // namespace tabmodel_python
