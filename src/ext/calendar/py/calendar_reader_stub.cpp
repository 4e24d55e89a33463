// SPDX-License-Identifier: MIT
// Temporary: calendar readers until the BusinessCalendar class is bound.
#include "calendar/py/calendar_py.hpp"

#include "pybind/errors.hpp"

namespace korb::calendar::py {

const BusinessCalendar* as_calendar(nanobind::handle) { return nullptr; }

std::optional<BusinessCalendar> read_optional_calendar(nanobind::handle h, const char* name) {
  if (h.is_none()) return std::nullopt;
  korb::py::raise_type_error(std::string("argument '") + name + "': expected BusinessCalendar");
}

}  // namespace korb::calendar::py
