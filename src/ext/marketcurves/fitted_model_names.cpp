// SPDX-License-Identifier: MIT
// The names of the fitted curve's models and the message of any other text.

#include "core/option_table.hpp"
#include "marketcurves/fitted.hpp"

namespace korb::curves {
namespace {

// Matching upper-cases ASCII text first, so "nss" and "NSS" both name Nelson-Siegel-Svensson; the
// entries follow the order of the enum.
const OptionTable<FittedModelKind> kNames{Normalise::UpperAscii,
                                          {{"NS", FittedModelKind::NelsonSiegel},
                                           {"NSS", FittedModelKind::NelsonSiegelSvensson},
                                           {"SW", FittedModelKind::SmithWilson}},
                                          "model must be 'NS', 'NSS', or 'SW', got '",
                                          "'",
                                          {},
                                          {},
                                          NameList::InMessage};

}  // namespace

// Text matching no entry fails; for example "X" gives "model must be 'NS', 'NSS', or 'SW', got
// 'X'".
Result<FittedModelKind> parse_fitted_model_kind(std::string_view text) {
  return parse_option(kNames, text);
}

// The name comes from the same table that parsing reads.
std::string_view to_string(FittedModelKind kind) { return option_name(kNames, kind); }

// The names are drawn from the same table as well.
std::vector<std::string_view> fitted_model_names() { return listed_names(kNames); }

}  // namespace korb::curves
