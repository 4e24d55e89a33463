// SPDX-License-Identifier: MIT
#pragma once

// The fixed and overnight legs shared by the interest-rate swap and the OIS: construction from
// dates and options, and the sums over their coupon periods. Notional exchanges stay in the legs
// for the cashflow table and take no part in any value. Every sum is as of the discount curve's
// first date, today (curves::valuation_date): a coupon paid before it counts nothing, so a
// seasoned swap's par rate and spread are those of its remaining coupons.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/instrument_calendar.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/amortization.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// The terms of a fixed-for-overnight swap; rates and spreads in percent.
struct SwapTerms {
  Date effective;
  Date termination;
  calendar::Frequency frequency = calendar::Frequency::Annual;
  double fixed_rate = 0.0;  ///< Percent.
  double notional = 1'000'000.0;
  calendar::DayCountConvention fixed_convention = calendar::DayCountConvention::Act360;
  calendar::DayCountConvention float_convention = calendar::DayCountConvention::Act360;
  cashflows::FixingMethod fixing_method = cashflows::fixing::RFRPaymentDelay{};
  cashflows::SpreadMethod spread_method = cashflows::SpreadMethod::NoneSimple;
  double spread = 0.0;  ///< Percent.
  calendar::BusinessCalendar calendar = calendar::default_instrument_calendar();
  std::optional<int32_t> payment_lag;
  std::string currency = "USD";
  calendar::Adjuster modifier = calendar::Adjuster::ModifiedFollowing;
  calendar::StubInference stub = calendar::StubInference::ShortFront;
  cashflows::Amortization fixed_amortization = cashflows::amortization::None{};
  cashflows::Amortization float_amortization = cashflows::amortization::None{};
  /// True when the amortizations came as `fixed_amortization`/`float_amortization` rather than
  /// one `amortization` for both legs; the messages name the argument given.
  bool per_leg_amortization = false;
};

/// The two legs of a swap on one schedule: the fixed leg with the notional, the overnight leg
/// with its negation, so a positive notional pays fixed.
struct SwapLegs {
  cashflows::FixedLeg fixed_leg;
  cashflows::FloatLeg float_leg;
};

/// Which amortization a swap is given: none, one for both legs, or one per leg.
enum class AmortizationStyle { None, BothLegs, PerLeg };
/// Returns the style of the amortization arguments given; one for both legs and one per leg
/// exclude each other.
Result<AmortizationStyle> amortization_style(bool both_legs, bool per_leg);

/// Builds the schedule and both legs; a schedule failure is "Schedule error: " and its message.
/// Amortization amounts and notional lists are given as for the fixed leg (positive for a
/// positive notional); the float leg takes them negated, with its notional.
Result<SwapLegs> build_swap_legs(const SwapTerms& terms);

/// The rules of a stored fixed-for-overnight swap (`kind` names it with its article, `who` is
/// its class): each leg holds periods, the periods of each leg agree in the terms the builder
/// gives them all (`cashflows::check_uniform_periods`), both legs run on one schedule in one
/// currency, and every coupon's year fraction can be taken without a calendar or a termination
/// date.
Result<void> check_fixed_float_legs(const cashflows::FixedLeg& fixed,
                                    const cashflows::FloatLeg& floating, std::string_view kind,
                                    std::string_view who);

/// Returns the sum of the fixed coupons' values on `disc`, from 0.0 in period order.
Number fixed_coupons_npv(const cashflows::FixedLeg& leg, const CurveQuery& disc);
/// Returns the sum of the overnight coupons' values, rates on `forecast`, discounting on `disc`.
Number float_coupons_npv(const cashflows::FloatLeg& leg, const CurveQuery& disc,
                         const CurveQuery& forecast);
/// Returns fixed_coupons_npv plus float_coupons_npv, each summed in its own order, with the
/// discount factor of a payment date both legs share at one index taken once.
Number swap_coupons_npv(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                        const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the sum of the fixed coupons' analytic deltas (per basis point) on `disc`.
Number fixed_annuity(const cashflows::FixedLeg& leg, const CurveQuery& disc);
/// Returns the sum of the overnight coupons' analytic deltas (per basis point) on `disc`.
Number float_annuity(const cashflows::FloatLeg& leg, const CurveQuery& disc);

/// Returns the par fixed rate in percent, F / (A x -100): F the overnight coupons' value, A the
/// fixed annuity.
Number par_rate(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating,
                const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the par spread in percent, value / (B x -100), B the overnight annuity.
Number par_spread(Number value, const cashflows::FloatLeg& floating, const CurveQuery& disc);

/// Refuses a par rate or spread whose annuity, the sum over the coupons `periods` paid from
/// today on, is zero: every coupon `what` names, the last paid on `last_payment`, is paid before
/// `today`: "the last {what} is paid on {date}, before the discount curve's first date {today}:
/// nothing is left to price, so the swap has no {figure}"; or none of those left has a notional
/// other than 0 (`notional_left` false): "every {what} left to price has notional 0, so the swap
/// has no {figure}". Nothing (a leg without coupons) passes.
Result<void> check_left_to_price(std::optional<Date> last_payment, bool notional_left, Date today,
                                 std::string_view what, std::string_view figure);

/// The same for the coupons `periods` (a leg's, or a span of one), valued on `disc`, whose first
/// date is today.
template <class Periods>
Result<void> check_left_to_price(const Periods& periods, const CurveQuery& disc,
                                 std::string_view what, std::string_view figure) {
  const Date today = curves::valuation_date(disc);
  std::optional<Date> last;
  bool notional_left = false;
  for (const auto& p : periods) {
    if (!last || *last < p.payment) last = p.payment;
    if (!(p.payment < today) && p.notional != 0.0) notional_left = true;
  }
  return check_left_to_price(last, notional_left, today, what, figure);
}

/// Returns the fixed rows on `disc`, then the overnight rows with rates on `forecast` and
/// discounted on `disc` (without a curve unless both are given), stably sorted by payment date.
std::vector<cashflows::CashflowRow> two_leg_cashflows(const cashflows::FixedLeg& fixed,
                                                      const cashflows::FloatLeg& floating,
                                                      const CurveQuery* disc,
                                                      const CurveQuery* forecast);

/// Returns the end of the overnight leg's last period, else of the fixed leg's; a swap without
/// periods is the internal error.
Date swap_pillar_date(const cashflows::FixedLeg& fixed, const cashflows::FloatLeg& floating);

/// A swap of a fixed leg against an overnight leg (the interest-rate swap and the OIS).
template <class Swap>
concept FixedFloatSwap = requires(const Swap& s) {
  { s.fixed_leg } -> std::convertible_to<const cashflows::FixedLeg&>;
  { s.float_leg } -> std::convertible_to<const cashflows::FloatLeg&>;
};

/// Returns the value of the coupons: the fixed sum plus the overnight sum.
template <FixedFloatSwap Swap>
Number npv(const Swap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return swap_coupons_npv(swap.fixed_leg, swap.float_leg, disc, forecast);
}

/// Returns the par fixed rate in percent.
template <FixedFloatSwap Swap>
Number rate(const Swap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return par_rate(swap.fixed_leg, swap.float_leg, disc, forecast);
}

/// Returns the spread in percent that, added to the overnight rate, brings the value to zero.
template <FixedFloatSwap Swap>
Number spread(const Swap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return par_spread(npv(swap, disc, forecast), swap.float_leg, disc);
}

/// Returns the value of the fixed coupons on `disc`.
template <FixedFloatSwap Swap>
Number fixed_leg_npv(const Swap& swap, const CurveQuery& disc) {
  return fixed_coupons_npv(swap.fixed_leg, disc);
}

/// Returns the value of the overnight coupons.
template <FixedFloatSwap Swap>
Number float_leg_npv(const Swap& swap, const CurveQuery& disc, const CurveQuery& forecast) {
  return float_coupons_npv(swap.float_leg, disc, forecast);
}

/// Returns both legs' rows, exchanges included, stably sorted by payment date; either curve may
/// be null.
template <FixedFloatSwap Swap>
std::vector<cashflows::CashflowRow> cashflows(const Swap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast) {
  return two_leg_cashflows(swap.fixed_leg, swap.float_leg, disc, forecast);
}

}  // namespace korb::instruments::rates
