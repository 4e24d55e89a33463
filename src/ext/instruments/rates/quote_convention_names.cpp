// SPDX-License-Identifier: MIT
// The names of the quote conventions of a future and their message.

#include "core/option_table.hpp"
#include "instruments/rates/quote_convention.hpp"

namespace korb::instruments::rates {
namespace {

const OptionTable<QuoteConvention> kNames{
    Normalise::Lower,
    {{"price", QuoteConvention::Price}, {"rate", QuoteConvention::Rate}},
    "Unknown quote_convention: '",
    "'"};

}  // namespace

Result<QuoteConvention> parse_quote_convention(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(QuoteConvention value) { return option_name(kNames, value); }

// The JSON tags, in document order.
constexpr JsonTag<QuoteConvention> kQuoteConventionTags[] = {
    {QuoteConvention::Price, "Price"},
    {QuoteConvention::Rate, "Rate"},
};

std::span<const JsonTag<QuoteConvention>> json_tags(EnumTags<QuoteConvention>) {
  return kQuoteConventionTags;
}

}  // namespace korb::instruments::rates
