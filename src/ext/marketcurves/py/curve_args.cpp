// SPDX-License-Identifier: MIT
#include "marketcurves/py/curve_args.hpp"

#include "calendar/py/calendar_py.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

namespace nb = nanobind;
using namespace korb::py;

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
  if (v[6] != nullptr && v[6] != Py_None) {
    nb::object seq = read_sequence(nb::handle(v[6]), "t");
    std::vector<Date> knots;
    const Py_ssize_t n = PySequence_Size(seq.ptr());
    for (Py_ssize_t i = 0; i < n; ++i) {
      nb::object item = nb::steal(PySequence_GetItem(seq.ptr(), i));
      if (!item.is_valid()) throw nb::python_error();
      knots.push_back(read_date(item, "t"));
    }
    a.knots = std::move(knots);
  }
  a.endpoints = str_or(v[7], "endpoints", "not_a_knot");
  return a;
}

}  // namespace korb::curves::py
