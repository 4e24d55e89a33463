// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/amortization.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/period.hpp"
#include "cashflows/periods.hpp"
#include "cashflows/schedule_view.hpp"

namespace korb::cashflows {

/// Fixed coupons over a schedule with the exchanges of notional (generate_notional_exchanges).
struct FixedLeg {
  std::vector<FixedPeriod> periods;
  std::vector<CashflowPeriod> cashflow_periods;  ///< Notional exchanges, in date order.
  std::string currency;
  bool operator==(const FixedLeg&) const = default;
};

/// Overnight-rate coupons over a schedule with the exchanges of notional.
struct FloatLeg {
  std::vector<FloatPeriod> periods;
  std::vector<CashflowPeriod> cashflow_periods;
  std::string currency;
  bool operator==(const FloatLeg&) const = default;
};

/// One zero-coupon fixed period with its two exchanges of notional: a positive notional pays the
/// coupon, receives the notional at the start and pays it back at the end.
struct ZeroFixedLeg {
  ZeroFixedPeriod period;
  std::vector<CashflowPeriod> cashflow_periods;  ///< Exactly two.
  std::string currency;
  bool operator==(const ZeroFixedLeg&) const = default;
};

/// One zero-coupon overnight-rate period with its two exchanges of notional.
struct ZeroFloatLeg {
  ZeroFloatPeriod period;
  std::vector<CashflowPeriod> cashflow_periods;  ///< Exactly two.
  std::string currency;
  bool operator==(const ZeroFloatLeg&) const = default;
};

/// Periods of any kinds, in the order given, without exchanges.
struct CustomLeg {
  std::vector<Period> periods;
  std::string currency;
  bool operator==(const CustomLeg&) const = default;
};

/// The rules of a stored leg, as its builder makes it: the periods follow each other
/// (`check_period_sequence`), and the notional exchanges are those of the periods' notionals on
/// their dates in the leg's currency ("cashflow_periods[{i}] is {amount} {currency} on {date}
/// but the periods' notionals exchange {amount} {currency} on {date}"; a leg without periods
/// is left to its holder).
Result<void> check(const FixedLeg& leg);
Result<void> check(const FloatLeg& leg);
/// The rule of a stored zero-coupon leg: its two exchanges are those of its period's notional
/// on the period's start and end, in the leg's currency; an overnight leg's period meets the
/// rules of a stored overnight coupon (`check` of the period, naming "ZeroFloatLeg").
Result<void> check(const ZeroFixedLeg& leg);
Result<void> check(const ZeroFloatLeg& leg);

/// Builds a fixed leg: period i runs between adjusted dates i and i + 1 with notional i of the
/// amortization; payment is `payment_lag` business days after the end (none when absent or 0).
/// `fixed_rate` is in percent.
FixedLeg build_fixed_leg(const ScheduleView& schedule, double fixed_rate, double notional,
                         calendar::DayCountConvention convention, std::string currency,
                         std::optional<int32_t> payment_lag, Amortization amortization);
/// Builds an overnight-rate leg as build_fixed_leg; each period gets a copy of the schedule's
/// calendar. `spread` is in percent.
FloatLeg build_float_leg(const ScheduleView& schedule, double spread, double notional,
                         calendar::DayCountConvention convention, FixingMethod fixing_method,
                         SpreadMethod spread_method, std::string currency,
                         std::optional<int32_t> payment_lag, Amortization amortization);
/// Returns the error "payment_lag moves {date} by {n} business days, outside the dates
/// 0001-01-01 to 9999-12-31" when paying some period end of `schedule` `payment_lag` business
/// days later would leave the date range.
Result<void> check_payment_lag(const ScheduleView& schedule, std::optional<int32_t> payment_lag);
/// As check_observation_lag of the rate periods: the lookback or observation shift of `method`
/// over the periods of `schedule`.
Result<void> check_observation_lag(const ScheduleView& schedule, const FixingMethod& method);

/// Refuses a leg whose periods differ from its first period in day count, or in fixed rate (a
/// fixed leg) or spread (an overnight leg), as a stored document may hold them: the builders
/// give every period of a leg the same, and a par rate or spread is solved for the leg as a
/// whole. "{name}.periods[{i}].{field} is {value} but {name}.periods[0].{field} is {value}".
/// An overnight leg's periods also agree in fixing method, spread method and calendar.
Result<void> check_uniform_periods(const FixedLeg& leg, std::string_view name);
Result<void> check_uniform_periods(const FloatLeg& leg, std::string_view name);
inline Result<void> check_payment_lag(const calendar::Schedule& schedule,
                                      std::optional<int32_t> payment_lag) {
  return check_payment_lag(view_of(schedule), payment_lag);
}
/// Builds a fixed leg from a schedule (see the ScheduleView overload).
inline FixedLeg build_fixed_leg(const calendar::Schedule& schedule, double fixed_rate,
                                double notional, calendar::DayCountConvention convention,
                                std::string currency, std::optional<int32_t> payment_lag,
                                Amortization amortization) {
  return build_fixed_leg(view_of(schedule), fixed_rate, notional, convention, std::move(currency),
                         payment_lag, std::move(amortization));
}
/// Builds an overnight-rate leg from a schedule (see the ScheduleView overload).
inline FloatLeg build_float_leg(const calendar::Schedule& schedule, double spread, double notional,
                                calendar::DayCountConvention convention, FixingMethod fixing_method,
                                SpreadMethod spread_method, std::string currency,
                                std::optional<int32_t> payment_lag, Amortization amortization) {
  return build_float_leg(view_of(schedule), spread, notional, convention, std::move(fixing_method),
                         spread_method, std::move(currency), payment_lag, std::move(amortization));
}
/// Builds a zero-coupon fixed leg; the exchanges fall on `start` and `end`.
ZeroFixedLeg build_zero_fixed_leg(Date start, Date end, Date payment, double fixed_rate,
                                  double notional, calendar::DayCountConvention convention,
                                  std::string currency);
/// Builds a zero-coupon overnight-rate leg; the exchanges fall on `start` and `end`.
ZeroFloatLeg build_zero_float_leg(Date start, Date end, Date payment, double notional,
                                  double spread, calendar::DayCountConvention convention,
                                  FixingMethod fixing_method, SpreadMethod spread_method,
                                  calendar::BusinessCalendar calendar, std::string currency);

// Values are as of the discount curve's valuation_date, today: a coupon or exchange paid before
// it counts nothing in a value or an analytic delta, and its row keeps its amount with no
// discount factor and a present value of 0.0. The legs take today once per call.

/// Returns the present value of the coupons and the exchanges, in order, on one curve.
Number npv(const FixedLeg& leg, const CurveQuery& curve);
Number npv(const FloatLeg& leg, const CurveQuery& curve, const Fixings* fixings);
/// Returns the present value with rates on `forecast_curve` and every discount factor, the
/// exchanges' included, on `disc_curve`.
Number npv_dual_curve(const FloatLeg& leg, const CurveQuery& forecast_curve,
                      const CurveQuery& disc_curve, const Fixings* fixings);
Number npv(const ZeroFixedLeg& leg, const CurveQuery& curve);
Number npv(const ZeroFloatLeg& leg, const CurveQuery& curve, const Fixings* fixings);
/// Returns the sum of the periods' values; a credit period in the leg is the internal error.
Number npv(const CustomLeg& leg, const CurveQuery& curve, const Fixings* fixings);

/// Returns the sum of the coupon periods' analytic deltas on `curve`, from the float 0.0 in
/// leg order; the notional exchanges take no part.
Number analytic_delta(const FixedLeg& leg, const CurveQuery& curve);
Number analytic_delta(const FloatLeg& leg, const CurveQuery& curve);
Number analytic_delta(const CustomLeg& leg, const CurveQuery& curve);
/// Returns the analytic delta of the leg's one period.
Number analytic_delta(const ZeroFixedLeg& leg, const CurveQuery& curve);
Number analytic_delta(const ZeroFloatLeg& leg, const CurveQuery& curve);

/// Returns the rows of the coupons then the exchanges, stably sorted by payment date; `curve`
/// may be null.
std::vector<CashflowRow> cashflows(const FixedLeg& leg, const CurveQuery* curve);
std::vector<CashflowRow> cashflows(const FloatLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings);
std::vector<CashflowRow> cashflows(const ZeroFixedLeg& leg, const CurveQuery* curve);
std::vector<CashflowRow> cashflows(const ZeroFloatLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings);
/// Returns the rows as npv_dual_curve values them: rates on `forecast_curve`, every amount, the
/// exchanges' included, discounted on `disc_curve` (on `forecast_curve` when it is null), so
/// that the rows' present values add up to that value. Without `forecast_curve` the coupons
/// take no rate.
std::vector<CashflowRow> cashflows_dual_curve(const FloatLeg& leg, const CurveQuery* forecast_curve,
                                              const CurveQuery* disc_curve, const Fixings* fixings);
std::vector<CashflowRow> cashflows_dual_curve(const ZeroFloatLeg& leg,
                                              const CurveQuery* forecast_curve,
                                              const CurveQuery* disc_curve, const Fixings* fixings);
std::vector<CashflowRow> cashflows(const CustomLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings);

}  // namespace korb::cashflows
