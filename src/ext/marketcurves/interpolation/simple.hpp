// SPDX-License-Identifier: MIT
#pragma once

// The five simple interpolation schemes over day numbers, written once for float, Dual and
// Dual2 node values. Abscissae are day numbers (proleptic Gregorian ordinals as doubles).

#include <cmath>
#include <cstddef>
#include <span>

#include "autodiff/number.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"

namespace korb::curves {

/// Returns the left index of the interval holding `d`: 0 before the first point, n - 2 on or
/// after the last, else lo with x[lo] < d <= x[lo + 1].
inline std::size_t index_left(std::span<const double> x, double d) {
  const std::size_t n = x.size();
  if (n < 2) internal_error("index_left requires at least 2 elements");
  if (d <= x[0]) return 0;
  if (d >= x[n - 1]) return n - 2;
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t m = (lo + hi) / 2;
    // Written as selects so that the compiler emits conditional moves, not branches.
    const bool left = d <= x[m];
    hi = left ? m : hi;
    lo = left ? lo : m;
  }
  return lo;
}

/// Linear interpolation of two node values at weight w: (y_hi - y_lo) w + y_lo.
template <class V>
V linear_interp(const V& y_lo, const V& y_hi, double w) {
  if constexpr (std::is_same_v<V, double>) {
    return w * (y_hi - y_lo) + y_lo;
  } else {
    return detail::scale(y_hi - y_lo, w) + y_lo;
  }
}

/// Log-linear interpolation from the logarithms of two node values.
/// The exponent of the log-linear formula for float logarithms (see log_linear_from_logs).
inline double log_linear_exponent(double ln_lo, double ln_hi, double w) {
  return (ln_hi - ln_lo) * w + ln_lo;
}

template <class V>
V log_linear_from_logs(const V& ln_lo, const V& ln_hi, double w) {
  if constexpr (std::is_same_v<V, double>) {
    return std::exp(log_linear_exponent(ln_lo, ln_hi, w));
  } else {
    return detail::ex(detail::scale(ln_hi - ln_lo, w) + ln_lo);
  }
}

/// The linear-zero-rate formula: zero rates per day from the first node day x0, linear in time
/// between the nodes, constant on the first interval; the result is exp(-t r).
template <class V>
V linear_zero_interp(const V& y_lo, const V& y_hi, double x0, double x_lo, double x_hi, double d) {
  const double a = x_lo - x0;
  const double b = x_hi - x0;
  const double t = d - x0;
  if constexpr (std::is_same_v<V, double>) {
    const double r_hi = (-1.0 / b) * std::log(y_hi);
    double r = r_hi;
    if (a != 0.0) {
      const double r_lo = (-1.0 / a) * std::log(y_lo);
      r = r_lo + (t - a) / (b - a) * (r_hi - r_lo);
    }
    return std::exp(-t * r);
  } else {
    V r_hi = detail::scale(detail::ln(y_hi), -1.0 / b);
    if (a != 0.0) {
      V r_lo = detail::scale(detail::ln(y_lo), -1.0 / a);
      V r = r_lo + detail::scale(r_hi - r_lo, (t - a) / (b - a));
      return detail::ex(detail::scale(r, -t));
    }
    return detail::ex(detail::scale(r_hi, -t));
  }
}

enum class SimpleScheme { LogLinear, Linear, LinearZeroRate, FlatForward, FlatBackward };

/// Evaluates a simple scheme at day `d` over node day numbers `x` and values `y`.
/// `ln_y`, when not empty, holds the logarithms of `y` (a table built with the curve).
template <class V>
V interpolate_simple(SimpleScheme scheme, std::span<const double> x, std::span<const V> y, double d,
                     std::span<const V> ln_y = {}) {
  const std::size_t n = x.size();
  if (n < 2 || y.size() != n) internal_error("index_left requires at least 2 elements");
  switch (scheme) {
    case SimpleScheme::FlatForward:
    case SimpleScheme::FlatBackward: {
      if (d <= x[0]) return y[0];
      if (d >= x[n - 1]) return y[n - 1];
      const std::size_t lo = index_left(x, d);
      if (scheme == SimpleScheme::FlatBackward || d == x[lo + 1]) return y[lo + 1];
      return y[lo];
    }
    case SimpleScheme::LogLinear:
    case SimpleScheme::Linear:
    case SimpleScheme::LinearZeroRate:
      break;
  }
  if (d >= x[n - 1]) return y[n - 1];
  const std::size_t lo = index_left(x, d);
  const double w = (d - x[lo]) / (x[lo + 1] - x[lo]);
  switch (scheme) {
    case SimpleScheme::Linear:
      return linear_interp(y[lo], y[lo + 1], w);
    case SimpleScheme::LogLinear:
      if (ln_y.size() == n) return log_linear_from_logs(ln_y[lo], ln_y[lo + 1], w);
      return log_linear_from_logs(detail::ln(y[lo]), detail::ln(y[lo + 1]), w);
    case SimpleScheme::LinearZeroRate:
      return linear_zero_interp(y[lo], y[lo + 1], x[0], x[lo], x[lo + 1], d);
    case SimpleScheme::FlatForward:
    case SimpleScheme::FlatBackward:
      break;
  }
  return y[lo];
}

}  // namespace korb::curves
