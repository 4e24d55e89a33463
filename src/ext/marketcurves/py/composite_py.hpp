// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "marketcurves/composite.hpp"

namespace korb::curves::py {

/// Adds the class CompositeCurve to the submodule `curves`.
void register_composite(nanobind::handle module);

/// Returns the curve of a CompositeCurve object, or nullptr for any other object; an object made
/// by `__new__` alone raises TypeError.
const CompositeCurve* as_composite_curve(nanobind::handle h);

}  // namespace korb::curves::py
