// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/curve_arg.hpp"

#include <initializer_list>

#include "pybind/errors.hpp"

namespace korb::fx::py {

namespace {

// Returns a copy of the native curve of an object of one curve class, or an empty box.
using CurveCopier = curves::CurveBox (*)(nb::handle);

// The accepted curve classes in the order they are tried; each joins with one line,
// `copy_if_instance<curves::py::PyDiscountCurve>,` and so on in the order of the message.
constexpr std::initializer_list<CurveCopier> kAcceptedCurves = {};

constexpr const char* kNotACurve =
    "curve must be a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson, or SmithWilson";

}  // namespace

curves::CurveBox extract_curve_ref(nb::handle h) {
  for (CurveCopier copy : kAcceptedCurves) {
    if (curves::CurveBox curve = copy(h)) return curve;
  }
  korb::py::raise_value_error(kNotACurve);
}

}  // namespace korb::fx::py
