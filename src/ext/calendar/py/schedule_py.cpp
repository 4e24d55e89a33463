// SPDX-License-Identifier: MIT
// The Python class Schedule.

#include "calendar/py/schedule_py.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/py/calendar_py.hpp"
#include "calendar/py/options_py.hpp"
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

std::optional<std::string> read_optional_str(PyObject* h, const char* name) {
  if (h == nullptr || h == Py_None) return std::nullopt;
  return read_str(h, name);
}

std::optional<Date> read_optional_date(PyObject* h, const char* name) {
  if (h == nullptr || h == Py_None) return std::nullopt;
  return read_date(h, name);
}

int schedule_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded_init([&] {
    static constexpr const char* kNames[] = {
        "effective", "termination", "frequency",  "calendar",       "adjuster",
        "roll_day",  "front_stub",  "back_stub",  "stub_inference", "rule"};
    PyObject* v[10];
    bind_tuple_arguments("Schedule", kNames, 3, args, kwargs, v);
    const Date effective = read_date(v[0], "effective");
    const Date termination = read_date(v[1], "termination");
    const std::string frequency_text = read_str(v[2], "frequency");
    std::optional<BusinessCalendar> calendar = read_optional_calendar(v[3], "calendar");
    const std::string adjuster_text =
        v[4] == nullptr ? std::string("modified_following") : read_str(v[4], "adjuster");
    const std::optional<std::string> roll_day_text = read_optional_str(v[5], "roll_day");
    const std::optional<Date> front_stub = read_optional_date(v[6], "front_stub");
    const std::optional<Date> back_stub = read_optional_date(v[7], "back_stub");
    const std::string stub_text =
        v[8] == nullptr ? std::string("short_front") : read_str(v[8], "stub_inference");
    const std::optional<std::string> rule_text = read_optional_str(v[9], "rule");

    const Frequency frequency = value_or_raise(parse_frequency_option(frequency_text));
    const Adjuster adjuster = value_or_raise(parse_adjuster_option(adjuster_text));
    std::optional<RollDay> roll_day;
    if (roll_day_text) roll_day = value_or_raise(parse_roll_day_option(*roll_day_text));
    const StubInference stub_inference = value_or_raise(parse_stub_inference_option(stub_text));
    if (!calendar) calendar = BusinessCalendar::new_custom({}, {5, 6});
    const ScheduleRule rule = value_or_raise(parse_rule_option(rule_text));

    Schedule schedule = value_or_raise(Schedule::try_new_with_rule(
        effective, termination, frequency, std::move(*calendar), adjuster, roll_day, front_stub,
        back_stub, stub_inference, rule));
    init_instance(self, PySchedule{std::move(schedule)});
  });
}

bool is_schedule(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_tp_init) == reinterpret_cast<void*>(&schedule_init);
}

const Schedule& self_schedule(PyObject* self) {
  return instance_value<PySchedule>(self).schedule;
}

PyObject* date_list(const std::vector<Date>& dates) {
  nb::list out;
  for (const Date d : dates) out.append(date_to_py(d));
  return out.release().ptr();
}

PyObject* get_unadjusted_dates(PyObject* self, void*) {
  return guarded([&] { return date_list(self_schedule(self).unadjusted_dates()); });
}

PyObject* get_adjusted_dates(PyObject* self, void*) {
  return guarded([&] { return date_list(self_schedule(self).adjusted_dates()); });
}

PyObject* get_n_periods(PyObject* self, void*) {
  return guarded([&] { return PyLong_FromSize_t(self_schedule(self).n_periods()); });
}

PyObject* has_front_stub(PyObject* self, PyObject*) {
  return guarded([&] { return PyBool_FromLong(self_schedule(self).has_front_stub() ? 1 : 0); });
}

PyObject* has_back_stub(PyObject* self, PyObject*) {
  return guarded([&] { return PyBool_FromLong(self_schedule(self).has_back_stub() ? 1 : 0); });
}

Py_ssize_t schedule_len(PyObject* self) {
  try {
    return static_cast<Py_ssize_t>(self_schedule(self).n_periods());
  } catch (...) {
    set_pending_from_current_exception();
    return -1;
  }
}

PyObject* schedule_repr(PyObject* self) {
  return guarded([&]() -> PyObject* {
    const Schedule& s = self_schedule(self);
    const std::vector<Date>& dates = s.adjusted_dates();
    std::string text = "Schedule([";
    if (dates.size() > 4) {
      text += dates.front().to_string() + ", ..., " + dates.back().to_string();
    } else {
      for (std::size_t i = 0; i < dates.size(); ++i) {
        if (i > 0) text += ", ";
        text += dates[i].to_string();
      }
    }
    text += "], periods=" + std::to_string(s.n_periods()) + ")";
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  });
}

const PyMethodDef kMethods[] = {
    {"has_front_stub", has_front_stub, METH_NOARGS,
     "has_front_stub($self)\n--\n\nWhether the schedule has a front stub."},
    {"has_back_stub", has_back_stub, METH_NOARGS,
     "has_back_stub($self)\n--\n\nWhether the schedule has a back stub."},
    {nullptr, nullptr, 0, nullptr},
};

const PyGetSetDef kGetters[] = {
    {"unadjusted_dates", get_unadjusted_dates, nullptr, "Unadjusted period boundary dates.",
     nullptr},
    {"adjusted_dates", get_adjusted_dates, nullptr, "Adjusted period boundary dates.", nullptr},
    {"n_periods", get_n_periods, nullptr, "Number of periods in the schedule.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// CPython keeps the tables' pointers and never writes through them.
const PyType_Slot kSlots[] = {
    {Py_tp_init, reinterpret_cast<void*>(&schedule_init)},
    {Py_tp_repr, reinterpret_cast<void*>(&schedule_repr)},
    {Py_sq_length, reinterpret_cast<void*>(&schedule_len)},
    {Py_tp_methods, const_cast<PyMethodDef*>(kMethods)},
    {Py_tp_getset, const_cast<PyGetSetDef*>(kGetters)},
    {0, nullptr},
};

}  // namespace

const Schedule* as_schedule(nb::handle h) {
  if (!h.is_valid() || !is_schedule(h.ptr())) return nullptr;
  return &self_schedule(h.ptr());
}

void add_schedule_class(nb::handle module) {
  auto cls = nb::class_<PySchedule>(
      module, "Schedule", nb::is_final(), nb::type_slots(kSlots),
      "Schedule(effective, termination, frequency, calendar=None, "
      "adjuster=\"modified_following\", roll_day=None, front_stub=None, back_stub=None, "
      "stub_inference=\"short_front\", rule=None)\n--\n\n"
      "Python-visible wrapper for Schedule.");
  add_class(module, cls);
}

}  // namespace korb::calendar::py
