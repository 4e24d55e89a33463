// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "calendar/schedule.hpp"

namespace korb::calendar::py {

/// The object behind the Python class Schedule; it owns its schedule and the schedule's copy of
/// the calendar it was given.
struct PySchedule {
  Schedule schedule;
};

/// Returns the schedule of a Schedule object, or nullptr for any other object; an object made by
/// `__new__` alone raises TypeError.
const Schedule* as_schedule(nanobind::handle h);

/// Adds the class Schedule to the submodule `calendar`.
void add_schedule_class(nanobind::handle module);

}  // namespace korb::calendar::py
