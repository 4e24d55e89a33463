// SPDX-License-Identifier: MIT
#pragma once

#include "calendar/day_count.hpp"
#include "core/date.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {

/// Returns the year fraction of `convention` from `start` to `end` without a calendar or a
/// termination date; a failure is the internal error carrying the day-count message.
inline double year_fraction(calendar::DayCountConvention convention, Date start, Date end) {
  // The actual-day conventions inline: this runs twice per day of every overnight period.
  if (const double basis = calendar::actual_days_basis(convention); basis != 0.0)
    return static_cast<double>(days_between(start, end)) / basis;
  const Result<double> f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  if (!f) internal_error(f.error());
  return *f;
}

/// Returns the year fraction of one step from `start` to `end` of a period that ends on
/// `period_end`, as `year_fraction` does. A step that ends before the period's end ends before
/// any termination date, so under 30E/360 ISDA a step ending on the last day of February counts
/// that day as the 30th: the period's end is passed as the termination date, which differs from
/// the step's end.
inline double step_year_fraction(calendar::DayCountConvention convention, Date start, Date end,
                                 Date period_end) {
  if (convention == calendar::DayCountConvention::ThirtyE360ISDA && end != period_end) {
    const calendar::DcfOptions options{nullptr, period_end};
    const Result<double> f = calendar::dcf(convention, start, end, options);
    if (!f) internal_error(f.error());
    return *f;
  }
  return year_fraction(convention, start, end);
}

}  // namespace korb::cashflows
