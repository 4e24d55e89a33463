// SPDX-License-Identifier: MIT
#pragma once

// The compounding styles by which an overnight indexed swap may name its float leg's methods.

#include <cstdint>
#include <optional>

#include "cashflows/fixing_method.hpp"

namespace korb::cashflows {

/// How an overnight leg combines its daily rates and its spread.
enum class CompoundingStyle {
  Standard,         ///< compounded, the spread inside the compounding
  SpreadExclusive,  ///< compounded, the spread added once to the period rate
  SimpleAverage,    ///< averaged, the spread added once to the period rate
};

/// The fixing and spread methods of an overnight leg.
struct OvernightMethods {
  FixingMethod fixing_method;
  SpreadMethod spread_method;
};

/// Returns the methods of a compounding style: a given lockout (in business days) wins over a
/// given lookback, and neither gives the payment-delay method.
OvernightMethods overnight_methods(CompoundingStyle style, std::optional<int32_t> lockout,
                                   std::optional<int32_t> lookback);

}  // namespace korb::cashflows
