/*
 * Checks the interval search and the five simple interpolation schemes on plain and Dual values.
 * The cases cover where each scheme takes its value inside, at and beyond the nodes, and confirm
 * that a precomputed logarithm table changes no bit of the log-linear result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {
namespace {

constexpr double D = 739000.0;  // any day number

double at(SimpleScheme s, const std::vector<double>& x, const std::vector<double>& y, double d) {
  return interpolate_simple<double>(s, x, y, d);
}

// The left index is clamped to [0, n-2], and a day on an interior node belongs to the interval on
// its left: 3 gives 0 and 5 gives 1. A single node has no interval and raises.
TEST(IndexLeft, FindsTheIntervalHoldingTheDay) {
  const std::vector<double> x{1, 3, 5, 7};
  struct Case {
    double d;
    std::size_t lo;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3.5, 1}, {5, 1}, {6, 2}, {7, 2}, {9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(index_left(x, c.d), c.lo);
  }
  EXPECT_THROW(index_left(std::vector<double>{1.0}, 1.0), InternalError);
}

// Linear and log-linear extend the first interval backwards but stay flat past the last node.
// Linear zero rate holds the second node's daily rate, 1e-4, over and before the first interval
// and ignores the first value: D+50 gives exp(-0.005). At D+150 the rate is 1.25e-4, applied over
// 150 days. Flat forward takes the left value on [x_i, x_i+1), flat backward the right value on
// (x_i, x_i+1].
TEST(SimpleSchemes, ValuesInsideAndOutsideTheNodes) {
  using S = SimpleScheme;
  const std::vector<double> x2{D, D + 10}, x3{D, D + 10, D + 20};
  const std::vector<double> steps{0.01, 0.02, 0.03};
  struct Case {
    S scheme;
    std::vector<double> x, y;
    double d, expected;
  } cases[] = {
      {S::Linear, x2, {1.0, 2.0}, D + 5, 1.5},
      {S::Linear, x2, {1.0, 2.0}, D - 5, 0.5},
      {S::Linear, x2, {1.0, 2.0}, D + 20, 2.0},
      {S::LogLinear, x2, {1.0, 0.5}, D + 5, 0.7071067811865476},
      {S::LogLinear, x2, {1.0, 0.5}, D - 10, 2.0},
      {S::LogLinear, x2, {1.0, 0.5}, D + 30, 0.5},
      {S::LinearZeroRate,
       {D, D + 100, D + 200},
       {1.0, std::exp(-0.01), std::exp(-0.03)},
       D + 50,
       0.9950124791926823},
      {S::LinearZeroRate,
       {D, D + 100, D + 200},
       {1.0, std::exp(-0.01), std::exp(-0.03)},
       D + 150,
       0.9814246877477771},
      {S::LinearZeroRate, {D, D + 100, D + 200}, {0.9, std::exp(-0.01), std::exp(-0.03)}, D, 1.0},
      {S::FlatForward, x3, steps, D + 5, 0.01},
      {S::FlatForward, x3, steps, D + 10, 0.02},
      {S::FlatForward, x3, steps, D + 15, 0.02},
      {S::FlatForward, x3, steps, D - 5, 0.01},
      {S::FlatForward, x3, steps, D + 25, 0.03},
      {S::FlatBackward, x3, steps, D + 5, 0.02},
      {S::FlatBackward, x3, steps, D + 10, 0.02},
      {S::FlatBackward, x3, steps, D + 11, 0.03},
      {S::FlatBackward, x3, steps, D - 5, 0.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.scheme) * 1000 + (c.d - D));
    EXPECT_NEAR(at(c.scheme, c.x, c.y, c.d), c.expected, 1e-15);
  }
  EXPECT_NEAR(
      at(S::LinearZeroRate, {D, D + 100, D + 200}, {1.0, std::exp(-0.01), std::exp(-0.03)}, D - 50),
      1.005012520859401, 1e-15);
  EXPECT_THROW(at(S::FlatForward, {D}, {1.0}, D), InternalError);
}

// A quarter of the way along, the weights 0.75 and 0.25 apply to the gradients just as they give
// 1.25 from the values 1 and 2.
TEST(SimpleSchemes, DualNodesCarryWeightedGradients) {
  const auto a = Dual::try_new({"a", "b"}, {1.0, 0.0}, 1.0).value();
  Dual b = a;
  b.dual = {0.0, 1.0};
  b.real = 2.0;
  const std::vector<Dual> y{a, b};
  const std::vector<double> x{D, D + 4};
  const Dual v = interpolate_simple<Dual>(SimpleScheme::Linear, x, y, D + 1);
  EXPECT_EQ(v.real, 1.25);
  EXPECT_EQ(v.dual, (std::vector<double>{0.75, 0.25}));
  // Log-linear with precomputed logarithms agrees with the per-call logarithms bit for bit.
  const std::vector<double> xf{D, D + 7, D + 30}, yf{1.0, 0.99, 0.95};
  std::vector<double> lf;
  for (double v : yf) lf.push_back(std::log(v));
  for (double d = D - 3; d < D + 40; d += 1.0) {
    EXPECT_EQ(interpolate_simple<double>(SimpleScheme::LogLinear, xf, yf, d, lf),
              interpolate_simple<double>(SimpleScheme::LogLinear, xf, yf, d));
  }
}

}  // namespace
}  // namespace korb::curves
