// SPDX-License-Identifier: MIT
// The names of the node types of a discount curve and their message.

#include "core/option_table.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {
namespace {

// Lower case; the canonical name of each type comes first.
const OptionTable<DiscountNodeType> kNames{Normalise::Lower,
                                           {{"df", DiscountNodeType::DiscountFactors},
                                            {"discount_factor", DiscountNodeType::DiscountFactors},
                                            {"discount_factors", DiscountNodeType::DiscountFactors},
                                            {"zero", DiscountNodeType::ZeroRates},
                                            {"zero_rate", DiscountNodeType::ZeroRates},
                                            {"zero_rates", DiscountNodeType::ZeroRates}},
                                           "Unknown node_type: '",
                                           "'"};

}  // namespace

Result<DiscountNodeType> parse_discount_node_type(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(DiscountNodeType value) { return option_name(kNames, value); }

}  // namespace korb::curves
