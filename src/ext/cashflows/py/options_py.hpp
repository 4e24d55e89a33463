// SPDX-License-Identifier: MIT
#pragma once

// The option parsers of the submodule `cashflows`: its own accepted forms and messages.

#include <string_view>

#include "calendar/day_count.hpp"
#include "cashflows/amortization.hpp"
#include "cashflows/fixing_method.hpp"
#include "core/result.hpp"

namespace korb::cashflows::py {

/// Parses a day count after lower-casing and dropping spaces, "-" and "_" ("/" is kept).
Result<calendar::DayCountConvention> parse_day_count(std::string_view text);
/// Parses a fixing method after lower-casing and turning spaces and "-" into "_": a method name
/// (with a count of 2 business days where the method takes one) or a name followed by "_" N.
Result<FixingMethod> parse_fixing_method(std::string_view text);
/// Parses a spread method after lower-casing and turning spaces and "-" into "_".
Result<SpreadMethod> parse_spread_method(std::string_view text);
/// Parses an amortization text after lower-casing: "none", "constant_" AMOUNT or
/// "percentage_" PERCENT.
Result<Amortization> parse_amortization_text(std::string_view text);

}  // namespace korb::cashflows::py
