// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::calendar {

/// A payment frequency of a schedule.
enum class Frequency { Daily, Monthly, Quarterly, SemiAnnual, Annual, ZeroCoupon };

/// Returns the months of one regular period (1, 3, 6, 12); none for Daily and ZeroCoupon.
std::optional<int32_t> months_per_period(Frequency frequency);

/// The aliases a frequency text may use, each set with its own message:
/// - Calendar: upper-cased, "D", "DAILY", "M", "MONTHLY", "Q", "QUARTERLY", "S", "SEMIANNUAL",
///   "SEMI_ANNUAL", "SEMI-ANNUAL", "A", "ANNUAL", "ANNUALLY", "Z", "ZEROCOUPON", "ZERO_COUPON",
///   "ZERO-COUPON";
/// - Instruments: lower-cased, "d", "daily", "m", "1m", "monthly", "q", "3m", "quarterly", "s",
///   "6m", "semiannual", "semi_annual", "a", "1y", "12m", "annual", "z", "zero", "zerocoupon",
///   "zero_coupon".
enum class FrequencyAliases { Calendar, Instruments };

/// Parses a frequency text.
Result<Frequency> parse_frequency(std::string_view text,
                                  FrequencyAliases aliases = FrequencyAliases::Calendar);
/// Returns the frequency's one-letter code ("D", "M", "Q", "S", "A", "Z").
std::string_view to_string(Frequency frequency);
/// Returns the one-letter codes of the calendar aliases, in the order a miss lists them.
std::vector<std::string_view> frequency_names();
/// Returns the JSON tags of the Frequency values, in document order.
std::span<const JsonTag<Frequency>> json_tags(EnumTags<Frequency>);

}  // namespace korb::calendar
