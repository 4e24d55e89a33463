// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

struct LogLinear {};
struct Linear {};
struct LinearZeroRate {};
struct FlatForward {};
struct FlatBackward {};

/// An interpolation scheme with whatever tables it builds from a node set.
using Interpolator = std::variant<LogLinear, Linear, LinearZeroRate, FlatForward, FlatBackward>;

/// The scheme names, in the order of the interpolator kinds.
inline constexpr const char* kInterpolatorNames =
    "log_linear, linear, linear_zero_rate, flat_forward, flat_backward, spline, natural_cubic, "
    "log_cubic, hermite, monotone_cubic, convex_monotone";

/// Returns the interpolator named exactly `name` ("spline" gives log_linear; the spline is
/// attached by the builder), or the unknown-method message.
Result<Interpolator> interpolator_from_str(std::string_view name);

/// Returns the canonical name of an interpolator.
std::string interpolator_name(const Interpolator& interpolator);

/// Returns the interpolated value of `nodes` at `date`, of the nodes' kind.
Number interpolated_value(const Interpolator& interpolator, const Nodes& nodes, Date date);

}  // namespace korb::curves
