// SPDX-License-Identifier: MIT
#pragma once

namespace korb::curves {

/// The end condition of a cubic spline.
enum class SplineEndpoint { NotAKnot, Natural };

}  // namespace korb::curves
