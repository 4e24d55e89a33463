// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "autodiff/number.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/fixing_method.hpp"
#include "cashflows/rfr_rate.hpp"
#include "core/date.hpp"
#include "core/input_rules.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/node_gradient.hpp"

// Sign convention: a coupon of a positive notional is paid, so its present value is negative
// for a positive rate. Analytic deltas are per basis point.
//
// Values on a curve are as of the curve's valuation_date, today: a period paid before today is
// gone, and its present value and analytic delta are the plain 0.0 (one paid on today counts).
// The `_at` forms take the discount factor and leave that test to their caller, which takes
// today once for many periods.

namespace korb::cashflows {

using curves::CurveQuery;

/// Whether a coupon is one period of a schedule or one coupon over the whole term, the two
/// kinds of the fixed and of the overnight-rate coupon records below.
enum class CouponSpan { Period, WholeTerm };

/// The terms of a fixed-rate coupon accrued from `start` to `end` and paid on `payment`.
template <CouponSpan Span>
struct FixedCoupon {
  Date start;
  Date end;
  Date payment;
  double notional;
  double fixed_rate;  ///< Percent per year.
  calendar::DayCountConvention convention;
  bool operator==(const FixedCoupon&) const = default;
};

/// The terms of an overnight-rate coupon whose rate is compounded or averaged from daily rates.
template <CouponSpan Span>
struct FloatCoupon {
  Date start;
  Date end;
  Date payment;
  double notional;
  double spread;  ///< Percent per year.
  calendar::DayCountConvention convention;
  FixingMethod fixing_method;
  SpreadMethod spread_method;
  calendar::BusinessCalendar calendar;  ///< The business days of the overnight walk.
  bool operator==(const FloatCoupon&) const = default;
};

/// The rule of a stored fixed coupon: it ends on or after its start ("end {date} is before
/// start {date}"; a coupon of one day passes).
template <CouponSpan Span>
Result<void> check(const FixedCoupon<Span>& p) {
  return check_date_order(p.start, p.end, "start", "end");
}

/// Refuses a term or overnight rate taken from `start` to `end`, which has no finite value over
/// no days whatever the coupon's day count: the error of calendar::check_rate_fraction naming
/// `who`, or under `One`, which counts a year between any two dates, "convention 'one' counts a
/// year from {start} to {end}, but {who} gives no rate over no days".
Result<void> check_rate_days(calendar::DayCountConvention convention, Date start, Date end,
                             std::string_view who);

/// Refuses an overnight rate from `start` to `end`, which divides by the coupon's year
/// fraction: over no days (`check_rate_days`), or over a night the 30/360 family counts as no
/// time (calendar::check_rate_fraction), naming `who`. Every figure of a lone overnight period
/// or leg reads that rate, so their constructors refuse both; a stored coupon refuses the first
/// only (see `check`).
Result<void> check_overnight_time(calendar::DayCountConvention convention, Date start, Date end,
                                  std::string_view who);

/// The rules of a stored overnight-rate coupon, `who` naming it (or what holds it) in the
/// error: it ends on or after its start, its lookback or observation shift observes no day
/// outside the date range (`check_observation_lag`), and it spans a day (`check_rate_days`).
/// A coupon over a night that its day count counts as no time is kept: an agreement over such
/// a night has a rate, the curve's forward, and refuses only its value when priced.
template <CouponSpan Span>
Result<void> check(const FloatCoupon<Span>& p, std::string_view who) {
  if (auto ordered = check_date_order(p.start, p.end, "start", "end"); !ordered) return ordered;
  if (auto fits = check_observation_lag(p.fixing_method, p.start, p.end, p.calendar); !fits)
    return fits;
  return check_rate_days(p.convention, p.start, p.end, who);
}

/// The rules of a stored overnight-rate coupon, named by its record ("FloatPeriod",
/// "ZeroFloatPeriod").
template <CouponSpan Span>
Result<void> check(const FloatCoupon<Span>& p) {
  return check(p, Span == CouponSpan::Period ? "FloatPeriod" : "ZeroFloatPeriod");
}

/// A fixed-rate coupon of a schedule.
using FixedPeriod = FixedCoupon<CouponSpan::Period>;
/// An overnight-rate coupon of a schedule.
using FloatPeriod = FloatCoupon<CouponSpan::Period>;
/// One fixed coupon compounded annually over the whole term.
using ZeroFixedPeriod = FixedCoupon<CouponSpan::WholeTerm>;
/// One overnight-rate coupon over the whole term, simple in the period's overnight rate.
using ZeroFloatPeriod = FloatCoupon<CouponSpan::WholeTerm>;

/// A term-rate coupon fixed `fixing_lag` business days before `start`.
struct IborPeriod {
  Date start;
  Date end;
  Date payment;
  double notional;
  calendar::BusinessCalendar calendar;
  double spread;  ///< Percent per year.
  calendar::DayCountConvention convention;
  int32_t fixing_lag;  ///< Business days from the fixing date to `start`.
  bool operator==(const IborPeriod&) const = default;
};

/// The rules of a term-rate coupon: it ends on or after its start, its fixing date lies in the
/// date range ("fixing_lag moves {date} by {-lag} business days, outside the dates ..."), and
/// it spans a day over which the curve has a rate (`check_rate_days`, naming "IborPeriod").
Result<void> check(const IborPeriod& p);

/// A single amount paid on `payment`; a positive amount is paid.
struct CashflowPeriod {
  Date payment;
  double notional;  ///< The amount, in `currency`.
  std::string currency;
  bool operator==(const CashflowPeriod&) const = default;
};

/// Returns the coupon amount ((dcf x notional) x fixed_rate) / -100.
double cashflow(const FixedPeriod& p);
/// Returns the present value of a fixed coupon: the discount factor at payment times the amount.
Number npv(const FixedPeriod& p, const CurveQuery& curve);
/// Returns the present value of a fixed coupon whose payment date has the discount factor `df`.
Number npv_at(const FixedPeriod& p, Number df);
/// Returns the value of one basis point of rate on the period's notional.
Number analytic_delta(const FixedPeriod& p, const CurveQuery& curve);
/// Returns the analytic delta of a coupon whose payment date has the discount factor `df`.
Number analytic_delta_at(const FixedPeriod& p, Number df);

/// Returns the zero-coupon amount (p - 1) x -notional, p = (1 + fixed_rate / 100)^dcf.
double cashflow(const ZeroFixedPeriod& p);
/// Returns the present value: the discount factor at payment times the amount.
Number npv(const ZeroFixedPeriod& p, const CurveQuery& curve);
/// Returns the simple (uncompounded) analytic delta of the whole term.
Number analytic_delta(const ZeroFixedPeriod& p, const CurveQuery& curve);

/// Returns the period's overnight rate as a decimal, spread included; `fixings` may be null.
Number rate(const FloatPeriod& p, const CurveQuery& curve, const Fixings* fixings);
/// Returns the present value with rates and discounting on one curve.
Number npv(const FloatPeriod& p, const CurveQuery& curve, const Fixings* fixings);
/// Returns the present value with rates on `forecast_curve`, discounting on `disc_curve`.
Number npv_dual_curve(const FloatPeriod& p, const CurveQuery& forecast_curve,
                      const CurveQuery& disc_curve, const Fixings* fixings);
/// Returns the present value with rates on the walk's curve, the payment date's discount factor
/// being `df`.
Number npv_at(const FloatPeriod& p, ForecastWalk& forecast, Number df, const Fixings* fixings);
Number analytic_delta(const FloatPeriod& p, const CurveQuery& curve);
/// Returns the analytic delta of a coupon whose payment date has the discount factor `df`.
Number analytic_delta_at(const FloatPeriod& p, Number df);

/// Returns the rate over the whole term as a decimal, spread included.
Number rate(const ZeroFloatPeriod& p, const CurveQuery& curve, const Fixings* fixings);
/// Returns the present value: the whole term is one accrual period, simple in its rate.
Number npv(const ZeroFloatPeriod& p, const CurveQuery& curve, const Fixings* fixings);
Number analytic_delta(const ZeroFloatPeriod& p, const CurveQuery& curve);

/// Returns the fixing date: `fixing_lag` business days before `start`.
Date fixing_date(const IborPeriod& p);
/// Returns the term rate as a decimal without spread: the fixing at the fixing date divided by
/// 100 when present, else the curve's forward rate over the accrual period.
Number ibor_rate(const IborPeriod& p, const CurveQuery& curve, const Fixings* fixings);
Number npv(const IborPeriod& p, const CurveQuery& curve, const Fixings* fixings);
Number analytic_delta(const IborPeriod& p, const CurveQuery& curve);

// The same figures for a sum whose derivatives are collected node by node: each takes the
// discount factor at payment with its node terms (as a discount curve's log-linear view gives
// it), returns the figure's value (the real part of its Number form) and adds its derivative
// into `gradient`. The overnight coupon gives nothing when its rate has no closed form with node
// terms (then nothing is added); `scratch` is working space for the rate's terms.

double npv_terms(const FixedPeriod& p, const curves::TermsValue& df,
                 curves::NodeGradient& gradient);
double analytic_delta_terms(const FixedPeriod& p, const curves::TermsValue& df,
                            curves::NodeGradient& gradient);
double analytic_delta_terms(const FloatPeriod& p, const curves::TermsValue& df,
                            curves::NodeGradient& gradient);
std::optional<double> npv_terms(const FloatPeriod& p, ForecastWalk& forecast,
                                const curves::TermsValue& df, const Fixings* fixings,
                                curves::NodeGradient& gradient, RateTerms& scratch);

/// Returns the amount as a cashflow: -notional.
double cashflow(const CashflowPeriod& p);
/// Returns the present value of the amount: the discount factor times -notional.
Number npv(const CashflowPeriod& p, const CurveQuery& curve);
/// Returns the present value of the amount paid on a date of discount factor `df`.
Number npv_at(const CashflowPeriod& p, Number df);

}  // namespace korb::cashflows
