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
/// named calendar reads back as a custom one with the same holidays and weekend.
template <>
struct Codec<calendar::BusinessCalendar> {
  static void write(Writer& w, const calendar::BusinessCalendar& v);
  static Status read(Reader& r, calendar::BusinessCalendar& v);
};

constexpr auto json_unit_enum(Tag<calendar::Adjuster>) {
  using calendar::Adjuster;
  return unit_enum<Adjuster>("Adjuster", {{Adjuster::Actual, "Actual"},
                                          {Adjuster::Following, "Following"},
                                          {Adjuster::ModifiedFollowing, "ModifiedFollowing"},
                                          {Adjuster::Preceding, "Preceding"},
                                          {Adjuster::ModifiedPreceding, "ModifiedPreceding"}});
}

constexpr auto json_unit_enum(Tag<calendar::Frequency>) {
  using calendar::Frequency;
  return unit_enum<Frequency>("Frequency", {{Frequency::Daily, "Daily"},
                                            {Frequency::Monthly, "Monthly"},
                                            {Frequency::Quarterly, "Quarterly"},
                                            {Frequency::SemiAnnual, "SemiAnnual"},
                                            {Frequency::Annual, "Annual"},
                                            {Frequency::ZeroCoupon, "ZeroCoupon"}});
}

constexpr auto json_unit_enum(Tag<calendar::DayCountConvention>) {
  using calendar::DayCountConvention;
  return unit_enum<DayCountConvention>("DayCountConvention",
                                       {{DayCountConvention::Act360, "Act360"},
                                        {DayCountConvention::Act365F, "Act365F"},
                                        {DayCountConvention::Act365_25, "Act365_25"},
                                        {DayCountConvention::Act364, "Act364"},
                                        {DayCountConvention::ActActISDA, "ActActISDA"},
                                        {DayCountConvention::Thirty360, "Thirty360"},
                                        {DayCountConvention::ThirtyE360, "ThirtyE360"},
                                        {DayCountConvention::ThirtyE360ISDA, "ThirtyE360ISDA"},
                                        {DayCountConvention::Bus252, "Bus252"},
                                        {DayCountConvention::One, "One"}});
}

}  // namespace korb::json
