// SPDX-License-Identifier: MIT
// The Python class BusinessCalendar.

#include "calendar/py/calendar_py.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/case_fold.hpp"
#include "core/date_format.hpp"
#include "pybind/convert.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"
#include "pybind/instance.hpp"
#include "pybind/module_tree.hpp"

namespace korb::calendar::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

int calendar_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {"name"};
    PyObject* v[1];
    bind_tuple_arguments("BusinessCalendar", kNames, 1, args, kwargs, v);
    const std::string name = read_str(v[0], "name");
    BusinessCalendar calendar = value_or_raise(BusinessCalendar::new_named(name));
    // The name matched one of the codes, so its upper-cased form is that code.
    init_instance(self, PyBusinessCalendar{std::move(calendar), upper_for_matching(name)});
  });
}

// A final class is recognised by the handler in its init slot: a pointer comparison.
bool is_calendar_type(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_tp_init) == reinterpret_cast<void*>(&calendar_init);
}

const BusinessCalendar& self_calendar(PyObject* self) {
  return instance_value<PyBusinessCalendar>(self).calendar;
}

PyObject* calendar_repr(PyObject* self) {
  return guarded([&]() -> PyObject* {
    const PyBusinessCalendar& c = instance_value<PyBusinessCalendar>(self);
    const std::string text =
        c.name ? "BusinessCalendar('" + *c.name + "')" : std::string("BusinessCalendar(custom)");
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  });
}

PyObject* new_custom(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"holidays", "weekmask"};
    PyObject* v[2];
    bind_arguments("new_custom", kNames, 2, args, nargs, kwnames, v);
    const std::vector<std::string> texts = read_str_list(v[0], "holidays");
    const std::vector<int64_t> weekdays = read_int_list(v[1], "weekmask", 0, 255);
    std::vector<Date> holidays;
    holidays.reserve(texts.size());
    for (const std::string& text : texts) {
      Result<Date> date = parse_date(text, "%Y-%m-%d");
      if (!date) raise_value_error("Invalid date '" + text + "': " + date.error());
      holidays.push_back(*date);
    }
    std::vector<uint8_t> weekend(weekdays.begin(), weekdays.end());
    return new_instance(
        PyBusinessCalendar{BusinessCalendar::new_custom(holidays, weekend), std::nullopt});
  });
}

// Calls f(calendar, date) for the methods that take one date.
template <bool (BusinessCalendar::*Test)(Date) const>
PyObject* date_test(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    const char* func) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"date"};
    PyObject* v[1];
    bind_arguments(func, kNames, 1, args, nargs, kwnames, v);
    const BusinessCalendar& calendar = self_calendar(self);
    const Date date = read_date(v[0], "date");
    return PyBool_FromLong((calendar.*Test)(date) ? 1 : 0);
  });
}

PyObject* is_holiday(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return date_test<&BusinessCalendar::is_holiday>(self, args, nargs, kwnames, "is_holiday");
}

PyObject* is_business_day(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  return date_test<&BusinessCalendar::is_business_day>(self, args, nargs, kwnames,
                                                       "is_business_day");
}

PyObject* bus_day_count(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"start", "end"};
    PyObject* v[2];
    bind_arguments("bus_day_count", kNames, 2, args, nargs, kwnames, v);
    const BusinessCalendar& calendar = self_calendar(self);
    const Date start = read_date(v[0], "start");
    const Date end = read_date(v[1], "end");
    return PyLong_FromLong(calendar.bus_day_count(start, end));
  });
}

PyObject* union_cal(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    static constexpr const char* kNames[] = {"other"};
    PyObject* v[1];
    bind_arguments("union_cal", kNames, 1, args, nargs, kwnames, v);
    const BusinessCalendar& calendar = self_calendar(self);
    const BusinessCalendar& other = read_calendar(v[0], "other");
    return new_instance(PyBusinessCalendar{calendar.union_with(other), std::nullopt});
  });
}

template <auto Fn>
PyMethodDef method(const char* name, int flags, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Fn)), flags, doc};
}

constexpr int kFastcall = METH_FASTCALL | METH_KEYWORDS;

const PyMethodDef kMethods[] = {
    method<new_custom>("new_custom", kFastcall | METH_STATIC,
                       "new_custom(holidays, weekmask)\n--\n\n"
                       "Create a custom calendar with explicit holidays and weekend mask.\n\n"
                       "Args:\n"
                       "    holidays: List of holiday dates as strings \"YYYY-MM-DD\"\n"
                       "    weekmask: List of weekend day numbers (0=Mon, 5=Sat, 6=Sun)"),
    method<is_holiday>("is_holiday", kFastcall,
                       "is_holiday($self, date)\n--\n\nCheck if a date is a holiday."),
    method<is_business_day>("is_business_day", kFastcall,
                            "is_business_day($self, date)\n--\n\n"
                            "Check if a date is a business day."),
    method<bus_day_count>("bus_day_count", kFastcall,
                          "bus_day_count($self, start, end)\n--\n\n"
                          "Count business days between start (inclusive) and end (exclusive)."),
    method<union_cal>("union_cal", kFastcall,
                      "union_cal($self, other)\n--\n\n"
                      "Create a union calendar (settlement: holidays from either)."),
    {nullptr, nullptr, 0, nullptr},
};

// CPython keeps the method table's pointer and never writes through it.
const PyType_Slot kSlots[] = {
    {Py_tp_init, reinterpret_cast<void*>(&calendar_init)},
    {Py_tp_repr, reinterpret_cast<void*>(&calendar_repr)},
    {Py_tp_methods, const_cast<PyMethodDef*>(kMethods)},
    {0, nullptr},
};

}  // namespace

const BusinessCalendar* as_calendar(nb::handle h) {
  if (!h.is_valid() || !is_calendar_type(h.ptr())) return nullptr;
  return &self_calendar(h.ptr());
}

const BusinessCalendar& read_calendar(nb::handle h, const char* name) {
  if (h.is_valid() && is_calendar_type(h.ptr())) return self_calendar(h.ptr());
  raise_argument_error(name, "expected BusinessCalendar, not " +
                                 (h.is_valid() ? py_type_name(h) : std::string("nothing")));
}

std::optional<BusinessCalendar> read_optional_calendar(nb::handle h, const char* name) {
  if (!h.is_valid() || h.is_none()) return std::nullopt;
  return read_calendar(h, name);
}

void add_business_calendar_class(nb::handle module) {
  auto cls = nb::class_<PyBusinessCalendar>(module, "BusinessCalendar", nb::is_final(),
                                            nb::type_slots(kSlots),
                                            "BusinessCalendar(name)\n--\n\n"
                                            "Python-visible wrapper for BusinessCalendar.");
  add_class(module, cls);
}

}  // namespace korb::calendar::py
