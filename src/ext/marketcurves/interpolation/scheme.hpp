// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace korb::curves {

/// The interpolation schemes of a node curve, in the order of the interpolator kinds (and of
/// their JSON tags).
enum class InterpolationScheme {
  LogLinear,
  Linear,
  LinearZeroRate,
  FlatForward,
  FlatBackward,
  Spline,
  NaturalCubic,
  LogCubic,
  Hermite,
  MonotoneCubic,
  ConvexMonotone,
};

/// The texts a scheme name may take.
enum class SchemeAliases {
  Canonical,  ///< the canonical names only, compared exactly
  Document,   ///< the canonical names but "spline", compared exactly (a document writes the
              ///< spline as an object)
  Arguments,  ///< the curve classes' names: lower-cased, ' ' and '-' read as '_', with the
              ///< forms without '_' and "hagan_west" for convex monotone
};

/// How the message of an unknown scheme name begins; it then lists the names the aliases accept.
enum class SchemeMessage {
  Listed,    ///< "Unknown interpolation: '{text}'" (curve classes)
  Expected,  ///< "Unknown interpolation method: '{text}'"
  Document,  ///< "Unknown interpolator: {text}" (stored documents)
};

/// Parses a scheme name.
Result<InterpolationScheme> parse_interpolation_scheme(std::string_view text, SchemeAliases aliases,
                                                       SchemeMessage message);

/// Returns the canonical name of a scheme ("log_linear", "spline", ...), also its JSON tag.
std::string_view to_string(InterpolationScheme scheme);

/// Returns the message for `got` nodes under a scheme that needs at least `needed`: "nodes:
/// '{scheme}' interpolation needs at least {needed} nodes, got {got}".
std::string too_few_nodes(InterpolationScheme scheme, std::size_t needed, std::size_t got);

/// Returns the fallback scheme a spline's document names: "linear", "linear_zero_rate",
/// "flat_forward" or "flat_backward" as named, any other text log-linear.
InterpolationScheme parse_spline_fallback(std::string_view text);

/// Returns the name a spline's document gives its fallback: the scheme's name for the four
/// named fallbacks, "log_linear" for any other.
std::string_view spline_fallback_name(InterpolationScheme scheme);

}  // namespace korb::curves
