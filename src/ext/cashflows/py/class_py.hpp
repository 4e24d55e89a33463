// SPDX-License-Identifier: MIT
#pragma once

// Pieces shared by the cashflow classes, whose constructors and methods are raw CPython slots so
// that their docstrings are exactly their text signatures.

#include <nanobind/nanobind.h>

#include <optional>
#include <string>

#include "autodiff/number.hpp"
#include "cashflows/fixing_method.hpp"
#include "marketcurves/curve_query.hpp"
#include "pybind/convert.hpp"
#include "pybind/module_tree.hpp"

namespace korb::cashflows::py {

namespace nb = nanobind;

/// The flags of a method taking vectorcall arguments by position or keyword.
constexpr int kFastcall = METH_FASTCALL | METH_KEYWORDS;

/// Returns the method-table entry of a C function of any of CPython's method signatures.
template <auto Fn>
PyMethodDef method(const char* name, int flags, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Fn)), flags, doc};
}

/// Reads a text argument, or returns its default when it was left out (None is refused).
inline std::string read_str_or(PyObject* h, const char* name, const char* fallback) {
  return h == nullptr ? std::string(fallback) : korb::py::read_str(h, name);
}

/// Reads a float argument, or returns its default when it was left out (None is refused).
inline double read_float_or(PyObject* h, const char* name, double fallback) {
  return h == nullptr ? fallback : korb::py::read_float(h, name);
}

/// Returns a new str of UTF-8 text.
inline PyObject* str_to_py(const std::string& text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

/// The curve and fixings of one pricing call, owned for the call.
struct PricingArgs {
  curves::CurveBox curve;  ///< empty when no curve was given
  std::optional<Fixings> fixings;

  const curves::CurveQuery* curve_ptr() const { return curve.get(); }
  const Fixings* fixings_ptr() const { return fixings ? &*fixings : nullptr; }
};

/// Whether a pricing method requires its curve or takes `curve=None`.
enum class CurveArg { Required, Optional };

/// Binds the vectorcall arguments of a pricing method, (curve) or (curve, fixings=None) with
/// the curve required or defaulting to None, and reads them: the curve first, so that its error
/// is the one raised, then the fixings when given and not None.
PricingArgs bind_pricing_args(const char* func, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames, CurveArg curve, bool with_fixings);

/// Returns a new Python float, Dual or Dual2 holding a pricing result.
PyObject* number_result(Number&& x);

/// Creates a final class of `module` with the given raw slots and docstring and lists it.
template <class W>
void add_slot_class(nb::handle module, const char* name, const char* doc,
                    const PyType_Slot* slots) {
  auto cls = nb::class_<W>(module, name, nb::is_final(), nb::type_slots(slots), doc);
  korb::py::add_class(module, cls);
}

}  // namespace korb::cashflows::py
