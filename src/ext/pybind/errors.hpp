// SPDX-License-Identifier: MIT
#pragma once

// Python exceptions raised by the binding layer.

#include <nanobind/nanobind.h>

#include <string>

#include "core/result.hpp"

namespace korb::py {

namespace nb = nanobind;

/// Returns the module's internal-error exception type (derived from BaseException).
PyObject* internal_error_type();

/// Sets the internal-error exception with `message` and writes the message to stderr.
void set_internal_error(const std::string& message);

/// Makes the exception being handled (inside a catch block) the pending Python error.
void set_pending_from_current_exception() noexcept;

/// Registers the translation of native exceptions into Python exceptions.
void register_exception_translators();

/// Returns whether the pending Python error is one no caller may swallow: a BaseException that
/// is not an Exception (KeyboardInterrupt, SystemExit, the internal error), or MemoryError.
bool fatal_error_pending() noexcept;

/// Clears the pending error of a failed conversion, which the caller then reports in its own
/// words or passes over; an error no caller may swallow (`fatal_error_pending`) is raised
/// instead, as Python's own conversions let it through.
void clear_conversion_error();

/// The stop check that long native loops (the solver's passes, the bootstrap, the bond curve
/// fit, which also asks per parameter within a pass) ask once per pass: it runs the Python signal
/// handlers and answers true once one has raised, whose exception stays pending for
/// `raise_if_stopped`.
class SignalCheck {
 public:
  bool operator()() {
    if (!raised_ && PyErr_CheckSignals() != 0) raised_ = true;
    return raised_;
  }
  /// Raises the exception of the handler that stopped the loop, if one did.
  void raise_if_stopped() const {
    if (raised_) throw nb::python_error();
  }

 private:
  bool raised_ = false;
};

/// Clears the pending Python error and returns its description ("ZeroDivisionError: division
/// by zero").
std::string take_pending_error();

[[noreturn]] void raise_type_error(const std::string& message);
/// Raises TypeError "<Class> object is not initialized" for an instance made by `__new__` alone.
[[noreturn, gnu::cold]] void raise_not_initialized(nanobind::handle h);
[[noreturn]] void raise_value_error(const std::string& message);
[[noreturn]] void raise_overflow_error(const std::string& message);
[[noreturn]] void raise_runtime_error(const std::string& message);
/// Raises RuntimeError "Already mutably borrowed": a shared borrow of an object while a call
/// that changes it holds it.
[[noreturn, gnu::cold]] void raise_already_mutably_borrowed();
/// Raises RuntimeError "Already borrowed": an exclusive borrow of an object while another call
/// holds it.
[[noreturn, gnu::cold]] void raise_already_borrowed();

/// Returns the value of `r`, or raises its error message as ValueError.
template <class T>
T value_or_raise(Result<T>&& r) {
  if (!r) raise_value_error(r.error());
  return std::move(r).value();
}

inline void value_or_raise(Result<void>&& r) {
  if (!r) raise_value_error(r.error());
}

/// Runs `f` inside a raw type slot: a C++ exception becomes the pending Python error and the
/// slot returns nullptr.
template <class F>
PyObject* guarded(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    set_pending_from_current_exception();
    return nullptr;
  }
}

}  // namespace korb::py
