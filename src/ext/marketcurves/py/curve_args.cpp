// SPDX-License-Identifier: MIT
#include "marketcurves/py/curve_args.hpp"

#include "calendar/py/calendar_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// The knot dates of a spline: a sequence of dates (a str refused).
std::vector<Date> read_knots(nb::handle h, const char* name) {
  nb::object seq = read_sequence(h, name);
  std::vector<Date> knots;
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  for (Py_ssize_t i = 0; i < n; ++i) {
    nb::object item = nb::steal(PySequence_GetItem(seq.ptr(), i));
    if (!item.is_valid()) throw nb::python_error();
    knots.push_back(read_date(item, name));
  }
  return knots;
}

}  // namespace

std::string str_or(PyObject* o, const char* name, const char* fallback) {
  return o == nullptr ? std::string(fallback) : read_str(nb::handle(o), name);
}

CurveArgs read_curve_args(std::span<PyObject* const> v, const CurveDefaults& defaults) {
  CurveArgs a;
  a.interpolation = str_or(v[1], "interpolation", defaults.interpolation);
  a.id = str_or(v[2], "id", defaults.id);
  a.convention = str_or(v[3], "convention", defaults.convention);
  a.modifier = str_or(v[4], "modifier", "modified_following");
  if (v[5] != nullptr) {
    a.calendar = calendar::py::read_optional_calendar(nb::handle(v[5]), "calendar");
  }
  if (v[6] != nullptr && v[6] != Py_None) a.knots = read_knots(nb::handle(v[6]), "t");
  a.endpoints = str_or(v[7], "endpoints", "not_a_knot");
  return a;
}

CurveArgs read_curve_args(const Arguments& a) {
  CurveArgs c;
  c.interpolation = a.as_str("interpolation");
  c.id = a.as_str("id");
  c.convention = a.as_str("convention");
  c.modifier = a.as_str("modifier");
  c.calendar = a.optional("calendar", calendar::py::read_calendar);
  c.knots = a.optional("t", read_knots);
  c.endpoints = a.as_str("endpoints");
  return c;
}

}  // namespace korb::curves::py
