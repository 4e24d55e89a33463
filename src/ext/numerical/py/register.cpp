// SPDX-License-Identifier: MIT
// The submodule `numerical`: root finders on Python callables and compounding conversions.

#include "numerical/py/register.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/internal_error.hpp"
#include "numerical/brent.hpp"
#include "numerical/compounding.hpp"
#include "numerical/newton.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"

namespace korb::numerical::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

constexpr double kDefaultTol = 1e-12;
constexpr std::size_t kDefaultMaxIter = 200;

// Calls f(x) with x as a Python float; returns a new reference, or null with the error pending.
PyObject* call_at(PyObject* f, double x) {
  PyObject* arg = PyFloat_FromDouble(x);
  if (arg == nullptr) throw nb::python_error();
  PyObject* argv[] = {arg};
  PyObject* r = PyObject_Vectorcall(f, argv, 1, nullptr);
  Py_DECREF(arg);
  return r;
}

// Lets a signal handler's exception (KeyboardInterrupt) stop the search even when f is a
// built-in function, which does not look at signals itself.
void check_signals() {
  if (PyErr_CheckSignals() != 0) throw nb::python_error();
}

// A Python callable as the objective of brent: a failing call or a result without a float
// value counts as NaN; only errors no caller may swallow propagate.
struct BrentObjective {
  PyObject* f;

  double operator()(double x) const {
    double v = std::numeric_limits<double>::quiet_NaN();
    if (PyObject* r = call_at(f, x)) {
      v = PyFloat_AsDouble(r);
      Py_DECREF(r);
      if (v == -1.0 && PyErr_Occurred()) v = failed();
    } else {
      v = failed();
    }
    check_signals();
    return v;
  }

  static double failed() {
    if (fatal_error_pending()) throw nb::python_error();
    PyErr_Clear();
    return std::numeric_limits<double>::quiet_NaN();
  }
};

constexpr const char* kNewtonPrefix = "newton_raphson_solve: ";

// A Python callable returning (value, derivative) as the objective of newton_raphson; any
// failure ends the search with the internal error, errors no caller may swallow propagate.
struct NewtonObjective {
  PyObject* f;

  std::pair<double, double> operator()(double x) const {
    nb::object r = nb::steal(call_at(f, x));
    if (!r.is_valid()) fail("f raised ");
    if (!PyTuple_Check(r.ptr())) {
      internal_error(std::string(kNewtonPrefix) +
                     "f must return a tuple (value, derivative), not " + py_type_name(r));
    }
    const Py_ssize_t n = PyTuple_Size(r.ptr());
    if (n != 2) {
      internal_error(std::string(kNewtonPrefix) + "f must return a tuple of 2 items, not " +
                     std::to_string(n));
    }
    const double value = item(r, 0, "value");
    const double derivative = item(r, 1, "derivative");
    check_signals();
    return {value, derivative};
  }

  static double item(nb::handle tuple, Py_ssize_t i, const char* what) {
    // The index is known to be valid: the borrowed item is never null.
    const double v = PyFloat_AsDouble(PyTuple_GetItem(tuple.ptr(), i));
    if (v == -1.0 && PyErr_Occurred()) {
      fail(std::string("the ") + what + " from f is not a float: ");
    }
    return v;
  }

  [[noreturn]] static void fail(const std::string& what) {
    if (fatal_error_pending()) throw nb::python_error();
    internal_error(kNewtonPrefix + what + take_pending_error());
  }
};

std::size_t read_max_iter(PyObject* h) {
  if (h == nullptr) return kDefaultMaxIter;
  constexpr uint64_t kMax = std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(read_uint(h, "max_iter", kMax));
}

double read_tol(PyObject* h) { return h == nullptr ? kDefaultTol : read_float(h, "tol"); }

PyObject* brent_solve(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"f", "a", "b", "tol", "max_iter"};
    PyObject* v[5];
    bind_arguments("brent_solve", kNames, 3, args, nargs, kwnames, v);
    const double a = read_float(v[1], "a");
    const double b = read_float(v[2], "b");
    const double tol = read_tol(v[3]);
    const std::size_t max_iter = read_max_iter(v[4]);
    const double root = value_or_raise(brent(BrentObjective{v[0]}, a, b, tol, max_iter));
    return PyFloat_FromDouble(root);
  });
}

PyObject* newton_raphson_solve(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"f", "x0", "tol", "max_iter"};
    PyObject* v[4];
    bind_arguments("newton_raphson_solve", kNames, 2, args, nargs, kwnames, v);
    const double x0 = read_float(v[1], "x0");
    const double tol = read_tol(v[2]);
    const std::size_t max_iter = read_max_iter(v[3]);
    const double root = value_or_raise(newton_raphson(NewtonObjective{v[0]}, x0, tol, max_iter));
    return PyFloat_FromDouble(root);
  });
}

PyObject* py_discount_factor(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"rate", "time", "compounding"};
    PyObject* v[3];
    bind_arguments("discount_factor", kNames, 3, args, nargs, kwnames, v);
    const double rate = read_float(v[0], "rate");
    const double time = read_float(v[1], "time");
    const std::string name = read_str(v[2], "compounding");
    return PyFloat_FromDouble(value_or_raise(discount_factor(rate, time, name)));
  });
}

PyObject* py_rate_from_df(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"df", "time", "compounding"};
    PyObject* v[3];
    bind_arguments("rate_from_df", kNames, 3, args, nargs, kwnames, v);
    const double df = read_float(v[0], "df");
    const double time = read_float(v[1], "time");
    const std::string name = read_str(v[2], "compounding");
    return PyFloat_FromDouble(value_or_raise(rate_from_df(df, time, name)));
  });
}

PyObject* convert_rate(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"rate", "time", "from_compounding", "to_compounding"};
    PyObject* v[4];
    bind_arguments("convert_rate", kNames, 4, args, nargs, kwnames, v);
    const double rate = read_float(v[0], "rate");
    const double time = read_float(v[1], "time");
    const std::string from = read_str(v[2], "from_compounding");
    const std::string to = read_str(v[3], "to_compounding");
    const double df = value_or_raise(discount_factor(rate, time, from));
    return PyFloat_FromDouble(value_or_raise(rate_from_df(df, time, to)));
  });
}

template <auto Fn>
PyMethodDef method(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Fn)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}

// Registration order of the submodule's functions.
const PyMethodDef kFunctions[] = {
    method<brent_solve>("brent_solve",
                        "brent_solve(f, a, b, tol=1e-12, max_iter=200)\n--\n\n"
                        "Brent's method root finder for Python callables.\n\n"
                        "Finds x such that f(x) = 0, where f is a Python callable."),
    method<newton_raphson_solve>(
        "newton_raphson_solve",
        "newton_raphson_solve(f, x0, tol=1e-12, max_iter=200)\n--\n\n"
        "Newton-Raphson root finder for Python callables.\n\n"
        "Finds x such that f(x) = 0, where f is a Python callable that returns (value, "
        "derivative)."),
    method<py_discount_factor>(
        "discount_factor",
        "discount_factor(rate, time, compounding)\n--\n\n"
        "Compute discount factor from rate, time, and compounding convention.\n\n"
        "Args:\n"
        "    rate: Interest rate (e.g. 0.05 for 5%)\n"
        "    time: Time in years\n"
        "    compounding: One of \"continuous\", \"annual\", \"semi_annual\", \"quarterly\", "
        "\"daily\", \"simple\"\n\n"
        "Returns:\n"
        "    Discount factor as float"),
    method<py_rate_from_df>(
        "rate_from_df",
        "rate_from_df(df, time, compounding)\n--\n\n"
        "Compute interest rate from discount factor, time, and compounding convention.\n\n"
        "Args:\n"
        "    df: Discount factor\n"
        "    time: Time in years\n"
        "    compounding: One of \"continuous\", \"annual\", \"semi_annual\", \"quarterly\", "
        "\"daily\", \"simple\"\n\n"
        "Returns:\n"
        "    Interest rate as float"),
    method<convert_rate>("convert_rate",
                         "convert_rate(rate, time, from_compounding, to_compounding)\n--\n\n"
                         "Convert rate between compounding conventions.\n\n"
                         "Args:\n"
                         "    rate: Interest rate in the source convention\n"
                         "    time: Time in years\n"
                         "    from_compounding: Source compounding convention\n"
                         "    to_compounding: Target compounding convention\n\n"
                         "Returns:\n"
                         "    Equivalent rate in the target convention"),
};

}  // namespace

void register_module(nb::handle module) {
  for (const PyMethodDef& def : kFunctions) add_function(module, def);
}

}  // namespace korb::numerical::py
