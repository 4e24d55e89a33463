// SPDX-License-Identifier: MIT
#pragma once

// The exact pieces of a forward curve's integral: five-point Gauss-Legendre, the closed form of
// a log-linear forward, and the panels that keep the quadrature of the exponential of a cubic
// within rounding.

#include <cstddef>

#include "autodiff/number.hpp"

namespace korb::curves {

/// Five-point Gauss-Legendre points and weights on [-1, 1], summed in this order.
inline constexpr double kGaussPoints[5] = {-0.906179845938664, -0.5384693101056831, 0.0,
                                           0.5384693101056831, 0.906179845938664};
inline constexpr double kGaussWeights[5] = {0.2369268850561891, 0.4786286704993665,
                                            0.5688888888888889, 0.4786286704993665,
                                            0.2369268850561891};

/// Returns the integral over the days [a, b], inside the node interval from x0 to x1, of the
/// log-linear forward v0 (v1 / v0)^((p - x0) / (x1 - x0)): (b - a) f(a) expm1(z) / z with
/// z = ln(v1 / v0) (b - a) / (x1 - x0), exact also where the slope is near 0; dual values carry
/// its derivatives, their real part the float integral's.
template <class V>
V log_linear_integral(const V& v0, const V& v1, double x0, double x1, double a, double b);

extern template double log_linear_integral<double>(const double&, const double&, double, double,
                                                   double, double);
extern template Dual log_linear_integral<Dual>(const Dual&, const Dual&, double, double, double,
                                               double);
extern template Dual2 log_linear_integral<Dual2>(const Dual2&, const Dual2&, double, double, double,
                                                 double);

/// The cubic e1 u + e2 u^2 + e3 u^3 (u the day number less `origin`) whose exponential, up to a
/// constant factor, is a curve's forward on one piece of its scheme.
struct ExponentCubic {
  double origin, e1, e2, e3;
};

/// Returns the cubic through the values of `exponent` (a function of the day number) at four
/// points of [a, b], by divided differences.
template <class F>
ExponentCubic cubic_through(F exponent, double a, double b) {
  const double u[4] = {0.0, (b - a) / 3, 2 * (b - a) / 3, b - a};
  double d[4];
  for (int k = 0; k < 4; ++k) d[k] = exponent(a + u[k]);
  for (int level = 1; level < 4; ++level) {
    for (int k = 3; k >= level; --k) d[k] = (d[k] - d[k - 1]) / (u[k] - u[k - level]);
  }
  // d[0] + d[1] u + d[2] u (u - u1) + d[3] u (u - u1)(u - u2) in powers of u.
  return {a, d[1] - d[2] * u[1] + d[3] * u[1] * u[2], d[2] - d[3] * (u[1] + u[2]), d[3]};
}

/// Returns true when five-point Gauss-Legendre integrates exp(E), E the cubic, over the days
/// from anchor + lo to anchor + hi to within a quarter of the float spacing of that integral.
bool panel_within_rounding(const ExponentCubic& e, double anchor, double lo, double hi);

/// Returns true when five-point Gauss-Legendre integrates exp(E), E the cubic, over any part of
/// the days from lo to hi (whole days) to within a quarter of the float spacing of that part's
/// integral: one panel then serves every part.
bool every_part_within_rounding(const ExponentCubic& e, double lo, double hi);

/// The most halvings of a piece into panels: at most 1024 panels, which serve an exponent whose
/// slope times the piece's length is up to some 400 (past that the panels are cut no finer).
inline constexpr int kMaxPanelDepth = 10;

/// Calls f(lo, hi) for each panel, in order, of the days from anchor + lo to anchor + hi halved
/// until five-point Gauss-Legendre integrates exp(E) on each within rounding (or halved
/// kMaxPanelDepth times): steep stretches of the exponent take narrow panels, flat ones wide.
template <class F>
void for_each_panel(const ExponentCubic& e, double anchor, double lo, double hi, F&& f,
                    int depth = 0) {
  if (depth == kMaxPanelDepth || panel_within_rounding(e, anchor, lo, hi)) {
    f(lo, hi);
    return;
  }
  const double mid = (lo + hi) / 2;
  for_each_panel(e, anchor, lo, mid, f, depth + 1);
  for_each_panel(e, anchor, mid, hi, f, depth + 1);
}

}  // namespace korb::curves
