// SPDX-License-Identifier: MIT
// The submodule `numerical`: root finders on Python callables and compounding conversions.

#include "numerical/py/register.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "numerical/brent.hpp"
#include "numerical/compounding.hpp"
#include "numerical/newton.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::numerical::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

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

// Ends a search whose objective failed: errors no caller may swallow propagate, an exception
// of f becomes ValueError naming it, a result of the wrong kind TypeError; `prefix` names the
// search.
[[noreturn]] void objective_failed(const char* prefix, const std::string& what, bool wrong_type) {
  if (fatal_error_pending()) throw nb::python_error();
  const std::string message = prefix + what + take_pending_error();
  if (wrong_type) raise_type_error(message);
  raise_value_error(message);
}

constexpr const char* kBrentPrefix = "brent_solve: ";

// A Python callable returning a float as the objective of brent: an exception of f ends the
// search with ValueError naming it, a result without a float value with TypeError, and errors
// no caller may swallow propagate.
struct BrentObjective {
  PyObject* f;

  double operator()(double x) const {
    nb::object r = nb::steal(call_at(f, x));
    if (!r.is_valid()) objective_failed(kBrentPrefix, "f raised ", false);
    const double v = PyFloat_AsDouble(r.ptr());
    if (v == -1.0 && PyErr_Occurred())
      objective_failed(kBrentPrefix, "the value from f is not a float: ", true);
    check_signals();
    return v;
  }
};

constexpr const char* kNewtonPrefix = "newton_raphson_solve: ";

// A Python callable returning (value, derivative) as the objective of newton_raphson; a result
// of the wrong kind ends the search with TypeError, an exception of f with ValueError naming
// it, and errors no caller may swallow propagate.
struct NewtonObjective {
  PyObject* f;

  std::pair<double, double> operator()(double x) const {
    nb::object r = nb::steal(call_at(f, x));
    if (!r.is_valid()) fail("f raised ", false);
    if (!PyTuple_Check(r.ptr())) {
      raise_type_error(std::string(kNewtonPrefix) +
                       "f must return a tuple (value, derivative), not " + py_type_name(r));
    }
    const Py_ssize_t n = PyTuple_Size(r.ptr());
    if (n != 2) {
      raise_type_error(std::string(kNewtonPrefix) + "f must return a tuple of 2 items, not " +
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
      fail(std::string("the ") + what + " from f is not a float: ", true);
    }
    return v;
  }

  [[noreturn]] static void fail(const std::string& what, bool wrong_type) {
    objective_failed(kNewtonPrefix, what, wrong_type);
  }
};

// The parameters the two root finders share after their own.
constexpr Param kSearchLimits[] = {with_float("tol", 1e-12), with_int("max_iter", 200)};

constexpr Params kBrentParams{"brent_solve",
                              join({required("f"), required("a"), required("b")}, kSearchLimits)};
constexpr Params kNewtonParams{"newton_raphson_solve",
                               join({required("f"), required("x0")}, kSearchLimits)};
constexpr Params kDiscountFactorParams{
    "discount_factor", {required("rate"), required("time"), required("compounding")}};
constexpr Params kRateFromDfParams{"rate_from_df",
                                   {required("df"), required("time"), required("compounding")}};
constexpr Params kConvertRateParams{
    "convert_rate",
    {required("rate"), required("time"), required("from_compounding"), required("to_compounding")}};

double brent_solve(const Arguments& a) {
  const double lo = a.as_float("a", NumberRule::NotNaN);
  const double hi = a.as_float("b", NumberRule::NotNaN);
  const double tol = a.as_float("tol", NumberRule::Positive);
  const auto max_iter = a.as_uint<std::size_t>("max_iter");
  return value_or_raise(brent(BrentObjective{a.object("f").ptr()}, lo, hi, tol, max_iter));
}

double newton_raphson_solve(const Arguments& a) {
  const double x0 = a.as_float("x0", NumberRule::NotNaN);
  const double tol = a.as_float("tol", NumberRule::Positive);
  const auto max_iter = a.as_uint<std::size_t>("max_iter");
  return value_or_raise(newton_raphson(NewtonObjective{a.object("f").ptr()}, x0, tol, max_iter));
}

double py_discount_factor(const Arguments& a) {
  const double rate = a.as_float("rate", NumberRule::Finite);
  const double time = a.as_float("time", NumberRule::Finite);
  const Compounding c = value_or_raise(parse_compounding(a.as_str("compounding")));
  return value_or_raise(checked_discount_factor(rate, time, c));
}

double py_rate_from_df(const Arguments& a) {
  const double df = a.as_float("df");
  const double time = a.as_float("time", NumberRule::Finite);
  const Compounding c = value_or_raise(parse_compounding(a.as_str("compounding")));
  return value_or_raise(checked_rate_from_df(df, time, c));
}

double convert_rate(const Arguments& a) {
  const double rate = a.as_float("rate", NumberRule::Finite);
  const double time = a.as_float("time", NumberRule::Finite);
  const std::string from = a.as_str("from_compounding");
  const std::string to = a.as_str("to_compounding");
  const Compounding from_rule = value_or_raise(parse_compounding(from));
  const Compounding to_rule = value_or_raise(parse_compounding(to));
  return value_or_raise(checked_convert_rate(rate, time, from_rule, to_rule));
}

// The line that describes a compounding argument: the names the parser accepts.
std::string compounding_arg() {
  return "    compounding: One of " + quoted_names(compounding_names()) + "\n";
}

}  // namespace

void register_module(nb::handle module) {
  // The functions, in registration order.
  add_function<kBrentParams, brent_solve>(
      module,
      "Brent's method root finder for Python callables.\n\n"
      "Finds x such that f(x) = 0, where f is a Python callable returning a float. An\n"
      "exception raised by f ends the search with ValueError naming it, a result without a\n"
      "float value with TypeError.\n\n"
      "The search returns the first point x it meets with |f(x)| < tol: tol bounds the value\n"
      "of f, not the distance to the root, so a flat f stops away from its root (x**9 on\n"
      "[-1, 1.1] stops at 0.025). tol must be finite and above 0, and a and b not NaN\n"
      "(ValueError).");
  add_function<kNewtonParams, newton_raphson_solve>(
      module,
      "Newton-Raphson root finder for Python callables.\n\n"
      "Finds x such that f(x) = 0, where f is a Python callable that returns (value, "
      "derivative).\n\n"
      "The iteration returns the first point x it meets with |f(x)| < tol: tol bounds the\n"
      "value of f, not the step nor the distance to the root. tol must be finite and above 0,\n"
      "and x0 not NaN (ValueError).");
  add_function<kDiscountFactorParams, py_discount_factor>(
      module,
      std::string("Compute discount factor from rate, time, and compounding convention.\n\n"
                  "A rate that has no discount factor raises ValueError: a simple rate with\n"
                  "1 + rate x time at or below 0, a rate compounded m times a year at or\n"
                  "below -m; so does one whose discount factor is not finite and above 0\n"
                  "(below the smallest float), and a rate or time that is not finite.\n\n"
                  "Args:\n"
                  "    rate: Interest rate (e.g. 0.05 for 5%)\n"
                  "    time: Time in years\n") +
          compounding_arg() + "\nReturns:\n    Discount factor as float");
  add_function<kRateFromDfParams, py_rate_from_df>(
      module,
      std::string(
          "Compute interest rate from discount factor, time, and compounding convention.\n\n"
          "A discount factor that is not finite and above 0 raises ValueError, and so does one\n"
          "that gives no finite rate (0.9 over a time of 0) or a time that is not finite.\n\n"
          "Args:\n"
          "    df: Discount factor\n"
          "    time: Time in years\n") +
          compounding_arg() + "\nReturns:\n    Interest rate as float");
  add_function<kConvertRateParams, convert_rate>(
      module,
      "Convert rate between compounding conventions.\n\n"
      "The rate with the same discount factor over `time` years, in closed form: the same\n"
      "convention returns the rate; between the continuous and periodic conventions the time\n"
      "does not enter; a simple rate takes it, with the limit at time 0 (the simple rate\n"
      "equals the continuous one). A rate without a discount factor in the source convention\n"
      "raises ValueError as discount_factor does, and so does a result that is not finite.\n\n"
      "Args:\n"
      "    rate: Interest rate in the source convention\n"
      "    time: Time in years\n"
      "    from_compounding: Source compounding convention\n"
      "    to_compounding: Target compounding convention\n\n"
      "Returns:\n"
      "    Equivalent rate in the target convention");
}

}  // namespace korb::numerical::py
