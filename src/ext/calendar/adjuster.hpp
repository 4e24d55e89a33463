// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "calendar/business_calendar.hpp"
#include "core/date.hpp"
#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// A business-day adjustment rule.
enum class Adjuster { Actual, Following, ModifiedFollowing, Preceding, ModifiedPreceding };

/// Returns `date` moved to a business day of `calendar` by `adjuster`; the modified rules
/// compare month numbers only.
Date adjust(Adjuster adjuster, Date date, const BusinessCalendar& calendar);

/// Returns the first business day on or after `date`.
Date roll_forward(Date date, const BusinessCalendar& calendar);
/// Returns the last business day on or before `date`.
Date roll_back(Date date, const BusinessCalendar& calendar);

/// The aliases an adjuster text may use: the calendar's, or the instruments' (which add "f" and
/// "p").
enum class AdjusterAliases { Calendar, Instruments };

/// Parses an adjuster name after lower-casing ("none", "actual", "fol", "following", "mf",
/// "modfollowing", "mod_following", "modified_following", "pre", "preceding", "mp",
/// "modpreceding", "mod_preceding", "modified_preceding"); a miss is "Unknown adjuster: '{text}'.
/// Use: " and the five canonical names.
Result<Adjuster> parse_adjuster(std::string_view text,
                                AdjusterAliases aliases = AdjusterAliases::Calendar);
/// Returns the adjuster's canonical name ("actual", "following", "modified_following", ...).
std::string_view to_string(Adjuster adjuster);
/// Returns the JSON tags of the Adjuster values, in document order.
std::span<const JsonTag<Adjuster>> json_tags(EnumTags<Adjuster>);

}  // namespace korb::calendar
