// SPDX-License-Identifier: MIT
#include "cashflows/legs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "calendar/date_arithmetic.hpp"
#include "cashflows/leg_rules.hpp"
#include "cashflows/rfr_rate.hpp"
#include "core/format.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {
namespace {

// An absent or zero lag pays on the period end itself; any other lag, a negative one included,
// moves the end by that many business days on `cal`, and check_payment_lag is what confirms the
// move stays in range.
Date payment_date(Date end, std::optional<int32_t> lag, const calendar::BusinessCalendar& cal) {
  if (!lag || *lag == 0) return end;
  return calendar::add_business_days(end, *lag, cal);
}

// Builds a leg of one coupon per schedule period, `make(start, end, payment, notional)` giving
// each, with the notional exchanges of the amortized notionals.
template <class Leg, class Make>
Leg build_leg(const ScheduleView& schedule, double notional, Amortization amortization,
              std::optional<int32_t> payment_lag, std::string currency, Make make) {
  // A schedule of n periods has n + 1 adjusted dates, so period i runs from adjusted(i) to
  // adjusted(i + 1).
  const std::size_t n = schedule.n_periods();
  // One notional per period, in period order; checked_index guards the read in the loop below.
  const std::vector<double> notionals = notional_schedule(amortization, n, notional);
  Leg leg;
  leg.periods.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Date start = schedule.adjusted(i);
    const Date end = schedule.adjusted(i + 1);
    // The payment date derives from the adjusted end, not the start; the schedule's calendar
    // pointer is dereferenced here for every period.
    leg.periods.push_back(make(start, end, payment_date(end, payment_lag, *schedule.calendar),
                               notionals[checked_index(i, notionals.size())]));
  }
  // The exchanges fall on the schedule's adjusted dates, not on lagged payment dates, and use the
  // same notionals as the coupons; this call must stay before the move of `currency` on the next
  // line.
  leg.cashflow_periods = generate_notional_exchanges(schedule.adjusted_dates, notionals, currency);
  leg.currency = std::move(currency);
  return leg;
}

// Adds the exchanges paid on or after `today` to `sum`, each discounted on `curve`.
Number add_exchanges(Number sum, const std::vector<CashflowPeriod>& exchanges,
                     const CurveQuery& curve, Date today) {
  // Exchanges are filtered by payment date exactly as the coupons are, so an exchange already paid
  // adds nothing.
  for (const CashflowPeriod& x : exchanges) {
    if (x.payment < today) continue;
    sum = std::move(sum) + npv_at(x, curve.discount_factor(x.payment));
  }
  return sum;
}

// `curve` is passed through unchanged, so a null curve gives rows without discounting.
void add_exchange_rows(std::vector<CashflowRow>& rows, const std::vector<CashflowPeriod>& exchanges,
                       const CurveQuery* curve) {
  for (const CashflowPeriod& x : exchanges) rows.push_back(to_cashflow_row(x, curve));
}

// The exchanges of a single period from `start` to `end`.
std::vector<CashflowPeriod> zero_leg_exchanges(Date start, Date end, double notional,
                                               const std::string& currency) {
  // Two dates and one notional make the same shape as a one-period schedule, so a zero leg's
  // exchanges are produced by the same generator as a scheduled leg's, and check_zero_leg can
  // rebuild them identically.
  const std::array<Date, 2> dates{start, end};
  const std::array<double, 1> notionals{notional};
  return generate_notional_exchanges(dates, notionals, currency);
}

}  // namespace

Result<void> check_payment_lag(const ScheduleView& schedule, std::optional<int32_t> payment_lag) {
  const std::size_t n = schedule.n_periods();
  // Nothing is checked without a lag or without periods.
  if (!payment_lag || *payment_lag == 0 || n == 0) return {};
  // A later end is paid no earlier: the last end bounds a delay, the first an advance.
  const Date end = *payment_lag > 0 ? schedule.adjusted(n) : schedule.adjusted(1);
  // For example, with 3 periods a lag of 2 checks adjusted(3) moved 2 business days forward, and a
  // lag of -1 checks adjusted(1) moved one back.
  return calendar::check_business_days(end, *payment_lag, *schedule.calendar, "payment_lag");
}

Result<void> check_observation_lag(const ScheduleView& schedule, const FixingMethod& method) {
  const std::size_t n = schedule.n_periods();
  if (n == 0) return {};
  // The method is checked over the whole span from the first start to the last end, not period by
  // period; an empty schedule passes.
  return check_observation_lag(method, schedule.adjusted(0), schedule.adjusted(n),
                               *schedule.calendar);
}

namespace {

// The same number in every bit, so that periods that agree give every figure the same bits.
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

std::string quoted_convention(calendar::DayCountConvention convention) {
  std::string out;
  append_quoted(out, calendar::to_string(convention), QuoteStyle::Display);
  return out;
}

// Checks each period after the first against the first with `differs(first, period)`, which
// returns the field and both values as text when they differ.
template <class Period, class Differs>
Result<void> check_against_first(const std::vector<Period>& periods, std::string_view name,
                                 Differs differs) {
  // Every period is compared with period 0, not with its neighbour, and only the first difference
  // found is reported.
  for (std::size_t i = 1; i < periods.size(); ++i) {
    const std::optional<std::array<std::string, 3>> d = differs(periods.front(), periods[i]);
    if (!d) continue;
    // `first` is period 0's value and `value` period i's; the message names period i first.
    const auto& [field, first, value] = *d;
    return unexpected(std::string(name) + ".periods[" + std::to_string(i) + "]." + field + " is " +
                      value + " but " + std::string(name) + ".periods[0]." + field + " is " +
                      first);
  }
  return {};
}

template <class Period>
std::optional<std::array<std::string, 3>> convention_differs(const Period& first, const Period& p) {
  // Conventions compare with ==; only a difference produces the field name and both quoted values.
  if (p.convention == first.convention) return std::nullopt;
  return std::array<std::string, 3>{"convention", quoted_convention(first.convention),
                                    quoted_convention(p.convention)};
}

std::optional<std::array<std::string, 3>> number_differs(const char* field, double first,
                                                         double value) {
  // Because same() also compares sign bits, 0.0 and -0.0 count as different here; NaN never equals
  // itself, so two NaN rates are reported as differing.
  if (same(first, value)) return std::nullopt;
  return std::array<std::string, 3>{field, format_plain(first), format_plain(value)};
}

}  // namespace

Result<void> check_uniform_periods(const FixedLeg& leg, std::string_view name) {
  return check_against_first(leg.periods, name, [](const FixedPeriod& first, const FixedPeriod& p) {
    // The fixed rate is checked before the convention, so a period differing in both is reported
    // by its fixed rate.
    if (auto d = number_differs("fixed_rate", first.fixed_rate, p.fixed_rate)) return d;
    return convention_differs(first, p);
  });
}

Result<void> check_uniform_periods(const FloatLeg& leg, std::string_view name) {
  // This pass over all periods runs first, so a spread or convention difference in any period is
  // reported before a method or calendar difference in an earlier one.
  if (auto r = check_against_first(leg.periods, name,
                                   [](const FloatPeriod& first, const FloatPeriod& p) {
                                     if (auto d = number_differs("spread", first.spread, p.spread))
                                       return d;
                                     return convention_differs(first, p);
                                   });
      !r)
    return r;
  // The overnight walk of each period reads its own method and calendar; a leg's rate is one
  // walk over all of them.
  const std::string leg_name(name);
  for (std::size_t i = 1; i < leg.periods.size(); ++i) {
    const FloatPeriod& first = leg.periods.front();
    const FloatPeriod& p = leg.periods[i];
    // Fields are tried in the order fixing_method, spread_method, calendar; these messages give no
    // values, only which field differs.
    const char* field = p.fixing_method != first.fixing_method   ? "fixing_method"
                        : p.spread_method != first.spread_method ? "spread_method"
                        : p.calendar != first.calendar           ? "calendar"
                                                                 : nullptr;
    if (field == nullptr) continue;
    return unexpected(leg_name + ".periods[" + std::to_string(i) + "]." + field + " differs from " +
                      leg_name + ".periods[0]." + field);
  }
  return {};
}

namespace {

std::string exchange_text(const CashflowPeriod& x) {
  // For example, a notional of 100 in some currency paid on a date reads as the amount, the quoted
  // currency, then " on " and the date.
  std::string out = format_plain(x.notional) + " ";
  append_quoted(out, x.currency, QuoteStyle::Display);
  return out + " on " + x.payment.to_string();
}

// The exchanges stored with a leg against those its builder makes of the same notionals.
Result<void> check_exchanges(const std::vector<CashflowPeriod>& stored,
                             const std::vector<CashflowPeriod>& built) {
  // Exchanges are compared pairwise over the shorter list, with plain ==, so unlike same() a 0.0
  // and a -0.0 notional match here.
  for (std::size_t i = 0; i < stored.size() && i < built.size(); ++i) {
    const CashflowPeriod& x = stored[i];
    const CashflowPeriod& y = built[i];
    if (x.payment == y.payment && x.notional == y.notional && x.currency == y.currency) continue;
    return unexpected("cashflow_periods[" + std::to_string(i) + "] is " + exchange_text(x) +
                      " but the periods' notionals exchange " + exchange_text(y));
  }
  // A length mismatch is reported only when every shared position agrees.
  if (stored.size() == built.size()) return {};
  return unexpected("cashflow_periods holds " + std::to_string(stored.size()) +
                    " exchanges but the periods' notionals make " + std::to_string(built.size()));
}

template <class Leg>
Result<void> check_scheduled_leg(const Leg& leg) {
  // The sequence is checked first because the rebuild below reads only each period's end after the
  // first start; with gaps it would rebuild exchanges on the wrong dates.
  if (auto r = check_period_sequence(leg.periods); !r) return r;
  // A leg without periods is refused by its holder, which names it.
  if (leg.periods.empty()) return {};
  // These n + 1 dates equal the schedule's adjusted dates the builder used, so the generator is
  // given exactly what build_leg gave it.
  std::vector<Date> dates{leg.periods.front().start};
  std::vector<double> notionals;
  dates.reserve(leg.periods.size() + 1);
  notionals.reserve(leg.periods.size());
  for (const auto& p : leg.periods) {
    dates.push_back(p.end);
    notionals.push_back(p.notional);
  }
  return check_exchanges(leg.cashflow_periods,
                         generate_notional_exchanges(dates, notionals, leg.currency));
}

template <class Leg>
Result<void> check_zero_leg(const Leg& leg) {
  // Only the exchanges are checked; the zero period's own fields are left as they are.
  return check_exchanges(
      leg.cashflow_periods,
      zero_leg_exchanges(leg.period.start, leg.period.end, leg.period.notional, leg.currency));
}

}  // namespace

Result<void> check(const FixedLeg& leg) { return check_scheduled_leg(leg); }
Result<void> check(const FloatLeg& leg) { return check_scheduled_leg(leg); }
Result<void> check(const ZeroFixedLeg& leg) { return check_zero_leg(leg); }
Result<void> check(const ZeroFloatLeg& leg) {
  // The exchanges are checked before the period's own rules, so an exchange mismatch is reported
  // first.
  if (auto r = check_zero_leg(leg); !r) return r;
  return check(leg.period, "ZeroFloatLeg");
}

FixedLeg build_fixed_leg(const ScheduleView& schedule, double fixed_rate, double notional,
                         calendar::DayCountConvention convention, std::string currency,
                         std::optional<int32_t> payment_lag, Amortization amortization) {
  // Every period gets the same rate and convention, which is what check_uniform_periods later
  // demands of stored legs.
  return build_leg<FixedLeg>(schedule, notional, std::move(amortization), payment_lag,
                             std::move(currency), [&](Date s, Date e, Date p, double n) {
                               return FixedPeriod{s, e, p, n, fixed_rate, convention};
                             });
}

FloatLeg build_float_leg(const ScheduleView& schedule, double spread, double notional,
                         calendar::DayCountConvention convention, FixingMethod fixing_method,
                         SpreadMethod spread_method, std::string currency,
                         std::optional<int32_t> payment_lag, Amortization amortization) {
  return build_leg<FloatLeg>(
      schedule, notional, std::move(amortization), payment_lag, std::move(currency),
      [&](Date s, Date e, Date p, double n) {
        // Each period holds its own copy of the schedule's calendar, so the leg does not depend on
        // the schedule after building.
        return FloatPeriod{
            s, e, p, n, spread, convention, fixing_method, spread_method, *schedule.calendar};
      });
}

ZeroFixedLeg build_zero_fixed_leg(Date start, Date end, Date payment, double fixed_rate,
                                  double notional, calendar::DayCountConvention convention,
                                  std::string currency) {
  // The exchanges are built while `currency` still holds its text; moving it first would leave
  // them with an empty currency.
  std::vector<CashflowPeriod> exchanges = zero_leg_exchanges(start, end, notional, currency);
  return ZeroFixedLeg{ZeroFixedPeriod{start, end, payment, notional, fixed_rate, convention},
                      std::move(exchanges), std::move(currency)};
}

ZeroFloatLeg build_zero_float_leg(Date start, Date end, Date payment, double notional,
                                  double spread, calendar::DayCountConvention convention,
                                  FixingMethod fixing_method, SpreadMethod spread_method,
                                  calendar::BusinessCalendar calendar, std::string currency) {
  // Built before the moves below for the same reason as in build_zero_fixed_leg.
  std::vector<CashflowPeriod> exchanges = zero_leg_exchanges(start, end, notional, currency);
  return ZeroFloatLeg{ZeroFloatPeriod{start, end, payment, notional, spread, convention,
                                      fixing_method, spread_method, std::move(calendar)},
                      std::move(exchanges), std::move(currency)};
}

Number npv(const FixedLeg& leg, const CurveQuery& curve) {
  // Today is read once per call and shared by coupons and exchanges.
  const Date today = curves::valuation_date(curve);
  Number sum = 0.0;
  for (const FixedPeriod& p : leg.periods) {
    if (p.payment < today) continue;
    sum = std::move(sum) + npv_at(p, curve.discount_factor(p.payment));
  }
  // Coupons are summed first, then the exchanges, in leg order.
  return add_exchanges(std::move(sum), leg.cashflow_periods, curve, today);
}

// One curve serves both as the forecast and as the discount curve.
Number npv(const FloatLeg& leg, const CurveQuery& curve, const Fixings* fixings) {
  return npv_dual_curve(leg, curve, curve, fixings);
}

Number npv_dual_curve(const FloatLeg& leg, const CurveQuery& forecast_curve,
                      const CurveQuery& disc_curve, const Fixings* fixings) {
  // Today comes from the discount curve, as the forecast curve may carry another date.
  const Date today = curves::valuation_date(disc_curve);
  Number sum = 0.0;
  // One walk is shared by every period in leg order, which is why check_uniform_periods requires
  // them to agree in method, spread method and calendar.
  ForecastWalk forecast(forecast_curve);
  for (const FloatPeriod& p : leg.periods) {
    // A period paid before today is skipped before it reaches the walk, so it reads no rates.
    if (p.payment < today) continue;
    sum = std::move(sum) + npv_at(p, forecast, disc_curve.discount_factor(p.payment), fixings);
  }
  return add_exchanges(std::move(sum), leg.cashflow_periods, disc_curve, today);
}

Number npv(const ZeroFixedLeg& leg, const CurveQuery& curve) {
  // The period's value comes from its own npv, then both exchanges are added with the same
  // valuation date.
  return add_exchanges(npv(leg.period, curve), leg.cashflow_periods, curve,
                       curves::valuation_date(curve));
}

Number npv(const ZeroFloatLeg& leg, const CurveQuery& curve, const Fixings* fixings) {
  return add_exchanges(npv(leg.period, curve, fixings), leg.cashflow_periods, curve,
                       curves::valuation_date(curve));
}

Number npv(const CustomLeg& leg, const CurveQuery& curve, const Fixings* fixings) {
  Number sum = 0.0;
  // No filter by date or exchanges here; each period's npv decides for itself, and a leg without
  // periods values to 0.0.
  for (const Period& p : leg.periods) sum = std::move(sum) + npv(p, curve, fixings, nullptr);
  return sum;
}

std::vector<CashflowRow> cashflows(const FixedLeg& leg, const CurveQuery* curve) {
  std::vector<CashflowRow> rows;
  // One row per coupon plus one per exchange, so the vector never grows past this reservation.
  rows.reserve(leg.periods.size() + leg.cashflow_periods.size());
  for (const FixedPeriod& p : leg.periods) rows.push_back(to_cashflow_row(p, curve, leg.currency));
  add_exchange_rows(rows, leg.cashflow_periods, curve);
  // Coupons are pushed before exchanges, so on an equal payment date the stable sort keeps the
  // coupon first.
  return sorted_by_payment(std::move(rows));
}

std::vector<CashflowRow> cashflows(const FloatLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings) {
  return cashflows_dual_curve(leg, curve, curve, fixings);
}

std::vector<CashflowRow> cashflows_dual_curve(const FloatLeg& leg, const CurveQuery* forecast_curve,
                                              const CurveQuery* disc_curve,
                                              const Fixings* fixings) {
  // A null discount curve falls back to the forecast curve, which may itself be null.
  const CurveQuery* disc = disc_curve != nullptr ? disc_curve : forecast_curve;
  std::vector<CashflowRow> rows;
  rows.reserve(leg.periods.size() + leg.cashflow_periods.size());
  for (const FloatPeriod& p : leg.periods)
    rows.push_back(to_cashflow_row(p, forecast_curve, disc, fixings, leg.currency));
  // Exchanges take `disc` as well, so every row's present value is on the same curve as
  // npv_dual_curve.
  add_exchange_rows(rows, leg.cashflow_periods, disc);
  return sorted_by_payment(std::move(rows));
}

std::vector<CashflowRow> cashflows(const ZeroFixedLeg& leg, const CurveQuery* curve) {
  std::vector<CashflowRow> rows;
  rows.reserve(1 + leg.cashflow_periods.size());
  rows.push_back(to_cashflow_row(leg.period, curve, leg.currency));
  add_exchange_rows(rows, leg.cashflow_periods, curve);
  return sorted_by_payment(std::move(rows));
}

std::vector<CashflowRow> cashflows(const ZeroFloatLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings) {
  // The same curve serves for forecast and discount, as in the FloatLeg overload.
  return cashflows_dual_curve(leg, curve, curve, fixings);
}

std::vector<CashflowRow> cashflows_dual_curve(const ZeroFloatLeg& leg,
                                              const CurveQuery* forecast_curve,
                                              const CurveQuery* disc_curve,
                                              const Fixings* fixings) {
  const CurveQuery* disc = disc_curve != nullptr ? disc_curve : forecast_curve;
  std::vector<CashflowRow> rows;
  rows.reserve(1 + leg.cashflow_periods.size());
  // The single coupon row comes first, then its two exchanges.
  rows.push_back(to_cashflow_row(leg.period, forecast_curve, disc, fixings, leg.currency));
  add_exchange_rows(rows, leg.cashflow_periods, disc);
  return sorted_by_payment(std::move(rows));
}

std::vector<CashflowRow> cashflows(const CustomLeg& leg, const CurveQuery* curve,
                                   const Fixings* fixings) {
  std::vector<CashflowRow> rows;
  rows.reserve(leg.periods.size());
  for (const Period& p : leg.periods)
    rows.push_back(to_cashflow_row(p, curve, fixings, leg.currency));
  return sorted_by_payment(std::move(rows));
}

namespace {

// The coupons' deltas summed from the float 0.0, the running total on the left; a coupon paid
// before today counts nothing.
template <class Periods>
Number sum_of_deltas(const Periods& periods, const CurveQuery& curve) {
  const Date today = curves::valuation_date(curve);
  Number total = 0.0;
  for (const auto& p : periods) {
    if (p.payment < today) continue;
    // Each coupon's delta uses the discount factor at its own payment date, added to the running
    // total.
    total = std::move(total) + analytic_delta_at(p, curve.discount_factor(p.payment));
  }
  return total;
}

}  // namespace

Number analytic_delta(const FixedLeg& leg, const CurveQuery& curve) {
  // Only coupon periods enter; cashflow_periods are not read.
  return sum_of_deltas(leg.periods, curve);
}

Number analytic_delta(const FloatLeg& leg, const CurveQuery& curve) {
  return sum_of_deltas(leg.periods, curve);
}

Number analytic_delta(const CustomLeg& leg, const CurveQuery& curve) {
  // Each kind leaves out a period paid before today itself.
  Number total = 0.0;
  // No date filter here; summing starts from 0.0 and follows leg order.
  for (const Period& p : leg.periods) total = std::move(total) + analytic_delta(p, curve);
  return total;
}

Number analytic_delta(const ZeroFixedLeg& leg, const CurveQuery& curve) {
  // The exchanges of a zero leg carry no delta; only the one period counts.
  return analytic_delta(leg.period, curve);
}

Number analytic_delta(const ZeroFloatLeg& leg, const CurveQuery& curve) {
  return analytic_delta(leg.period, curve);
}

}  // namespace korb::cashflows
