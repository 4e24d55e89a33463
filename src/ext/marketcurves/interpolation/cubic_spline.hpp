// SPDX-License-Identifier: MIT
#pragma once

// The natural cubic spline of the "natural_cubic" and "log_cubic" schemes.

#include <array>
#include <cstddef>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "marketcurves/interpolation/day_point.hpp"
#include "marketcurves/nodes.hpp"

namespace korb::curves {

/// The segment polynomials a + b u + c u^2 + d u^3 (u = day - x[i]) of one kind of value.
template <class V>
struct CubicPieces {
  std::vector<V> a, b, c, d;
};

/// The coefficients of a natural cubic spline through node values (or their logarithms).
struct CubicSplineCoeffs {
  std::vector<double> x;  ///< node day numbers; empty until built
  std::variant<CubicPieces<double>, CubicPieces<Dual>, CubicPieces<Dual2>> pieces;

  /// Builds the spline through the node values, or through their natural logarithms when
  /// `log` is set; fewer than 2 nodes is the internal error.
  static CubicSplineCoeffs build(const Nodes& nodes, bool log);

  /// Returns the real parts of the linear, quadratic and cubic terms b, c, d of segment i.
  std::array<double, 3> real_terms(std::size_t i) const;

  /// Returns the value of the segment holding day `t` (the first or last segment continued
  /// outside the nodes); an unbuilt table is the internal error.
  Number eval(double t) const;
  /// Returns eval(t), or its exponential when `exp_of` is set, for pieces of kind V.
  template <class V>
  V eval_as(DayPoint t, bool exp_of) const;
};

extern template double CubicSplineCoeffs::eval_as<double>(DayPoint, bool) const;
extern template Dual CubicSplineCoeffs::eval_as<Dual>(DayPoint, bool) const;
extern template Dual2 CubicSplineCoeffs::eval_as<Dual2>(DayPoint, bool) const;

}  // namespace korb::curves
