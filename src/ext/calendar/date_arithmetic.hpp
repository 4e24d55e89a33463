// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// Returns the date `n` business days after `date` (before it when negative); a non-business
/// start counts its next (or previous) business day as the first step, and n = 0 rolls it
/// forward.
Date add_business_days(Date date, int32_t n, const BusinessCalendar& calendar);

/// Returns the date `n` months after `date` (before it when negative), its day clamped to the
/// new month's last day; leaving the date range is the internal error.
Date add_months(Date date, int64_t n);

/// Returns `date` moved by `days` calendar days, or the error "{name} moves {date} by {days}
/// days, outside the dates 0001-01-01 to 9999-12-31": for a count the caller gives.
Result<Date> checked_add_days(Date date, int64_t days, std::string_view name);
/// As add_months, the range left being the error "{name} moves {date} by {n} months, outside
/// the dates 0001-01-01 to 9999-12-31".
Result<Date> checked_add_months(Date date, int64_t n, std::string_view name);
/// Returns the error "{name} moves {date} by {n} business days, outside the dates 0001-01-01 to
/// 9999-12-31" when add_business_days(date, n, calendar) would leave the date range; n = 0 and
/// a calendar without a business weekday are not tested.
Result<void> check_business_days(Date date, int64_t n, const BusinessCalendar& calendar,
                                 std::string_view name);

/// Returns the number of the last day of `month` (1 to 12) in `year`.
int32_t last_day_of_month(int32_t year, int32_t month);

/// Returns true when `date` is 28 February of a common year or 29 February of a leap year.
bool is_last_day_of_february(Date date);

namespace roll {
/// The n-th day of the month, or its last day when the month is shorter.
struct Day {
  uint32_t day;
  bool operator==(const Day&) const = default;
};
/// The last day of the month.
struct EOM {
  bool operator==(const EOM&) const = default;
};
/// The third Wednesday of the month.
struct IMM {
  bool operator==(const IMM&) const = default;
};
}  // namespace roll

/// The day of the month on which a schedule's dates fall.
using RollDay = std::variant<roll::Day, roll::EOM, roll::IMM>;

/// Returns the date of `roll_day` in `month` (1 to 12) of `year`; `Day` 0 is the internal error.
Date date_in_month(const RollDay& roll_day, int32_t year, int32_t month);

/// Parses a roll day: "eom" or "end_of_month" (after lower-casing), "imm", or a day number 1 to
/// 31 written with an optional "+" and ASCII digits only.
Result<RollDay> parse_roll_day(std::string_view text);

/// Returns the first 20 March, June, September or December on or after `date`.
Date next_imm_cds_date(Date date);
/// Returns the last 20 March, June, September or December on or before `date`.
Date previous_imm_cds_date(Date date);
/// As next_imm_cds_date, or the error "{name} {date} has no CDS date on or after it within the
/// dates 0001-01-01 to 9999-12-31".
Result<Date> checked_next_imm_cds_date(Date date, std::string_view name);
/// As previous_imm_cds_date, or the error "{name} {date} has no CDS date on or before it within
/// the dates 0001-01-01 to 9999-12-31".
Result<Date> checked_previous_imm_cds_date(Date date, std::string_view name);
/// Returns the standard CDS maturity of a trade date and a tenor in months: the 20th of the
/// month m + 3 months after the previous CDS date, that date taken back to March or September
/// first when m > 0.
Date cds_maturity(Date trade_date, int32_t months);
/// As cds_maturity, or the error of checked_previous_imm_cds_date for `trade_name` or of
/// checked_add_months for `tenor_name` when a date leaves the date range.
Result<Date> checked_cds_maturity(Date trade_date, int32_t months, std::string_view trade_name,
                                  std::string_view tenor_name);

}  // namespace korb::calendar
