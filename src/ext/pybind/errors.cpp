// SPDX-License-Identifier: MIT
#include "pybind/errors.hpp"

#include <cstdio>

#include "core/internal_error.hpp"

namespace korb::py {

PyObject* internal_error_type() {
  // Created once per process and never changed; not an attribute of any module.
  static PyObject* type = PyErr_NewExceptionWithDoc(
      "korb._korb_ext.InternalError",
      "A condition the library treats as fatal (not a user-input error).", PyExc_BaseException,
      nullptr);
  return type;
}

void set_internal_error(const std::string& message) {
  std::fprintf(stderr, "korb internal error: %s\n", message.c_str());
  std::fflush(stderr);
  PyObject* type = internal_error_type();
  PyErr_SetString(type != nullptr ? type : PyExc_SystemError, message.c_str());
}

void set_pending_from_current_exception() noexcept {
  try {
    throw;
  } catch (nb::python_error& e) {
    e.restore();
  } catch (const InternalError& e) {
    set_internal_error(e.message());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    set_internal_error(e.what());
  } catch (...) {
    set_internal_error("unknown native exception");
  }
}

void register_exception_translators() {
  nb::register_exception_translator([](const std::exception_ptr& p, void*) {
    try {
      std::rethrow_exception(p);
    } catch (const InternalError& e) {
      set_internal_error(e.message());
    }
  });
}

[[noreturn]] static void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw nb::python_error();
}

void raise_type_error(const std::string& message) { raise(PyExc_TypeError, message); }
void raise_value_error(const std::string& message) { raise(PyExc_ValueError, message); }
void raise_overflow_error(const std::string& message) { raise(PyExc_OverflowError, message); }

}  // namespace korb::py
