// SPDX-License-Identifier: MIT
#pragma once

// Readers that convert Python arguments into native values, raising TypeError (wrong type)
// or OverflowError (integer out of range) with the argument's name.

#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"

namespace korb::py {

namespace nb = nanobind;

/// Returns the Python type name of `h` for messages.
std::string py_type_name(nb::handle h);

/// Raises TypeError "argument '<name>': <what>".
[[noreturn]] void raise_argument_error(const char* name, const std::string& what);
/// Raises RuntimeError "dictionary changed size during iteration".
[[noreturn, gnu::cold]] void raise_dict_changed_size();

/// Converts like Python's float(): float, int, bool, objects with __float__ or __index__.
double read_float(nb::handle h, const char* name);
/// Reads a float like `read_float` that must meet `rule`: ValueError "{name} must be finite, got
/// NaN" (the rule's words) otherwise.
double read_checked_float(nb::handle h, const char* name, NumberRule rule);
/// Returns the float value of `h`, or nothing (no Python error pending) when it has none; an
/// error no caller may swallow (KeyboardInterrupt, SystemExit, MemoryError) is raised.
std::optional<double> try_float(nb::handle h);
/// Reads a str.
std::string read_str(nb::handle h, const char* name);
/// Reads a str as a view of its UTF-8 text, which lives as long as the str object.
std::string_view read_str_view(nb::handle h, const char* name);
/// Reads a Python int into [lo, hi]; a non-int raises TypeError, out of range OverflowError.
int64_t read_int(nb::handle h, const char* name, int64_t lo, int64_t hi);
uint64_t read_uint(nb::handle h, const char* name, uint64_t hi);
/// Reads a bool (True or False only).
bool read_bool(nb::handle h, const char* name);

/// Returns a strong reference to the items of a sequence (a str is refused).
nb::object read_sequence(nb::handle h, const char* name);

/// Calls f(item) for each item of a sequence, in order; each item is held during its call. The
/// length is read again on every step, as Python's own iteration does, since `f` may run Python
/// code that changes the sequence.
template <class F>
void for_each_item(nb::handle seq, F f) {
#if !defined(Py_LIMITED_API)
  // An exact list or tuple is read in place, its length read again on every step: the same
  // items as the generic protocol below gives, without its calls.
  PyObject* s = seq.ptr();
  if (PyList_CheckExact(s)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(s); ++i) {
      const nb::object item = nb::borrow(PyList_GET_ITEM(s, i));
      f(nb::handle(item));
    }
    return;
  }
  if (PyTuple_CheckExact(s)) {
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(s); ++i) {
      const nb::object item = nb::borrow(PyTuple_GET_ITEM(s, i));
      f(nb::handle(item));
    }
    return;
  }
#endif
  for (Py_ssize_t i = 0;; ++i) {
    const Py_ssize_t n = PySequence_Size(seq.ptr());
    if (n < 0) throw nb::python_error();
    if (i >= n) break;
    nb::object item = nb::steal(PySequence_GetItem(seq.ptr(), i));
    if (!item.is_valid()) throw nb::python_error();
    f(item);
  }
}
std::vector<std::string> read_str_list(nb::handle h, const char* name);
std::vector<double> read_float_list(nb::handle h, const char* name);
/// Reads rows of floats: a list or tuple of lists or tuples (no other sequence, so a NumPy
/// array is refused); anything else raises TypeError naming the argument.
std::vector<std::vector<double>> read_float_rows(nb::handle h, const char* name);
/// Reads a sequence of ints, each in [lo, hi] (TypeError or OverflowError like `read_int`).
std::vector<int64_t> read_int_list(nb::handle h, const char* name, int64_t lo, int64_t hi);

/// Calls f(key, value) for each tuple of a list made by read_dict_items.
template <class F>
void for_each_dict_item(nb::handle items, F f) {
  const Py_ssize_t n = PyList_Size(items.ptr());
  if (n < 0) throw nb::python_error();
  for (Py_ssize_t i = 0; i < n; ++i) {
    // The list owns its tuples and is not shared, so borrowed items stay valid.
    PyObject* item = PyList_GetItem(items.ptr(), i);
    if (item == nullptr) throw nb::python_error();
    PyObject* key = PyTuple_GetItem(item, 0);
    PyObject* value = PyTuple_GetItem(item, 1);
    if (key == nullptr || value == nullptr) throw nb::python_error();
    f(nb::handle(key), nb::handle(value));
  }
}

/// Calls f(key, value) for each entry of a dict, in its order, without copying the dict: the key
/// and the value are held during the call, and a dict whose size changes meanwhile (Python code
/// run by `f`) raises RuntimeError, as Python's own iteration of a dict does.
template <class F>
void for_each_dict_entry(nb::handle dict, F f) {
  PyObject* d = dict.ptr();
  if (!PyDict_Check(d)) [[unlikely]]
    internal_error("for_each_dict_entry: not a dict");
  // The size of a dict (a subclass included) is a field where the API allows reading it.
  const auto size_of = [d] {
#if !defined(Py_LIMITED_API)
    return PyDict_GET_SIZE(d);
#else
    return PyDict_Size(d);
#endif
  };
  const Py_ssize_t size = size_of();
  Py_ssize_t pos = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(d, &pos, &key, &value)) {
    const nb::object k = nb::borrow(key);
    const nb::object v = nb::borrow(value);
    f(nb::handle(k), nb::handle(v));
    if (size_of() != size) [[unlikely]]
      raise_dict_changed_size();
  }
}

/// Returns a new list of the (key, value) tuples of a dict or dict subclass, in the dict's order;
/// anything else raises TypeError naming the argument.
nb::object read_dict_items(nb::handle h, const char* name);

/// Reads a dict in its own order with one reader for keys and one for values, each called as
/// `reader(item, name)`, key before value, item by item.
template <class FK, class FV>
auto read_dict(nb::handle h, const char* name, FK key_reader, FV value_reader) {
  using K = decltype(key_reader(h, name));
  using V = decltype(value_reader(h, name));
  std::vector<std::pair<K, V>> out;
  for_each_dict_item(read_dict_items(h, name), [&](nb::handle key, nb::handle value) {
    K k = key_reader(key, name);
    out.emplace_back(std::move(k), value_reader(value, name));
  });
  return out;
}

/// Wraps a Number as a Python float, a new Dual or a new Dual2.
nb::object number_to_py(Number&& x);
nb::object number_to_py(const Number& x);

}  // namespace korb::py
