// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/instrument_calendar.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A zero-coupon swap: one fixed amount, compounded annually at the fixed rate over the fixed
/// year fraction, against one compounded overnight amount, both paid at termination. The fixed
/// leg carries the notional N and the float leg -N, so a positive N pays fixed.
struct ZeroCouponSwap {
  cashflows::ZeroFixedLeg fixed_leg;
  cashflows::ZeroFloatLeg float_leg;
  bool operator==(const ZeroCouponSwap&) const = default;
};

/// The terms of a zero-coupon swap; the dates are used unadjusted.
struct ZeroCouponTerms {
  Date effective;
  Date termination;
  double fixed_rate = 0.0;  ///< Percent, compounded annually.
  double notional = 1'000'000.0;
  calendar::DayCountConvention fixed_convention = calendar::DayCountConvention::Act360;
  calendar::DayCountConvention float_convention = calendar::DayCountConvention::Act360;
  cashflows::FixingMethod fixing_method = cashflows::fixing::RFRPaymentDelay{};
  double spread = 0.0;  ///< Percent.
  calendar::BusinessCalendar calendar = calendar::default_instrument_calendar();
  std::string currency = "USD";
};

/// The rules of a stored zero-coupon swap: both periods run over the same dates and are paid
/// at their end, the float period on the negated notional of the fixed one, both legs in one
/// currency; both year fractions can be taken without a calendar or a termination date; the
/// float period meets the rules of a stored overnight coupon (cashflows::check, naming
/// "PyZeroCouponSwap").
Result<void> check(const ZeroCouponSwap& swap);

/// Builds both legs, each paid at termination with its two notional exchanges.
Result<ZeroCouponSwap> build_zero_coupon_swap(const ZeroCouponTerms& terms);

/// Returns the fixed side on `disc`: the discounted fixed amount plus the fixed leg's exchanges.
Number fixed_leg_npv(const ZeroCouponSwap& swap, const CurveQuery& disc);
/// Returns the float side: the overnight amount forecast on `forecast`, it and the float leg's
/// exchanges discounted on `disc`.
Number float_leg_npv(const ZeroCouponSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast);
/// Returns the fixed side plus the float side.
Number npv(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the fixed rate in percent (compounded annually over the fixed year fraction) at
/// which `npv` is zero.
Number rate(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns `rate`, or refuses it where no fixed rate gives the swap a value of 0: where the fixed
/// amount would have to grow by (1 + rate / 100)^dcf = 1 + V / (N x D) (V the rest of the value,
/// N the notional, D the discount factor of the fixed payment), and that growth is not above 0,
/// or gives no finite rate: "no fixed rate gives the swap a value of 0: the rest of it is worth
/// {V}, which the fixed amount offsets at a growth (1 + rate / 100)^{dcf} of {growth}, and a
/// growth must be above 0" ("no finite rate gives it"). Curves that give NaN give a NaN rate,
/// refused by nothing here. Call it on a swap with a fixed amount still to come and a notional
/// other than 0 (check_left_to_price).
Result<Number> checked_rate(const ZeroCouponSwap& swap, const CurveQuery& disc,
                            const CurveQuery& forecast);
/// Returns the spread of a zero-coupon swap: its par fixed rate, as `rate`.
Number spread(const ZeroCouponSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the fixed leg's rows on `disc`, then the float leg's with its amount forecast on
/// `forecast` and, as in npv, discounted on `disc`, stably sorted by payment date; either curve
/// may be null (without `disc` the float rows are discounted on `forecast`).
std::vector<cashflows::CashflowRow> cashflows(const ZeroCouponSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast);

}  // namespace korb::instruments::rates
