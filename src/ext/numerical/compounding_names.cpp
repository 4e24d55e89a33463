// SPDX-License-Identifier: MIT
// The names of the compounding conventions and the message of any other name.

#include "core/option_table.hpp"
#include "numerical/compounding.hpp"

namespace korb::numerical {
namespace {

// Exact matching means a name that differs in case or separators is refused. The entry order is
// the order that listed_names gives and that a miss lists. Each of the six conventions has exactly
// one entry, so to_string and parse_compounding invert each other.
const OptionTable<Compounding> kNames{Normalise::Exact,
                                      {{"continuous", Compounding::Continuous},
                                       {"annual", Compounding::Annual},
                                       {"semi_annual", Compounding::SemiAnnual},
                                       {"quarterly", Compounding::Quarterly},
                                       {"daily", Compounding::Daily},
                                       {"simple", Compounding::Simple}},
                                      "Unknown compounding convention: '",
                                      "'"};

}  // namespace

// The name is passed as given, with no normalisation first.
Result<Compounding> parse_compounding(std::string_view name) { return parse_option(kNames, name); }

// Gives the single name of each convention, which is the name that check_rate quotes in its
// messages.
std::string_view to_string(Compounding compounding) { return option_name(kNames, compounding); }

std::vector<std::string_view> compounding_names() { return listed_names(kNames); }

}  // namespace korb::numerical
