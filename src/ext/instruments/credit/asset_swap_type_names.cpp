// SPDX-License-Identifier: MIT
// The names of the asset-swap types and the message of any other text.

#include "core/option_table.hpp"
#include "instruments/credit/asset_swap.hpp"

namespace korb::instruments::credit {
namespace {

// The canonical name of each type comes first.
const OptionTable<AssetSwapType> kNames{Normalise::Exact,
                                        {{"par", AssetSwapType::Par},
                                         {"non_par", AssetSwapType::MarketValue},
                                         {"market_value", AssetSwapType::MarketValue}},
                                        "asw_type must be 'par' or 'non_par', got '",
                                        "'",
                                        {},
                                        {},
                                        NameList::InMessage};

}  // namespace

Result<AssetSwapType> parse_asset_swap_type(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(AssetSwapType type) { return option_name(kNames, type); }

// The JSON tags, in document order.
constexpr JsonTag<AssetSwapType> kAssetSwapTypeTags[] = {
    {AssetSwapType::Par, "Par"},
    {AssetSwapType::MarketValue, "MarketValue"},
};

std::span<const JsonTag<AssetSwapType>> json_tags(EnumTags<AssetSwapType>) {
  return kAssetSwapTypeTags;
}

}  // namespace korb::instruments::credit
