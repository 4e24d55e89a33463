// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "marketcurves/curve_container.hpp"

namespace korb::curves {

/// A node curve whose discount factors carry an extra discount over each turn period: from a
/// turn date to the next business day, charged at the turn's premium.
class TurnOfYearCurve final : public CurveQuery {
 public:
  TurnOfYearCurve() = default;
  TurnOfYearCurve(CurveContainer inner, std::vector<std::pair<Date, double>> bumps,
                  calendar::DayCountConvention convention,
                  std::optional<calendar::BusinessCalendar> calendar, std::string id)
      : inner(std::move(inner)),
        bumps(std::move(bumps)),
        convention(convention),
        calendar(std::move(calendar)),
        id(std::move(id)) {}

  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / tau; no guard, so start == end gives NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<TurnOfYearCurve>(*this);
  }

  /// Returns the end of the turn period that starts at `turn`: the first later business day of
  /// the calendar, or without one the first later weekday other than Saturday and Sunday.
  Date turn_end(Date turn) const;

  CurveContainer inner;
  std::vector<std::pair<Date, double>> bumps;  ///< turn dates and premiums in basis points
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  std::optional<calendar::BusinessCalendar> calendar;
  std::string id;
};

}  // namespace korb::curves
