// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/curve_arg.hpp"

#include <initializer_list>

#include "marketcurves/py/node_curves_py.hpp"
#include "marketcurves/py/parametric_py.hpp"
#include "pybind/errors.hpp"

namespace korb::fx::py {

namespace {

// Returns a copy of the native curve of an object of one curve class, or an empty box.
using CurveCopier = curves::CurveBox (*)(nb::handle);

template <class Curve, const Curve* (*As)(nb::handle)>
curves::CurveBox copy_if_instance(nb::handle h) {
  const Curve* c = As(h);
  return c != nullptr ? curves::CurveBox(c->clone()) : curves::CurveBox();
}

// The accepted curve classes in the order they are tried.
constexpr std::initializer_list<CurveCopier> kAcceptedCurves = {
    copy_if_instance<curves::DiscountCurve, curves::py::as_discount_curve>,
    copy_if_instance<curves::LineCurve, curves::py::as_line_curve>,
    py::copy_if_instance<curves::py::PyNelsonSiegel>,
    py::copy_if_instance<curves::py::PyNelsonSiegelSvensson>,
    py::copy_if_instance<curves::py::PySmithWilson>,
};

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
