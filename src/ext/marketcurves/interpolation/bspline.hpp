// SPDX-License-Identifier: MIT
#pragma once

// Cubic B-splines over day numbers: the knot rule, the basis functions and their derivatives,
// and the piecewise-polynomial spline of the "spline" scheme.

#include <cstddef>
#include <span>
#include <vector>

#include "autodiff/number.hpp"
#include "core/date.hpp"
#include "marketcurves/interpolation/day_point.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"
#include "marketcurves/spline_endpoint.hpp"

namespace korb::curves {

/// Returns the order of the spline of `endpoint` through n values: 4 (cubic), but with
/// not-a-knot ends on 3 values 3 and on 2 values 2 (the cubic that runs on across the second
/// and the second-to-last node is then the parabola, or the line, through the values).
std::size_t spline_order(std::size_t n, SplineEndpoint endpoint);

/// Returns the knots of the spline of order `spline_order` through values at the ascending
/// abscissae `x` that meets `endpoint`: k copies of each end abscissa and between them every
/// inner abscissa but x[1] and x[n - 2] (not-a-knot: the cubic runs on across the second and
/// the second-to-last node, n basis functions; on 2 or 3 abscissae no inner one) or every inner
/// abscissa (natural: n + 2 basis functions, two of them fixed by the zero second derivatives
/// at the ends). Fewer than 2 abscissae is the internal error.
std::vector<double> auto_knot_sequence(std::span<const double> x, SplineEndpoint endpoint);

/// Returns the knot sequence an order-k spline lays on given knot dates (ascending): k copies
/// of the first day number, n - k interior knots picked evenly by position from the inner
/// dates, k copies of the last.
std::vector<double> knot_sequence_of_dates(std::span<const Date> dates, std::size_t k);

/// Returns B(i, k) at x (Cox-de Boor), with the last basis function 1 at the last knot.
double bsplev_single_f64(std::size_t i, std::size_t k, std::span<const double> t, double x);
/// Returns B(i, k) at x, testing the right-end rule against the outer order `org_k`.
double bsplev_single_f64_with_org_k(std::size_t i, std::size_t k, std::span<const double> t,
                                    std::size_t org_k, double x);
/// Returns the m-th derivative (m = 1 or 2) of B(i, k) at x; `org_k` 0 means k.
double bspldnev_single_f64(std::size_t i, std::size_t k, std::span<const double> t, std::size_t m,
                           double x, std::size_t org_k = 0);

/// A spline of order k in B-spline form: knots t and one coefficient per basis function.
struct PPSpline {
  std::size_t k = 4;
  std::vector<double> t;
  ValueColumn coefficients;  ///< length of t - k entries, all of the node kind
  SplineEndpoint endpoint = SplineEndpoint::NotAKnot;
  /// An estimate of the 1-norm condition number of the system that fixed the coefficients
  /// (infinite for a singular one); it bounds how much of the float precision they lost.
  double condition = 0.0;

  /// Fits the spline to values y at the abscissae x. With as many basis functions as values,
  /// `NotAKnot` matches every y (the knots leave out inner abscissae, so no end condition is
  /// needed) and `Natural` matches y[1..n-2] and sets the second derivative to 0 at x[0] and
  /// x[n-1]; with two basis functions more than values (`Natural` only) it matches every y
  /// and sets the second derivative to 0 at both ends: the natural cubic spline.
  static PPSpline build(std::size_t k, std::vector<double> t, std::span<const double> x,
                        const ValueColumn& y, SplineEndpoint endpoint);

  /// Returns the number of basis functions.
  std::size_t basis_count() const { return t.size() >= k ? t.size() - k : 0; }
  /// Returns the spline's value at x, of the coefficients' kind (0 outside the knots).
  Number eval(double x) const;
  /// Returns the value at x for coefficients of kind V (the caller has checked the kind).
  template <class V>
  V eval_as(DayPoint x) const;
};

extern template double PPSpline::eval_as<double>(DayPoint) const;
extern template Dual PPSpline::eval_as<Dual>(DayPoint) const;
extern template Dual2 PPSpline::eval_as<Dual2>(DayPoint) const;

}  // namespace korb::curves
