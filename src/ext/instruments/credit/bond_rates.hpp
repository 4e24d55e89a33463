// SPDX-License-Identifier: MIT
#pragma once

// Pieces shared by the bond's cash flows, cashflow table and accrual.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "instruments/credit/bond.hpp"

namespace korb::instruments::credit::detail {

/// Returns the first sub-period without a fixing, or null.
const SubPeriod* first_unfixed(std::span<const SubPeriod> sub_periods);

/// Returns `start` moved back `lag` business days of `calendar`.
Date fixing_date(Date start, int32_t lag, const BusinessCalendar& calendar);

/// Returns the rate limited by the cap, then by the floor; a NaN rate takes the bound.
double limit_by_cap_and_floor(double rate, std::optional<double> cap, std::optional<double> floor);

/// Returns the uncapped rate of a capped/floored period, spread included: compounded
/// sub-periods, else the fixing, else the curve's forward rate; without a curve the internal
/// error `no_curve_message`, or the spread alone when that message is null.
double underlying_rate(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                       const CurveQuery* curve, const char* no_curve_message);

/// Returns the curve's forward rate from `start` to `end` plus `spread`, with the curve's
/// derivatives (a plain float on a float curve).
Number forecast_rate_with_spread(const CurveQuery& curve, Date start, Date end, double spread);

/// Returns `compounded_sub_period_rate` with the derivatives of the forecast sub-period rates;
/// its real part is that rate to the last bit.
Number compounded_sub_period_number(std::span<const SubPeriod> sub_periods, const CurveQuery* curve,
                                    double spread);

/// Returns `underlying_rate` with the derivatives of the forecast rates; its real part is that
/// rate to the last bit.
Number underlying_number(const CappedFlooredData& data, const CappedFlooredCouponPeriod& p,
                         const CurveQuery* curve, const char* no_curve_message);

/// Returns `limit_by_cap_and_floor` of the real part: the rate itself, derivatives kept, while
/// no bound takes over, else the bound as a plain float.
Number limit_number_by_cap_and_floor(Number rate, std::optional<double> cap,
                                     std::optional<double> floor);

/// Returns the amount redeemed at `termination`: the final redemption of an amortizing bond, the
/// final notional of a PIK bond, else the face value.
double redemption_amount(const BondVariant& variant, double face_value);

/// Returns the accrual year fraction: `accrued_convention` with the bond's calendar and
/// termination date; a failing day count is the internal error.
double accrual_dcf(const BondInstrument& bond, Date start, Date end);

/// Returns the year fraction under the bond's `convention` with no calendar and no termination
/// date; a failing day count is the internal error.
double convention_dcf(const BondInstrument& bond, Date start, Date end);

/// Returns the number of coupon periods (0 for bills and zero-coupon bonds).
std::size_t period_count(const BondVariant& variant);

}  // namespace korb::instruments::credit::detail
