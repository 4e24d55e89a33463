// SPDX-License-Identifier: MIT
// The names of the cap/floor types and their message.

#include "core/option_table.hpp"
#include "instruments/rates/cap_floor.hpp"

namespace korb::instruments::rates {
namespace {

const OptionTable<CapFloorType> kNames{Normalise::Lower,
                                       {{"cap", CapFloorType::Cap}, {"floor", CapFloorType::Floor}},
                                       "Unknown cap_floor_type: '",
                                       "'"};

}  // namespace

Result<CapFloorType> parse_cap_floor_type(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(CapFloorType value) { return option_name(kNames, value); }

}  // namespace korb::instruments::rates
