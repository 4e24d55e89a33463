// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// A day-count convention: how two dates become a year fraction.
enum class DayCountConvention {
  Act360,
  Act365F,
  Act365_25,
  Act364,
  ActActISDA,
  Thirty360,
  ThirtyE360,
  ThirtyE360ISDA,
  Bus252,
  One,
};

/// What a year fraction may need beyond its two dates.
struct DcfOptions {
  /// The calendar whose business days Bus252 counts; borrowed for the call.
  const BusinessCalendar* calendar = nullptr;
  /// The final date of the schedule or instrument; ThirtyE360ISDA needs it when the end date is
  /// the last day of February.
  std::optional<Date> termination;
};

/// Returns the year fraction from `start` to `end` (negative when reversed, 0 for Bus252), or
/// "convention 'bus252' needs a calendar" without a calendar, or "convention '30e/360isda' needs
/// a termination date for a year fraction ending on the last day of February ({end})" without
/// a termination date.
/// Returns the day basis of the actual-day conventions (360, 365, 365.25, 364), or 0 for the
/// others; dcf of such a convention is the signed day count divided by it.
constexpr double actual_days_basis(DayCountConvention convention) {
  switch (convention) {
    case DayCountConvention::Act360:
      return 360.0;
    case DayCountConvention::Act365F:
      return 365.0;
    case DayCountConvention::Act365_25:
      return 365.25;
    case DayCountConvention::Act364:
      return 364.0;
    case DayCountConvention::ActActISDA:
    case DayCountConvention::Thirty360:
    case DayCountConvention::ThirtyE360:
    case DayCountConvention::ThirtyE360ISDA:
    case DayCountConvention::Bus252:
    case DayCountConvention::One:
      return 0.0;
  }
  return 0.0;
}

Result<double> dcf(DayCountConvention convention, Date start, Date end, const DcfOptions& options);

/// Whether `dcf` of `convention` may need more than empty options: a calendar (Bus252) or a
/// termination date (ThirtyE360ISDA).
constexpr bool dcf_may_need_options(DayCountConvention convention) {
  return convention == DayCountConvention::Bus252 ||
         convention == DayCountConvention::ThirtyE360ISDA;
}

/// Whether `dcf` of `convention` may be zero between two different dates: the 30/360 family
/// counts no time from the 30th to the 31st of a month.
constexpr bool dcf_may_be_zero(DayCountConvention convention) {
  return convention == DayCountConvention::Thirty360 ||
         convention == DayCountConvention::ThirtyE360 ||
         convention == DayCountConvention::ThirtyE360ISDA;
}

/// Succeeds unless a rate over the year fraction of `convention` from `start` to `end` would
/// divide by zero, which leaves the rate infinite or NaN: over no days ("convention 'act360'
/// counts no time from {start} to {end}, so {who} gives no finite rate over it"; `One` counts a
/// year and passes), or over a night from the 30th to the 31st, either way round, under the
/// 30/360 family ("convention '30/360' counts no time in the night from {start} to {end}, so
/// ..."). The year fraction is taken only for such a night, after `check_dcf_without_options`
/// has passed `end`.
Result<void> check_rate_fraction(DayCountConvention convention, Date start, Date end,
                                 std::string_view who);

/// Succeeds exactly when `dcf` of `convention` from any start to `end` succeeds with empty
/// options; else the error names the convention and what it lacks, saying that `who` takes its
/// year fractions without it: "convention 'bus252' needs a calendar, which {who} does not pass
/// to its year fractions", or "convention '30e/360isda' needs a termination date for a year
/// fraction ending on the last day of February ({end}), which {who} does not pass".
Result<void> check_dcf_without_options(DayCountConvention convention, Date end,
                                       std::string_view who);

/// Returns the day numerator of the convention: calendar days, 30/360 days, business days
/// (Bus252) or 0 (One). A missing termination counts as different from `end`.
int64_t day_count(DayCountConvention convention, Date start, Date end,
                  const BusinessCalendar& calendar, std::optional<Date> termination);

/// The aliases a day-count text may use: every alias, or the set of instrument, cashflow and
/// curve arguments (without "actualactualactual", "thirtye360isda" and "business252").
enum class DayCountAliases { All, Arguments };

/// Parses a convention after lower-casing and removing blanks, "_" and "-" ("act360",
/// "act365f", "act365.25", "act364", "actactisda", "30/360", "30e/360", "30e/360isda",
/// "bus252", "one" and their aliases); a miss is "Unknown day count convention: '{text}'. Use: "
/// and those ten canonical names.
Result<DayCountConvention> parse_day_count(std::string_view text,
                                           DayCountAliases aliases = DayCountAliases::All);

/// Returns the convention's canonical name ("act360", "act365f", ...).
std::string_view to_string(DayCountConvention convention);
/// Returns the ten canonical names, in the order a miss of `parse_day_count` lists them.
std::vector<std::string_view> day_count_names();
/// Returns the JSON tags of the DayCountConvention values, in document order.
std::span<const JsonTag<DayCountConvention>> json_tags(EnumTags<DayCountConvention>);

}  // namespace korb::calendar
