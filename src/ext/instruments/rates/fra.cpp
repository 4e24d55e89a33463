// SPDX-License-Identifier: MIT
#include "instruments/rates/fra.hpp"

#include <string>

namespace korb::instruments::rates {

ForwardRateAgreement build_fra(Date effective, Date termination, double notional, double fixed_rate,
                               calendar::DayCountConvention convention,
                               cashflows::FixingMethod fixing_method,
                               calendar::BusinessCalendar calendar) {
  return ForwardRateAgreement{
      cashflows::FixedPeriod{effective, termination, termination, notional, fixed_rate, convention},
      cashflows::FloatPeriod{effective, termination, termination, -notional, 0.0, convention,
                             std::move(fixing_method), cashflows::SpreadMethod::NoneSimple,
                             std::move(calendar)}};
}

Number npv(const ForwardRateAgreement& fra, const CurveQuery& disc, const CurveQuery& forecast) {
  Number fixed = cashflows::npv(fra.fixed_period, disc);
  return std::move(fixed) + cashflows::npv_dual_curve(fra.float_period, forecast, disc, nullptr);
}

Number rate(const ForwardRateAgreement& fra, const CurveQuery& forecast) {
  return forecast.forward_rate(fra.float_period.start, fra.float_period.end);
}

std::vector<cashflows::CashflowRow> cashflows(const ForwardRateAgreement& fra,
                                              const CurveQuery* disc, const CurveQuery* forecast) {
  const std::string no_currency;
  std::vector<cashflows::CashflowRow> rows;
  rows.reserve(2);
  rows.push_back(cashflows::to_cashflow_row(fra.fixed_period, disc, no_currency));
  rows.push_back(cashflows::to_cashflow_row(fra.float_period, forecast, nullptr, no_currency));
  return rows;
}

}  // namespace korb::instruments::rates
