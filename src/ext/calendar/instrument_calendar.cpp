// SPDX-License-Identifier: MIT
#include "calendar/instrument_calendar.hpp"

#include <string>

#include "core/option_table.hpp"

namespace korb::calendar {

BusinessCalendar default_instrument_calendar() { return BusinessCalendar::weekends_only(); }

Result<BusinessCalendar> instrument_calendar(std::optional<std::string_view> name) {
  if (!name) return default_instrument_calendar();
  Result<BusinessCalendar> named = BusinessCalendar::new_named(*name);
  if (named) return named;
  // The lookup's own error is dropped; the message lists every code from `calendar_names` plus the
  // other argument kinds the Python side accepts.
  return unexpected(unknown_option_message("Unknown calendar name: '", *name, "'", calendar_names(),
                                           ", a BusinessCalendar, or None."));
}

}  // namespace korb::calendar
