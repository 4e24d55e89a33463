// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/legs.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// An overnight indexed swap: fixed coupons on the notional against compounded overnight
/// coupons on its negation over one schedule.
struct OvernightIndexedSwap {
  cashflows::FixedLeg fixed_leg;
  cashflows::FloatLeg float_leg;
  bool operator==(const OvernightIndexedSwap&) const = default;
};

/// The rules of a stored swap : see `check_fixed_float_legs`.
Result<void> check(const OvernightIndexedSwap& swap);

}  // namespace korb::instruments::rates
