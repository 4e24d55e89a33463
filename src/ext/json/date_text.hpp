// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace korb::json {

/// A year, month and day that name an existing day of the proleptic Gregorian calendar.
struct CivilDate {
  int32_t year = 1;
  uint8_t month = 1;
  uint8_t day = 1;

  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

/// Returns true when `year`, `month` and `day` name an existing proleptic Gregorian day.
bool is_valid_civil_date(int64_t year, int64_t month, int64_t day);

/// Parses a date text: a year of one to four digits (or a sign and any number of digits), "-",
/// a month of one or two digits, "-", a day of one or two digits, with Unicode white space
/// allowed around each number; the error is one of the date messages ("trailing input", ...).
Result<CivilDate> parse_date_text(std::string_view text);

/// Appends the date text "YYYY-MM-DD"; a year outside 0 to 9999 gets a sign and at least four
/// digits ("+10000-01-01", "-0001-12-31").
void append_date_text(std::string& out, CivilDate date);

}  // namespace korb::json
