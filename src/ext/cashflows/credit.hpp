// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/schedule_view.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_query.hpp"

// A credit curve is any curve whose discount factor at a date is read as the probability of
// survival to that date. Curves are always passed discount curve first, credit curve second.

namespace korb::cashflows {

/// One accrual period of the premium leg of a credit default swap.
struct CreditPremiumPeriod {
  Date start;
  Date end;
  Date payment;
  double notional;
  calendar::DayCountConvention convention;
  bool premium_accrued;  ///< When true, the premium accrued up to default is paid as well.
  double fixed_rate;     ///< Basis points per year.
  double recovery_rate;  ///< Decimal fraction; not used by the premium computations.
  bool operator==(const CreditPremiumPeriod&) const = default;
};

/// One period of the protection leg of a credit default swap.
struct CreditProtectionPeriod {
  Date start;
  Date end;
  Date payment;
  double notional;
  calendar::DayCountConvention convention;  ///< Stored; the protection value uses no dcf.
  double recovery_rate;                     ///< Decimal fraction.
  bool operator==(const CreditProtectionPeriod&) const = default;
};

/// The rule of a stored credit period: it ends on or after its start ("end {date} is before
/// start {date}").
Result<void> check(const CreditPremiumPeriod& p);
Result<void> check(const CreditProtectionPeriod& p);

/// The premium side of a credit default swap.
struct CreditPremiumLeg {
  std::vector<CreditPremiumPeriod> periods;
  double notional;
  double fixed_rate;  ///< Basis points per year.
  std::string currency;
  bool operator==(const CreditPremiumLeg&) const = default;
};

/// The protection side of a credit default swap.
struct CreditProtectionLeg {
  std::vector<CreditProtectionPeriod> periods;
  double notional;
  double recovery_rate;  ///< Decimal fraction.
  std::string currency;
  bool operator==(const CreditProtectionLeg&) const = default;
};

/// The rule of a stored credit leg: its periods follow each other as a schedule's do
/// (`check_period_sequence`).
Result<void> check(const CreditPremiumLeg& leg);
Result<void> check(const CreditProtectionLeg& leg);

/// Returns one premium period per schedule period, paid at its adjusted end (no payment lag).
std::vector<CreditPremiumPeriod> build_credit_premium_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    bool premium_accrued, double fixed_rate, double recovery_rate);
/// Returns one protection period per schedule period, paid at its adjusted end.
std::vector<CreditProtectionPeriod> build_credit_protection_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    double recovery_rate);

/// Returns the premium periods of a schedule (see the ScheduleView overload).
inline std::vector<CreditPremiumPeriod> build_credit_premium_periods(
    const calendar::Schedule& schedule, double notional, calendar::DayCountConvention convention,
    bool premium_accrued, double fixed_rate, double recovery_rate) {
  return build_credit_premium_periods(view_of(schedule), notional, convention, premium_accrued,
                                      fixed_rate, recovery_rate);
}
/// Returns the protection periods of a schedule (see the ScheduleView overload).
inline std::vector<CreditProtectionPeriod> build_credit_protection_periods(
    const calendar::Schedule& schedule, double notional, calendar::DayCountConvention convention,
    double recovery_rate) {
  return build_credit_protection_periods(view_of(schedule), notional, convention, recovery_rate);
}

/// Returns the premium value at `premium_rate` (basis points), with the accrual on default
/// (discounted at `end`) when the period pays it.
Number npv(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double premium_rate);
/// Returns the risky annuity: survival-weighted discounted year fraction, without notional.
Number annuity(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
               const curves::CurveQuery& credit_curve);
/// Returns the protection value: the default probability of each step of at most 90 days,
/// discounted at the step's midpoint, times -(1 - recovery_rate) x notional.
Number npv(const CreditProtectionPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double recovery_rate);

// The formulas of the three operations above over any source of discount factors: `df(date)`
// and `q(date)` return the discount and the survival factor as a Number or a double, so that a
// caller holding plain tables runs them at double speed with the same operations in the same
// order.
namespace credit_formulas {

template <class V, class Df, class Q>
V premium(const CreditPremiumPeriod& p, Df&& df, Q&& q, double premium_rate, double dcf) {
  V q_end = q(p.end);
  V df_pay = df(p.payment);
  const double c = ((-p.notional) * dcf) * (premium_rate / 10000.0);
  V value = (q_end * std::move(df_pay)) * c;
  if (p.premium_accrued) {
    V q_start = q(p.start);
    V df_end = df(p.end);
    const double h = (premium_rate / 10000.0) * (dcf * (p.notional * -0.5));
    value = std::move(value) + ((std::move(q_start) - std::move(q_end)) * std::move(df_end)) * h;
  }
  return value;
}

template <class V, class Df, class Q>
V annuity(const CreditPremiumPeriod& p, Df&& df, Q&& q, double dcf) {
  V q_end = q(p.end);
  V df_pay = df(p.payment);
  V a = (q_end * std::move(df_pay)) * dcf;
  if (p.premium_accrued) {
    V q_start = q(p.start);
    V df_end = df(p.end);
    a = std::move(a) + ((std::move(q_start) - std::move(q_end)) * std::move(df_end)) * (dcf * 0.5);
  }
  return a;
}

// A period that runs on `today` (start < today < end), for protection bought on `today`: the
// buyer pays the full coupon at `payment` on survival to `end` and, when the period pays it, the
// premium accrued from `start` to a default after `today`, taken at the middle of [today, end]
// and discounted at `end`; the premium accrued from `start` to `today` is paid back on `today`.
// Net of that rebate the period counts premium from `today` only. `accrued_dcf` is the year
// fraction from `start` to `today`; `q(d)` is asked at `end` and at `today`.

/// Returns the premium at `premium_rate` (basis points) of a period running on `today`, the
/// rebate of the premium accrued to `today` included.
template <class V, class Df, class Q>
V running_premium(const CreditPremiumPeriod& p, Df&& df, Q&& q, double premium_rate, double dcf,
                  Date today, double accrued_dcf) {
  V q_end = q(p.end);
  V df_pay = df(p.payment);
  const double c = ((-p.notional) * dcf) * (premium_rate / 10000.0);
  V value = (q_end * std::move(df_pay)) * c;
  if (p.premium_accrued) {
    V q_today = q(today);
    V df_end = df(p.end);
    const double h = (premium_rate / 10000.0) * ((accrued_dcf + dcf) * (p.notional * -0.5));
    value = std::move(value) + ((std::move(q_today) - std::move(q_end)) * std::move(df_end)) * h;
  }
  V df_today = df(today);
  const double rebate = (p.notional * accrued_dcf) * (premium_rate / 10000.0);
  return std::move(value) + std::move(df_today) * rebate;
}

/// Returns the risky annuity of a period running on `today`, less the year fraction accrued to
/// `today` that is paid back on it.
template <class V, class Df, class Q>
V running_annuity(const CreditPremiumPeriod& p, Df&& df, Q&& q, double dcf, Date today,
                  double accrued_dcf) {
  V q_end = q(p.end);
  V df_pay = df(p.payment);
  V a = (q_end * std::move(df_pay)) * dcf;
  if (p.premium_accrued) {
    V q_today = q(today);
    V df_end = df(p.end);
    a = std::move(a) +
        ((std::move(q_today) - std::move(q_end)) * std::move(df_end)) * ((accrued_dcf + dcf) * 0.5);
  }
  V df_today = df(today);
  return std::move(a) - std::move(df_today) * accrued_dcf;
}

/// Calls step(a, b, mid) for each protection step from `start` to `end`: steps of 90 calendar
/// days from `start`, the last one ending at `end`, walked without building the grid; `mid` is
/// `a` plus half the days of the step, truncated toward zero.
template <class Step>
void protection_steps(Date start, Date end, Step&& step) {
  Date a = start;
  while (true) {
    // A step that would reach `end` or pass it ends there, so no date past `end` is formed.
    const bool more = days_between(a, end) > 90;
    const Date b = more ? a.add_days(90) : end;
    const auto half = static_cast<int64_t>(static_cast<double>(days_between(a, b)) / 2.0);
    step(a, b, a.add_days(half));
    if (!more) break;
    a = b;
  }
}

/// Calls step(a, b, mid) for each protection step of `p`, from its start to its end.
template <class Step>
void protection_steps(const CreditProtectionPeriod& p, Step&& step) {
  protection_steps(p.start, p.end, step);
}

/// Adds to the sum `s` of a period's steps the default probability over one step, from the
/// survival `qa` at its start and `qb` at its end, discounted at its midpoint.
template <class V>
V add_protection_step(V s, V qa, V qb, const V& df_mid) {
  return std::move(s) + (std::move(qa) - std::move(qb)) * df_mid;
}

/// Returns the protection of a period from the sum of its steps.
template <class V>
V protection_of_steps(V s, const CreditProtectionPeriod& p, double recovery_rate) {
  return std::move(s) * ((-(1.0 - recovery_rate)) * p.notional);
}

template <class V, class Df, class Q>
V protection(const CreditProtectionPeriod& p, Df&& df, Q&& q, double recovery_rate) {
  V s = 0.0;
  protection_steps(p, [&](Date a, Date b, Date mid) {
    V qa = q(a);
    V qb = q(b);
    s = add_protection_step<V>(std::move(s), std::move(qa), std::move(qb), df(mid));
  });
  return protection_of_steps<V>(std::move(s), p, recovery_rate);
}

}  // namespace credit_formulas

/// Returns the premium row; `df` and `npv` only when both curves are given (either may be null).
CashflowRow to_cashflow_row(const CreditPremiumPeriod& p, const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency);
/// Returns the protection row; `df` and `npv` only when both curves are given.
CashflowRow to_cashflow_row(const CreditProtectionPeriod& p, const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency);

}  // namespace korb::cashflows
