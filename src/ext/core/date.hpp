// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace korb {

/// A year, month (1 to 12) and day (1 to 31) of the proleptic Gregorian calendar.
struct YearMonthDay {
  int32_t year;
  int32_t month;
  int32_t day;
  bool operator==(const YearMonthDay&) const = default;
};

/// Returns true when `year` has a 29 February.
constexpr bool is_leap_year(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

/// Returns the number of days of `month` (1 to 12) in `year`.
constexpr int32_t days_in_month(int32_t year, int32_t month) {
  constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

/// A calendar date of the proleptic Gregorian calendar from 0001-01-01 to 9999-12-31, held as
/// its ordinal (0001-01-01 is day 1, as for Python's `date.toordinal`).
class Date {
 public:
  static constexpr int32_t kMinYear = 1;
  static constexpr int32_t kMaxYear = 9999;
  static constexpr int32_t kMinOrdinal = 1;
  static constexpr int32_t kMaxOrdinal = 3652059;

  /// Makes 0001-01-01.
  constexpr Date() : ordinal_(kMinOrdinal) {}

  /// Returns the date of a valid year, month and day, or the error "input is out of range".
  static Result<Date> try_from_ymd(int64_t year, int64_t month, int64_t day);
  /// Returns the date of a valid year, month and day; any other triple is the internal error.
  static Date from_ymd(int64_t year, int64_t month, int64_t day);
  /// Returns the date of an ordinal; an ordinal outside the range is the internal error
  /// "date overflow".
  static Date from_ordinal(int64_t ordinal);
  /// Returns true when `ordinal` names a representable date.
  static constexpr bool is_valid_ordinal(int64_t ordinal) {
    return ordinal >= kMinOrdinal && ordinal <= kMaxOrdinal;
  }
  /// Returns the first representable date, 0001-01-01.
  static constexpr Date min() { return Date(kMinOrdinal); }
  /// Returns the last representable date, 9999-12-31.
  static constexpr Date max() { return Date(kMaxOrdinal); }

  /// Parses "YYYY-MM-DD" (four-digit year, two-digit month and day); the error is the parser's
  /// description: "input is out of range", "input contains invalid characters", "premature end
  /// of input" or "trailing input".
  static Result<Date> parse(std::string_view text);

  /// Returns the ordinal of this date (0001-01-01 is 1).
  constexpr int32_t ordinal() const { return ordinal_; }
  /// Returns the year, month and day of this date.
  YearMonthDay ymd() const;
  int32_t year() const { return ymd().year; }
  int32_t month() const { return ymd().month; }
  int32_t day() const { return ymd().day; }
  /// Returns the weekday number, 0 = Monday through 6 = Sunday.
  constexpr int32_t weekday() const { return (ordinal_ + 6) % 7; }
  /// Returns true when this date is the last day of its month.
  bool is_end_of_month() const;

  /// Returns the date `days` calendar days later (earlier when negative); leaving the range is
  /// the internal error "date overflow".
  Date add_days(int64_t days) const {
    // The bound test comes first so that the sum cannot overflow.
    if (days > int64_t{kMaxOrdinal} - ordinal_ || days < int64_t{kMinOrdinal} - ordinal_)
      overflow();
    return Date(static_cast<int32_t>(ordinal_ + days));
  }
  /// Returns the following day; past 9999-12-31 the internal error "date overflow".
  Date next() const { return add_days(1); }
  /// Returns the preceding day; before 0001-01-01 the internal error "date overflow".
  Date prev() const { return add_days(-1); }

  /// Writes the date as "YYYY-MM-DD".
  std::string to_string() const;

  friend constexpr auto operator<=>(Date, Date) = default;
  friend constexpr bool operator==(Date, Date) = default;

 private:
  constexpr explicit Date(int32_t ordinal) : ordinal_(ordinal) {}
  // The internal error "date overflow", out of line so that add_days inlines into day loops.
  [[noreturn]] static void overflow();
  int32_t ordinal_;
};

/// Returns the signed number of calendar days from `start` to `end`.
constexpr int64_t days_between(Date start, Date end) {
  return int64_t{end.ordinal()} - int64_t{start.ordinal()};
}

}  // namespace korb
