// SPDX-License-Identifier: MIT
// The names of the spline end conditions and their message.

#include "core/option_table.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::curves {
namespace {

const OptionTable<SplineEndpoint> kNames{
    Normalise::Exact,
    {{"not_a_knot", SplineEndpoint::NotAKnot}, {"natural", SplineEndpoint::Natural}},
    "Unknown spline endpoint: '",
    "'"};

}  // namespace

Result<SplineEndpoint> parse_spline_endpoint(std::string_view text) {
  return parse_option(kNames, text);
}

std::string_view to_string(SplineEndpoint value) { return option_name(kNames, value); }

// The JSON tags, in document order.
constexpr JsonTag<SplineEndpoint> kSplineEndpointTags[] = {
    {SplineEndpoint::NotAKnot, "NotAKnot"},
    {SplineEndpoint::Natural, "Natural"},
};

std::span<const JsonTag<SplineEndpoint>> json_tags(EnumTags<SplineEndpoint>) {
  return kSplineEndpointTags;
}

}  // namespace korb::curves
