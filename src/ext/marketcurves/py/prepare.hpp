// SPDX-License-Identifier: MIT
#pragma once

#include "marketcurves/node_curves.hpp"

namespace korb::curves::py {

/// Builds the tables that a curve handed to Python carries: a log-linear discount curve's
/// daily table, which every overnight walk on the curve reads. Other curves carry none.
template <class Curve>
Curve prepare_for_python(Curve curve) {
  if constexpr (std::is_same_v<Curve, DiscountCurve>) build_daily_table(curve);
  return curve;
}

}  // namespace korb::curves::py
