// SPDX-License-Identifier: MIT
#include "marketcurves/fx/py/curve_arg.hpp"

#include "marketcurves/py/curve_copy.hpp"
#include "marketcurves/node_curves.hpp"
#include "pybind/errors.hpp"

namespace korb::fx::py {

namespace {

constexpr const char* kNotACurve =
    "curve must be a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson, or SmithWilson";

}  // namespace

curves::CurveBox extract_curve_ref(nb::handle h) {
  using curves::py::copy_if_instance;
  curves::CurveBox curve = curves::py::copy_first_match(
      h, {copy_if_instance<curves::DiscountCurve>, copy_if_instance<curves::LineCurve>});
  if (!curve) korb::py::raise_value_error(kNotACurve);
  return curve;
}

}  // namespace korb::fx::py
