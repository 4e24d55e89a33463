// SPDX-License-Identifier: MIT
// The names of the spread methods and their message.

#include "cashflows/fixing_method.hpp"
#include "core/option_table.hpp"

namespace korb::cashflows {
namespace {

// After lower-casing with blanks and hyphens turned into "_"; the canonical name comes first.
const OptionTable<SpreadMethod> kNames{Normalise::LowerBlanksToUnderscore,
                                       {{"none_simple", SpreadMethod::NoneSimple},
                                        {"isda_compounding", SpreadMethod::ISDACompounding},
                                        {"nonesimple", SpreadMethod::NoneSimple},
                                        {"simple", SpreadMethod::NoneSimple},
                                        {"isdacompounding", SpreadMethod::ISDACompounding},
                                        {"isda", SpreadMethod::ISDACompounding}},
                                       "Unknown spread method: '",
                                       "'"};

}  // namespace

Result<SpreadMethod> parse_spread_method(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(SpreadMethod value) { return option_name(kNames, value); }

// The JSON tags, in document order.
constexpr JsonTag<SpreadMethod> kSpreadMethodTags[] = {
    {SpreadMethod::NoneSimple, "NoneSimple"},
    {SpreadMethod::ISDACompounding, "ISDACompounding"},
};

std::span<const JsonTag<SpreadMethod>> json_tags(EnumTags<SpreadMethod>) {
  return kSpreadMethodTags;
}

}  // namespace korb::cashflows
