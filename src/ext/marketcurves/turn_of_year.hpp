// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "core/result.hpp"
#include "marketcurves/curve_container.hpp"

namespace korb::curves {

/// The stored fields of a turn-of-year curve, in document order.
struct TurnOfYearFields {
  CurveContainer inner;
  std::vector<std::pair<Date, double>> bumps;  ///< turn dates and premiums in basis points
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act365F;
  std::optional<calendar::BusinessCalendar> calendar;
  std::string id;
};

/// A node curve whose discount factors carry an extra discount over each turn period: from a
/// turn date to the next business day, charged at the turn's premium.
class TurnOfYearCurve final : public CurveQuery {
 public:
  TurnOfYearCurve() = default;

  /// Makes a curve of its fields as they stand (a calendar without business weekdays fails
  /// when a turn period is first measured); a premium that is not finite is the error.
  static Result<TurnOfYearCurve> from_fields(TurnOfYearFields fields);

  const CurveContainer& inner() const { return fields_.inner; }
  const std::vector<std::pair<Date, double>>& bumps() const { return fields_.bumps; }
  calendar::DayCountConvention convention() const { return fields_.convention; }
  const std::optional<calendar::BusinessCalendar>& calendar() const { return fields_.calendar; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents).
  const TurnOfYearFields& fields() const { return fields_; }

  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / tau; no guard, so start == end gives NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the inner curve's first node date.
  std::optional<Date> first_date() const override { return curves::first_date(fields_.inner); }
  /// A discount factor takes the inner curve's year fractions, then one from each turn before
  /// the date to the turn's end or the date, whichever comes first; a rate takes the one from
  /// start to end, then both discount factors'.
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<TurnOfYearCurve>(*this);
  }

  /// Returns the end of the turn period that starts at `turn`: the first later business day of
  /// the calendar, or without one the first later weekday other than Saturday and Sunday.
  Date turn_end(Date turn) const;

  /// Made by the factories alone, in place in their result.
  TurnOfYearCurve(FactoryKey<TurnOfYearCurve>, TurnOfYearFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  TurnOfYearFields fields_;
};

}  // namespace korb::curves
