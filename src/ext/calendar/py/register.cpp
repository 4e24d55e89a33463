// SPDX-License-Identifier: MIT
// The submodule `calendar`: business calendars, schedules and date functions.

#include "calendar/py/register.hpp"

#include <cstdint>
#include <string>

#include "calendar/date_arithmetic.hpp"
#include "calendar/day_count.hpp"
#include "calendar/py/calendar_py.hpp"
#include "calendar/py/options_py.hpp"
#include "calendar/py/schedule_py.hpp"
#include "calendar/tenor.hpp"
#include "core/date_format.hpp"
#include "pybind/classes.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/params.hpp"

namespace korb::calendar::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Each table lists a function's Python parameters in order; with_none parameters accept None, and
// with_str ones default to the given text.
constexpr Params kDcfParams{"dcf",
                            {required("convention"), required("start"), required("end"),
                             with_none("calendar"), with_none("termination")}};
constexpr Params kAddTenorParams{"add_tenor",
                                 {required("date"), required("tenor"), with_none("calendar")}};
// Here `calendar` has no default, yet None is accepted: read_calendar_or_weekends turns it into
// the weekends-only calendar.
constexpr Params kAddBusinessDaysParams{"add_business_days",
                                        {required("date"), required("days"), required("calendar")}};
// With the default format a text such as "2025-03-20" parses without passing `format`.
constexpr Params kParseDateParams{"parse_date",
                                  {required("date_string"), with_str("format", "%Y-%m-%d")}};
constexpr Params kPreviousImmParams{"previous_imm_cds_date", {required("date")}};
constexpr Params kNextImmParams{"next_imm_cds_date", {required("date")}};

// The calendars of `dcf` and `add_tenor` are read by read_counting_calendar_argument: a year
// fraction counts business days and searches none, and a tenor checks its calendar before it
// searches one. None is no calendar there.
const BusinessCalendar* pointer_to(const std::optional<BusinessCalendar>& c) {
  // The pointer goes into the optional itself, so it is valid only while that optional lives; both
  // callers keep the optional in a local for the whole call.
  return c ? &*c : nullptr;
}

double py_dcf(const Arguments& a) {
  const std::string convention_text = a.as_str("convention");
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  // The calendar argument is only read and type-checked here, and its name is looked up later by
  // build_optional_calendar; an unknown convention therefore raises before an unknown calendar
  // name does.
  const CalendarArgument calendar_argument =
      read_counting_calendar_argument(a.object("calendar"), "calendar");
  DcfOptions options;
  options.termination = a.optional_date("termination");
  const DayCountConvention convention = value_or_raise(parse_day_count_option(convention_text));
  const std::optional<BusinessCalendar> calendar = build_optional_calendar(calendar_argument);
  options.calendar = pointer_to(calendar);
  Result<double> f = dcf(convention, start, end, options);
  // A failure is reported against one option: the calendar under bus252, termination under every
  // other convention.
  if (f) return *f;
  // The options are the caller's `calendar` and `termination` arguments.
  const char* argument = convention == DayCountConvention::Bus252 ? "calendar" : "termination";
  // For example, a failing bus252 call raises ValueError reading "calendar: <dcf's message>, got
  // None".
  raise_value_error(std::string(argument) + ": " + f.error() + ", got None");
}

Date py_add_tenor(const Arguments& a) {
  const Date date = a.as_date("date");
  const std::string tenor_text = a.as_str("tenor");
  const CalendarArgument calendar_argument =
      read_counting_calendar_argument(a.object("calendar"), "calendar");
  // The tenor is parsed before the calendar is built, so a bad tenor raises before an unknown
  // calendar name.
  const Tenor tenor = value_or_raise(Tenor::parse(tenor_text));
  const std::optional<BusinessCalendar> calendar = build_optional_calendar(calendar_argument);
  // With None as the calendar, add_to receives nullptr; any error it returns becomes a Python
  // exception through value_or_raise.
  return value_or_raise(tenor.add_to(date, pointer_to(calendar)));
}

Date py_add_business_days(const Arguments& a) {
  const Date date = a.as_date("date");
  const auto days = a.as_int<int32_t>("days");
  const BusinessCalendar calendar = a.read("calendar", read_calendar_or_weekends);
  // The count is checked against the calendar before adding, so add_business_days only runs on
  // inputs check_business_days accepts; its error names the argument `days`.
  value_or_raise(check_business_days(date, days, calendar, "days"));
  return add_business_days(date, days, calendar);
}

Date py_parse_date(const Arguments& a) {
  const std::string text = a.as_str("date_string");
  const std::string pattern = a.as_str("format");
  Result<Date> date = parse_date(text, pattern);
  if (!date) {
    // The message quotes both the text and the pattern, followed by the parser's own reason.
    raise_value_error("Cannot parse '" + text + "' with format '" + pattern + "': " + date.error());
  }
  return *date;
}

// One wrapper serves both IMM functions: Fn is the checked search, and "date" is the argument name
// it uses in its error message.
template <Result<Date> (*Fn)(Date, std::string_view)>
Date imm_cds_date(const Arguments& a) {
  return value_or_raise(Fn(a.as_date("date"), "date"));
}

// The shared tail of both IMM docstrings, appended after each function's own first paragraph.
constexpr const char* kImmNote =
    "These dates serve CDS schedules and effective dates per the ISDA CDS2015 convention.\n\n"
    "Args:\n"
    "    date: Reference date\n\n"
    "Returns:\n"
    "    datetime.date\n\n"
    "Raises:\n"
    "    TypeError: If date is not a datetime.date";

}  // namespace

// The two classes are added before the functions, and every docstring is built at registration;
// the dcf convention list, for example, comes from day_count_names().
void register_module(nb::handle module) {
  add_business_calendar_class(module);
  add_schedule_class(module);
  // The functions, in registration order.
  add_function<kDcfParams, py_dcf>(
      module,
      "Compute day count fraction between two dates.\n\n"
      "Args:\n"
      "    convention: Day count convention, one of " +
          quoted_names(day_count_names()) +
          " (or an alias)\n"
          "    start: Start date\n"
          "    end: End date\n"
          "    calendar: A calendar name such as \"NYC\", a BusinessCalendar, or None (no\n"
          "        calendar), required for bus252\n"
          "    termination: Termination date, used by 30e/360isda when end is the last day of "
          "February\n\n"
          "Returns:\n"
          "    Year fraction as float. An end before the start gives a negative fraction, but\n"
          "    0.0 under bus252 (the business days from start to end) and 1.0 under one (1.0\n"
          "    for any dates), where QuantLib gives negative fractions too");
  // The docstring promises an unadjusted date: add_to's result is returned here without any
  // business-day adjustment.
  add_function<kAddTenorParams, py_add_tenor>(
      module,
      "Add a tenor to a date.\n\n"
      "Args:\n"
      "    date: Start date\n"
      "    tenor: Tenor string such as \"6M\", \"2Y\", \"3W\", \"10D\" or \"3B\" (business "
      "days)\n"
      "    calendar: A calendar name such as \"NYC\", a BusinessCalendar, or None (no\n"
      "        calendar), required for business-day tenors\n\n"
      "Returns:\n"
      "    The unadjusted date");
  add_function<kAddBusinessDaysParams, py_add_business_days>(
      module,
      "Add business days to a date.\n\n"
      "Args:\n"
      "    date: Start date\n"
      "    days: Number of business days (negative to go back)\n"
      "    calendar: A calendar name such as \"NYC\", a BusinessCalendar, or None (Saturday\n"
      "        and Sunday only), deciding the business days\n\n"
      "Returns:\n"
      "    The resulting business day");
  add_function<kParseDateParams, py_parse_date>(
      module,
      "Parse a date string into a datetime.date object.\n\n"
      "Args:\n"
      "    date_string: The text to parse\n"
      "    format: strftime-style format, default \"%Y-%m-%d\"\n\n"
      "Returns:\n"
      "    datetime.date\n\n"
      "Raises:\n"
      "    ValueError: If the text does not match the format or names no valid date");
  // Both instantiations of imm_cds_date share one body and differ only in the search passed as Fn:
  // on or before here, on or after below.
  add_function<kPreviousImmParams, imm_cds_date<checked_previous_imm_cds_date>>(
      module, std::string("Return the most recent 20th of Mar/Jun/Sep/Dec on or before the given "
                          "date.\n\n") +
                  kImmNote);
  add_function<kNextImmParams, imm_cds_date<checked_next_imm_cds_date>>(
      module,
      std::string("Return the next 20th of Mar/Jun/Sep/Dec on or after the given date.\n\n") +
          kImmNote);
}

}  // namespace korb::calendar::py
