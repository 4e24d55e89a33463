// SPDX-License-Identifier: MIT
#include "pybind/errors.hpp"

#include <cstdio>

#include "core/internal_error.hpp"
#include "pybind/convert.hpp"

namespace korb::py {

// The static is set once. If the creation fails it stays nullptr for good, and set_internal_error
// then falls back to SystemError.
PyObject* internal_error_type() {
  // Created once per process and never changed; not an attribute of any module.
  static PyObject* type =
      PyErr_NewExceptionWithDoc("korb._korb_ext.InternalError",
                                "A condition the library treats as fatal (not a user-input error).",
                                PyExc_BaseException, nullptr);
  return type;
}

void set_internal_error(const std::string& message) {
  // The message goes to stderr before the exception is set, so it stays visible even if Python
  // code later catches the exception.
  std::fprintf(stderr, "korb internal error: %s\n", message.c_str());
  std::fflush(stderr);
  PyObject* type = internal_error_type();
  PyErr_SetString(type != nullptr ? type : PyExc_SystemError, message.c_str());
}

// This must run inside a catch block, where the bare throw rethrows the exception in flight. The
// order matters: a python_error is restored as it is, and bad_alloc is caught before
// std::exception so that it becomes MemoryError rather than the internal error.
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
  // The type exists from import on, so that it can be told apart before anything raises it.
  (void)internal_error_type();
  // Only InternalError is caught here. Any other exception escapes this translator, and nanobind
  // then tries its other translators.
  nb::register_exception_translator([](const std::exception_ptr& p, void*) {
    try {
      std::rethrow_exception(p);
    } catch (const InternalError& e) {
      set_internal_error(e.message());
    }
  });
}

bool fatal_error_pending() noexcept {
  // KeyboardInterrupt is not an Exception, so it is fatal, and ZeroDivisionError is not.
  // MemoryError is an Exception but still counts as fatal.
  return PyErr_Occurred() != nullptr &&
         (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError));
}

void clear_conversion_error() {
  if (fatal_error_pending()) throw nb::python_error();
  PyErr_Clear();
}

std::string take_pending_error() {
  // Constructing nb::python_error fetches and clears the pending error, so an error must be
  // pending on entry.
  nb::python_error e;
  std::string text = py_type_name(e.value());
  nb::object message = nb::steal(PyObject_Str(e.value().ptr()));
  // If str() of the exception itself fails, that new error is cleared and only the type name, such
  // as "ValueError", is returned.
  if (!message.is_valid()) {
    PyErr_Clear();
    return text;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(message.ptr(), &size);
  if (data == nullptr) {
    PyErr_Clear();
  } else if (size > 0) {
    text += ": ";
    text.append(data, static_cast<std::size_t>(size));
  }
  return text;
}

// With "replace", invalid UTF-8 bytes become U+FFFD instead of failing. If the decoding still
// fails (out of memory), its own error stays pending and is thrown.
[[noreturn]] static void raise(PyObject* type, const std::string& message) {
  // Sized, so that a message quoting user text keeps any NUL characters in it.
  PyObject* text =
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text != nullptr) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  throw nb::python_error();
}

void raise_type_error(const std::string& message) { raise(PyExc_TypeError, message); }
void raise_not_initialized(nanobind::handle h) {
  raise_type_error(py_type_name(h) + " object is not initialized");
}
void raise_value_error(const std::string& message) { raise(PyExc_ValueError, message); }
void raise_overflow_error(const std::string& message) { raise(PyExc_OverflowError, message); }
void raise_runtime_error(const std::string& message) { raise(PyExc_RuntimeError, message); }
void raise_already_mutably_borrowed() { raise_runtime_error("Already mutably borrowed"); }
void raise_already_borrowed() { raise_runtime_error("Already borrowed"); }

}  // namespace korb::py
