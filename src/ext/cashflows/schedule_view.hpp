// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "calendar/business_calendar.hpp"
#include "calendar/schedule.hpp"
#include "core/date.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {

/// The parts of a schedule that legs read, borrowed for one call: the unadjusted dates (only
/// their count), the adjusted period boundaries and the calendar of payment lags and float
/// periods. Legs are built from a Schedule through it; tests also build it from bare dates.
struct ScheduleView {
  std::span<const Date> unadjusted_dates;
  std::span<const Date> adjusted_dates;
  const calendar::BusinessCalendar* calendar;

  /// Returns the number of periods: one less than the number of unadjusted dates, at least 0.
  std::size_t n_periods() const {
    return unadjusted_dates.empty() ? 0 : unadjusted_dates.size() - 1;
  }
  /// Returns adjusted date i; an index past the list is the internal error.
  Date adjusted(std::size_t i) const {
    return adjusted_dates[checked_index(i, adjusted_dates.size())];
  }
};

/// Returns the view of a schedule's dates and calendar; the schedule must outlive it.
inline ScheduleView view_of(const calendar::Schedule& schedule) {
  return ScheduleView{schedule.unadjusted_dates(), schedule.adjusted_dates(), &schedule.calendar()};
}

}  // namespace korb::cashflows
