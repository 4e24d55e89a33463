// SPDX-License-Identifier: MIT
#include "calendar/adjuster.hpp"

#include <array>
#include <string>

#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// The canonical name of each adjuster comes first.
const OptionTable<Adjuster> kNames{
    Normalise::Lower,
    {{"actual", Adjuster::Actual},
    {"following", Adjuster::Following},
    {"modified_following", Adjuster::ModifiedFollowing},
    {"preceding", Adjuster::Preceding},
    {"modified_preceding", Adjuster::ModifiedPreceding},
    {"none", Adjuster::Actual},
    {"fol", Adjuster::Following},
    {"mf", Adjuster::ModifiedFollowing},
    {"modfollowing", Adjuster::ModifiedFollowing},
    {"mod_following", Adjuster::ModifiedFollowing},
    {"pre", Adjuster::Preceding},
    {"mp", Adjuster::ModifiedPreceding},
    {"modpreceding", Adjuster::ModifiedPreceding},
    {"mod_preceding", Adjuster::ModifiedPreceding}},
    "Unknown adjuster: '",
    "'. Use: 'actual', 'following', 'modified_following', 'preceding', "
    "'modified_preceding'"};

}  // namespace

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
    case Adjuster::ModifiedFollowing: {
      const Date d = roll_forward(date, calendar);
      return d.month() == date.month() ? d : roll_back(date, calendar);
    }
    case Adjuster::ModifiedPreceding: {
      const Date d = roll_back(date, calendar);
      return d.month() == date.month() ? d : roll_forward(date, calendar);
    }
  }
  return date;
}

Result<Adjuster> parse_adjuster(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(Adjuster adjuster) {
  return option_name(kNames, adjuster);
}

}  // namespace korb::calendar
