// SPDX-License-Identifier: MIT
#pragma once

// The compounding styles by which an overnight indexed swap may name its float leg's methods.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cashflows/fixing_method.hpp"
#include "core/result.hpp"

namespace korb::cashflows {

/// How an overnight leg combines its daily rates and its spread.
enum class CompoundingStyle {
  Standard,         ///< compounded, the spread inside the compounding
  SpreadExclusive,  ///< compounded, the spread added once to the period rate
  SimpleAverage,    ///< averaged, the spread added once to the period rate
};

/// Parses a compounding style after lower-casing, blanks and hyphens turned into "_"
/// ("standard", "spread_exclusive", "simple_average").
Result<CompoundingStyle> parse_compounding_style(std::string_view text);
/// Returns the name of a compounding style.
std::string_view to_string(CompoundingStyle style);
/// Returns the names `parse_compounding_style` accepts, in the order a miss lists them.
std::vector<std::string_view> compounding_style_names();

/// The fixing and spread methods of an overnight leg.
struct OvernightMethods {
  FixingMethod fixing_method;
  SpreadMethod spread_method;
};

/// Returns the methods of a compounding style: a given lockout (in business days) wins over a
/// given lookback, and neither gives the payment-delay method.
OvernightMethods overnight_methods(CompoundingStyle style, std::optional<int32_t> lockout,
                                   std::optional<int32_t> lookback);

/// Returns the methods of an overnight swap's float leg: those of a given compounding style,
/// which wins and leaves `named` unread; else the named fixing method, its failure included,
/// with the spread added once.
Result<OvernightMethods> overnight_swap_methods(std::optional<CompoundingStyle> style,
                                                const Result<FixingMethod>& named,
                                                std::optional<int32_t> lockout,
                                                std::optional<int32_t> lookback);

}  // namespace korb::cashflows
