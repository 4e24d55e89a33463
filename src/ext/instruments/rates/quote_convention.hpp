// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::instruments::rates {

/// How an interest-rate future is quoted: a price (100 minus the rate in percent) or a rate.
enum class QuoteConvention { Price, Rate };

/// Parses a quote convention after lower-casing ("price", "rate").
Result<QuoteConvention> parse_quote_convention(std::string_view text);
/// Returns the name of a quote convention ("price", "rate").
std::string_view to_string(QuoteConvention convention);
/// Returns the JSON tags of the QuoteConvention values, in document order.
std::span<const JsonTag<QuoteConvention>> json_tags(EnumTags<QuoteConvention>);

}  // namespace korb::instruments::rates
