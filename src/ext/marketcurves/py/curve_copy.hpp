// SPDX-License-Identifier: MIT
#pragma once

// Curve arguments: each submodule accepts its own list of curve classes, tried in order, and
// works on a deep copy of the first match for the length of one call.

#include <nanobind/nanobind.h>

#include <initializer_list>

#include "marketcurves/curve_query.hpp"
#include "pybind/instance.hpp"

namespace korb::curves::py {

namespace nb = nanobind;

/// Returns a deep copy of the curve of an object of one curve class, or an empty box.
using CurveCopier = CurveBox (*)(nb::handle);

/// Copies the curve of an instance of the bound class `Curve`, or returns an empty box for
/// another object; an instance made by `__new__` alone raises TypeError.
template <class Curve>
CurveBox copy_if_instance(nb::handle h) {
  const Curve* curve = korb::py::instance_if<Curve>(h);
  if (curve == nullptr) return {};
  return CurveBox(curve->clone());
}

/// Returns a copy of the curve of the first accepted class that `h` is an instance of, or an
/// empty box.
inline CurveBox copy_first_match(nb::handle h, std::initializer_list<CurveCopier> accepted) {
  for (CurveCopier copy : accepted) {
    if (CurveBox curve = copy(h)) return curve;
  }
  return {};
}

/// Returns a copy of the curve of a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson
/// or SmithWilson object (tried in this order), the curves that the fx and cashflows classes
/// accept; any other object raises ValueError.
CurveBox copy_node_or_parametric_curve(nb::handle h);

}  // namespace korb::curves::py
