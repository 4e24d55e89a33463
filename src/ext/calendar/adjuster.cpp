// SPDX-License-Identifier: MIT
#include "calendar/adjuster.hpp"

#include <array>
#include <string>

namespace korb::calendar {

// Steps one day at a time until a business day is reached; a date that is already one comes back
// unchanged.
Date roll_forward(Date date, const BusinessCalendar& calendar) {
  require_business_weekday(calendar);
  while (!calendar.is_business_day(date)) date = date.next();
  return date;
}

Date roll_back(Date date, const BusinessCalendar& calendar) {
  require_business_weekday(calendar);
  while (!calendar.is_business_day(date)) date = date.prev();
  return date;
}

Date adjust(Adjuster adjuster, Date date, const BusinessCalendar& calendar) {
  switch (adjuster) {
    case Adjuster::Actual:
      return date;
    case Adjuster::Following:
      return roll_forward(date, calendar);
    case Adjuster::Preceding:
      return roll_back(date, calendar);
    // Example: a Saturday that ends its month rolls forward into the next month, so the rule rolls
    // back to the preceding Friday instead. Only month numbers are compared.
    case Adjuster::ModifiedFollowing: {
      const Date d = roll_forward(date, calendar);
      return d.month() == date.month() ? d : roll_back(date, calendar);
    }
    case Adjuster::ModifiedPreceding: {
      const Date d = roll_back(date, calendar);
      return d.month() == date.month() ? d : roll_forward(date, calendar);
    }
  }
  // Reached only for a value outside the five enumerators.
  return date;
}

}  // namespace korb::calendar
