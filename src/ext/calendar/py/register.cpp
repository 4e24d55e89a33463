// SPDX-License-Identifier: MIT
// The submodule `calendar`: business calendars, schedules and date functions.

#include "calendar/py/register.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include "calendar/date_arithmetic.hpp"
#include "calendar/day_count.hpp"
#include "calendar/py/calendar_py.hpp"
#include "calendar/py/options_py.hpp"
#include "calendar/py/schedule_py.hpp"
#include "calendar/tenor.hpp"
#include "core/date_format.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"

namespace korb::calendar::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Borrows the calendar of an optional argument for the call; null for None or absent.
const BusinessCalendar* borrow_optional_calendar(PyObject* h, const char* name) {
  if (h == nullptr || h == Py_None) return nullptr;
  return &read_calendar(h, name);
}

PyObject* py_dcf(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"convention", "start", "end", "calendar",
                                             "termination"};
    PyObject* v[5];
    bind_arguments("dcf", kNames, 3, args, nargs, kwnames, v);
    const std::string convention_text = read_str(v[0], "convention");
    const Date start = read_date(v[1], "start");
    const Date end = read_date(v[2], "end");
    DcfOptions options;
    options.calendar = borrow_optional_calendar(v[3], "calendar");
    if (v[4] != nullptr && v[4] != Py_None) options.termination = read_date(v[4], "termination");
    const DayCountConvention convention = value_or_raise(parse_day_count_option(convention_text));
    return PyFloat_FromDouble(value_or_raise(dcf(convention, start, end, options)));
  });
}

PyObject* py_add_tenor(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"date", "tenor", "calendar"};
    PyObject* v[3];
    bind_arguments("add_tenor", kNames, 2, args, nargs, kwnames, v);
    const Date date = read_date(v[0], "date");
    const std::string tenor_text = read_str(v[1], "tenor");
    const BusinessCalendar* calendar = borrow_optional_calendar(v[2], "calendar");
    const Tenor tenor = value_or_raise(Tenor::parse(tenor_text));
    return date_to_py(value_or_raise(tenor.add_to(date, calendar))).release().ptr();
  });
}

PyObject* py_add_business_days(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"date", "days", "calendar"};
    PyObject* v[3];
    bind_arguments("add_business_days", kNames, 3, args, nargs, kwnames, v);
    const Date date = read_date(v[0], "date");
    const auto days = static_cast<int32_t>(read_int(v[1], "days",
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
    const BusinessCalendar& calendar = read_calendar(v[2], "calendar");
    return date_to_py(add_business_days(date, days, calendar)).release().ptr();
  });
}

PyObject* py_parse_date(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"date_string", "format"};
    PyObject* v[2];
    bind_arguments("parse_date", kNames, 1, args, nargs, kwnames, v);
    const std::string text = read_str(v[0], "date_string");
    const std::string pattern =
        v[1] == nullptr ? std::string("%Y-%m-%d") : read_str(v[1], "format");
    Result<Date> date = parse_date(text, pattern);
    if (!date) {
      raise_value_error("Cannot parse '" + text + "' with format '" + pattern + "': " +
                        date.error());
    }
    return date_to_py(*date).release().ptr();
  });
}

template <Date (*Fn)(Date)>
PyObject* imm_cds_date(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                       const char* func) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"date"};
    PyObject* v[1];
    bind_arguments(func, kNames, 1, args, nargs, kwnames, v);
    return date_to_py(Fn(read_date(v[0], "date"))).release().ptr();
  });
}

PyObject* py_previous_imm_cds_date(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
  return imm_cds_date<previous_imm_cds_date>(args, nargs, kwnames, "previous_imm_cds_date");
}

PyObject* py_next_imm_cds_date(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  return imm_cds_date<next_imm_cds_date>(args, nargs, kwnames, "next_imm_cds_date");
}

template <auto Fn>
PyMethodDef function(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Fn)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}

// Registration order of the submodule's functions, after its two classes.
const PyMethodDef kFunctions[] = {
    function<py_dcf>(
        "dcf",
        "dcf(convention, start, end, calendar=None, termination=None)\n--\n\n"
        "Compute day count fraction between two dates.\n\n"
        "Args:\n"
        "    convention: Day count convention, e.g. \"act360\", \"act365f\", \"actactisda\", "
        "\"30/360\", \"30e/360\", \"30e/360isda\", \"bus252\", \"one\"\n"
        "    start: Start date\n"
        "    end: End date\n"
        "    calendar: BusinessCalendar, required for bus252\n"
        "    termination: Termination date, used by 30e/360isda when end is the last day of "
        "February\n\n"
        "Returns:\n"
        "    Year fraction as float"),
    function<py_add_tenor>(
        "add_tenor",
        "add_tenor(date, tenor, calendar=None)\n--\n\n"
        "Add a tenor to a date.\n\n"
        "Args:\n"
        "    date: Start date\n"
        "    tenor: Tenor string such as \"6M\", \"2Y\", \"3W\", \"10D\" or \"3B\" (business "
        "days)\n"
        "    calendar: BusinessCalendar, required for business-day tenors\n\n"
        "Returns:\n"
        "    The unadjusted date"),
    function<py_add_business_days>(
        "add_business_days",
        "add_business_days(date, days, calendar)\n--\n\n"
        "Add business days to a date.\n\n"
        "Args:\n"
        "    date: Start date\n"
        "    days: Number of business days (negative to go back)\n"
        "    calendar: BusinessCalendar deciding the business days\n\n"
        "Returns:\n"
        "    The resulting business day"),
    function<py_parse_date>(
        "parse_date",
        "parse_date(date_string, format=\"%Y-%m-%d\")\n--\n\n"
        "Parse a date string into a datetime.date object.\n\n"
        "Args:\n"
        "    date_string: The text to parse\n"
        "    format: strftime-style format, default \"%Y-%m-%d\"\n\n"
        "Returns:\n"
        "    datetime.date\n\n"
        "Raises:\n"
        "    ValueError: If the text does not match the format or names no valid date"),
    function<py_previous_imm_cds_date>(
        "previous_imm_cds_date",
        "previous_imm_cds_date(date)\n--\n\n"
        "Return the most recent 20th of Mar/Jun/Sep/Dec on or before the given date.\n\n"
        "These dates serve CDS schedules and effective dates per the ISDA CDS2015 "
        "convention.\n\n"
        "Args:\n"
        "    date: Reference date\n\n"
        "Returns:\n"
        "    datetime.date\n\n"
        "Raises:\n"
        "    TypeError: If date is not a datetime.date"),
    function<py_next_imm_cds_date>(
        "next_imm_cds_date",
        "next_imm_cds_date(date)\n--\n\n"
        "Return the next 20th of Mar/Jun/Sep/Dec on or after the given date.\n\n"
        "These dates serve CDS schedules and effective dates per the ISDA CDS2015 "
        "convention.\n\n"
        "Args:\n"
        "    date: Reference date\n\n"
        "Returns:\n"
        "    datetime.date\n\n"
        "Raises:\n"
        "    TypeError: If date is not a datetime.date"),
};

}  // namespace

void register_module(nb::handle module) {
  add_business_calendar_class(module);
  add_schedule_class(module);
  for (const PyMethodDef& def : kFunctions) add_function(module, def);
}

}  // namespace korb::calendar::py
