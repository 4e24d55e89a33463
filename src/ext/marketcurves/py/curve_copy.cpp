// SPDX-License-Identifier: MIT
#include "marketcurves/py/curve_copy.hpp"

#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/smith_wilson.hpp"
#include "pybind/errors.hpp"

namespace korb::curves::py {

CurveBox copy_node_or_parametric_curve(nb::handle h) {
  CurveBox curve =
      copy_first_match(h, {copy_if_instance<DiscountCurve>, copy_if_instance<LineCurve>,
                           copy_if_instance<NelsonSiegel>, copy_if_instance<NelsonSiegelSvensson>,
                           copy_if_instance<SmithWilson>});
  if (!curve)
    korb::py::raise_value_error(
        "curve must be a DiscountCurve, LineCurve, NelsonSiegel, NelsonSiegelSvensson, or "
        "SmithWilson");
  return curve;
}

}  // namespace korb::curves::py
