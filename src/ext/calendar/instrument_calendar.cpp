// SPDX-License-Identifier: MIT
#include "calendar/instrument_calendar.hpp"

#include <string>

#include "calendar/holiday_tables.hpp"

namespace korb::calendar {

BusinessCalendar default_instrument_calendar() { return BusinessCalendar::weekends_only(); }

Result<BusinessCalendar> instrument_calendar(std::optional<std::string_view> name) {
  if (!name) return default_instrument_calendar();
  Result<BusinessCalendar> named = BusinessCalendar::new_named(*name);
  if (named) return named;
  std::string message = "Unknown calendar name: '" + std::string(*name) + "'. Use: ";
  for (const HolidayTable& table : holiday_tables()) {
    message += '\'';
    message += table.code;
    message += "', ";
  }
  message += "a BusinessCalendar, or None.";
  return unexpected(std::move(message));
}

}  // namespace korb::calendar
