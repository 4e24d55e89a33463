// SPDX-License-Identifier: MIT
#include "models/hull_white.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"

namespace korb::models {
namespace {

using calendar::DayCountConvention;
using cashflows::testing::make_curve;
using cashflows::testing::ymd;

const Date kBase = ymd(2025, 1, 2);

// A curve of about 3 % with a few kinks, ten years long.
curves::DiscountCurve kinked_curve() {
  return make_curve({kBase, ymd(2026, 1, 2), ymd(2027, 1, 4), ymd(2030, 1, 2), ymd(2035, 1, 2)},
                    {1.0, 0.972, 0.941, 0.861, 0.735});
}

std::vector<Date> semi_annual_dates(int years) {
  std::vector<Date> out;
  for (int m = 6; m <= 12 * years; m += 6) out.push_back(calendar::add_months(kBase, m));
  return out;
}

double df(const curves::CurveQuery& c, Date d) { return std::get<double>(c.discount_factor(d)); }

double zero_coupon(const HullWhiteTree& tree, double t, double spread = 0.0) {
  const TimedAmount flow{t, 1.0};
  return tree.price_callable({&flow, 1}, {}, {}, {}, spread);
}

TEST(HullWhiteTree, ZeroVolatilityReproducesTheCurve) {
  const auto curve = kinked_curve();
  const auto dates = semi_annual_dates(10);
  const auto tree =
      HullWhiteTree::build(curve, kBase, dates, 0.03, 0.0, DayCountConvention::Act365F).value();
  ASSERT_EQ(tree.times().size(), dates.size() + 1);
  for (std::size_t i = 1; i < tree.times().size(); ++i) {
    SCOPED_TRACE(i);
    const auto q = tree.state_prices(i);
    const double sum = std::accumulate(q.begin(), q.end(), 0.0);
    EXPECT_NEAR(sum, df(curve, dates[i - 1]), 1e-15);
    // A single payment discounts with the curve and the spread over its time.
    EXPECT_NEAR(zero_coupon(tree, tree.times()[i], 0.01),
                df(curve, dates[i - 1]) * std::exp(-0.01 * tree.times()[i]), 1e-15);
  }
}

TEST(HullWhiteTree, RepricesZeroCouponBonds) {
  const auto curve = kinked_curve();
  std::vector<Date> dates = semi_annual_dates(10);
  dates.push_back(ymd(2027, 3, 3));  // an odd short step
  for (double a : {0.03, 0.0, -0.02}) {
    SCOPED_TRACE(a);
    const auto tree =
        HullWhiteTree::build(curve, kBase, dates, a, 0.01, DayCountConvention::Act365F).value();
    for (std::size_t i = 1; i < tree.times().size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(zero_coupon(tree, tree.times()[i]), tree.discount_factors()[i], 1e-12);
      const auto q = tree.state_prices(i);
      EXPECT_NEAR(std::accumulate(q.begin(), q.end(), 0.0), tree.discount_factors()[i], 1e-12);
    }
  }
}

// The tree's own formulas written literally: every discount is one exponential of the whole
// exponent. The tree factors exp(-(x + alpha + s) dt) into exp(-x dt) exp(-(alpha + s) dt).
struct LiteralTree {
  std::vector<double> shifts;
  std::vector<std::vector<double>> q;

  explicit LiteralTree(const HullWhiteTree& tree) {
    q.push_back({1.0});
    for (std::size_t i = 0; i < tree.n_steps(); ++i) {
      const double dt = tree.times()[i + 1] - tree.times()[i];
      const TreeLevel& l = tree.levels()[i];
      const TreeLevel& next = tree.levels()[i + 1];
      double s = 0.0;
      for (std::size_t n = 0; n < l.size(); ++n)
        s += q[i][n] * std::exp(-double(l.j_min + int64_t(n)) * l.dx * dt);
      const double alpha = std::log(s / tree.discount_factors()[i + 1]) / dt;
      shifts.push_back(alpha);
      std::vector<double> qn(next.size(), 0.0);
      for (std::size_t n = 0; n < l.size(); ++n) {
        const double x = double(l.j_min + int64_t(n)) * l.dx;
        const double w = q[i][n] * std::exp(-(x + alpha) * dt);
        const auto k = std::size_t(tree.successors(i)[n] - next.j_min);
        for (std::size_t d = 0; d < 3; ++d) qn[k - 1 + d] += tree.probabilities(i)[n][d] * w;
      }
      q.push_back(std::move(qn));
    }
  }

  double price(const HullWhiteTree& tree, double t_pay, double spread) const {
    std::vector<double> v(tree.levels().back().size(), 0.0);
    for (std::size_t m = tree.n_steps(); m >= 1; --m) {
      if (std::abs(tree.times()[m] - t_pay) < 1e-8)
        for (double& x : v) x += 1.0;
      const TreeLevel& l = tree.levels()[m - 1];
      const TreeLevel& to = tree.levels()[m];
      const double dt = tree.times()[m] - tree.times()[m - 1];
      std::vector<double> earlier(l.size());
      for (std::size_t n = 0; n < l.size(); ++n) {
        const double x = double(l.j_min + int64_t(n)) * l.dx;
        const auto k = std::size_t(tree.successors(m - 1)[n] - to.j_min);
        const auto& p = tree.probabilities(m - 1)[n];
        earlier[n] = std::exp(-(x + shifts[m - 1] + spread) * dt) *
                     (p[0] * v[k - 1] + p[1] * v[k] + p[2] * v[k + 1]);
      }
      v = std::move(earlier);
    }
    return v[0];
  }
};

TEST(HullWhiteTree, FactoredDiscountsAgreeWithTheLiteralFormulas) {
  const auto curve = kinked_curve();
  std::vector<Date> dates = semi_annual_dates(10);
  dates.push_back(ymd(2027, 3, 3));
  for (double sigma : {0.01, 0.03}) {
    const auto tree =
        HullWhiteTree::build(curve, kBase, dates, 0.03, sigma, DayCountConvention::Act365F).value();
    const LiteralTree literal(tree);
    for (std::size_t i = 0; i < tree.n_steps(); ++i) {
      EXPECT_NEAR(tree.shifts()[i], literal.shifts[i], 1e-12 * std::abs(literal.shifts[i]));
      for (std::size_t n = 0; n < literal.q[i + 1].size(); ++n)
        EXPECT_NEAR(tree.state_prices(i + 1)[n], literal.q[i + 1][n], 1e-12 * literal.q[i + 1][n]);
    }
    for (double spread : {0.0, 0.02, -0.05}) {
      const double t = tree.times()[15];
      const double want = literal.price(tree, t, spread);
      EXPECT_NEAR(zero_coupon(tree, t, spread), want, 1e-12 * want);
    }
  }
}

TEST(HullWhiteTree, TimePointsFromEventDates) {
  const auto curve = kinked_curve();
  // Under 30E/360 the 30th and the 31st give one fraction: the earlier date is kept. Dates on or
  // before the base date drop out.
  const std::vector<Date> dates = {ymd(2026, 1, 31), ymd(2026, 1, 30), kBase, ymd(2024, 5, 1),
                                   ymd(2025, 7, 2)};
  const auto tree =
      HullWhiteTree::build(curve, kBase, dates, 0.03, 0.01, DayCountConvention::ThirtyE360).value();
  ASSERT_EQ(tree.times().size(), 3u);
  EXPECT_EQ(tree.times()[0], 0.0);
  EXPECT_DOUBLE_EQ(tree.times()[1], 0.5);
  EXPECT_EQ(tree.discount_factors()[2], df(curve, ymd(2026, 1, 31)));
  EXPECT_EQ(tree.n_steps(), 2u);
  EXPECT_EQ(tree.shifts().size(), 2u);

  const auto empty =
      HullWhiteTree::build(curve, kBase, {}, 0.03, 0.01, DayCountConvention::Act365F).value();
  EXPECT_EQ(empty.n_steps(), 0u);
  EXPECT_EQ(zero_coupon(empty, 0.0), 0.0);
}

TEST(HullWhiteTree, ATreeFromALaterDateValuesOnThatDate) {
  // Built from a date after the curve's first, the tree reprices the discount factors from its
  // base date: its prices are values on that date, not on the curve's first.
  const auto curve = kinked_curve();
  const Date base = ymd(2026, 4, 10);
  std::vector<Date> dates;
  for (int m = 6; m <= 60; m += 6) dates.push_back(calendar::add_months(base, m));
  const auto tree =
      HullWhiteTree::build(curve, base, dates, 0.03, 0.01, DayCountConvention::Act365F).value();
  EXPECT_EQ(tree.discount_factors()[0], 1.0);
  for (std::size_t i = 1; i < tree.times().size(); ++i) {
    SCOPED_TRACE(i);
    const double forward = df(curve, dates[i - 1]) / df(curve, base);
    EXPECT_EQ(tree.discount_factors()[i], forward);
    EXPECT_NEAR(zero_coupon(tree, tree.times()[i]), forward, 1e-12);
  }
}

TEST(HullWhiteTree, CalledHolderReceivesTheCouponOfTheCallDate) {
  // A 5 % annual bond, callable at par on its first coupon date, no volatility.
  const auto curve =
      make_curve({kBase, kBase.add_days(365), kBase.add_days(730)}, {1.0, 0.97, 0.94});
  const std::vector<Date> dates = {kBase.add_days(365), kBase.add_days(730)};
  const auto tree =
      HullWhiteTree::build(curve, kBase, dates, 0.03, 0.0, DayCountConvention::Act365F).value();
  const std::vector<TimedAmount> coupons = {{1.0, 5.0}, {2.0, 5.0}};
  const std::vector<TimedAmount> principal = {{2.0, 100.0}};
  const std::vector<TimedAmount> call = {{1.0, 100.0}};
  // Called: 100 + 5 at one year.
  EXPECT_NEAR(tree.price_callable(coupons, principal, call, {}, 0.0), 105.0 * 0.97, 1e-12);
  const double straight = 5.0 * 0.97 + 105.0 * 0.94;
  EXPECT_NEAR(tree.price_callable(coupons, principal, {}, {}, 0.0), straight, 1e-12);
  const std::vector<TimedAmount> high_call = {{1.0, 120.0}};
  EXPECT_EQ(tree.price_callable(coupons, principal, high_call, {}, 0.0),
            tree.price_callable(coupons, principal, {}, {}, 0.0));
  // A put at maturity replaces the redemption, it does not add to it.
  const std::vector<TimedAmount> put_at_maturity = {{2.0, 101.0}};
  EXPECT_NEAR(tree.price_callable(coupons, principal, {}, put_at_maturity, 0.0),
              5.0 * 0.97 + 106.0 * 0.94, 1e-12);
  // A call acts at the time point of its own time only: a day or a week away it does nothing.
  for (const double days : {1.0, 6.0, 8.0}) {
    SCOPED_TRACE(days);
    for (const double sign : {-1.0, 1.0}) {
      const std::vector<TimedAmount> off = {{1.0 + sign * days / 365.0, 100.0}};
      EXPECT_EQ(tree.price_callable(coupons, principal, off, {}, 0.0),
                tree.price_callable(coupons, principal, {}, {}, 0.0));
      EXPECT_EQ(tree.price_callable(coupons, principal, {}, off, 0.0),
                tree.price_callable(coupons, principal, {}, {}, 0.0));
    }
  }
}

TEST(HullWhiteTree, AnExerciseActsOnlyAtTheTimePointOfItsDate) {
  // A time point the day before the call date: the call, on a coupon date, must not cap the
  // value there, which still holds the next day's coupon.
  const auto curve =
      make_curve({kBase, kBase.add_days(365), kBase.add_days(730)}, {1.0, 0.97, 0.94});
  const std::vector<Date> dates = {kBase.add_days(364), kBase.add_days(365), kBase.add_days(730)};
  // A 10 % coupon: the call at par and the put at 120 bind at every node.
  const std::vector<TimedAmount> coupons = {{1.0, 10.0}, {2.0, 10.0}};
  const std::vector<TimedAmount> principal = {{2.0, 100.0}};
  const std::vector<TimedAmount> call = {{1.0, 100.0}};
  const std::vector<TimedAmount> put = {{1.0, 120.0}};
  for (const double sigma : {0.0, 0.01}) {
    SCOPED_TRACE(sigma);
    const auto tree =
        HullWhiteTree::build(curve, kBase, dates, 0.03, sigma, DayCountConvention::Act365F).value();
    EXPECT_NEAR(tree.price_callable(coupons, principal, call, {}, 0.0), 110.0 * 0.97, 1e-12);
    EXPECT_NEAR(tree.price_callable(coupons, principal, {}, put, 0.0), 130.0 * 0.97, 1e-12);
  }
}

TEST(HullWhiteTree, LevelsSpanTheSuccessorsOfTheLevelBefore) {
  // The levels are laid out before the nodes are built; the nodes' middle successors must fall
  // one node inside each end of the next level, as a level is defined.
  const auto curve = kinked_curve();
  std::vector<Date> dates = semi_annual_dates(10);
  dates.insert(dates.begin(), {ymd(2025, 1, 3), ymd(2025, 1, 10), ymd(2025, 2, 2)});
  for (const double a : {-0.5, 0.0, 1e-11, 0.03, 1.0, 25.0}) {
    for (const double sigma : {0.0, 1e-16, 0.01, 0.5}) {
      SCOPED_TRACE(testing::Message() << "a " << a << " sigma " << sigma);
      const auto tree =
          HullWhiteTree::build(curve, kBase, dates, a, sigma, DayCountConvention::Act365F).value();
      for (std::size_t i = 0; i < tree.n_steps(); ++i) {
        const auto k = tree.successors(i);
        const TreeLevel& next = tree.levels()[i + 1];
        EXPECT_EQ(*std::min_element(k.begin(), k.end()) - 1, next.j_min) << i;
        EXPECT_EQ(*std::max_element(k.begin(), k.end()) + 1, next.j_max) << i;
      }
    }
  }
}

TEST(HullWhiteTree, OversizedTreesAreRefused) {
  const auto curve = kinked_curve();
  const auto dates = semi_annual_dates(10);
  const Result<HullWhiteTree> wide =
      HullWhiteTree::build(curve, kBase, dates, -40.0, 0.01, DayCountConvention::Act365F);
  ASSERT_FALSE(wide);
  EXPECT_TRUE(wide.error().starts_with("Hull-White tree too large: level ")) << wide.error();
  EXPECT_TRUE(wide.error().ends_with(" nodes, more than 1000000")) << wide.error();
  // A volatility so small that the one-day step has no variance (spacing 1.0) while the next
  // step has some: its spacing is some 1e-15 and the nodes' indices run to about 1e15.
  const std::vector<Date> odd = {ymd(2030, 1, 2), ymd(2030, 1, 3), ymd(2035, 1, 2)};
  EXPECT_FALSE(HullWhiteTree::build(curve, kBase, odd, 0.0, 1e-15, DayCountConvention::Act365F));
  // Thirty years of daily dates: the levels widen to some 12,000 nodes under a mean reversion of
  // 3%, some 100 million in all.
  std::vector<Date> daily;
  for (int32_t d = kBase.ordinal() + 1; d <= ymd(2055, 1, 2).ordinal(); ++d)
    daily.push_back(Date::from_ordinal(d));
  const Result<HullWhiteTree> long_daily =
      HullWhiteTree::build(curve, kBase, daily, 0.03, 0.01, DayCountConvention::Act365F);
  ASSERT_FALSE(long_daily);
  EXPECT_TRUE(long_daily.error().starts_with("Hull-White tree too large: 1000"))
      << long_daily.error();
  EXPECT_TRUE(long_daily.error().ends_with(" of 10957, more than 10000000")) << long_daily.error();
  // NaN parameters build a tree without undefined behaviour.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto tree =
      HullWhiteTree::build(curve, kBase, dates, nan, nan, DayCountConvention::Act365F).value();
  EXPECT_EQ(tree.n_steps(), dates.size());
}

}  // namespace
}  // namespace korb::models
