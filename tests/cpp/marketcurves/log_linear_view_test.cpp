// The log-linear view of a curve: which curves offer it, and that its figures read through a
// cursor in any date order are the curve's own, their node terms the curve's derivatives.

#include "marketcurves/log_linear_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/curve_test_support.hpp"
#include "marketcurves/forward_curve.hpp"
#include "marketcurves/implied.hpp"
#include "marketcurves/node_curves.hpp"
#include "marketcurves/node_gradient.hpp"

namespace korb::curves {
namespace {

using calendar::DayCountConvention;
using test::node_curve;
using test::V;
using test::ymd;

const std::vector<Date> kDates{ymd(2025, 1, 2), ymd(2025, 4, 2), ymd(2025, 7, 2), ymd(2026, 1, 2),
                               ymd(2027, 1, 4), ymd(2030, 1, 2), ymd(2035, 1, 2), ymd(2045, 1, 3)};
const V kValues{1.0, 0.991, 0.9825, 0.966, 0.93, 0.84, 0.7, 0.45};

Nodes dual_nodes(const V& values) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < values.size(); ++i) names.push_back("v" + std::to_string(i));
  const autodiff::VarsPtr vars = autodiff::VarSet::from_names(names);
  std::vector<Dual> duals;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::vector<double> g(values.size(), 0.0);
    g[i] = 1.0;
    duals.push_back(Dual{vars, g, values[i]});
  }
  return Nodes(kDates, duals);
}

// Dates from a week before the first node to a year after the last, every 11 days, shuffled:
// a cursor must give the same answers whatever the previous query was.
std::vector<Date> shuffled_dates() {
  std::vector<Date> dates;
  for (Date d = kDates.front().add_days(-7); d < kDates.back().add_days(365); d = d.add_days(11))
    dates.push_back(d);
  dates.push_back(kDates[3]);
  std::mt19937 rng(7);
  std::shuffle(dates.begin(), dates.end(), rng);
  return dates;
}

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

TEST(LogLinearView, OfferedByLogLinearDiscountCurvesAndTheSampledCurveOnly) {
  const Nodes floats(kDates, kValues);
  EXPECT_TRUE(node_curve<DiscountCurve>(floats).log_linear_view().has_value());
  EXPECT_TRUE(node_curve<DiscountCurve>(dual_nodes(kValues)).log_linear_view()->has_terms());
  EXPECT_TRUE(node_curve<DiscountCurve>(floats).log_linear_view()->has_terms());
  EXPECT_FALSE(node_curve<DiscountCurve>(floats, DayCountConvention::Act365F, Linear{})
                   .log_linear_view()
                   .has_value());
  EXPECT_FALSE(node_curve<LineCurve>(floats).log_linear_view().has_value());
  const IRImpliedCurve implied =
      IRImpliedCurve::from_curve(node_curve<DiscountCurve>(floats), kDates[0], {"1Y", "5Y"},
                                 calendar::BusinessCalendar::weekends_only(),
                                 DayCountConvention::Act360)
          .value();
  EXPECT_TRUE(implied.log_linear_view().has_value());
  // A convention that does not count actual days has discount factors but no stretches.
  const DiscountCurve thirty = node_curve<DiscountCurve>(floats, DayCountConvention::Thirty360);
  EXPECT_FALSE(LogLinearCursor(*thirty.log_linear_view()).constant_rate(kDates[2]).has_value());
}

TEST(LogLinearView, CursorGivesTheCurvesDiscountFactorsInAnyOrder) {
  const DiscountCurve curve = node_curve<DiscountCurve>(Nodes(kDates, kValues));
  LogLinearCursor cursor(*curve.log_linear_view());
  for (Date d : shuffled_dates()) {
    SCOPED_TRACE(d.to_string());
    const double expected = std::get<double>(curve.discount_factor(d));
    EXPECT_EQ(bits(cursor.value(d)), bits(expected));
    EXPECT_EQ(bits(cursor.value_terms(d).value), bits(expected));
    EXPECT_EQ(cursor.value_terms(d).terms.nodes, nullptr);
  }
}

// Every day in ascending order, from before the first node to after the last: the cursor walks
// interval by interval and still gives the curve's own values.
TEST(LogLinearView, CursorGivesTheCurvesDiscountFactorsDayByDay) {
  const DiscountCurve curve = node_curve<DiscountCurve>(Nodes(kDates, kValues));
  LogLinearCursor cursor(*curve.log_linear_view());
  for (Date d = kDates.front().add_days(-3); d < kDates.back().add_days(3); d = d.add_days(1))
    ASSERT_EQ(bits(cursor.value(d)), bits(std::get<double>(curve.discount_factor(d))))
        << d.to_string();
}

// The approximation by products stays within 1e-13 of the view's values on random curves
// (nodes a day to eight years apart, rates from -5 % to 20 %), for dates walked mostly upward
// with jumps back, and is exact from the last node on.
TEST(LogLinearView, ApproximateWalkIsWithinItsTolerance) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double worst = 0.0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Date> dates{ymd(2024, 1, 2)};
    V values{std::exp(0.1 * (unit(rng) - 0.5))};
    const int n = 2 + static_cast<int>(unit(rng) * 12);
    for (int k = 1; k < n; ++k) {
      const auto gap = 1 + static_cast<int64_t>(unit(rng) * (k % 3 == 0 ? 3000.0 : 700.0));
      dates.push_back(dates.back().add_days(gap));
      values.push_back(values.back() *
                       std::exp(-(-0.05 + 0.25 * unit(rng)) * static_cast<double>(gap) / 365.0));
    }
    const DiscountCurve curve = node_curve<DiscountCurve>(Nodes(dates, values));
    ApproxLogLinearWalk walk(*curve.log_linear_view());
    Date d = dates.front().add_days(-400);
    while (d < dates.back().add_days(900)) {
      const double exact = std::get<double>(curve.discount_factor(d));
      const double approx = walk(d);
      worst = std::max(worst, std::abs(approx - exact) / exact);
      ASSERT_LE(std::abs(approx - exact), 1e-13 * exact) << trial << " " << d.to_string();
      if (d >= dates.back()) {
        ASSERT_EQ(bits(approx), bits(exact)) << d.to_string();
      }
      d = d.add_days(unit(rng) < 0.05 ? -static_cast<int64_t>(unit(rng) * 300)
                                      : 1 + static_cast<int64_t>(unit(rng) * 60));
    }
  }
  // The walk does approximate: a test that saw no difference would check nothing.
  EXPECT_GT(worst, 0.0);
}

TEST(LogLinearView, ApproximateWalkNeedsFloatDiscountFactors) {
  const DiscountCurve dual = node_curve<DiscountCurve>(dual_nodes(kValues));
  EXPECT_THROW(ApproxLogLinearWalk(*dual.log_linear_view()), InternalError);
}

TEST(LogLinearView, NodeTermsAreTheDualCurvesDerivatives) {
  const DiscountCurve curve = node_curve<DiscountCurve>(dual_nodes(kValues));
  LogLinearCursor cursor(*curve.log_linear_view());
  for (Date d : shuffled_dates()) {
    SCOPED_TRACE(d.to_string());
    const Dual expected = std::get<Dual>(curve.discount_factor(d));
    const TermsValue v = cursor.value_terms(d);
    EXPECT_EQ(bits(v.value), bits(expected.real));
    NodeGradient g;
    g.add(v.terms, 1.0);
    const Dual got = std::get<Dual>(g.result(v.value));
    for (std::size_t i = 0; i < expected.dual.size(); ++i)
      EXPECT_NEAR(got.dual[i], expected.dual[i], 1e-15) << "node " << i;
  }
}

TEST(LogLinearView, StretchesWithTermsAreTheNumberStretches) {
  const DiscountCurve curve = node_curve<DiscountCurve>(dual_nodes(kValues));
  LogLinearCursor cursor(*curve.log_linear_view()), dense_cursor(*curve.log_linear_view());
  for (Date d : shuffled_dates()) {
    SCOPED_TRACE(d.to_string());
    const ConstantRate dense = *dense_cursor.constant_rate(d);
    const ConstantRateTerms terms = *cursor.constant_rate_terms(d);
    EXPECT_EQ(terms.end, dense.end);
    // The stretch holds from d to the next node date after it (the second node before the
    // first: the first interval extends back), or for ever after the last.
    auto next = std::upper_bound(kDates.begin(), kDates.end(), d);
    if (next == kDates.begin()) ++next;
    EXPECT_EQ(dense.end, next == kDates.end() ? Date::max() : *next);
    const Dual& rate = std::get<Dual>(dense.rate);
    EXPECT_EQ(bits(terms.rate), bits(rate.real));
    NodeGradient g;
    g.add(terms.terms, 1.0);
    const Number got = g.result(terms.rate);
    for (std::size_t i = 0; i < rate.dual.size(); ++i)
      EXPECT_NEAR(std::get<Dual>(got).dual[i], rate.dual[i], 1e-15 * 365.0) << "node " << i;
  }
}

// Forwards per calendar day of about 3 %, one per node of kDates.
V daily_forwards() {
  V fwd{0.028, 0.031, 0.0295, 0.033, 0.027, 0.035, 0.030, 0.032};
  for (double& f : fwd) f /= 365.0;
  return fwd;
}

// The dates of shuffled_dates and every node date.
std::vector<Date> dates_and_nodes() {
  std::vector<Date> dates = shuffled_dates();
  dates.insert(dates.end(), kDates.begin(), kDates.end());
  return dates;
}

// A flat-forward curve gives the view of its integrals: its own discount factors bit for bit,
// and stretches whose rate is the curve's forward rate over any night inside them (0 before the
// first node, the last forward for ever after the last), ending at the next node date.
TEST(LogLinearView, FlatForwardCurvesGiveTheirDiscountFactorsAndForwards) {
  const V fwd = daily_forwards();
  const ForwardCurve curve =
      node_curve<ForwardCurve>(Nodes(kDates, fwd), DayCountConvention::Act365F, FlatForward{});
  const std::optional<LogLinearView> view = curve.log_linear_view();
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->float_values() && view->has_terms());
  LogLinearCursor cursor(*view);
  for (Date d : dates_and_nodes()) {
    SCOPED_TRACE(d.to_string());
    const double df = std::get<double>(curve.discount_factor(d));
    EXPECT_EQ(bits(cursor.value(d)), bits(df));
    EXPECT_EQ(bits(cursor.value_terms(d).value), bits(df));
    const ConstantRate st = *cursor.constant_rate(d);
    const auto next = std::upper_bound(kDates.begin(), kDates.end(), d);
    EXPECT_EQ(st.end, next == kDates.end() ? Date::max() : *next);
    const double night = std::get<double>(curve.forward_rate(d, d.add_days(1)));
    EXPECT_NEAR(std::get<double>(st.rate), night, 1e-12);
    const ConstantRateTerms terms = *cursor.constant_rate_terms(d);
    EXPECT_EQ(bits(terms.rate), bits(std::get<double>(st.rate)));
    EXPECT_EQ(terms.terms.nodes, nullptr);
  }
  EXPECT_EQ(std::get<double>(cursor.constant_rate(kDates[0].add_days(-3))->rate), 0.0);
  EXPECT_EQ(std::get<double>(cursor.constant_rate(kDates.back())->rate), fwd.back() * 365.0);
}

// Dual forwards give stretches whose rates carry the forward's derivatives (the curve's own
// forward rate over a night), but neither float discount factors nor node terms, since the curve
// integrates dual forwards its own way; other schemes give no view.
TEST(LogLinearView, DualForwardsGiveStretchesOnly) {
  const ForwardCurve curve = node_curve<ForwardCurve>(dual_nodes(daily_forwards()),
                                                      DayCountConvention::Act365F, FlatForward{});
  const std::optional<LogLinearView> view = curve.log_linear_view();
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->float_values() || view->has_terms());
  LogLinearCursor cursor(*view);
  for (Date d : dates_and_nodes()) {
    SCOPED_TRACE(d.to_string());
    EXPECT_FALSE(cursor.number_value(static_cast<double>(d.ordinal())).has_value());
    EXPECT_FALSE(cursor.constant_rate_terms(d).has_value());
    const Number rate = cursor.constant_rate(d)->rate;
    const Number night = curve.forward_rate(d, d.add_days(1));
    EXPECT_NEAR(autodiff::real(rate), autodiff::real(night), 1e-12);
    if (d < kDates[0]) continue;  // 0.0 as a float, and a night of discount factors 1
    const Dual& r = std::get<Dual>(rate);
    const Dual n = autodiff::to_new_vars(std::get<Dual>(night), r.vars);
    for (std::size_t i = 0; i < r.dual.size(); ++i)
      EXPECT_NEAR(r.dual[i], n.dual[i], 1e-9 * 365.0) << "node " << i;
  }
  EXPECT_FALSE(node_curve<ForwardCurve>(Nodes(kDates, daily_forwards()),
                                        DayCountConvention::Act365F, Linear{})
                   .log_linear_view()
                   .has_value());
}

// Values read in one pass, the exponents before their exponentials, are the curve's own, in
// ascending order and in any order, on curves of discount factors and of flat forwards.
TEST(LogLinearView, ValuesInOnePassAreTheCurvesDiscountFactors) {
  const DiscountCurve curve = node_curve<DiscountCurve>(Nodes(kDates, kValues));
  const ForwardCurve forwards = node_curve<ForwardCurve>(
      Nodes(kDates, daily_forwards()), DayCountConvention::Act365F, FlatForward{});
  std::vector<Date> ascending = dates_and_nodes();
  std::sort(ascending.begin(), ascending.end());
  for (const CurveQuery* c :
       {static_cast<const CurveQuery*>(&curve), static_cast<const CurveQuery*>(&forwards)}) {
    for (const std::vector<Date>& dates : {ascending, dates_and_nodes()}) {
      std::vector<double> out(dates.size());
      LogLinearCursor(*c->log_linear_view()).values(dates, out);
      for (std::size_t j = 0; j < dates.size(); ++j)
        ASSERT_EQ(bits(out[j]), bits(std::get<double>(c->discount_factor(dates[j]))))
            << dates[j].to_string();
    }
  }
}

}  // namespace
}  // namespace korb::curves
