// SPDX-License-Identifier: MIT
#pragma once

// Instances of nanobind classes whose constructor and methods are raw CPython slots
// (Py_tp_init, Py_tp_methods, Py_tp_getset), so that their docstrings and text signatures are
// exactly those written in the method tables.

#include <nanobind/nanobind.h>

#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "pybind/convert.hpp"
#include "pybind/errors.hpp"

namespace korb::py {

namespace nb = nanobind;

/// Raises TypeError when `h`, an instance of a bound class, was made by `__new__` alone: its
/// native value was never built, so nothing may read it.
inline void require_initialized(nb::handle h) {
  if (!nb::inst_ready(h)) [[unlikely]]
    raise_not_initialized(h);
}

/// Returns the native value of an initialised instance; an instance made by `__new__` alone
/// raises TypeError.
template <class T>
T& instance_value(PyObject* self) {
  require_initialized(self);
  return *nb::inst_ptr<T>(self);
}

/// The reader of a bound class: returns the native value of `h` when it is an instance of the
/// bound class of `T`, nullptr when it is not; an instance made by `__new__` alone raises
/// TypeError.
template <class T>
T* instance_if(nb::handle h) {
  if (!nb::isinstance<T>(h)) return nullptr;
  require_initialized(h);
  return nb::inst_ptr<T>(h);
}

/// The reader of an argument that must be an instance of the bound class of `T`: returns its
/// native value; anything else raises TypeError "argument '<name>': expected <class_name>, not
/// <type>", and an instance made by `__new__` alone TypeError as in `instance_if`.
template <class T>
const T& read_instance(nb::handle h, const char* name, const char* class_name) {
  const T* value = instance_if<T>(h);
  if (value == nullptr)
    raise_argument_error(name, std::string("expected ") + class_name + ", not " + py_type_name(h));
  return *value;
}

/// Moves `value` into a fresh instance (inside Py_tp_init); a second `__init__` raises TypeError,
/// so that the object's value never changes once made.
template <class T>
void init_instance(PyObject* self, T&& value) {
  if (nb::inst_ready(self)) raise_type_error(py_type_name(self) + " object is already initialized");
  new (nb::inst_ptr<std::remove_cvref_t<T>>(self)) std::remove_cvref_t<T>(std::forward<T>(value));
  nb::inst_mark_ready(self);
}

/// Returns a new instance of the bound class of `T` holding `value`.
template <class T>
PyObject* new_instance(T&& value) {
  return nb::cast(std::forward<T>(value), nb::rv_policy::move).release().ptr();
}

/// Runs `f` inside Py_tp_init: a C++ exception becomes the pending Python error and -1 is
/// returned.
template <class F>
int guarded_init(F&& f) noexcept {
  try {
    f();
    return 0;
  } catch (...) {
    set_pending_from_current_exception();
    return -1;
  }
}

}  // namespace korb::py
