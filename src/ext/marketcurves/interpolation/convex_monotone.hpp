// SPDX-License-Identifier: MIT
#pragma once

// The "convex_monotone" scheme: node values read as discount factors, an instantaneous
// forward (per day) that is quadratic on each interval with the interval's average forward as
// its mean, scaled towards that average where it would turn negative.

#include <cstddef>
#include <span>
#include <string>

#include "autodiff/number.hpp"
#include "marketcurves/interpolation/day_point.hpp"

namespace korb::curves {

/// The fewest nodes on which the scheme can be evaluated: the forward of a node needs the
/// intervals on both sides of it.
inline constexpr std::size_t kConvexMonotoneMinNodes = 3;

/// Returns the message for a node set of fewer than kConvexMonotoneMinNodes nodes.
std::string convex_monotone_too_few_nodes();

/// Returns the scale in [0, 1) applied to the quadratic part (g0, g1) of an interval whose
/// average forward is fd so that the forward stays non-negative (1 when no scaling is needed;
/// 0 when no scale passes, as for a negative fd).
double convex_monotone_scale(double fd, double g0, double g1);

/// The forward of interval i (between nodes i and i + 1) on the real parts of the values: its
/// average f and its quadratic parts g0 and g1, scaled, so that the forward at position u in
/// the interval is f + g0 (1 - 4u + 3u^2) + g1 (3u^2 - 2u).
struct ConvexMonotonePiece {
  double f, g0, g1;
};

/// Returns the forward of interval i of nodes (x, y) (i + 1 < number of nodes, which is at
/// least kConvexMonotoneMinNodes).
template <class V>
ConvexMonotonePiece convex_monotone_piece(std::span<const double> x, std::span<const V> y,
                                          std::size_t i);

/// Returns the discount factor at day t from nodes (x, y); the first or last value outside the
/// nodes; fewer than kConvexMonotoneMinNodes nodes is the internal error.
template <class V>
V convex_monotone_value(std::span<const double> x, std::span<const V> y, DayPoint t);

}  // namespace korb::curves
