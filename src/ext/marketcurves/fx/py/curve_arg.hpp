// SPDX-License-Identifier: MIT
#pragma once

// The reader of curve arguments of the fx submodule.

#include <nanobind/nanobind.h>

#include "marketcurves/curve_query.hpp"

namespace korb::fx::py {

namespace nb = nanobind;

/// Returns an owned deep copy of the native curve of a DiscountCurve, LineCurve, NelsonSiegel,
/// NelsonSiegelSvensson or SmithWilson object (tried in this order); any other object raises
/// ValueError.
curves::CurveBox extract_curve_ref(nb::handle h);

/// Copies the native curve of an instance of the binding class `Py`, or returns an empty box
/// for any other object; `Py::native()` returns the curve, a CurveQuery.
template <class Py>
curves::CurveBox copy_if_instance(nb::handle h) {
  if (!nb::isinstance<Py>(h)) return {};
  return curves::CurveBox(nb::inst_ptr<Py>(h)->native().clone());
}

}  // namespace korb::fx::py
