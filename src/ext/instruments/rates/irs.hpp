// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/pair.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A fixed-for-overnight interest-rate swap: fixed coupons on the notional N against overnight
/// coupons on -N over one schedule, so a positive N pays fixed. The last three fields make it
/// non-deliverable and stay empty for a plain swap.
struct InterestRateSwap {
  cashflows::FixedLeg fixed_leg;
  cashflows::FloatLeg float_leg;
  std::optional<std::string> settlement_currency;
  std::optional<fx::FXPair> pair;
  std::optional<std::map<Date, double>> fx_fixings;  ///< FX rates fixed for payment dates.
  bool operator==(const InterestRateSwap&) const = default;
};

/// The rules of a stored swap (and of the NDIRS record, named "NDIRS" when it has a settlement
/// currency): see `check_fixed_float_legs`; and FX fixings that can convert a coupon, which is
/// divided by its fixing: each must be finite and above 0 with a finite inverse ("fx_fixings
/// must be finite and above 0 with a finite inverse: {date} is {x}").
Result<void> check(const InterestRateSwap& swap);

}  // namespace korb::instruments::rates
