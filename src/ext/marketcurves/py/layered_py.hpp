// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::curves::py {

/// Adds the class ForwardCurve to the submodule `curves`.
void register_forward_curve(nanobind::handle module);
/// Adds the classes SpreadCurve and TurnOfYearCurve to the submodule `curves`.
void register_layered_curves(nanobind::handle module);

}  // namespace korb::curves::py
