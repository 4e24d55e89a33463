// SPDX-License-Identifier: MIT
#include "marketcurves/forward_quadrature.hpp"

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

constexpr std::array<double, kErrorDegrees + 1> kInverses = [] {
  std::array<double, kErrorDegrees + 1> r{};
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = 1.0 / static_cast<double>(k);
  return r;
}();

// A quarter of the float spacing, relative: what a panel's quadrature error may be.
constexpr double kPanelTolerance = 0x1p-55;

}  // namespace

namespace {

// Whether the rule integrates exp(p1 t + p2 t^2 + p3 t^3), t in [-1, 1], within rounding when
// |p1|, |p2|, |p3| are at most p1, p2, p3: the coefficients of exp(p1 t + p2 t^2 + p3 t^3) bound
// those of the integrand, each times the rule's error on its power bounds what the rule leaves of
// it, and the integral is at least 2 exp(-(p1 + p2 + p3)). The test passes for any smaller p's.
bool within_rounding(double p1, double p2, double p3) {
  const double size = p1 + p2 + p3;
  // A NaN exponent is not cut: its integral is NaN however it is cut.
  if (std::isnan(size)) return true;
  if (size > 1.0) return false;
  // c1, c2, c3: the coefficients of t^(k-1), t^(k-2), t^(k-3). Once three in a row are below a
  // thousandth of the tolerance the rest add less than that (each is at most 3 size / k of the
  // largest of the three before it).
  double c1 = 1.0, c2 = 0.0, c3 = 0.0;
  double error = 0.0;
  for (std::size_t k = 1; k <= kErrorDegrees; ++k) {
    const double c = (p1 * c1 + 2 * p2 * c2 + 3 * p3 * c3) * kInverses[k];
    error += c * kPowerErrors[k];
    c3 = c2;
    c2 = c1;
    c1 = c;
    if (k >= 10 && c1 + c2 + c3 < kPanelTolerance * 1e-3) break;
  }
  // exp(-size) is at least exp(-1).
  if (error <= kPanelTolerance * 2 * 0.36787944117144233) return true;
  return error <= kPanelTolerance * 2 * std::exp(-size);
}

}  // namespace

// On a panel of half width r about its middle m the exponent is E(m) + p1 t + p2 t^2 + p3 t^3,
// t in [-1, 1], with p1 = E'(m) r, p2 = E''(m) r^2 / 2 and p3 = e3 r^3.
bool panel_within_rounding(const ExponentCubic& e, double anchor, double lo, double hi) {
  const double r = (hi - lo) / 2;
  const double m = (anchor - e.origin) + (lo + hi) / 2;
  return within_rounding(std::abs((e.e1 + (2 * e.e2 + 3 * e.e3 * m) * m) * r),
                         std::abs((e.e2 + 3 * e.e3 * m) * r * r), std::abs(e.e3 * r * r * r));
}

// A part of [lo, hi] has a half width of at most r and a middle within r of m, where |E'| is at
// most |E'(m)| + 2 |E''(m) / 2| r + 3 |e3| r^2 and |E'' / 2| at most |E''(m) / 2| + 3 |e3| r.
bool every_part_within_rounding(const ExponentCubic& e, double lo, double hi) {
  const double r = (hi - lo) / 2;
  const double m = (lo - e.origin) + r;
  const double half_second = std::abs(e.e2 + 3 * e.e3 * m);
  const double d3 = std::abs(e.e3);
  const double d1 =
      std::abs(e.e1 + (2 * e.e2 + 3 * e.e3 * m) * m) + (2 * half_second + 3 * d3 * r) * r;
  const double d2 = half_second + 3 * d3 * r;
  return within_rounding(d1 * r, d2 * r * r, d3 * r * r * r);
}

}  // namespace korb::curves
