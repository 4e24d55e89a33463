// SPDX-License-Identifier: MIT
#include "pybind/convert.hpp"

#include <nanobind/stl/string.h>

#include "pybind/errors.hpp"
#include "pybind/instance.hpp"

namespace korb::py {

// Reads the name of h's type through PyType_GetName; if that fails, the pending error is cleared
// and the name "object" is returned, so a message about a bad argument can still be built.
std::string py_type_name(nb::handle h) {
  nb::object name = nb::steal(PyType_GetName(Py_TYPE(h.ptr())));
  if (!name.is_valid()) {
    PyErr_Clear();
    return "object";
  }
  return nb::cast<std::string>(name);
}

void raise_argument_error(const char* name, const std::string& what) {
  raise_type_error(std::string("argument '") + name + "': " + what);
}

void raise_dict_changed_size() { raise_runtime_error("dictionary changed size during iteration"); }

// Exact floats are read at once; any other object goes through PyFloat_AsDouble, where -1.0 with
// an error pending marks a failed conversion (handed to clear_conversion_error, result nullopt),
// so a real -1.0 still comes back as a value.
std::optional<double> try_float(nb::handle h) {
  PyObject* o = h.ptr();
  if (PyFloat_CheckExact(o)) return PyFloat_AsDouble(o);
  const double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) {
    clear_conversion_error();
    return std::nullopt;
  }
  return v;
}

// A value try_float cannot read raises TypeError naming the argument and the type, e.g. "argument
// 'x': must be real number, not str".
double read_float(nb::handle h, const char* name) {
  if (auto v = try_float(h)) return *v;
  raise_argument_error(name, "must be real number, not " + py_type_name(h));
}

// check_number's result goes through value_or_raise, which raises when x breaks `rule`; otherwise
// x is returned unchanged.
double read_checked_float(nb::handle h, const char* name, NumberRule rule) {
  const double x = read_float(h, name);
  value_or_raise(check_number(x, rule, name));
  return x;
}

// Only str objects pass; the view points into the UTF-8 buffer CPython keeps on the string, so it
// lives only as long as `h`, and a string that cannot be encoded to UTF-8 gives null and its
// pending error propagates.
std::string_view read_str_view(nb::handle h, const char* name) {
  if (!PyUnicode_Check(h.ptr())) raise_argument_error(name, "expected str, not " + py_type_name(h));
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(h.ptr(), &size);
  if (data == nullptr) throw nb::python_error();
  return std::string_view(data, static_cast<std::size_t>(size));
}

// Copies the view so the result outlives `h`.
std::string read_str(nb::handle h, const char* name) { return std::string(read_str_view(h, name)); }

namespace {

// Returns the int value of `h` (through __index__) as a Python int object.
nb::object index_of(nb::handle h, const char* name) {
  // Objects without __index__, and floats, are refused before any conversion, so 2.0 is not
  // accepted as an int.
  if (PyFloat_Check(h.ptr()) || !PyIndex_Check(h.ptr()))
    raise_argument_error(name, "expected int, not " + py_type_name(h));
  PyObject* i = PyNumber_Index(h.ptr());
  if (i == nullptr) throw nb::python_error();
  return nb::steal(i);
}

[[noreturn]] void raise_out_of_range(const char* name) {
  raise_overflow_error(std::string("argument '") + name + "': integer out of range");
}

}  // namespace

int64_t read_int(nb::handle h, const char* name, int64_t lo, int64_t hi) {
  nb::object i = index_of(h, name);
  int overflow = 0;
  // An int beyond long long sets `overflow` instead of raising; it, like any value outside [lo,
  // hi], becomes OverflowError (lo=0, hi=10: 11 is refused).
  const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
  if (overflow != 0 || v < lo || v > hi) raise_out_of_range(name);
  // -1 with an error pending is a failed read, not the value -1.
  if (v == -1 && PyErr_Occurred()) throw nb::python_error();
  return v;
}

uint64_t read_uint(nb::handle h, const char* name, uint64_t hi) {
  nb::object i = index_of(h, name);
  int overflow = 0;
  // overflow < 0 or a negative v is below 0; overflow > 0 means above LLONG_MAX, so the value is
  // read again as unsigned: 2**63 fits, while 2**64 fails, and its error is cleared and reported
  // as out of range.
  const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && v < 0)) raise_out_of_range(name);
  if (overflow > 0) {
    const unsigned long long u = PyLong_AsUnsignedLongLong(i.ptr());
    if (PyErr_Occurred()) {
      PyErr_Clear();
      raise_out_of_range(name);
    }
    if (u > hi) raise_out_of_range(name);
    return u;
  }
  if (static_cast<uint64_t>(v) > hi) raise_out_of_range(name);
  return static_cast<uint64_t>(v);
}

bool read_bool(nb::handle h, const char* name) {
  // Compares identity with the two bool singletons, so 1 and 0 are refused.
  if (h.ptr() == Py_True) return true;
  if (h.ptr() == Py_False) return false;
  raise_argument_error(name, "expected bool, not " + py_type_name(h));
}

nb::object read_sequence(nb::handle h, const char* name) {
  PyObject* o = h.ptr();
  // Lists and tuples are returned as they are; str is refused although it is a sequence, dicts
  // too; any other sequence is copied into a list, and a failed copy becomes TypeError.
  if (PyList_Check(o) || PyTuple_Check(o)) return nb::borrow(h);
  if (PyUnicode_Check(o)) raise_argument_error(name, "expected a sequence, not str");
  if (!PySequence_Check(o) || PyDict_Check(o))
    raise_argument_error(name, "expected a sequence, not " + py_type_name(h));
  PyObject* list = PySequence_List(o);
  if (list == nullptr) {
    clear_conversion_error();
    raise_argument_error(name, "expected a sequence, not " + py_type_name(h));
  }
  return nb::steal(list);
}

std::vector<std::string> read_str_list(nb::handle h, const char* name) {
  nb::object seq = read_sequence(h, name);
  std::vector<std::string> out;
  for_each_item(seq, [&](nb::handle item) { out.push_back(read_str(item, name)); });
  return out;
}

std::vector<double> read_float_list(nb::handle h, const char* name) {
  nb::object seq = read_sequence(h, name);
  std::vector<double> out;
  for_each_item(seq, [&](nb::handle item) { out.push_back(read_float(item, name)); });
  return out;
}

// Unlike read_float_list, both levels must be a list or tuple; other sequences are refused.
std::vector<std::vector<double>> read_float_rows(nb::handle h, const char* name) {
  const auto list_or_tuple = [&](nb::handle x) {
    if (!PyList_Check(x.ptr()) && !PyTuple_Check(x.ptr()))
      raise_argument_error(name, "expected a list of lists of floats, not " + py_type_name(x));
  };
  list_or_tuple(h);
  std::vector<std::vector<double>> out;
  for_each_item(h, [&](nb::handle row) {
    list_or_tuple(row);
    std::vector<double> values;
    for_each_item(row, [&](nb::handle item) { values.push_back(read_float(item, name)); });
    out.push_back(std::move(values));
  });
  return out;
}

nb::object read_dict_items(nb::handle h, const char* name) {
  if (!PyDict_Check(h.ptr())) raise_argument_error(name, "expected dict, not " + py_type_name(h));
  // A new list of (key, value) pairs, so changes to the dict while the items are read do not
  // affect it.
  PyObject* items = PyDict_Items(h.ptr());
  if (items == nullptr) throw nb::python_error();
  return nb::steal(items);
}

std::vector<int64_t> read_int_list(nb::handle h, const char* name, int64_t lo, int64_t hi) {
  nb::object seq = read_sequence(h, name);
  std::vector<int64_t> out;
  for_each_item(seq, [&](nb::handle item) { out.push_back(read_int(item, name, lo, hi)); });
  return out;
}

nb::object number_to_py(Number&& x) {
  // Alternative 0 is a plain double and becomes a float; alternatives 1 and 2 are moved into
  // new_instance.
  switch (x.index()) {
    case 0:
      return nb::steal(PyFloat_FromDouble(*std::get_if<0>(&x)));
    case 1:
      return nb::steal(new_instance(std::move(*std::get_if<1>(&x))));
    default:
      return nb::steal(new_instance(std::move(*std::get_if<2>(&x))));
  }
}

// Copies x and reuses the overload that takes it by rvalue.
nb::object number_to_py(const Number& x) { return number_to_py(Number(x)); }

}  // namespace korb::py
