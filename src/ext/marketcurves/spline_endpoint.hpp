// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "core/option_table.hpp"
#include "core/result.hpp"

namespace korb::curves {

/// The end condition of a cubic spline.
enum class SplineEndpoint { NotAKnot, Natural };

/// Parses an end condition, "not_a_knot" or "natural" matched exactly.
Result<SplineEndpoint> parse_spline_endpoint(std::string_view text);
/// Returns the name of an end condition ("not_a_knot", "natural").
std::string_view to_string(SplineEndpoint endpoint);
/// Returns the JSON tags of the SplineEndpoint values, in document order.
std::span<const JsonTag<SplineEndpoint>> json_tags(EnumTags<SplineEndpoint>);

}  // namespace korb::curves
