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

}  // namespace korb::fx::py
