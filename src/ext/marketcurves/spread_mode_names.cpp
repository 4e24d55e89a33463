// SPDX-License-Identifier: MIT
// The names of the spread modes and their message.

#include "core/option_table.hpp"
#include "marketcurves/spread_curve.hpp"

namespace korb::curves {
namespace {

// Lower case; the canonical name of each mode comes first.
const OptionTable<SpreadMode> kNames{Normalise::Lower,
                                     {{"additive", SpreadMode::Additive},
                                      {"add", SpreadMode::Additive},
                                      {"multiplicative", SpreadMode::Multiplicative},
                                      {"mult", SpreadMode::Multiplicative},
                                      {"mul", SpreadMode::Multiplicative}},
                                     "Unknown spread mode: '",
                                     "'"};

}  // namespace

Result<SpreadMode> parse_spread_mode(std::string_view text) { return parse_option(kNames, text); }

std::string_view to_string(SpreadMode value) { return option_name(kNames, value); }

// The JSON tags, in document order.
constexpr JsonTag<SpreadMode> kSpreadModeTags[] = {
    {SpreadMode::Additive, "Additive"},
    {SpreadMode::Multiplicative, "Multiplicative"},
};

std::span<const JsonTag<SpreadMode>> json_tags(EnumTags<SpreadMode>) { return kSpreadModeTags; }

}  // namespace korb::curves
