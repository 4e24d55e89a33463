#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "autodiff/linalg.hpp"
#include "autodiff/vars.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/interpolation/convex_monotone.hpp"
#include "marketcurves/interpolation/interpolator.hpp"
#include "marketcurves/node_curves.hpp"
#include "test_support.hpp"

namespace korb::curves {
namespace {

using V = std::vector<double>;
constexpr int kD = 739000;  // any day number
Date day(int offset) { return Date::from_ordinal(kD + offset); }

Nodes nodes_at(const std::vector<int>& offsets, V values) {
  std::vector<Date> dates;
  for (int o : offsets) dates.push_back(day(o));
  return Nodes(dates, std::move(values));
}

double value(const Interpolator& s, const Nodes& n, int offset) {
  return std::get<double>(interpolated_value(s, n, day(offset)));
}

Interpolator built(const char* name, const Nodes& n) {
  return rebuild_interpolator(interpolator_from_str(name).value(), n);
}

using korb::test::expect_internal_error;

TEST(KnotSequence, OfTheEndConditionLeavesOutTheSecondAndSecondToLastNodeOrNone) {
  for (int n = 4; n <= 10; ++n) {
    SCOPED_TRACE(n);
    V x;
    for (int i = 0; i < n; ++i) x.push_back(kD + i * i);  // uneven spacing
    for (SplineEndpoint e : {SplineEndpoint::NotAKnot, SplineEndpoint::Natural}) {
      const int skip = e == SplineEndpoint::NotAKnot ? 2 : 1;
      V expected(4, x.front());
      for (int i = skip; i + skip < n; ++i) expected.push_back(x[static_cast<std::size_t>(i)]);
      expected.insert(expected.end(), 4, x.back());
      EXPECT_EQ(auto_knot_sequence(x, e), expected);
      // One basis function per node, two more with natural ends.
      EXPECT_EQ(expected.size() - 4, static_cast<std::size_t>(n + (skip == 1 ? 2 : 0)));
    }
  }
  // On 2 and 3 abscissae not-a-knot ends leave one polynomial piece of degree n - 1: the line
  // and the parabola through the values; natural ends keep the cubic.
  EXPECT_EQ(spline_order(2, SplineEndpoint::NotAKnot), 2u);
  EXPECT_EQ(spline_order(3, SplineEndpoint::NotAKnot), 3u);
  EXPECT_EQ(spline_order(4, SplineEndpoint::NotAKnot), 4u);
  EXPECT_EQ(spline_order(2, SplineEndpoint::Natural), 4u);
  EXPECT_EQ(auto_knot_sequence(V{0, 1}, SplineEndpoint::NotAKnot), (V{0, 0, 1, 1}));
  EXPECT_EQ(auto_knot_sequence(V{0, 1, 5}, SplineEndpoint::NotAKnot), (V{0, 0, 0, 5, 5, 5}));
  EXPECT_EQ(auto_knot_sequence(V{0, 1}, SplineEndpoint::Natural), (V{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(auto_knot_sequence(V{0, 1, 5}, SplineEndpoint::Natural),
            (V{0, 0, 0, 0, 1, 5, 5, 5, 5}));
  expect_internal_error([] { auto_knot_sequence(V{0}, SplineEndpoint::NotAKnot); },
                        "a spline needs at least 2 abscissae, got 1");
}

TEST(KnotSequence, OfGivenDatesPicksInnerDatesEvenlyByPosition) {
  struct Case {
    int n;
    std::vector<int> interior;  // indices of the interior knots' dates
  } cases[] = {{4, {}},
               {5, {1}},
               {6, {1, 4}},
               {7, {1, 3, 5}},
               {8, {1, 2, 4, 6}},
               {9, {1, 2, 4, 5, 7}},
               {10, {1, 2, 3, 5, 6, 8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<Date> dates;
    for (int i = 0; i < c.n; ++i) dates.push_back(day(i * i));  // uneven spacing
    V expected(4, kD);
    for (int i : c.interior) expected.push_back(kD + i * i);
    expected.insert(expected.end(), 4, kD + (c.n - 1) * (c.n - 1));
    EXPECT_EQ(knot_sequence_of_dates(dates, 4), expected);
  }
  expect_internal_error(
      [] {
        knot_sequence_of_dates(std::vector<Date>{day(0), day(1), day(2)}, 4);
      },
      "Need at least k=4 dates for order-4 spline, got 3");
}

TEST(BSpline, BasisSumsToOneAndEndsOnTheLastFunction) {
  const V t{0, 0, 0, 0, 10, 25, 40, 60, 60, 60, 60};
  const std::size_t nb = t.size() - 4;
  for (double x : {0.0, 3.0, 10.0, 17.5, 40.0, 59.0, 60.0}) {
    SCOPED_TRACE(x);
    double sum = 0.0;
    for (std::size_t i = 0; i < nb; ++i) sum += bsplev_single_f64(i, 4, t, x);
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
  for (std::size_t i = 0; i + 1 < nb; ++i) EXPECT_EQ(bsplev_single_f64(i, 4, t, 60.0), 0.0);
  EXPECT_EQ(bsplev_single_f64(nb - 1, 4, t, 60.0), 1.0);
  expect_internal_error([&] { bsplev_single_f64(nb, 4, t, 1.0); },
                        "B-spline basis index past the knot sequence");
}

TEST(PPSpline, NaturalBuildMatchesInnerValuesWithFlatEnds) {
  // No interior knots: the spline is the line through (10, 1) and (20, 2), not through 5 or 7.
  const auto line = PPSpline::build(4, {0, 0, 0, 0, 30, 30, 30, 30}, V{0, 10, 20, 30},
                                    V{5, 1, 2, 7}, SplineEndpoint::Natural);
  EXPECT_NEAR(std::get<double>(line.eval(0)), 0.0, 1e-14);
  EXPECT_NEAR(std::get<double>(line.eval(15)), 1.5, 1e-14);
  EXPECT_NEAR(std::get<double>(line.eval(30)), 3.0, 1e-14);

  const V x{0, 10, 20, 30, 40, 50}, y{0, -0.01, -0.021, -0.03, -0.042, -0.05};
  const auto s =
      PPSpline::build(4, {0, 0, 0, 0, 10, 40, 50, 50, 50, 50}, x, y, SplineEndpoint::Natural);
  for (std::size_t i = 1; i + 1 < x.size(); ++i) {
    EXPECT_NEAR(std::get<double>(s.eval(x[i])), y[i], 1e-15);
  }
  EXPECT_NEAR(std::get<double>(s.eval(0)), 0.006, 2e-6);
  EXPECT_NEAR(std::get<double>(s.eval(50)), -0.059833, 2e-6);
  // Zero curvature at both ends: (2 f(0) - 5 f(1) + 4 f(2) - f(3)) is exact for a cubic.
  auto at = [&](double v) { return std::get<double>(s.eval(v)); };
  EXPECT_NEAR(2 * at(0) - 5 * at(1) + 4 * at(2) - at(3), 0.0, 1e-15);
  EXPECT_NEAR(2 * at(50) - 5 * at(49) + 4 * at(48) - at(47), 0.0, 1e-15);
}

TEST(PPSpline, NotAKnotInterpolatesEveryValue) {
  const V x{0, 10, 20, 30, 40, 50}, y{0, -0.01, -0.021, -0.03, -0.042, -0.05};
  const auto s =
      PPSpline::build(4, {0, 0, 0, 0, 10, 40, 50, 50, 50, 50}, x, y, SplineEndpoint::NotAKnot);
  for (std::size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::get<double>(s.eval(x[i])), y[i], 1e-15);
  }
}

TEST(PPSpline, DualValuesGiveTheSplinesOfTheirGradients) {
  // The coefficients are linear in y, so d value / d y[j] is the spline through e_j.
  const V x{0, 10, 20, 30, 40}, t{0, 0, 0, 0, 10, 40, 40, 40, 40};
  const V y{1.0, 0.99, 0.97, 0.96, 0.94};
  std::vector<std::string> names{"a", "b", "c", "d", "e"};
  std::vector<Dual> yd;
  for (std::size_t j = 0; j < y.size(); ++j) {
    V g(y.size(), 0.0);
    g[j] = 1.0;
    yd.push_back(Dual::try_new(names, g, y[j]).value());
  }
  for (auto endpoint : {SplineEndpoint::Natural, SplineEndpoint::NotAKnot}) {
    const auto s = PPSpline::build(4, t, x, yd, endpoint);
    for (double at : {5.0, 17.0, 33.0}) {
      SCOPED_TRACE(at);
      const Dual v = std::get<Dual>(s.eval(at));
      const auto plain = PPSpline::build(4, t, x, y, endpoint);
      EXPECT_NEAR(v.real, std::get<double>(plain.eval(at)), 1e-15);
      for (std::size_t j = 0; j < y.size(); ++j) {
        V unit(y.size(), 0.0);
        unit[j] = 1.0;
        EXPECT_NEAR(v.dual[j], std::get<double>(PPSpline::build(4, t, x, unit, endpoint).eval(at)),
                    1e-14);
      }
    }
    // Below the first knot every basis function is 0.
    const Dual below = std::get<Dual>(s.eval(-1.0));
    EXPECT_EQ(below.real, 0.0);
    EXPECT_EQ(below.dual, V(5, 0.0));
  }
}

TEST(SplineScheme, SpansTheNodesWithFallbackBeforeAndLastValueAfter) {
  const std::vector<int> at{0, 10, 20, 30, 40, 50};
  const V ln_df{0, -0.01, -0.021, -0.03, -0.042, -0.05};
  V df;
  for (double l : ln_df) df.push_back(std::exp(l));
  const Nodes n = nodes_at(at, df);
  const Interpolator fallback = LogLinear{};
  const Interpolator natural =
      build_spline(n, std::nullopt, SplineEndpoint::Natural, fallback, true);
  const Interpolator knot = build_spline(n, std::nullopt, SplineEndpoint::NotAKnot, fallback, true);
  // Both meet every node; knot dates with natural ends drop the end values: about exp(0.006)
  // at the first node date.
  const Interpolator given = build_spline(n, n.dates(), SplineEndpoint::Natural, fallback, true);
  EXPECT_NEAR(value(given, n, 0), std::exp(0.006), 2e-6);
  for (const Interpolator* s : {&natural, &knot}) {
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(value(*s, n, at[i]), df[i], 1e-15);
  }
  for (const Interpolator* s : {&natural, &knot, &given}) {
    EXPECT_EQ(value(*s, n, 51), df[5]);
    EXPECT_EQ(value(*s, n, -1), value(fallback, n, -1));
    EXPECT_NEAR(value(*s, n, 20), df[2], 1e-15);
  }
  expect_internal_error(
      [&] {
        build_spline(n, std::vector<Date>{day(0), day(10), day(20), day(30), day(50)},
                     SplineEndpoint::NotAKnot, fallback, true);
      },
      "spline knot dates t must be as many as the nodes (len(t) == len(nodes)), got 5 for 6 "
      "nodes");
  expect_internal_error(
      [&] {
        build_spline(nodes_at({0}, V{1}), std::nullopt, SplineEndpoint::NotAKnot, fallback, true);
      },
      "nodes: 'spline' interpolation needs at least 2 nodes, got 1");
  expect_internal_error(
      [&] {
        build_spline(nodes_at({0, 1, 2}, V{1, 0.9, 0.8}), std::vector<Date>{day(0), day(1), day(2)},
                     SplineEndpoint::NotAKnot, fallback, true);
      },
      "spline knot dates t need at least 4 nodes (on 2 or 3 nodes the spline is one polynomial "
      "and takes no knots: leave t out), got 3 nodes");
}

TEST(CubicSchemes, TwoNodesGiveTheLineOrTheLogLine) {
  const Nodes n = nodes_at({0, 10}, V{1.0, 0.8});
  for (const char* name : {"natural_cubic", "hermite", "monotone_cubic"}) {
    SCOPED_TRACE(name);
    const Interpolator s = built(name, n);
    EXPECT_NEAR(value(s, n, 4), 1.0 - 0.2 * 0.4, 1e-15);
    EXPECT_NEAR(value(s, n, -5), 1.1, 1e-15);
    EXPECT_EQ(value(s, n, 10), 0.8);
    EXPECT_EQ(value(s, n, 30), 0.8);
  }
  const Interpolator log = built("log_cubic", n);
  EXPECT_NEAR(value(log, n, 4), std::pow(0.8, 0.4), 1e-15);
  EXPECT_NEAR(value(log, n, -5), std::pow(0.8, -0.5), 1e-15);
  EXPECT_EQ(value(log, n, 10), 0.8);
}

TEST(CubicSchemes, ThreeNodesSolveOneCurvature) {
  const V y{1.0, 0.97, 0.95};
  const double h0 = 10, h1 = 30;
  const Nodes n = nodes_at({0, 10, 40}, y);
  const auto s = std::get<NaturalCubic>(built("natural_cubic", n));
  const auto& p = std::get<CubicPieces<double>>(s.table.pieces);
  EXPECT_NEAR(p.c[1], 3 * ((y[2] - y[1]) / h1 - (y[1] - y[0]) / h0) / (2 * (h0 + h1)), 1e-17);
  EXPECT_EQ(p.c[0], 0.0);
  for (const char* name : {"natural_cubic", "log_cubic", "hermite", "monotone_cubic"}) {
    SCOPED_TRACE(name);
    const Interpolator c = built(name, n);
    EXPECT_NEAR(value(c, n, 0), y[0], 1e-15);
    EXPECT_NEAR(value(c, n, 10), y[1], 1e-15);
    EXPECT_EQ(value(c, n, 40), y[2]);
  }
  // Hermite at the middle of the second segment: tangents (s0 + s1) / 2 and s1.
  const double s0 = (y[1] - y[0]) / h0, s1 = (y[2] - y[1]) / h1;
  const double m1 = (s0 + s1) / 2;
  EXPECT_NEAR(value(built("hermite", n), n, 25), (y[1] + y[2]) / 2 + (m1 - s1) * h1 / 8, 1e-15);
}

TEST(CubicSchemes, ReproduceALineAndFailOnTooFewNodes) {
  const Nodes n = nodes_at({0, 7, 10, 30, 31}, V{1, 0.93, 0.9, 0.7, 0.69});
  for (const char* name : {"natural_cubic", "hermite"}) {
    SCOPED_TRACE(name);
    const Interpolator s = built(name, n);
    for (int d : {-20, 3, 8, 15, 30}) EXPECT_NEAR(value(s, n, d), 1 - 0.01 * d, 1e-14);
  }
  const Nodes one = nodes_at({0}, V{1.0});
  expect_internal_error([&] { built("natural_cubic", one); },
                        "CubicSplineCoeffs requires at least 2 nodes");
  expect_internal_error([&] { built("log_cubic", one); },
                        "CubicSplineCoeffs requires at least 2 nodes");
  expect_internal_error([&] { built("hermite", one); },
                        "Hermite interpolation requires at least 2 nodes");
  expect_internal_error([&] { value(Hermite{}, one, 0); },
                        "Hermite interpolation requires at least 2 nodes");
  expect_internal_error([&] { built("monotone_cubic", one); },
                        "Need at least 2 nodes for monotone cubic");
  expect_internal_error([&] { value(MonotoneCubic{}, one, 0); },
                        "Need at least 2 nodes for monotone cubic");
  // A table that was never built: the internal error, not a read past its end.
  expect_internal_error([&] { value(NaturalCubic{}, n, 5); },
                        "CubicSplineCoeffs has not been built");
  expect_internal_error([&] { value(LogCubic{}, n, 5); }, "CubicSplineCoeffs has not been built");
}

TEST(MonotoneCubic, LimitsTangentsIntoTheCircle) {
  struct Case {
    V x, y, tangents;
  } cases[] = {
      {{0, 1, 2}, {0, 1, 10}, {3 / std::sqrt(26.0), 15 / std::sqrt(26.0), 9}},
      {{0, 5, 10}, {2, 2, 2}, {0, 0, 0}},
      {{0, 1, 2, 3}, {0, 0, 1, 1}, {0, 0, 0, 0}},
      {{0, 1, 2}, {0, 1e-31, 1}, {0, 0, 1}},   // a secant below 1e-30 counts as flat
      {{0, 1, 2}, {0, 1, 0.5}, {1, 0, -0.5}},  // the data turn: no overshoot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y[2]);
    const V m = compute_monotone_tangents<double>(c.x, c.y);
    ASSERT_EQ(m.size(), c.tangents.size());
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], c.tangents[i], 1e-15);
  }
  // The smooth step 3u^2 - 2u^3 on the middle segment; never above the turning node.
  const Nodes step = nodes_at({0, 10, 20, 30}, V{0, 0, 1, 1});
  const Interpolator s = built("monotone_cubic", step);
  EXPECT_NEAR(value(s, step, 13), 3 * 0.09 - 2 * 0.027, 1e-15);
  const Nodes turn = nodes_at({0, 10, 20}, V{0, 1, 0.5});
  const Interpolator t = built("monotone_cubic", turn);
  for (int d = 10; d <= 20; ++d) EXPECT_LE(value(t, turn, d), 1.0);
}

TEST(ConvexMonotone, ScalesANegativeForwardBackToZero) {
  // Interval forwards 0.01, 0.0001, 0.01: node forwards 0.00505 around the middle one.
  EXPECT_NEAR(convex_monotone_scale(0.0001, 0.00495, 0.00495), 0.0002 / 0.00495, 1e-14);
  EXPECT_EQ(convex_monotone_scale(0.01, -0.00495, -0.00495), 1.0);
  EXPECT_EQ(convex_monotone_scale(-0.001, 0.0, 0.0), 0.0);  // rising values: constant forward
  // A linear forward (g0 = -g1) negative at one end is scaled as well.
  EXPECT_NEAR(convex_monotone_scale(0.01, -0.02, 0.02), 0.5, 1e-14);

  // The same forwards over ten-day intervals: discount factors never rise.
  const V y{1.0, std::exp(-0.1), std::exp(-0.101), std::exp(-0.201)};
  const Nodes n = nodes_at({0, 10, 20, 30}, y);
  const Interpolator cm = ConvexMonotone{};
  double last = 2.0;
  for (int d = -5; d <= 35; ++d) {
    const double v = value(cm, n, d);
    EXPECT_LE(v, last) << d;
    last = v;
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(value(cm, n, 10 * k), y[k], 1e-15);
  EXPECT_EQ(value(cm, n, -5), y[0]);
  EXPECT_EQ(value(cm, n, 40), y[3]);
}

TEST(ConvexMonotone, ConstantForwardIsExactAndTwoNodesFail) {
  const double c = 0.0002;
  const Nodes n = nodes_at({0, 7, 30, 31, 90}, V{1.0, std::exp(-c * 7), std::exp(-c * 30),
                                                 std::exp(-c * 31), std::exp(-c * 90)});
  for (int d : {3, 8, 45, 89}) EXPECT_NEAR(value(ConvexMonotone{}, n, d), std::exp(-c * d), 1e-15);
  const Nodes two = nodes_at({0, 10}, V{1.0, 0.9});
  for (int d : {-1, 5, 20}) {
    expect_internal_error([&] { value(ConvexMonotone{}, two, d); },
                          "ConvexMonotoneInterpolator requires at least 3 nodes");
  }
}

double df(const CurveQuery& c, int offset) {
  return autodiff::real(c.discount_factor(day(offset)));
}

TEST(Rebuild, TablesFollowTheNodesThroughTheCurve) {
  const std::vector<int> at{0, 10, 20, 30, 40};
  const V before{1.0, 0.99, 0.97, 0.96, 0.94};
  const V after{1.0, 0.98, 0.95, 0.93, 0.9};
  NodeCurveSetup setup;
  setup.interpolation = InterpolationScheme::Spline;
  setup.knots = std::vector<Date>{day(0), day(5), day(10), day(35), day(40)};
  DiscountCurve curve = DiscountCurve::build(nodes_at(at, before), setup).value();
  // Both splines share the cubic through the last four nodes; they differ before day 10. New
  // values rebuild the spline on the knots it was given, not on knots from the node dates.
  const double with_knots = df(curve, 3);
  curve.set_values(before);
  setup.knots.reset();
  const DiscountCurve fresh = DiscountCurve::build(nodes_at(at, before), setup).value();
  EXPECT_EQ(df(curve, 3), with_knots);
  EXPECT_NE(df(curve, 3), df(fresh, 3));

  // Between the nodes a curve given new values answers as one built on them, for floats and
  // duals alike, and a copy with new values leaves its source alone.
  for (const char* name :
       {"spline", "natural_cubic", "log_cubic", "hermite", "monotone_cubic", "log_linear"}) {
    SCOPED_TRACE(name);
    setup.interpolation =
        parse_interpolation_scheme(name, SchemeAliases::Canonical, SchemeMessage::Expected).value();
    DiscountCurve c = DiscountCurve::build(nodes_at(at, before), setup).value();
    const DiscountCurve moved = DiscountCurve::build(nodes_at(at, after), setup).value();
    std::vector<Dual> duals;
    for (double v : after) duals.push_back(Dual::variable("x", v));
    const DiscountCurve dual = c.with_values(duals);
    EXPECT_EQ(df(c, 25), df(DiscountCurve::build(nodes_at(at, before), setup).value(), 25));
    c.set_values(after);
    EXPECT_NEAR(df(c, 20), 0.95, 1e-15);
    for (int d : {3, 25, 37}) {
      EXPECT_EQ(df(c, d), df(moved, d));
      EXPECT_EQ(df(dual, d), df(moved, d));
    }
  }
  EXPECT_THROW(curve.set_values(V{1.0, 0.9}), InternalError);
}

// The B-spline coefficients from the banded solve against the dense collocation matrix of every
// basis function at every node, bit for bit, on random node sets of both end conditions and of
// float and Dual values.
TEST(PPSpline, BandedBuildIsTheDenseBuild) {
  std::mt19937_64 rng(3);
  for (int trial = 0; trial < 40; ++trial) {
    const std::size_t n = 4 + rng() % 60;
    std::vector<Date> dates;
    int o = 0;
    for (std::size_t i = 0; i < n; ++i)
      dates.push_back(day(o += 1 + static_cast<int>(rng() % 400)));
    std::vector<double> t = knot_sequence_of_dates(dates, 4);
    V x, y;
    for (std::size_t i = 0; i < n; ++i) {
      x.push_back(static_cast<double>(dates[i].ordinal()));
      y.push_back(-0.0001 * static_cast<double>(i) * (1.0 + 0.1 * static_cast<double>(rng() % 7)));
    }
    for (SplineEndpoint e : {SplineEndpoint::Natural, SplineEndpoint::NotAKnot}) {
      autodiff::Matrix a(n, V(n, 0.0));
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) a[j][i] = bsplev_single_f64(i, 4, t, x[j]);
        if (e == SplineEndpoint::Natural) {
          a[0][i] = bspldnev_single_f64(i, 4, t, 2, x[0]);
          a[n - 1][i] = bspldnev_single_f64(i, 4, t, 2, x[n - 1]);
        }
      }
      V rhs = y;
      if (e == SplineEndpoint::Natural) rhs.front() = rhs.back() = 0.0;
      const V dense = autodiff::dsolve_f64(a, rhs);
      const PPSpline s = PPSpline::build(4, t, x, y, e);
      const V& banded = std::get<V>(s.coefficients);
      ASSERT_EQ(banded.size(), dense.size());
      for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(banded[i]), std::bit_cast<uint64_t>(dense[i]))
            << "n " << n << " coefficient " << i;
      // Dual values on one set: the same solve for every gradient entry.
      const autodiff::VarsPtr vars = autodiff::VarSet::from_distinct({"a", "b"});
      std::vector<Dual> yd, rd;
      for (std::size_t i = 0; i < n; ++i)
        yd.push_back(Dual{vars, {y[i] * 2.0, 1.0 / static_cast<double>(i + 1)}, y[i]});
      rd = yd;
      if (e == SplineEndpoint::Natural) rd.front() = rd.back() = Dual::constant(vars, 0.0);
      const std::vector<Dual> dense_d = autodiff::fdsolve(a, rd);
      const PPSpline sd = PPSpline::build(4, t, x, yd, e);
      const auto& banded_d = std::get<std::vector<Dual>>(sd.coefficients);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(banded_d[i].real, dense_d[i].real);
        EXPECT_EQ(banded_d[i].dual, dense_d[i].dual);
      }
    }
  }
}

// With natural ends the spline of the automatic knots is the natural cubic spline: the log
// cubic scheme's table, solved for second derivatives instead of B-spline coefficients.
TEST(SplineScheme, NaturalEndsGiveTheLogCubicCurve) {
  std::mt19937_64 rng(11);
  for (int trial = 0; trial < 30; ++trial) {
    const std::size_t n = 4 + rng() % 40;
    std::vector<int> at;
    V dfs;
    int o = 0;
    for (std::size_t i = 0; i < n; ++i) {
      at.push_back(o);
      dfs.push_back(std::exp(-0.0001 * o * (1.0 + 0.2 * static_cast<double>(rng() % 5))));
      o += 1 + static_cast<int>(rng() % 700);
    }
    const Nodes nodes = nodes_at(at, dfs);
    const Interpolator spline{
        build_spline(nodes, std::nullopt, SplineEndpoint::Natural, LogLinear{}, true)};
    const Interpolator cubic = built("log_cubic", nodes);
    for (int d = 0; d <= at.back(); d += 1 + at.back() / 200) {
      const double expected = value(cubic, nodes, d);
      EXPECT_NEAR(value(spline, nodes, d), expected, 1e-13 * std::max(1.0, std::abs(expected)))
          << "n " << n << " day " << d;
    }
  }
}

// The system of the automatic knots stays well conditioned however many nodes; the knots that
// the node dates lay when given as knot dates do not.
TEST(SplineScheme, AutomaticKnotsKeepTheSystemWellConditioned) {
  struct Case {
    std::vector<int> days;
    double not_a_knot, natural, given;  // upper bounds of the condition estimates
  };
  auto monthly = [](int count) {
    std::vector<int> d;
    for (int m = 0; m < count; ++m) d.push_back(m * 30 + m % 3);
    return d;
  };
  const Case cases[] = {
      {monthly(60), 10, 50, 1e15},
      {monthly(200), 10, 50, 1e30},
      {{0, 90, 181, 273, 365, 732, 1096, 1826, 2556, 3652}, 20, 100, 1e3},
      // Neighbouring intervals of 1 and 36,497 days: the square of their ratio.
      {{0, 1, 2, 3, 36500}, 3e9, 1e6, 3e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days.size());
    V dfs;
    for (int d : c.days) dfs.push_back(std::exp(-0.0001 * d));
    const Nodes nodes = nodes_at(c.days, dfs);
    auto condition = [&](const std::optional<std::vector<Date>>& knots, SplineEndpoint e) {
      return build_spline(nodes, knots, e, LogLinear{}, true).spline.condition;
    };
    EXPECT_LT(condition(std::nullopt, SplineEndpoint::NotAKnot), c.not_a_knot);
    EXPECT_LT(condition(std::nullopt, SplineEndpoint::Natural), c.natural);
    if (c.given > 1e11) {
      EXPECT_GT(condition(nodes.dates(), SplineEndpoint::NotAKnot), kMaxSplineCondition);
    } else {
      EXPECT_LT(condition(nodes.dates(), SplineEndpoint::NotAKnot), c.given);
    }
  }
}

// Construction grows linearly with the node count: 100,000 nodes build in well under a second
// each, where a dense matrix would need 80 GB, and the curves still pass through their nodes.
TEST(CubicSchemes, HundredThousandNodesBuild) {
  const std::size_t n = 100000;
  std::vector<Date> dates;
  V dfs;
  for (std::size_t i = 0; i < n; ++i) {
    dates.push_back(day(static_cast<int>(i)));
    dfs.push_back(
        std::exp(-0.00008 * static_cast<double>(i) - 1e-9 * std::sin(static_cast<double>(i))));
  }
  const Nodes nodes(dates, dfs);
  for (const char* scheme : {"natural_cubic", "log_cubic"}) {
    const Interpolator s = built(scheme, nodes);
    for (std::size_t i : {std::size_t{1}, n / 3, n - 2})
      EXPECT_NEAR(value(s, nodes, static_cast<int>(i)), dfs[i], 1e-12) << scheme;
  }
  const Spline spline =
      build_spline(nodes, std::nullopt, SplineEndpoint::Natural, LogLinear{}, true);
  const Interpolator s{spline};
  EXPECT_NEAR(value(s, nodes, static_cast<int>(n / 2)), dfs[n / 2], 1e-12);
}

}  // namespace
}  // namespace korb::curves
