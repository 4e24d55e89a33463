// SPDX-License-Identifier: MIT
// The Python class BusinessCalendar.

#include "calendar/py/calendar_py.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/instrument_calendar.hpp"
#include "core/date_format.hpp"
#include "core/option_table.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::calendar::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Each Params names a Python callable and its required arguments; the handlers below read
// arguments by exactly these names, so renaming one means changing both places.
constexpr Params kCalendarParams{"BusinessCalendar", {required("name")}};
constexpr Params kNewCustomParams{"new_custom", {required("holidays"), required("weekmask")}};
constexpr Params kIsHolidayParams{"is_holiday", {required("date")}};
constexpr Params kIsBusinessDayParams{"is_business_day", {required("date")}};
constexpr Params kBusDayCountParams{"bus_day_count", {required("start"), required("end")}};
constexpr Params kUnionParams{"union_cal", {required("other")}};

// An unknown name raises through `value_or_raise`, so no instance is built. The kept name feeds
// the repr, e.g. BusinessCalendar("nyc") shows as BusinessCalendar('NYC').
PyBusinessCalendar make_calendar(const Arguments& a) {
  const std::string name = a.as_str("name");
  BusinessCalendar calendar = value_or_raise(BusinessCalendar::new_named(name));
  // The name matched one of the codes, so its upper-cased form is that code.
  return {std::move(calendar), normalise_option(name, Normalise::UpperAscii)};
}

// A final class is recognised by the handler in its init slot: a pointer comparison.
bool is_calendar_type(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_tp_init) ==
         reinterpret_cast<void*>(&slots::init<PyBusinessCalendar, kCalendarParams, make_calendar>);
}

// Assumes `self` holds a PyBusinessCalendar; `as_calendar` checks the type before calling it.
const BusinessCalendar& self_calendar(PyObject* self) {
  return instance_value<PyBusinessCalendar>(self).calendar;
}

// Only calendars built by name carry a name; custom and union calendars store none and show as
// "custom".
std::string calendar_repr(const PyBusinessCalendar& c) {
  return c.name ? "BusinessCalendar('" + *c.name + "')" : std::string("BusinessCalendar(custom)");
}

// Each holiday must match "%Y-%m-%d"; the first that does not raises ValueError quoting the text
// and the parse error. Weekmask entries are read with the bounds 0 and 255, so the uint8_t copy
// below keeps each value.
nb::object new_custom(const Arguments& a) {
  const std::vector<std::string> texts = a.read("holidays", read_str_list);
  const std::vector<int64_t> weekdays =
      a.read("weekmask", [](nb::handle h, const char* n) { return read_int_list(h, n, 0, 255); });
  std::vector<Date> holidays;
  holidays.reserve(texts.size());
  for (const std::string& text : texts) {
    Result<Date> date = parse_date(text, "%Y-%m-%d");
    if (!date) raise_value_error("Invalid date '" + text + "': " + date.error());
    holidays.push_back(*date);
  }
  std::vector<uint8_t> weekend(weekdays.begin(), weekdays.end());
  // `steal` adopts the reference returned by `new_instance` without adding one of its own.
  return nb::steal(new_instance(
      PyBusinessCalendar{BusinessCalendar::new_custom(holidays, weekend), std::nullopt}));
}

// The methods that test one date.
template <bool (BusinessCalendar::*Test)(Date) const>
bool date_test(const PyBusinessCalendar& c, const Arguments& a) {
  // One body serves both `is_holiday` and `is_business_day`, chosen by the member-function pointer
  // given as the template argument.
  return (c.calendar.*Test)(a.as_date("date"));
}

nb::object bus_day_count(const PyBusinessCalendar& c, const Arguments& a) {
  const Date start = a.as_date("start");
  const Date end = a.as_date("end");
  return nb::steal(PyLong_FromLong(c.calendar.bus_day_count(start, end)));
}

// The counting reader skips the weekday check: None gives the Saturday-and-Sunday calendar, a
// string goes through `instrument_calendar`, and an unknown name raises. The union carries no
// name.
nb::object union_cal(const PyBusinessCalendar& c, const Arguments& a) {
  // Taken as every calendar argument is; a calendar without business days is a calendar still.
  const BusinessCalendar other =
      build_calendar(read_counting_calendar_argument(a.object("other"), "other"));
  return nb::steal(new_instance(PyBusinessCalendar{c.calendar.union_with(other), std::nullopt}));
}

}  // namespace

// Gives null for an invalid handle or for any object of another type; the pointer refers into the
// Python object.
const BusinessCalendar* as_calendar(nb::handle h) {
  if (!h.is_valid() || !is_calendar_type(h.ptr())) return nullptr;
  return &self_calendar(h.ptr());
}

namespace {

// None or a missing argument becomes monostate. A str is kept as text, to be checked in
// `build_calendar`, and it is tested before the calendar type. A calendar is copied after
// `check_business_weekday` passes, when `searches` is set. Anything else raises, naming its type.
CalendarArgument read_argument(nb::handle h, const char* name, bool searches) {
  if (!h.is_valid() || h.is_none()) return std::monostate{};
  if (PyUnicode_Check(h.ptr())) return read_str(h, name);
  if (const BusinessCalendar* c = as_calendar(h)) {
    if (searches) value_or_raise(check_business_weekday(*c, name));
    return *c;
  }
  raise_argument_error(name, "expected str, BusinessCalendar or None, not " + py_type_name(h));
}

}  // namespace

// The searching variant runs the weekday check on a passed calendar.
CalendarArgument read_calendar_argument(nb::handle h, const char* name) {
  return read_argument(h, name, true);
}

CalendarArgument read_counting_calendar_argument(nb::handle h, const char* name) {
  return read_argument(h, name, false);
}

// A passed calendar is returned as a copy. A name or monostate goes to `instrument_calendar`:
// monostate becomes no name and so the Saturday-and-Sunday calendar, and an unknown name raises.
BusinessCalendar build_calendar(const CalendarArgument& argument) {
  if (const auto* c = std::get_if<BusinessCalendar>(&argument)) return *c;
  const auto* name = std::get_if<std::string>(&argument);
  return value_or_raise(
      instrument_calendar(name ? std::optional<std::string_view>(*name) : std::nullopt));
}

// Only monostate gives none; an unknown name still raises.
std::optional<BusinessCalendar> build_optional_calendar(const CalendarArgument& argument) {
  if (std::holds_alternative<std::monostate>(argument)) return std::nullopt;
  return build_calendar(argument);
}

BusinessCalendar read_calendar_or_weekends(nb::handle h, const char* name) {
  return build_calendar(read_calendar_argument(h, name));
}

std::optional<BusinessCalendar> read_optional_calendar_argument(nb::handle h, const char* name) {
  return build_optional_calendar(read_calendar_argument(h, name));
}

// The docstring is built from `calendar_names`, so its count and codes follow the registered list.
// `final()` keeps subclasses out, which lets `is_calendar_type` rely on the init slot alone.
void add_business_calendar_class(nb::handle module) {
  const std::vector<std::string_view> codes = calendar_names();
  const std::string doc =
      "Python-visible wrapper for BusinessCalendar.\n\n" +
      fill("A holiday set and weekend days. `name` is one of the " + std::to_string(codes.size()) +
           " codes " + join_names(codes, "") +
           ", in any case; Saturday and Sunday are weekend days (BJS lists its own).");
  ClassBuilder<PyBusinessCalendar>(module, "BusinessCalendar", doc.c_str())
      .final()
      .init<kCalendarParams, make_calendar>()
      .repr<calendar_repr>()
      .static_method<kNewCustomParams, new_custom>(
          "Create a custom calendar with explicit holidays and weekend mask.\n\n"
          "Args:\n"
          "    holidays: List of holiday dates as strings \"YYYY-MM-DD\"\n"
          "    weekmask: List of weekend day numbers (0=Mon, 5=Sat, 6=Sun)")
      .method<kIsHolidayParams, date_test<&BusinessCalendar::is_holiday>>(
          "Check if a date is a holiday.")
      .method<kIsBusinessDayParams, date_test<&BusinessCalendar::is_business_day>>(
          "Check if a date is a business day.")
      .method<kBusDayCountParams, bus_day_count>(
          "Count business days between start (inclusive) and end (exclusive).")
      .method<kUnionParams, union_cal>(
          "Create a union calendar (settlement: holidays from either).\n\n"
          "`other`: a BusinessCalendar, one of the twenty calendar names that BusinessCalendar\n"
          "takes (such as 'NYC'), or None for Saturday and Sunday only; an unknown name raises\n"
          "ValueError.")
      .finish();
}

}  // namespace korb::calendar::py
