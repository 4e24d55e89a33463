// SPDX-License-Identifier: MIT
#include "core/date.hpp"

#include <cstdio>

#include "core/date_messages.hpp"
#include "core/internal_error.hpp"

namespace korb {
namespace {

// Ordinal of 1970-01-01; the civil-day algorithms below count from that day.
constexpr int64_t kUnixEpochOrdinal = 719163;

// Days from 1970-01-01 to the given civil date (H. Hinnant's days_from_civil).
constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Counts January and February as the last months of the year before, so the leap day ends the
  // shifted year: 2000-02-29 falls in shifted year 1999.
  y -= m <= 2;
  // Splits the year into 400-year cycles; the subtraction rounds the division down for negative
  // years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the shifted year counted from 1 March: (153 * month index + 2) / 5 gives the days
  // before each month, e.g. 0 for March and 31 for April.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The offset makes 1970-01-01 day 0, which the first assertion below checks.
  return era * 146097 + doe - 719468;
}

// These checks pin the epoch and both range ends to the class constants at compile time.
static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(1, 1, 1) + kUnixEpochOrdinal == Date::kMinOrdinal);
static_assert(days_from_civil(9999, 12, 31) + kUnixEpochOrdinal == Date::kMaxOrdinal);

constexpr YearMonthDay civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Year of the cycle, 0 to 399, after removing the leap days that the 4, 100 and 400 year rules
  // add.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int32_t>(yoe + era * 400 + (m <= 2)), static_cast<int32_t>(m),
          static_cast<int32_t>(d)};
}

// The tests short-circuit, so days_in_month only sees a month from 1 to 12 and a year that fits
// its int32 arguments.
bool valid_ymd(int64_t year, int64_t month, int64_t day) {
  return year >= Date::kMinYear && year <= Date::kMaxYear && month >= 1 && month <= 12 &&
         day >= 1 && day <= days_in_month(static_cast<int32_t>(year), static_cast<int32_t>(month));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `min_digits` to `max_digits` ASCII digits at `pos`; the result is an error description
// when the digits are missing.
Result<int64_t> read_number(std::string_view text, std::size_t& pos, std::size_t min_digits,
                            std::size_t max_digits) {
  int64_t value = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < max_digits && is_digit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  // With too few digits, the end of the text is a premature end and anything else an invalid
  // character: "2024-01-" gives the former, "2024-01-x1" the latter.
  if (n >= min_digits) return value;
  if (pos == text.size()) return unexpected(date_message::kTooShort);
  return unexpected(date_message::kInvalid);
}

}  // namespace

Result<Date> Date::try_from_ymd(int64_t year, int64_t month, int64_t day) {
  if (!valid_ymd(year, month, day)) return unexpected(date_message::kOutOfRange);
  return Date(static_cast<int32_t>(days_from_civil(year, month, day) + kUnixEpochOrdinal));
}

Date Date::from_ymd(int64_t year, int64_t month, int64_t day) {
  if (!valid_ymd(year, month, day)) {
    internal_error("invalid date: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                   std::to_string(day));
  }
  return Date(static_cast<int32_t>(days_from_civil(year, month, day) + kUnixEpochOrdinal));
}

Date Date::from_ordinal(int64_t ordinal) {
  if (!is_valid_ordinal(ordinal)) internal_error("date overflow");
  return Date(static_cast<int32_t>(ordinal));
}

Result<Date> Date::parse(std::string_view text) {
  std::size_t pos = 0;
  int64_t fields[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos == text.size()) return unexpected(date_message::kTooShort);
      if (text[pos] != '-') return unexpected(date_message::kInvalid);
      ++pos;
    }
    // Nine year digits at most keep the value far from overflow; such a year is out of range.
    auto number = read_number(text, pos, 1, i == 0 ? 9 : 2);
    if (!number) return unexpected(number.error());
    fields[i] = *number;
  }
  // Digits past the limit stay unread, so "2024-01-011" fails here as trailing input.
  if (pos != text.size()) return unexpected(date_message::kTooLong);
  // Whether the day exists is left to try_from_ymd: "2023-02-29" reads cleanly and then fails as
  // out of range.
  return try_from_ymd(fields[0], fields[1], fields[2]);
}

YearMonthDay Date::ymd() const { return civil_from_days(int64_t{ordinal_} - kUnixEpochOrdinal); }

bool Date::is_end_of_month() const {
  const YearMonthDay d = ymd();
  return d.day == days_in_month(d.year, d.month);
}

void Date::overflow() { internal_error("date overflow"); }

std::string Date::to_string() const {
  const YearMonthDay d = ymd();
  char buf[16];
  // Sixteen bytes hold the ten characters and the terminator for any year up to 9999.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace korb
