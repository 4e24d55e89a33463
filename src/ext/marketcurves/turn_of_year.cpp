// SPDX-License-Identifier: MIT
#include "marketcurves/turn_of_year.hpp"

#include <cmath>

#include "core/format.hpp"
#include "core/input_rules.hpp"

namespace korb::curves {

// Checks the premiums in stored order and returns the first non-finite one's error, naming its
// turn date; no other field is checked here.
Result<TurnOfYearCurve> TurnOfYearCurve::from_fields(TurnOfYearFields fields) {
  for (const auto& [turn, bp] : fields.bumps) {
    if (Result<void> ok = check_number_item(bp, NumberRule::Finite, "bumps",
                                            "the premium on " + turn.to_string());
        !ok)
      return unexpected(ok.error());
  }
  return Result<TurnOfYearCurve>(std::in_place, FactoryKey<TurnOfYearCurve>(), std::move(fields));
}

Date TurnOfYearCurve::turn_end(Date turn) const {
  const std::optional<calendar::BusinessCalendar>& calendar = fields_.calendar;
  // Starting from the day after the turn keeps the end strictly later, so a turn period never has
  // zero length.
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
  // Each turn strictly before the date adds premium/10000 times the year fraction from the turn to
  // min(end, date); for example, 25 bp over three Act365F days adds 0.0025 * 3 / 365 ≈ 2.05e-5,
  // and the result scales the inner factor by exp(-sum).
  for (const auto& [turn, bp] : fields_.bumps) {
    // A turn on or after the date has not started yet, so it adds no discount.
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
  // Both factors include the turn discounts, so a turn between start and end raises this rate.
  return -log(b / a) / tau;
}

bool TurnOfYearCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(fields_.convention) ||
         calendar::dcf_may_be_zero(fields_.convention) || curves::may_refuse_queries(fields_.inner);
}

Result<void> TurnOfYearCurve::check_discount_factor(Date date, std::string_view who) const {
  if (Result<void> b = curves::check_discount_factor(fields_.inner, date, who); !b) return b;
  // Walks the turns in the same order and with the same end-or-date as discount_factor.
  for (const auto& [turn, bp] : fields_.bumps) {
    if (date <= turn) continue;
    const Date end = turn_end(turn);
    if (Result<void> f =
            calendar::check_dcf_without_options(fields_.convention, end < date ? end : date, who);
        !f)
      return f;
  }
  return {};
}

Result<void> TurnOfYearCurve::check_rate(Date start, Date end, std::string_view who) const {
  // Checks run in the order zero_rate evaluates: the year fraction, then both discount factors.
  if (Result<void> f = calendar::check_dcf_without_options(fields_.convention, end, who); !f)
    return f;
  if (Result<void> a = check_discount_factor(start, who); !a) return a;
  if (Result<void> b = check_discount_factor(end, who); !b) return b;
  return calendar::check_rate_fraction(fields_.convention, start, end, who);
}

}  // namespace korb::curves
