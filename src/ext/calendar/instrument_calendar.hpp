// SPDX-License-Identifier: MIT
#pragma once

// The calendar that an instrument's schedule, payment dates and overnight fixings run on.

#include <optional>
#include <string_view>

#include "calendar/business_calendar.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// Returns the calendar of an instrument that names none: no holidays, and Saturday and Sunday
/// as its weekend.
BusinessCalendar default_instrument_calendar();

/// Returns the calendar an instrument names: one of the twenty codes, matched as
/// `BusinessCalendar::new_named` matches them, or `default_instrument_calendar()` when no name
/// is given. Any other name is the error "Unknown calendar name: '{name as given}'. Use:" and
/// the codes, each quoted, then "a BusinessCalendar, or None.".
Result<BusinessCalendar> instrument_calendar(std::optional<std::string_view> name);

}  // namespace korb::calendar
