// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "marketcurves/node_curves.hpp"

namespace korb::curves::py {

/// Adds the classes DiscountCurve and LineCurve to the submodule `curves`.
void register_node_curves(nanobind::handle module);

/// Returns the curve of a DiscountCurve object, or nullptr for any other object (an object made
/// by `__new__` alone raises TypeError, here and below).
const DiscountCurve* as_discount_curve(nanobind::handle h);
/// Returns the curve of a LineCurve object, or nullptr for any other object.
const LineCurve* as_line_curve(nanobind::handle h);

}  // namespace korb::curves::py
