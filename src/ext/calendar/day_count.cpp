// SPDX-License-Identifier: MIT
#include "calendar/day_count.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "calendar/date_arithmetic.hpp"

namespace korb::calendar {
namespace {

// The adjusted day-of-month values of a 30/360 count; `thirty_fraction` and `day_count` add them
// to the raw year and month differences, so every month counts as 30 days.
struct ThirtyDays {
  int64_t d1;
  int64_t d2;
};

// The day values of the 30/360 family; `end_is_termination` matters only for ThirtyE360ISDA
// at the end of February.
ThirtyDays thirty_days(DayCountConvention convention, Date start, Date end,
                       bool end_is_termination) {
  const int64_t d1 = start.day();
  const int64_t d2 = end.day();
  switch (convention) {
    case DayCountConvention::Thirty360:
      // Thirty360 caps D1 at 30, and caps D2 only when the start fell on the 30th or 31st. For
      // example, 2024-01-31 to 2024-03-31 gives {30, 30}, while 2024-01-15 to 2024-03-31 gives
      // {15, 31}.
      return {std::min<int64_t>(d1, 30), d1 >= 30 ? std::min<int64_t>(d2, 30) : d2};
    case DayCountConvention::ThirtyE360:
      // ThirtyE360 caps both days at 30, whatever the other date is.
      return {std::min<int64_t>(d1, 30), std::min<int64_t>(d2, 30)};
    case DayCountConvention::ThirtyE360ISDA: {
      // A start on 28 or 29 February that ends the month counts as 30. For example, 2023-02-28
      // gives D1 = 30, but 2024-02-28 keeps 28 because 2024 has a 29th.
      const int64_t D1 = is_last_day_of_february(start) ? 30 : std::min<int64_t>(d1, 30);
      // An end on the last day of February becomes 30, except at the termination date, where its
      // true 28 or 29 stays.
      if (is_last_day_of_february(end)) return {D1, end_is_termination ? d2 : 30};
      return {D1, std::min<int64_t>(d2, 30)};
    }
    case DayCountConvention::Act360:
    case DayCountConvention::Act365F:
    case DayCountConvention::Act365_25:
    case DayCountConvention::Act364:
    case DayCountConvention::ActActISDA:
    case DayCountConvention::Bus252:
    case DayCountConvention::One:
      // These conventions never reach here from the callers below; they get the raw days.
      break;
  }
  return {d1, d2};
}

// This is (360 * years + 30 * months + D2 - D1) / 360, split into parts. For example, Thirty360
// from 2024-01-31 to 2024-03-31 gives 0/360 + 2/12 + 0 ≈ 0.1667. Reversed dates give a negative
// result.
double thirty_fraction(ThirtyDays d, Date start, Date end) {
  const YearMonthDay a = start.ymd();
  const YearMonthDay b = end.ymd();
  return static_cast<double>(d.d2 - d.d1) / 360.0 +
         (static_cast<double>(b.month - a.month) / 12.0 + static_cast<double>(b.year - a.year));
}

// Splits the span at year boundaries: the days in the start's year go over that year's basis, each
// whole year between counts 1, and the days in the end's year go over its basis.
double act_act_isda(Date start, Date end) {
  if (start == end) return 0.0;
  const int32_t y1 = start.year();
  const int32_t y2 = end.year();
  const double b1 = is_leap_year(y1) ? 366.0 : 365.0;
  const double b2 = is_leap_year(y2) ? 366.0 : 365.0;
  // Example: 2024-01-01 to 2024-07-01 is 182 / 366.
  if (y1 == y2) return static_cast<double>(days_between(start, end)) / b1;
  // The days from `start` to 1 January of the next year; after 9999 (a start later than the
  // end) that day is the one after the last date.
  const auto to_next_year = y1 == Date::kMaxYear
                                ? days_between(start, Date::max()) + 1
                                : days_between(start, Date::from_ymd(int64_t{y1} + 1, 1, 1));
  // Example: 2023-07-01 to 2025-03-01 gives 184/365 for 2023, 1 for 2024, and 59/365 for the days
  // from 2025-01-01.
  const Date b = Date::from_ymd(y2, 1, 1);
  return static_cast<double>(days_between(b, end)) / b2 +
         (static_cast<double>(to_next_year) / b1 + static_cast<double>(y2 - y1 - 1));
}

}  // namespace

Result<double> dcf(DayCountConvention convention, Date start, Date end, const DcfOptions& options) {
  switch (convention) {
    case DayCountConvention::Act360:
    case DayCountConvention::Act365F:
    case DayCountConvention::Act365_25:
    case DayCountConvention::Act364:
      // The signed calendar days over the basis. For example, 90 days under Act360 is 0.25.
      return static_cast<double>(days_between(start, end)) / actual_days_basis(convention);
    case DayCountConvention::ActActISDA:
      return act_act_isda(start, end);
    case DayCountConvention::Thirty360:
    case DayCountConvention::ThirtyE360:
      return thirty_fraction(thirty_days(convention, start, end, false), start, end);
    case DayCountConvention::ThirtyE360ISDA:
      // Only an end on the last day of February makes the result depend on the termination date,
      // so only that case is refused without one.
      if (is_last_day_of_february(end) && !options.termination) {
        return unexpected(
            "convention '30e/360isda' needs a termination date for a year fraction ending on the "
            "last day of February (" +
            end.to_string() + ")");
      }
      // A missing termination never equals `end`, so any end that is not at the end of February
      // ignores the flag.
      return thirty_fraction(
          thirty_days(convention, start, end, options.termination == std::optional(end)), start,
          end);
    case DayCountConvention::Bus252:
      // The calendar is only borrowed for this call; the business-day count is divided by 252.
      if (options.calendar == nullptr) return unexpected("convention 'bus252' needs a calendar");
      return static_cast<double>(options.calendar->bus_day_count(start, end)) / 252.0;
    case DayCountConvention::One:
      // One is 1.0 for any two dates, including equal or reversed ones.
      return 1.0;
  }
  // Reached only for a value outside the enum.
  return 0.0;
}

// Mirrors the only two ways `dcf` can fail with empty options. Neither depends on the start, so
// the start is not taken.
Result<void> check_dcf_without_options(DayCountConvention convention, Date end,
                                       std::string_view who) {
  if (convention == DayCountConvention::Bus252) {
    return unexpected("convention 'bus252' needs a calendar, which " + std::string(who) +
                      " does not pass to its year fractions");
  }
  if (convention == DayCountConvention::ThirtyE360ISDA && is_last_day_of_february(end)) {
    return unexpected(
        "convention '30e/360isda' needs a termination date for a year fraction ending on the "
        "last day of February (" +
        end.to_string() + "), which " + std::string(who) + " does not pass");
  }
  return {};
}

Result<void> check_rate_fraction(DayCountConvention convention, Date start, Date end,
                                 std::string_view who) {
  // `span` is the wording that goes before the start date: "from " or "in the night from ".
  const auto refused = [&](const char* span) -> Result<void> {
    return unexpected("convention '" + std::string(to_string(convention)) + "' counts no time " +
                      span + start.to_string() + " to " + end.to_string() + ", so " +
                      std::string(who) + " gives no finite rate over it");
  };
  // No days are no time, but to the convention that counts a year between any two dates.
  if (start == end) {
    // One gives 1.0 even over no days, so the rate is finite.
    if (convention == DayCountConvention::One) return {};
    return refused("from ");
  }
  // Else only a night to or from the 31st can count no time, and that one day needs no options.
  if (!dcf_may_be_zero(convention) || (start.day() != 31 && end.day() != 31)) return {};
  // Example: Thirty360 from 2024-03-30 to 2024-03-31 gives D1 = 30 and D2 = 30 (the start is on
  // the 30th) and no month, so the result is 0 and the call is refused. From 2024-03-31 to
  // 2024-04-01 it is 1/360 and passes.
  const Result<double> f = dcf(convention, start, end, DcfOptions{});
  // A failing `dcf` (ThirtyE360ISDA ending on the last day of February, e.g. from 2024-01-31)
  // passes here; `check_dcf_without_options` is the one that reports it.
  if (!f || *f != 0.0) return {};
  return refused("in the night from ");
}

// The integer numerator that `dcf` divides. Unlike `dcf`, this neither fails nor needs a pointer:
// the calendar is a reference, and a missing termination just counts as not the end.
int64_t day_count(DayCountConvention convention, Date start, Date end,
                  const BusinessCalendar& calendar, std::optional<Date> termination) {
  switch (convention) {
    case DayCountConvention::Act360:
    case DayCountConvention::Act365F:
    case DayCountConvention::Act365_25:
    case DayCountConvention::Act364:
    case DayCountConvention::ActActISDA:
      return days_between(start, end);
    case DayCountConvention::Thirty360:
    case DayCountConvention::ThirtyE360:
    case DayCountConvention::ThirtyE360ISDA: {
      const ThirtyDays d = thirty_days(convention, start, end, termination == std::optional(end));
      const YearMonthDay a = start.ymd();
      const YearMonthDay b = end.ymd();
      // Example: Thirty360 from 2024-01-31 to 2024-03-31 gives 0 + 60 + (30 - 30) = 60.
      return 360 * int64_t{b.year - a.year} + 30 * int64_t{b.month - a.month} + (d.d2 - d.d1);
    }
    case DayCountConvention::Bus252:
      return calendar.bus_day_count(start, end);
    case DayCountConvention::One:
      return 0;
  }
  // Reached only for a value outside the enum.
  return 0;
}

}  // namespace korb::calendar
