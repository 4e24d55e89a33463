// SPDX-License-Identifier: MIT
// The names of the caplet models: the cap/floor's aliases, the bond's, and their messages.

#include "core/option_table.hpp"
#include "models/black.hpp"

namespace korb::models {
namespace {

// The canonical name of each model comes first.
const OptionTable<VolModel> kCapFloor{Normalise::Lower,
                                      {{"black76", VolModel::Black76},
                                       {"bachelier", VolModel::Bachelier},
                                       {"black", VolModel::Black76},
                                       {"lognormal", VolModel::Black76},
                                       {"normal", VolModel::Bachelier}},
                                      "Unknown model: '",
                                      "'"};

// Matched on the normalised text, which the message quotes.
const OptionTable<VolModel> kBond{Normalise::Exact,
                                  {{"black76", VolModel::Black76},
                                   {"bachelier", VolModel::Bachelier},
                                   {"normal", VolModel::Bachelier}},
                                  "Unknown vol_model: '",
                                  "'"};

}  // namespace

Result<VolModel> parse_vol_model(std::string_view text, VolModelNames names) {
  switch (names) {
    case VolModelNames::CapFloor:
      break;
    case VolModelNames::Bond:
      return parse_option(kBond, normalise_option(text, Normalise::LowerDropSeparators));
  }
  return parse_option(kCapFloor, text);
}

std::string_view to_string(VolModel model) { return option_name(kCapFloor, model); }

// The JSON tags, in document order.
constexpr JsonTag<VolModel> kVolModelTags[] = {
    {VolModel::Black76, "Black76"},
    {VolModel::Bachelier, "Bachelier"},
};

std::span<const JsonTag<VolModel>> json_tags(EnumTags<VolModel>) { return kVolModelTags; }

}  // namespace korb::models
