// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include <optional>
#include <string>
#include <variant>

#include "calendar/business_calendar.hpp"

namespace korb::calendar::py {

/// The object behind the Python class BusinessCalendar: a calendar and, for a named calendar,
/// its upper-cased code.
struct PyBusinessCalendar {
  BusinessCalendar calendar;
  std::optional<std::string> name;
};

/// Returns the calendar of a BusinessCalendar object, or nullptr for any other object; an object
/// made by `__new__` alone raises TypeError.
const BusinessCalendar* as_calendar(nanobind::handle h);

/// A `calendar` argument, converted for its type: none, a calendar name, or the calendar of a
/// BusinessCalendar object.
using CalendarArgument = std::variant<std::monostate, std::string, BusinessCalendar>;
/// Reads a `calendar` argument by the one rule of every class and function that takes one:
/// None, a str (a name, looked up by build_calendar) or a BusinessCalendar; anything else raises
/// TypeError naming the argument, a calendar in which every weekday is a weekend day ValueError
/// (every search for a business day on it would run to the end of the date range).
CalendarArgument read_calendar_argument(nanobind::handle h, const char* name);
/// Reads a `calendar` argument as read_calendar_argument does, a calendar without business
/// days included, for uses that count business days and search none.
CalendarArgument read_counting_calendar_argument(nanobind::handle h, const char* name);

/// Returns the calendar a `calendar` argument names (`instrument_calendar`): the default
/// instrument calendar (weekends only) for none, the named calendar, or the object's calendar;
/// an unknown name raises ValueError listing the names.
BusinessCalendar build_calendar(const CalendarArgument& argument);
/// Returns the calendar a `calendar` argument names as build_calendar does, or nothing for none
/// (where None means no calendar: curves, year fractions and tenors).
std::optional<BusinessCalendar> build_optional_calendar(const CalendarArgument& argument);

/// Reads a `calendar` argument (read_calendar_argument) and returns its calendar
/// (build_calendar): None is the weekends-only calendar.
BusinessCalendar read_calendar_or_weekends(nanobind::handle h, const char* name);

/// Reads the `calendar` argument of a curve: nothing for None, else the calendar of a name or a
/// BusinessCalendar, read as `read_calendar_argument` reads it (an unknown name raises
/// ValueError listing the names).
std::optional<BusinessCalendar> read_optional_calendar_argument(nanobind::handle h,
                                                                const char* name);

/// The paragraph on a `calendar` argument whose None is the weekends-only calendar.
inline constexpr const char* kCalendarArgumentDoc =
    "`calendar`: one of the twenty calendar names that calendar.BusinessCalendar takes (such as\n"
    "'NYC'), a BusinessCalendar, or None for Saturday and Sunday only; an unknown name raises\n"
    "ValueError.";

/// Adds the class BusinessCalendar to the submodule `calendar`.
void add_business_calendar_class(nanobind::handle module);

}  // namespace korb::calendar::py
