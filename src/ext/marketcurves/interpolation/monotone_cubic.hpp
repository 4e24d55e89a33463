// SPDX-License-Identifier: MIT
#pragma once

// The "monotone_cubic" scheme: a cubic Hermite curve whose tangents are limited so that it
// rises or falls with the node values between every pair of nodes.

#include <span>
#include <vector>

#include "autodiff/number.hpp"
#include "marketcurves/interpolation/day_point.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// Returns the limited tangents (per day): Hermite tangents, zero at a node where the data
/// turn and on both ends of a flat segment, then scaled into the circle of radius 3
/// (Fritsch-Carlson); fewer than 2 values is the internal error.
template <class V>
std::vector<V> compute_monotone_tangents(std::span<const double> x, std::span<const V> y);

/// The tables of the "monotone_cubic" scheme: node day numbers, values and limited tangents.
/// Warning: they describe the node set they were built from; whoever changes the nodes
/// rebuilds them (a table of another length or kind is ignored and rebuilt per call).
struct MonotoneCubicInterpolator {
  std::vector<double> x;
  ValueColumn values;
  ValueColumn tangents;

  /// Builds the tables from a node set (fewer than 2 nodes is the internal error).
  static MonotoneCubicInterpolator build(const Nodes& nodes);
  /// Returns the curve's value at day d over `nodes` (their last value from the last node on).
  Number value(const Nodes& nodes, DayPoint d) const;
};

}  // namespace korb::curves
