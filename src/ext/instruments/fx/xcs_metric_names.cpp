// SPDX-License-Identifier: MIT
// The names of a cross-currency swap's par-rate metrics and the message of any other text.

#include "core/option_table.hpp"
#include "instruments/fx/xcs.hpp"

namespace korb::instruments::fx {
namespace {

const OptionTable<XCSMetric> kMetrics{Normalise::Exact,
                                      {{"leg1", XCSMetric::Leg1}, {"leg2", XCSMetric::Leg2}},
                                      "metric must be 'leg1' or 'leg2', got '",
                                      "'",
                                      {},
                                      {},
                                      NameList::InMessage};

}  // namespace

Result<XCSMetric> parse_xcs_metric(std::string_view text) { return parse_option(kMetrics, text); }

std::string_view to_string(XCSMetric metric) { return option_name(kMetrics, metric); }

std::vector<std::string_view> xcs_metric_names() { return listed_names(kMetrics); }

}  // namespace korb::instruments::fx
