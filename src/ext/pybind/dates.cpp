// SPDX-License-Identifier: MIT
#include "pybind/dates.hpp"

#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

#if !defined(Py_LIMITED_API)
#include <datetime.h>
#endif

namespace korb::py {

namespace {

#if defined(Py_LIMITED_API)
// The datetime.date type, imported on first use and never changed afterwards.
PyObject* date_type() {
  // The lambda runs once, on the first call. Releasing the reference keeps the type alive for the
  // rest of the process, so the returned raw pointer stays valid. If the import throws, the static
  // is left uninitialised and the next call tries again.
  static PyObject* type = [] {
    nb::object mod = nb::module_::import_("datetime");
    nb::object date = mod.attr("date");
    return date.release().ptr();
  }();
  return type;
}
#endif

}  // namespace

std::optional<Date> try_date(nb::handle h) {
#if !defined(Py_LIMITED_API)
  // The datetime C API reads the fields directly; its table is loaded once and never changed.
  if (PyDateTimeAPI == nullptr) {
    // PyDateTime_IMPORT fills PyDateTimeAPI from the datetime module; if it is still null
    // afterwards, the import failed and a Python error is pending.
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw nb::python_error();
  }
  // PyDate_Check accepts subclasses too, so for a datetime.datetime only its year, month and day
  // fields are read.
  if (!PyDate_Check(h.ptr())) return std::nullopt;
  return Date::from_ymd(PyDateTime_GET_YEAR(h.ptr()), PyDateTime_GET_MONTH(h.ptr()),
                        PyDateTime_GET_DAY(h.ptr()));
#else
  PyObject* type = date_type();
  // An exact date skips the isinstance call. A subclass goes through PyObject_IsInstance, which
  // returns -1 with an error pending when the check itself fails.
  if (Py_TYPE(h.ptr()) != reinterpret_cast<PyTypeObject*>(type)) {
    const int is = PyObject_IsInstance(h.ptr(), type);
    if (is < 0) throw nb::python_error();
    if (is == 0) return std::nullopt;
  }
  // The base class's toordinal reads the stored fields, which lie in years 1 to 9999 (the native
  // range) whatever a subclass's own attributes say.
  nb::object ordinal = nb::steal(PyObject_CallMethod(type, "toordinal", "O", h.ptr()));
  if (!ordinal.is_valid()) throw nb::python_error();
  // A return of -1 is ambiguous, so PyErr_Occurred tells a real failure apart from it.
  const long long n = PyLong_AsLongLong(ordinal.ptr());
  if (n == -1 && PyErr_Occurred()) throw nb::python_error();
  if (!Date::is_valid_ordinal(n)) raise_value_error("date out of range");
  return Date::from_ordinal(n);
#endif
}

Date read_date(nb::handle h, const char* name) {
  // Anything that is not a date raises TypeError naming its type; a str "2025-01-06" gives
  // "expected datetime.date, not str".
  if (auto d = try_date(h)) return *d;
  raise_argument_error(name, "expected datetime.date, not " + py_type_name(h));
}

std::vector<Date> read_date_list(nb::handle h, const char* name) {
  nb::object seq = read_sequence(h, name);
  std::vector<Date> out;
  const Py_ssize_t n = PySequence_Size(seq.ptr());
  if (n < 0) throw nb::python_error();
  // The reserve is only a capacity hint taken from the starting length; for_each_item reads the
  // length again on each step.
  out.reserve(static_cast<std::size_t>(n));
  for_each_item(seq, [&](nb::handle item) { out.push_back(read_date(item, name)); });
  return out;
}

nb::object date_to_py(Date d) {
  const YearMonthDay v = d.ymd();
#if !defined(Py_LIMITED_API)
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw nb::python_error();
  }
  PyObject* fast = PyDate_FromDate(v.year, v.month, v.day);
  if (fast == nullptr) throw nb::python_error();
  return nb::steal(fast);
#else
  // The limited API has no C constructor for dates, so the type is called as Python code would
  // call it: date(year, month, day).
  PyObject* out = PyObject_CallFunction(date_type(), "iii", v.year, v.month, v.day);
  if (out == nullptr) throw nb::python_error();
  return nb::steal(out);
#endif
}

std::vector<std::pair<Date, double>> read_dated_floats(nb::handle h, const char* name,
                                                       NumberRule rule) {
  // Every key and value is read before any value is checked. A TypeError anywhere in the dict
  // therefore wins over a NaN earlier in it. With a finite rule, {date(2025, 1, 6): nan} passes
  // reading and then fails the check, naming "2025-01-06".
  std::vector<std::pair<Date, double>> out = read_dict(h, name, read_date, read_float);
  for (const auto& [date, x] : out)
    value_or_raise(check_number_item(x, rule, name, date.to_string()));
  return out;
}

}  // namespace korb::py
