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

}  // namespace korb::cashflows
