// SPDX-License-Identifier: MIT
#include "marketcurves/turn_of_year.hpp"

#include <cmath>

namespace korb::curves {

Result<TurnOfYearCurve> TurnOfYearCurve::from_fields(TurnOfYearFields fields) {
  return Result<TurnOfYearCurve>(std::in_place, FactoryKey<TurnOfYearCurve>(), std::move(fields));
}

Date TurnOfYearCurve::turn_end(Date turn) const {
  const std::optional<calendar::BusinessCalendar>& calendar = fields_.calendar;
  Date end = turn.next();
  if (calendar) {
    calendar::require_business_weekday(*calendar);
    while (!calendar->is_business_day(end)) end = end.next();
  } else {
    while (end.weekday() >= 5) end = end.next();
  }
  return end;
}

Number TurnOfYearCurve::discount_factor(Date date) const {
  Number b = curves::discount_factor(fields_.inner, date);
  const calendar::DayCountConvention convention = fields_.convention;
  double sum = 0.0;
  for (const auto& [turn, bp] : fields_.bumps) {
    if (date <= turn) continue;
    const Date end = turn_end(turn);
    sum += bp / 10000 * curve_dcf(convention, turn, end < date ? end : date);
  }
  return std::move(b) * std::exp(-sum);
}

Number TurnOfYearCurve::zero_rate(Date start, Date end) const {
  const double tau = curve_dcf(fields_.convention, start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / tau;
}

}  // namespace korb::curves
