// SPDX-License-Identifier: MIT
#include "marketcurves/forward_quadrature.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "marketcurves/interpolation/scalar_ops.hpp"

namespace korb::curves {

namespace {

// expm1(z) / z (1 at z = 0) and its first two derivatives, (phi (z - 1) + 1) / z and
// (phi' (z - 2) + phi) / z, which cancel for small z: there the series of phi, the sum of
// z^k / (k + 1)! over k >= 0, gives them.
struct Expm1Ratio {
  double value, first, second;
};

constexpr int kSeriesTerms = 30;  // below |z| = 2 the terms left out are below 1e-24
constexpr std::array<double, kSeriesTerms + 4> kInverseFactorials = [] {
  std::array<double, kSeriesTerms + 4> r{};
  r[0] = 1.0;
  for (std::size_t n = 1; n < r.size(); ++n) r[n] = r[n - 1] / static_cast<double>(n);
  return r;
}();

Expm1Ratio expm1_ratio(double z) {
  const double value = z == 0.0 ? 1.0 : std::expm1(z) / z;
  if (std::abs(z) >= 2.0) {
    const double first = (value * (z - 1.0) + 1.0) / z;
    return {value, first, (first * (z - 2.0) + value) / z};
  }
  // phi' = sum of (j + 1) z^j / (j + 2)!, phi'' = sum of (j + 2)(j + 1) z^j / (j + 3)!, j >= 0.
  double first = 0.0, second = 0.0;
  for (int j = kSeriesTerms; j >= 0; --j) {
    const auto u = static_cast<std::size_t>(j);
    first = first * z + (j + 1.0) * kInverseFactorials[u + 2];
    second = second * z + ((j + 2.0) * (j + 1.0)) * kInverseFactorials[u + 3];
  }
  return {value, first, second};
}

}  // namespace

template <class V>
V log_linear_integral(const V& v0, const V& v1, double x0, double x1, double a, double b) {
  const double h = x1 - x0;
  const V slope = detail::ln(detail::quotient(v1, v0));
  const V z = detail::scale(slope, (b - a) / h);
  const Expm1Ratio r = expm1_ratio(detail::real_of(z));
  const V start = a == x0 ? v0 : v0 * detail::ex(detail::scale(slope, (a - x0) / h));
  return detail::scale(start * detail::chain(z, r.value, r.first, r.second), b - a);
}

template double log_linear_integral<double>(const double&, const double&, double, double, double,
                                            double);
template Dual log_linear_integral<Dual>(const Dual&, const Dual&, double, double, double, double);
template Dual2 log_linear_integral<Dual2>(const Dual2&, const Dual2&, double, double, double,
                                          double);

namespace {

// Five-point Gauss-Legendre leaves exp(r(t)) on [-1, 1] short by the sum over even k >= 10 of
// the coefficient of t^k times this error on t^k (odd powers integrate to 0 exactly).
constexpr int kErrorDegrees = 40;
constexpr std::array<double, kErrorDegrees + 1> kPowerErrors = [] {
  std::array<double, kErrorDegrees + 1> e{};
  for (int k = 10; k <= kErrorDegrees; k += 2) {
    double rule = 0.0;
    for (int i = 0; i < 5; ++i) {
      double power = 1.0;
      for (int j = 0; j < k; ++j) power *= kGaussPoints[i];
      rule += kGaussWeights[i] * power;
    }
    const double error = 2.0 / (k + 1) - rule;
    e[static_cast<std::size_t>(k)] = error < 0 ? -error : error;
  }
  return e;
}();

// A quarter of the float spacing, relative: what a panel's quadrature error may be.
constexpr double kPanelTolerance = 0x1p-55;

}  // namespace

// On a panel of half width w the exponent is E(mid) + p1 t + p2 t^2 + p3 t^3, t in [-1, 1], with
// |p_j| at most a_j w^j: the coefficients of exp(a1 t + a2 t^2 + a3 t^3) bound those of
// exp(E - E(mid)), and the error of the rule on t^k bounds what each leaves.
std::size_t panel_count(const ExponentCubic& e, double a, double b) {
  const double r = (b - a) / 2;
  const double um = (a + b) / 2 - e.origin;
  const double d1 = std::abs(e.e1 + (2 * e.e2 + 3 * e.e3 * um) * um);
  const double d2 = std::abs(e.e2 + 3 * e.e3 * um);
  const double d3 = std::abs(e.e3);
  // The slopes anywhere in [a, b], scaled to the whole interval (one panel).
  const double a1 = (d1 + (2 * d2 + 3 * d3 * r) * r) * r;
  const double a2 = (d2 + 3 * d3 * r) * r * r;
  const double a3 = d3 * r * r * r;
  if (!std::isfinite(a1 + a2 + a3)) return 1;
  // From m0 panels on, each term is at most 1/2 on the panel, so the coefficients stay small.
  const double size = std::max({a1, std::sqrt(a2), std::cbrt(a3)});
  if (size > 0.5 * kMaxPanels) return kMaxPanels;
  const double m0 = std::max(1.0, std::ceil(2 * size));
  const double q1 = a1 / m0, q2 = a2 / (m0 * m0), q3 = a3 / (m0 * m0 * m0);
  std::array<double, kErrorDegrees + 1> c{};
  c[0] = 1.0;
  for (std::size_t k = 1; k < c.size(); ++k) {
    double s = q1 * c[k - 1];
    if (k >= 2) s += 2 * q2 * c[k - 2];
    if (k >= 3) s += 3 * q3 * c[k - 3];
    c[k] = s / static_cast<double>(k);
  }
  for (double m = m0; m < kMaxPanels; m += 1.0) {
    const double shrink = m0 / m;
    double error = 0.0;
    double power = std::pow(shrink, 10);
    for (int k = 10; k <= kErrorDegrees; k += 2) {
      error += c[static_cast<std::size_t>(k)] * kPowerErrors[static_cast<std::size_t>(k)] * power;
      power *= shrink * shrink;
    }
    // The panel's integral is at least 2 exp(-(|p1| + |p2| + |p3|)).
    const double low = 2 * std::exp(-(q1 * shrink + (q2 + q3 * shrink) * shrink * shrink));
    if (error <= kPanelTolerance * low) return static_cast<std::size_t>(m);
  }
  return kMaxPanels;
}

}  // namespace korb::curves
