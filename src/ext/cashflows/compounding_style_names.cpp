// SPDX-License-Identifier: MIT
// The names of the compounding styles of an overnight leg and their message.

#include "cashflows/compounding_style.hpp"
#include "core/option_table.hpp"

namespace korb::cashflows {
namespace {

// Input is lower-cased and its blanks are turned into underscores before lookup, so "Simple
// Average" matches "simple_average". The last two strings frame the rejected text in the message
// of a miss.
const OptionTable<CompoundingStyle> kNames{Normalise::LowerBlanksToUnderscore,
                                           {{"standard", CompoundingStyle::Standard},
                                            {"spread_exclusive", CompoundingStyle::SpreadExclusive},
                                            {"simple_average", CompoundingStyle::SimpleAverage}},
                                           "Unknown compounding_method: '",
                                           "'"};

}  // namespace

// A miss returns the error built from the table's message strings.
Result<CompoundingStyle> parse_compounding_style(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(CompoundingStyle style) { return option_name(kNames, style); }

// The names come back in table order, which is the order a miss lists them.
std::vector<std::string_view> compounding_style_names() { return listed_names(kNames); }

}  // namespace korb::cashflows
