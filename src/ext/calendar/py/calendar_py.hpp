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

/// Returns the calendar of a BusinessCalendar argument, borrowed for the call; any other object
/// raises TypeError naming the argument, a calendar in which every weekday is a weekend day
/// ValueError (every date search on it would run to the end of the date range).
const BusinessCalendar& read_calendar(nanobind::handle h, const char* name);

/// Returns the calendar of a BusinessCalendar argument as `read_calendar` does, a calendar
/// without business days included (for uses that search no business day).
const BusinessCalendar& read_any_calendar(nanobind::handle h, const char* name);

/// Returns a copy of the calendar of a BusinessCalendar argument, or nothing for None; any
/// other object raises TypeError naming the argument.
std::optional<BusinessCalendar> read_optional_calendar(nanobind::handle h, const char* name);

/// A `calendar` argument of a class that builds on an instrument calendar, converted for its
/// type: none, a calendar name, or the calendar of a BusinessCalendar object.
using CalendarArgument = std::variant<std::monostate, std::string, BusinessCalendar>;
/// Reads a `calendar` argument: None, a str or a BusinessCalendar; anything else raises
/// TypeError naming the argument, a calendar without business days ValueError.
CalendarArgument read_calendar_argument(nanobind::handle h, const char* name);

/// Reads the `calendar` argument of a curve: nothing for None, else the calendar of a name or a
/// BusinessCalendar, read as `read_calendar_argument` reads it (an unknown name raises
/// ValueError listing the names).
std::optional<BusinessCalendar> read_optional_calendar_argument(nanobind::handle h,
                                                                const char* name);

/// Returns the calendar a `calendar` argument names (`instrument_calendar`): the default
/// instrument calendar (weekends only) for none, the named calendar, or the object's calendar;
/// an unknown name raises ValueError listing the names.
BusinessCalendar build_calendar(const CalendarArgument& argument);

/// Adds the class BusinessCalendar to the submodule `calendar`.
void add_business_calendar_class(nanobind::handle module);

}  // namespace korb::calendar::py
