// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "calendar/adjuster.hpp"
#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// The unit of a tenor: Y, M, W, D or B (business days).
enum class TenorUnit { Years, Months, Weeks, Days, BusinessDays };

/// A signed count of tenor units, such as 6M or -2Y.
/// Returns the months of a CDS tenor such as "5Y" or "6m": blanks around it dropped, a signed
/// 32-bit number and the unit M or Y (an ASCII letter of either case); the month count must fit
/// a signed 32-bit integer.
Result<int32_t> cds_tenor_months(std::string_view tenor);

struct Tenor {
  int32_t number;
  TenorUnit unit;

  /// Parses a tenor text: trimmed, upper-cased, a signed 32-bit number and a unit letter.
  static Result<Tenor> parse(std::string_view text);

  /// Returns `date` moved by this tenor without adjustment; business days need `calendar`
  /// (otherwise the error "Business day tenor requires a calendar") with a business weekday (see
  /// check_business_weekday); a date outside the date range is the error naming `tenor` (see
  /// checked_add_days).
  Result<Date> add_to(Date date, const BusinessCalendar* calendar) const;
  /// Returns `date` moved by this tenor as add_to does, then adjusted by `modifier` on
  /// `calendar` when one is given.
  Result<Date> add_adjusted(Date date, const BusinessCalendar* calendar, Adjuster modifier) const;

  bool operator==(const Tenor&) const = default;
};

/// Returns the unit's letter ("Y", "M", "W", "D", "B").
std::string_view to_string(TenorUnit unit);

}  // namespace korb::calendar
