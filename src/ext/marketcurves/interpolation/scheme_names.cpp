// SPDX-License-Identifier: MIT
// The names of the interpolation schemes: aliases, canonical names (also the JSON tags), the
// spline documents' fallback names and the messages.

#include <string>

#include "core/option_table.hpp"
#include "marketcurves/interpolation/scheme.hpp"

namespace korb::curves {
namespace {

using S = InterpolationScheme;
using Forms = std::vector<std::pair<std::string_view, S>>;

// The canonical names, in the order of the schemes.
const Forms kCanonicalForms{{"log_linear", S::LogLinear},
                            {"linear", S::Linear},
                            {"linear_zero_rate", S::LinearZeroRate},
                            {"flat_forward", S::FlatForward},
                            {"flat_backward", S::FlatBackward},
                            {"spline", S::Spline},
                            {"natural_cubic", S::NaturalCubic},
                            {"log_cubic", S::LogCubic},
                            {"hermite", S::Hermite},
                            {"monotone_cubic", S::MonotoneCubic},
                            {"convex_monotone", S::ConvexMonotone}};

// The curve classes' names after lower-casing with blanks and hyphens turned into "_"; the
// canonical name of each scheme comes first.
const Forms kArgumentForms{{"log_linear", S::LogLinear},
                           {"loglinear", S::LogLinear},
                           {"linear", S::Linear},
                           {"linear_zero_rate", S::LinearZeroRate},
                           {"linearzerorate", S::LinearZeroRate},
                           {"flat_forward", S::FlatForward},
                           {"flatforward", S::FlatForward},
                           {"flat_backward", S::FlatBackward},
                           {"flatbackward", S::FlatBackward},
                           {"spline", S::Spline},
                           {"natural_cubic", S::NaturalCubic},
                           {"naturalcubic", S::NaturalCubic},
                           {"log_cubic", S::LogCubic},
                           {"logcubic", S::LogCubic},
                           {"hermite", S::Hermite},
                           {"monotone_cubic", S::MonotoneCubic},
                           {"monotonecubic", S::MonotoneCubic},
                           {"convex_monotone", S::ConvexMonotone},
                           {"convexmonotone", S::ConvexMonotone},
                           {"hagan_west", S::ConvexMonotone},
                           {"haganwest", S::ConvexMonotone}};

// This table is also the one to_string reads names from, one canonical form per scheme.
const OptionTable<S> kCanonical{Normalise::Exact, kCanonicalForms, "", ""};
// The lambda copies kCanonicalForms, which must already be initialised; it is, because objects at
// namespace scope in one file initialise in the order they are defined. With "spline" removed, a
// bare "spline" text fails to parse here.
const OptionTable<S> kDocument{Normalise::Exact,
                               [] {
                                 Forms forms = kCanonicalForms;
                                 std::erase_if(forms,
                                               [](const auto& f) { return f.second == S::Spline; });
                                 return forms;
                               }(),
                               "", ""};
// The text is normalised before lookup, so "Log Linear" and "log-linear" both read "log_linear",
// and "LogLinear" matches the form without the underscore.
const OptionTable<S> kArguments{Normalise::LowerBlanksToUnderscore, kArgumentForms, "", ""};

// The fallbacks a spline's document names; any other name stands for log-linear.
constexpr S kSplineFallbacks[] = {S::Linear, S::LinearZeroRate, S::FlatForward, S::FlatBackward};

// Returns the prefix and suffix placed around the unknown text. Only the Document form leaves the
// text unquoted.
OptionMessage message_of(SchemeMessage message) {
  switch (message) {
    case SchemeMessage::Listed:
      return {"Unknown interpolation: '", "'"};
    case SchemeMessage::Expected:
      return {"Unknown interpolation method: '", "'"};
    case SchemeMessage::Document:
      break;
  }
  // The return after the switch also covers a value outside the enumerators.
  return {"Unknown interpolator: ", ""};
}

}  // namespace

Result<InterpolationScheme> parse_interpolation_scheme(std::string_view text, SchemeAliases aliases,
                                                       SchemeMessage message) {
  switch (aliases) {
    case SchemeAliases::Canonical:
      return parse_option(kCanonical, text, message_of(message));
    case SchemeAliases::Document:
      return parse_option(kDocument, text, message_of(message));
    case SchemeAliases::Arguments:
      break;
  }
  // Arguments falls through to here, as does any value outside the enumerators.
  return parse_option(kArguments, text, message_of(message));
}

std::string_view to_string(InterpolationScheme scheme) { return option_name(kCanonical, scheme); }

// Example: (MonotoneCubic, 2, 1) gives "nodes: 'monotone_cubic' interpolation needs at least 2
// nodes, got 1".
std::string too_few_nodes(InterpolationScheme scheme, std::size_t needed, std::size_t got) {
  return "nodes: '" + std::string(to_string(scheme)) + "' interpolation needs at least " +
         std::to_string(needed) + " nodes, got " + std::to_string(got);
}

// The match is exact, so "flat_forward" gives FlatForward, while "Linear", "hermite", "log_linear"
// or an unknown text all give LogLinear.
InterpolationScheme parse_spline_fallback(std::string_view text) {
  const Result<S> named = parse_option(kCanonical, text);
  for (const S fallback : kSplineFallbacks)
    if (named && *named == fallback) return fallback;
  return S::LogLinear;
}

// This is the inverse of parse_spline_fallback. Feeding this name back to it returns the scheme
// for the four fallbacks and LogLinear for every other scheme.
std::string_view spline_fallback_name(InterpolationScheme scheme) {
  for (const S fallback : kSplineFallbacks)
    if (scheme == fallback) return to_string(scheme);
  return to_string(S::LogLinear);
}

}  // namespace korb::curves
