// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "core/result.hpp"

namespace korb::calendar {

/// A payment frequency of a schedule.
enum class Frequency { Daily, Monthly, Quarterly, SemiAnnual, Annual, ZeroCoupon };

/// Returns the months of one regular period (1, 3, 6, 12); none for Daily and ZeroCoupon.
std::optional<int32_t> months_per_period(Frequency frequency);

/// Parses a frequency after upper-casing ("D", "DAILY", "M", "MONTHLY", "Q", "QUARTERLY", "S",
/// "SEMIANNUAL", "SEMI_ANNUAL", "SEMI-ANNUAL", "A", "ANNUAL", "ANNUALLY", "Z", "ZEROCOUPON",
/// "ZERO_COUPON", "ZERO-COUPON").
Result<Frequency> parse_frequency(std::string_view text);
/// Returns the frequency's one-letter code ("D", "M", "Q", "S", "A", "Z").
std::string_view to_string(Frequency frequency);

}  // namespace korb::calendar
