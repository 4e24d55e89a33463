// SPDX-License-Identifier: MIT
#include "cashflows/credit.hpp"

#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {

std::vector<CreditPremiumPeriod> build_credit_premium_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    bool premium_accrued, double fixed_rate, double recovery_rate) {
  std::vector<CreditPremiumPeriod> periods;
  const std::size_t n = schedule.n_periods();
  periods.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Date end = schedule.adjusted(i + 1);
    periods.push_back(CreditPremiumPeriod{schedule.adjusted(i), end, end, notional, convention,
                                          premium_accrued, fixed_rate, recovery_rate});
  }
  return periods;
}

std::vector<CreditProtectionPeriod> build_credit_protection_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    double recovery_rate) {
  std::vector<CreditProtectionPeriod> periods;
  const std::size_t n = schedule.n_periods();
  periods.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Date end = schedule.adjusted(i + 1);
    periods.push_back(
        CreditProtectionPeriod{schedule.adjusted(i), end, end, notional, convention, recovery_rate});
  }
  return periods;
}

Number npv(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double premium_rate) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  Number q_end = credit_curve.discount_factor(p.end);
  Number df_pay = disc_curve.discount_factor(p.payment);
  const double c = ((-p.notional) * dcf) * (premium_rate / 10000.0);
  Number value = (q_end * std::move(df_pay)) * c;
  if (p.premium_accrued) {
    Number q_start = credit_curve.discount_factor(p.start);
    Number df_end = disc_curve.discount_factor(p.end);
    const double h = (premium_rate / 10000.0) * (dcf * (p.notional * -0.5));
    value = std::move(value) + ((std::move(q_start) - std::move(q_end)) * std::move(df_end)) * h;
  }
  return value;
}

Number annuity(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
               const curves::CurveQuery& credit_curve) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  Number q_end = credit_curve.discount_factor(p.end);
  Number df_pay = disc_curve.discount_factor(p.payment);
  Number a = (q_end * std::move(df_pay)) * dcf;
  if (p.premium_accrued) {
    Number q_start = credit_curve.discount_factor(p.start);
    Number df_end = disc_curve.discount_factor(p.end);
    a = std::move(a) +
        ((std::move(q_start) - std::move(q_end)) * std::move(df_end)) * (dcf * 0.5);
  }
  return a;
}

Number npv(const CreditProtectionPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double recovery_rate) {
  // Steps of 90 calendar days from `start`, the last one ending at `end`; walked without
  // building the grid.
  Number s = 0.0;
  Date a = p.start;
  while (true) {
    const Date step = a.add_days(90);
    const Date b = step < p.end ? step : p.end;
    Number qa = credit_curve.discount_factor(a);
    Number qb = credit_curve.discount_factor(b);
    // Half the days, truncated toward zero.
    const auto half = static_cast<int64_t>(static_cast<double>(days_between(a, b)) / 2.0);
    const Date mid = a.add_days(half);
    s = std::move(s) + (std::move(qa) - std::move(qb)) * disc_curve.discount_factor(mid);
    if (!(step < p.end)) break;
    a = step;
  }
  return std::move(s) * ((-(1.0 - recovery_rate)) * p.notional);
}

CashflowRow to_cashflow_row(const CreditPremiumPeriod& p, const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  CashflowRow row{.period_type = "CreditPremium",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .rate = p.fixed_rate / 10000.0,
                  .dcf = dcf,
                  .cashflow = ((-p.notional) * dcf) * (p.fixed_rate / 10000.0)};
  if (disc_curve != nullptr && credit_curve != nullptr) {
    row.df = disc_curve->discount_factor(p.payment);
    row.npv = npv(p, *disc_curve, *credit_curve, p.fixed_rate);
  }
  return row;
}

CashflowRow to_cashflow_row(const CreditProtectionPeriod& p,
                            const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency) {
  CashflowRow row{.period_type = "CreditProtection",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .cashflow = (1.0 - p.recovery_rate) * (-p.notional)};
  if (disc_curve != nullptr && credit_curve != nullptr) {
    row.df = disc_curve->discount_factor(p.payment);
    row.npv = npv(p, *disc_curve, *credit_curve, p.recovery_rate);
  }
  return row;
}

}  // namespace korb::cashflows
