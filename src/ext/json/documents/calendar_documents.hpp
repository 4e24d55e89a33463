// SPDX-License-Identifier: MIT
// Documents of dates, business calendars and the calendar conventions.
#pragma once

#include <string_view>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "core/date.hpp"
#include "json/codec.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"

namespace korb::json {

/// Returns the date of a date text; a valid date outside 0001-01-01 to 9999-12-31 is the date
/// message "input is out of range".
Result<Date> parse_date(std::string_view text);

/// A date: written as its date text "YYYY-MM-DD", read from a date text in a JSON string.
template <>
struct Codec<Date> {
  static void write(Writer& w, Date v);
  static Status read(Reader& r, Date& v);
};

template <>
struct KeyCodec<Date> {
  static Result<Date> parse(std::string_view text) { return parse_date(text); }
  static void write(Writer& w, Date k);
};

/// A calendar: its holidays in ascending order and its weekend mask; no name is written, so a
/// named calendar reads back as a custom one with the same holidays and weekend. A mask that
/// makes every weekday a weekend day is refused ("calendar has no business days: every weekday
/// is a weekend day"), as every constructor that takes a calendar refuses it.
template <>
struct Codec<calendar::BusinessCalendar> {
  static void write(Writer& w, const calendar::BusinessCalendar& v);
  static Status read(Reader& r, calendar::BusinessCalendar& v);
};

}  // namespace korb::json
