// SPDX-License-Identifier: MIT
#pragma once

// The rules an input number or pair of dates must meet before any figure is taken from it, with
// their messages in one table. The argument readers of the bindings and the document readers
// both check through these functions, so an input is refused in the same words wherever it
// comes from.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/date.hpp"
#include "core/result.hpp"

namespace korb {

/// What a figure needs of a number that an input gives.
enum class NumberRule : std::uint8_t {
  /// Neither NaN nor infinite: a coupon, rate, spread, notional, strike or fixing.
  Finite,
  /// Finite and above 0: a price that a yield or spread search starts from; a root finder's
  /// tolerance, the bound on |f| below which a point counts as a root (0 counts none, and an
  /// infinite one every point).
  Positive,
  /// Finite and at least 0: a volatility (0 is the intrinsic value, or no randomness at all); a
  /// fit's tolerance, the objective or improvement below which it stops (0 stops it at none of
  /// its passes, which then run to their limit).
  NonNegative,
  /// Anything but NaN: a bracket end or start point of a root search, where an infinite end
  /// still serves when the root lies on the other.
  NotNaN,
  /// At least 0 and below 1: a recovery rate, as a fraction of the notional (at 1 nothing is
  /// lost on default and a figure per unit of loss divides by zero).
  Recovery,
  /// Finite and above 0 with a finite inverse: an FX rate or fixing, which converts amounts
  /// both ways.
  Invertible,
};

/// Returns the error "{name} must be {the rule's words}, got {x}" when `x` breaks `rule`.
Result<void> check_number(double x, NumberRule rule, std::string_view name);

/// Returns the error "{name} must be {the rule's words}: {item} is {x}" when `x`, the item
/// `item` of the input `name` (a date, "item 2"), breaks `rule`.
Result<void> check_number_item(double x, NumberRule rule, std::string_view name,
                               std::string_view item);

/// Returns the error of weights that scale the squared misses of a fit, one per `item` (an
/// "instrument", a "bond"): "weights[{i}] is {w}; a weight must be finite and at least 0 (0
/// leaves its {item} out)" for the first weight that is negative or not finite, else "weights
/// are all 0: at least one {item} must have a weight above 0" when no weight is above 0 (such
/// weights leave nothing to fit). No weights at all pass.
Result<void> check_fit_weights(std::span<const double> weights, std::string_view item);

/// Returns the error "{end_name} {end} is before {start_name} {start}" when `end` is before
/// `start`; a span of one day (`end` == `start`) passes.
Result<void> check_date_order(Date start, Date end, std::string_view start_name,
                              std::string_view end_name);

}  // namespace korb
