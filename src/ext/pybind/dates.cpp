// SPDX-License-Identifier: MIT
#include "pybind/dates.hpp"

#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::py {

namespace {

// The datetime.date type, imported on first use and never changed afterwards.
PyObject* date_type() {
  static PyObject* type = [] {
    nb::object mod = nb::module_::import_("datetime");
    nb::object date = mod.attr("date");
    return date.release().ptr();
  }();
  return type;
}

}  // namespace

std::optional<Date> try_date(nb::handle h) {
  PyObject* type = date_type();
  if (Py_TYPE(h.ptr()) != reinterpret_cast<PyTypeObject*>(type)) {
    const int is = PyObject_IsInstance(h.ptr(), type);
    if (is < 0) throw nb::python_error();
    if (is == 0) return std::nullopt;
  }
  // The base class's toordinal reads the stored fields, which lie in years 1 to 9999 (the native
  // range) whatever a subclass's own attributes say.
  nb::object ordinal = nb::steal(PyObject_CallMethod(type, "toordinal", "O", h.ptr()));
  if (!ordinal.is_valid()) throw nb::python_error();
  const long long n = PyLong_AsLongLong(ordinal.ptr());
  if (n == -1 && PyErr_Occurred()) throw nb::python_error();
  if (!Date::is_valid_ordinal(n)) raise_value_error("date out of range");
  return Date::from_ordinal(n);
}

Date read_date(nb::handle h, const char* name) {
  if (auto d = try_date(h)) return *d;
  raise_argument_error(name, "expected datetime.date, not " + py_type_name(h));
}

nb::object date_to_py(Date d) {
  const YearMonthDay v = d.ymd();
  PyObject* out = PyObject_CallFunction(date_type(), "iii", v.year, v.month, v.day);
  if (out == nullptr) throw nb::python_error();
  return nb::steal(out);
}

}  // namespace korb::py
