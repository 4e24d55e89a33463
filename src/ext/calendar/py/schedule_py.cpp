// SPDX-License-Identifier: MIT
// The Python class Schedule.

#include "calendar/py/schedule_py.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/frequency.hpp"
#include "calendar/py/calendar_py.hpp"
#include "calendar/py/options_py.hpp"
#include "calendar/schedule.hpp"
#include "pybind/classes.hpp"
#include "pybind/dates.hpp"
#include "pybind/doc_text.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::calendar::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// The parameter order and defaults of Schedule(...): adjuster defaults to "modified_following",
// stub_inference to "short_front", and every with_none parameter accepts None.
constexpr Params kScheduleParams{
    "Schedule",
    {required("effective"), required("termination"), required("frequency"), with_none("calendar"),
     with_str("adjuster", "modified_following"), with_none("roll_day"), with_none("front_stub"),
     with_none("back_stub"), with_str("stub_inference", "short_front"), with_none("rule")}};
// Both stub methods take no arguments.
constexpr Params kHasFrontStubParams{"has_front_stub"};
constexpr Params kHasBackStubParams{"has_back_stub"};

// Every argument is read first, then options are parsed in a fixed order (frequency, adjuster,
// roll day, stub inference, calendar, rule), so when several are bad the first in that order
// raises.
PySchedule make_schedule(const Arguments& a) {
  const Date effective = a.as_date("effective");
  const Date termination = a.as_date("termination");
  const std::string frequency_text = a.as_str("frequency");
  // This uses read_calendar_argument rather than the counting reader, because schedule dates are
  // adjusted by searching for business days.
  const CalendarArgument calendar = read_calendar_argument(a.object("calendar"), "calendar");
  const std::string adjuster_text = a.as_str("adjuster");
  const std::optional<std::string> roll_day_text = a.optional_str("roll_day");
  const std::optional<Date> front_stub = a.optional_date("front_stub");
  const std::optional<Date> back_stub = a.optional_date("back_stub");
  const std::string stub_text = a.as_str("stub_inference");
  const std::optional<std::string> rule_text = a.optional_str("rule");

  const Frequency frequency = value_or_raise(parse_frequency_option(frequency_text));
  const Adjuster adjuster = value_or_raise(parse_adjuster_option(adjuster_text));
  std::optional<RollDay> roll_day;
  // A None roll_day stays empty, and try_new then rolls on the termination date's day, or on month
  // ends when the termination is one.
  if (roll_day_text) roll_day = value_or_raise(parse_roll_day_option(*roll_day_text));
  const StubInference stub_inference = value_or_raise(parse_stub_inference_option(stub_text));
  // Not const, so that it can be moved into the schedule, which keeps the calendar for itself.
  BusinessCalendar chosen = build_calendar(calendar);
  const ScheduleRule rule = value_or_raise(parse_rule_option(rule_text));

  // Under rule "cds", try_new_with_rule passes only the dates, calendar and adjuster on to
  // try_new_cds, so the frequency, roll day, stubs and inference are parsed but do not shape the
  // dates.
  Schedule schedule = value_or_raise(
      Schedule::try_new_with_rule(effective, termination, frequency, std::move(chosen), adjuster,
                                  roll_day, front_stub, back_stub, stub_inference, rule));
  return {std::move(schedule)};
}

// An object is a Schedule when its type's tp_init slot is exactly this file's init instantiation;
// as the class is final, no subclass shares that slot.
bool is_schedule(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_tp_init) ==
         reinterpret_cast<void*>(&slots::init<PySchedule, kScheduleParams, make_schedule>);
}

const Schedule& self_schedule(PyObject* self) { return instance_value<PySchedule>(self).schedule; }

// The list is built afresh on each access, and release hands its owned reference to the caller, as
// a getter must return a new reference.
PyObject* date_list(const std::vector<Date>& dates) {
  nb::list out;
  for (const Date d : dates) out.append(date_to_py(d));
  return out.release().ptr();
}

PyObject* unadjusted_dates(const PySchedule& s) { return date_list(s.schedule.unadjusted_dates()); }
PyObject* adjusted_dates(const PySchedule& s) { return date_list(s.schedule.adjusted_dates()); }
PyObject* n_periods(const PySchedule& s) { return PyLong_FromSize_t(s.schedule.n_periods()); }
bool has_front_stub(const PySchedule& s, const Arguments&) { return s.schedule.has_front_stub(); }
bool has_back_stub(const PySchedule& s, const Arguments&) { return s.schedule.has_back_stub(); }

// As a C sequence-length slot, this function must not let a C++ exception escape: any error
// becomes a pending Python exception, and -1 is returned, CPython's error value for lengths.
Py_ssize_t schedule_len(PyObject* self) {
  try {
    return static_cast<Py_ssize_t>(self_schedule(self).n_periods());
  } catch (...) {
    set_pending_from_current_exception();
    return -1;
  }
}

// Up to four adjusted dates are shown in full; more than four show only the first and last around
// "...", e.g. "Schedule([first, ..., last], periods=n)".
std::string schedule_repr(const PySchedule& w) {
  const Schedule& s = w.schedule;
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
  return text;
}

}  // namespace

const Schedule* as_schedule(nb::handle h) {
  // Validity is checked first, so a null handle yields nullptr without its type being read.
  if (!h.is_valid() || !is_schedule(h.ptr())) return nullptr;
  return &self_schedule(h.ptr());
}

void add_schedule_class(nb::handle module) {
  // The docstring is assembled at registration: the frequency names and both rule names come from
  // the library's own tables and to_string.
  const std::string doc =
      "Python-visible wrapper for Schedule.\n\n" +
      fill("Period dates from `effective` to `termination` at `frequency` (" +
           quoted_names(frequency_names()) +
           "), adjusted on `calendar` by `adjuster`; stubs as given or inferred by "
           "`stub_inference`; `rule` \"" +
           std::string(to_string(ScheduleRule::Standard)) + "\" (None) or \"" +
           std::string(to_string(ScheduleRule::Cds)) + "\".") +
      "\n" + kCalendarArgumentDoc + "\n\n" +
      fill(
          "Without `roll_day` the dates roll on `termination`'s day (on month ends when "
          "`termination` is one), whatever the stub: quarterly from 2025-05-12 to 2026-07-20 "
          "with stub_inference \"short_back\" the dates fall on the 20th, a first period of 100 "
          "days. The instruments take no roll day, so theirs roll so.") +
      "\n\n" +
      fill(
          "has_front_stub() and has_back_stub() tell the stub the dates were generated with, "
          "not whether a period is irregular: quarterly from 2025-01-10 to 2025-07-15 the steps "
          "from the effective date land on the termination date (on the 15th), so there is no "
          "stub and the first period has 95 days.") +
      "\n\n" +
      fill(
          "Of neighbouring dates that adjust to one business day one is dropped (the effective "
          "and termination dates stay first and last), so that no period lasts no time; the "
          "stub flags stay as generated. Under rule=\"cds\" the termination date is not "
          "adjusted, and a CDS date that adjusts onto or past it is dropped too. A schedule whose "
          "effective and termination dates adjust to one day has no period left: ValueError.");
  // The Py_sq_length slot makes len(schedule) equal to n_periods, through schedule_len.
  ClassBuilder<PySchedule>(module, "Schedule", doc.c_str())
      .final()
      .init<kScheduleParams, make_schedule>()
      .repr<schedule_repr>()
      .slot(Py_sq_length, reinterpret_cast<void*>(&schedule_len))
      .method<kHasFrontStubParams, has_front_stub>("Whether the schedule has a front stub.")
      .method<kHasBackStubParams, has_back_stub>("Whether the schedule has a back stub.")
      .getter<unadjusted_dates>("unadjusted_dates", "Unadjusted period boundary dates.")
      .getter<adjusted_dates>("adjusted_dates", "Adjusted period boundary dates.")
      .getter<n_periods>("n_periods", "Number of periods in the schedule.")
      .finish();
}

}  // namespace korb::calendar::py
