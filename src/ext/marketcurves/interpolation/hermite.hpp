// SPDX-License-Identifier: MIT
#pragma once

// Piecewise cubic Hermite interpolation: the "hermite" scheme (finite-difference tangents)
// and the evaluation shared with the "monotone_cubic" scheme.

#include <span>
#include <vector>

#include "autodiff/number.hpp"
#include "marketcurves/interpolation/day_point.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// Returns the cubic with values y0, y1 and slopes m0, m1 (per day) at the ends of an interval
/// of h days, `dt` days after its start.
template <class V>
V hermite_eval(const V& y0, const V& m0, const V& y1, const V& m1, double dt, double h) {
  const double u = dt / h;
  const double u2 = u * u;
  const double u3 = u * u2;
  const double w00 = (2.0 * u3 - 3.0 * u2) + 1.0;
  const double w10 = (u + (u3 - 2.0 * u2)) * h;
  const double w01 = 3.0 * u2 - 2.0 * u3;
  const double w11 = h * (u3 - u2);
  return (detail::scale(y0, w00) + detail::scale(m0, w10)) +
         (detail::scale(y1, w01) + detail::scale(m1, w11));
}

/// Returns the Hermite tangents: the secant at each end, the mean of the neighbouring secants
/// inside; fewer than 2 values is the internal error.
template <class V>
std::vector<V> compute_tangents(std::span<const double> x, std::span<const V> y);

/// Returns the Hermite curve through the nodes (x, y) at day d, computing only the two
/// tangents it needs; on and after the last node, the last value.
template <class V>
V hermite_value(std::span<const double> x, std::span<const V> y, DayPoint d);

/// The tables of the "hermite" scheme: node day numbers, values and tangents.
struct HermiteInterpolator {
  std::vector<double> x;
  ValueColumn values;
  ValueColumn tangents;

  /// Builds the tables from a node set (fewer than 2 nodes is the internal error).
  static HermiteInterpolator build(const Nodes& nodes);
};

}  // namespace korb::curves
