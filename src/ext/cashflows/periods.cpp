// SPDX-License-Identifier: MIT
#include "cashflows/periods.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "calendar/date_arithmetic.hpp"
#include "cashflows/rfr_rate.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {
namespace {

// The year fraction from `start` to `end` under the period's own day count. Every amount and delta
// below scales by it.
template <class P>
double dcf_of(const P& p) {
  return year_fraction(p.convention, p.start, p.end);
}

// True when the period is paid before the first date of `disc`, which discounts it: it is gone
// and counts nothing.
template <class P>
bool paid_before_today(const P& p, const CurveQuery& disc) {
  // The comparison is strict, so a payment on the valuation date still counts and only earlier
  // payments give 0.0.
  return p.payment < curves::valuation_date(disc);
}

// df x ((dcf x notional) / -10000), shared by every coupon kind.
template <class P>
Number simple_delta_at(const P& p, Number df) {
  // k is a plain double, so only `df` carries derivatives. Example: dcf 0.5 and notional 1,000,000
  // give k = -50 per basis point.
  const double k = (dcf_of(p) * p.notional) / -10000.0;
  return std::move(df) * k;
}

// df(payment) x ((dcf x notional) / -10000), or 0.0 for a period paid before today.
template <class P>
Number simple_delta(const P& p, const CurveQuery& curve) {
  if (paid_before_today(p, curve)) return 0.0;
  return simple_delta_at(p, curve.discount_factor(p.payment));
}

template <class P>
Number overnight_rate(const P& p, ForecastWalk& forecast, const Fixings* fixings) {
  return rfr_rate(p.fixing_method, p.start, p.end, p.convention, forecast, fixings, p.spread,
                  p.spread_method, p.calendar);
}

template <class P>
Number overnight_rate(const P& p, const CurveQuery& curve, const Fixings* fixings) {
  // A fresh walk is built for each call here; the `_at` forms take a walk so one caller can reuse
  // it over many periods.
  ForecastWalk forecast(curve);
  return overnight_rate(p, forecast, fixings);
}

// (R x (dcf x -notional)) x df, df the discount factor of the payment date, the year fraction
// first.
template <class P>
Number overnight_npv_at(const P& p, ForecastWalk& forecast, Number df, const Fixings* fixings) {
  const double dcf = dcf_of(p);
  Number r = overnight_rate(p, forecast, fixings);
  // The grouping R x (dcf x -notional) x df matches the one in npv_terms, so the Number value and
  // the terms value round the same way.
  return (std::move(r) * (dcf * -p.notional)) * std::move(df);
}

template <class P>
Number overnight_npv(const P& p, const CurveQuery& forecast, const CurveQuery& disc,
                     const Fixings* fixings) {
  // "Today" is the discount curve's valuation date, not the forecast curve's.
  if (paid_before_today(p, disc)) return 0.0;
  ForecastWalk walk(forecast);
  return overnight_npv_at(p, walk, disc.discount_factor(p.payment), fixings);
}

// df x k as a float, its derivative added into `gradient`.
double discounted_terms(const curves::TermsValue& df, double k, curves::NodeGradient& gradient) {
  // d(df x k) = k d(df), so each node term of df is added scaled by k.
  gradient.add(df.terms, k);
  return df.value * k;
}

}  // namespace

Result<void> check_rate_days(calendar::DayCountConvention convention, Date start, Date end,
                             std::string_view who) {
  // Any span of at least a day passes at once; only a zero-day period is examined.
  if (start != end) return {};
  // A zero-day period always fails: with check_rate_fraction's error when that check refuses, or
  // else with the message below.
  if (auto r = calendar::check_rate_fraction(convention, start, end, who); !r) return r;
  return unexpected("convention '" + std::string(calendar::to_string(convention)) +
                    "' counts a year from " + start.to_string() + " to " + end.to_string() +
                    ", but " + std::string(who) + " gives no rate over no days");
}

Result<void> check_overnight_time(calendar::DayCountConvention convention, Date start, Date end,
                                  std::string_view who) {
  // The zero-day check runs first; the fraction check then catches a nonzero span that the day
  // count still measures as no time.
  if (auto r = check_rate_days(convention, start, end, who); !r) return r;
  return calendar::check_rate_fraction(convention, start, end, who);
}

Result<void> check(const IborPeriod& p) {
  // The date order is checked first, so the fixing and span checks only ever see start <= end.
  if (auto ordered = check_date_order(p.start, p.end, "start", "end"); !ordered) return ordered;
  // The fixing date is `fixing_lag` business days before the start.
  if (auto fits =
          calendar::check_business_days(p.start, -int64_t{p.fixing_lag}, p.calendar, "fixing_lag");
      !fits)
    return fits;
  return check_rate_days(p.convention, p.start, p.end, "IborPeriod");
}

// Example: dcf 0.5, notional 1,000,000, rate 5 give (0.5 x 1,000,000 x 5) / -100 = -25,000.
double cashflow(const FixedPeriod& p) { return ((dcf_of(p) * p.notional) * p.fixed_rate) / -100.0; }

Number npv(const FixedPeriod& p, const CurveQuery& curve) {
  if (paid_before_today(p, curve)) return 0.0;
  return npv_at(p, curve.discount_factor(p.payment));
}

// The sign comes from cashflow(); the caller must have already dropped payments made before today.
Number npv_at(const FixedPeriod& p, Number df) { return std::move(df) * cashflow(p); }

Number analytic_delta(const FixedPeriod& p, const CurveQuery& curve) {
  return simple_delta(p, curve);
}

Number analytic_delta_at(const FixedPeriod& p, Number df) {
  return simple_delta_at(p, std::move(df));
}

// Example: rate 4 and dcf 2 give 1.04^2 = 1.0816, so the amount is 0.0816 x -1,000,000 = -81,600.
double cashflow(const ZeroFixedPeriod& p) {
  const double f = std::pow(p.fixed_rate / 100.0 + 1.0, dcf_of(p));
  return (f - 1.0) * (-p.notional);
}

Number npv(const ZeroFixedPeriod& p, const CurveQuery& curve) {
  if (paid_before_today(p, curve)) return 0.0;
  const double c = cashflow(p);
  return curve.discount_factor(p.payment) * c;
}

// The delta is the simple dcf x notional figure, not the derivative of the compounded amount.
Number analytic_delta(const ZeroFixedPeriod& p, const CurveQuery& curve) {
  return simple_delta(p, curve);
}

Number rate(const FloatPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  return overnight_rate(p, curve, fixings);
}

// The same curve both forecasts the rates and discounts the payment.
Number npv(const FloatPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  return overnight_npv(p, curve, curve, fixings);
}

Number npv_dual_curve(const FloatPeriod& p, const CurveQuery& forecast_curve,
                      const CurveQuery& disc_curve, const Fixings* fixings) {
  return overnight_npv(p, forecast_curve, disc_curve, fixings);
}

// This form has no before-today test; the caller makes it.
Number npv_at(const FloatPeriod& p, ForecastWalk& forecast, Number df, const Fixings* fixings) {
  return overnight_npv_at(p, forecast, std::move(df), fixings);
}

Number analytic_delta(const FloatPeriod& p, const CurveQuery& curve) {
  return simple_delta(p, curve);
}

Number analytic_delta_at(const FloatPeriod& p, Number df) {
  return simple_delta_at(p, std::move(df));
}

double npv_terms(const FixedPeriod& p, const curves::TermsValue& df,
                 curves::NodeGradient& gradient) {
  return discounted_terms(df, cashflow(p), gradient);
}

// The constant is the same as in simple_delta_at, so the terms value equals the Number form's real
// part.
double analytic_delta_terms(const FixedPeriod& p, const curves::TermsValue& df,
                            curves::NodeGradient& gradient) {
  return discounted_terms(df, (dcf_of(p) * p.notional) / -10000.0, gradient);
}

double analytic_delta_terms(const FloatPeriod& p, const curves::TermsValue& df,
                            curves::NodeGradient& gradient) {
  return discounted_terms(df, (dcf_of(p) * p.notional) / -10000.0, gradient);
}

// (R x K) x df, K = dcf x -notional, as in overnight_npv: the derivative is K df dR + R K d df.
std::optional<double> npv_terms(const FloatPeriod& p, ForecastWalk& forecast,
                                const curves::TermsValue& df, const Fixings* fixings,
                                curves::NodeGradient& gradient, RateTerms& scratch) {
  const double dcf = dcf_of(p);
  const std::optional<double> r =
      rfr_rate_terms(p.fixing_method, p.start, p.end, p.convention, forecast, fixings, p.spread,
                     p.spread_method, p.calendar, scratch);
  // The function returns before touching `gradient`, so a rate without a closed form leaves the
  // gradient unchanged.
  if (!r) return std::nullopt;
  const double k = dcf * -p.notional;
  const double rk = *r * k;
  // d(R x k x df) contributes k x df x dR. Each rate part's factor f is scaled by scratch.scale
  // and then by k x df.
  const double rate_factor = scratch.scale * (k * df.value);
  for (const auto& [terms, f] : scratch.parts) gradient.add(terms, f * rate_factor);
  // The other half of the product rule adds R x k to the node terms of df.
  gradient.add(df.terms, rk);
  return rk * df.value;
}

Number rate(const ZeroFloatPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  return overnight_rate(p, curve, fixings);
}

Number npv(const ZeroFloatPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  return overnight_npv(p, curve, curve, fixings);
}

Number analytic_delta(const ZeroFloatPeriod& p, const CurveQuery& curve) {
  return simple_delta(p, curve);
}

// Negating INT32_MIN overflows int32_t, so that one lag is refused before `-p.fixing_lag` is
// evaluated below.
Date fixing_date(const IborPeriod& p) {
  // -INT32_MIN does not fit; a lag that large leaves the date range anyway.
  if (p.fixing_lag == std::numeric_limits<int32_t>::min()) internal_error("date overflow");
  return calendar::add_business_days(p.start, -p.fixing_lag, p.calendar);
}

Number ibor_rate(const IborPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  const Date fixing = fixing_date(p);
  // A null or empty `fixings` goes straight to the curve's forward rate.
  if (fixings != nullptr && !fixings->empty()) {
    const auto it = fixings->find(fixing);
    // Fixings are stored in percent: 3.5 is returned as 0.035.
    if (it != fixings->end()) return it->second / 100.0;
  }
  // The forward rate is taken over the accrual period, not from the fixing date, and has no
  // spread.
  return curve.forward_rate(p.start, p.end);
}

Number npv(const IborPeriod& p, const CurveQuery& curve, const Fixings* fixings) {
  if (paid_before_today(p, curve)) return 0.0;
  const double dcf = dcf_of(p);
  // The spread is in percent: 0.25 becomes 0.0025 and is added to either source of the rate.
  const double s = p.spread / 100.0;
  Number r = ibor_rate(p, curve, fixings) + s;
  Number df = curve.discount_factor(p.payment);
  // Same grouping as the overnight coupons: R x (dcf x -notional), then x df.
  return (std::move(r) * (dcf * -p.notional)) * std::move(df);
}

Number analytic_delta(const IborPeriod& p, const CurveQuery& curve) {
  return simple_delta(p, curve);
}

// A positive notional is paid, so its cashflow is negative: 100 gives -100.
double cashflow(const CashflowPeriod& p) { return -p.notional; }

Number npv(const CashflowPeriod& p, const CurveQuery& curve) {
  if (paid_before_today(p, curve)) return 0.0;
  return npv_at(p, curve.discount_factor(p.payment));
}

Number npv_at(const CashflowPeriod& p, Number df) { return std::move(df) * cashflow(p); }

}  // namespace korb::cashflows
