// SPDX-License-Identifier: MIT
#include "marketcurves/forward_quadrature.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace korb::curves {
namespace {

long double exponent(const ExponentCubic& e, long double u) {
  return ((e.e3 * u + e.e2) * u + e.e1) * u;
}

// Five-point Gauss-Legendre in doubles on the panels of `for_each_panel`.
double on_panels(const ExponentCubic& e, double length, int* count) {
  double sum = 0.0;
  *count = 0;
  for_each_panel(e, 0.0, 0.0, length, [&](double lo, double hi) {
    const double mid = (lo + hi) / 2, half = (hi - lo) / 2;
    double s = 0.0;
    for (int k = 0; k < 5; ++k)
      s += kGaussWeights[k] *
           std::exp(static_cast<double>(exponent(e, mid + kGaussPoints[k] * half)));
    sum += half * s;
    ++*count;
  });
  return sum;
}

// The integral of exp(E) over [0, length] in long double: 4096 equal panels of the same rule,
// whose error then shrinks by 4096^10.
long double reference(const ExponentCubic& e, double length) {
  const int panels = 4096;
  long double sum = 0.0L;
  for (int j = 0; j < panels; ++j) {
    const long double lo = length * static_cast<long double>(j) / panels;
    const long double hi = length * static_cast<long double>(j + 1) / panels;
    const long double mid = (lo + hi) / 2, half = (hi - lo) / 2;
    for (int k = 0; k < 5; ++k)
      sum += half * kGaussWeights[k] * std::exp(exponent(e, mid + kGaussPoints[k] * half));
  }
  return sum;
}

TEST(ForwardQuadrature, PanelsIntegrateTheExponentialOfACubicWithinRounding) {
  // Exponents over 100 days that swing by 0.01 to 60: lines, parabolas, cubics with a dip.
  struct Case {
    double e1, e2, e3;
  } cases[] = {{1e-4, 0, 0},        {0.01, 0, 0},       {0.05, 0, 0},          {0.6, 0, 0},
               {-0.6, 0, 0},        {0, 4e-4, 0},       {0.02, -4e-4, 0},      {0, 0, 2e-6},
               {-0.3, 6e-3, -3e-5}, {0.1, -3e-3, 1e-5}, {-1.2, 0.024, -1.2e-4}};
  for (const Case& c : cases) {
    const ExponentCubic e{0.0, c.e1, c.e2, c.e3};
    SCOPED_TRACE(::testing::Message() << c.e1 << " " << c.e2 << " " << c.e3);
    int count = 0;
    const double got = on_panels(e, 100.0, &count);
    const long double want = reference(e, 100.0);
    // The rule's error is below a quarter of the float spacing on each panel; the rounded
    // exponent (some 10 at most here) and the sum of the panels add a few spacings more.
    EXPECT_LE(std::fabs(static_cast<long double>(got) - want) / want, 16 * 0x1p-53L) << count;
    EXPECT_LE(count, 1 << kMaxPanelDepth);
  }
  // A line of slope 1e-4 a day over 100 days is one panel, as it was before any cutting.
  int count = 0;
  on_panels(ExponentCubic{0.0, 1e-4, 0, 0}, 100.0, &count);
  EXPECT_EQ(count, 1);
}

TEST(ForwardQuadrature, WhatServesAWholeIntervalServesEveryPartOfIt) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int whole = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const double scale = std::pow(10.0, -5 + 3 * (u(rng) + 1) / 2);
    const ExponentCubic e{7.0, scale * u(rng), scale * u(rng) / 50, scale * u(rng) / 2500};
    if (!every_part_within_rounding(e, 7.0, 57.0)) continue;
    ++whole;
    for (int part = 0; part < 20; ++part) {
      double lo = 25 * (u(rng) + 1), hi = 25 * (u(rng) + 1);
      if (lo > hi) std::swap(lo, hi);
      EXPECT_TRUE(panel_within_rounding(e, 7.0, lo, hi)) << trial;
    }
  }
  EXPECT_GT(whole, 100);
}

}  // namespace
}  // namespace korb::curves
