// SPDX-License-Identifier: MIT
#include "cashflows/credit.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "cashflows/fixtures.hpp"
#include "test_support.hpp"

namespace korb::cashflows {
namespace {

using namespace testing;
// Act/360 is the day count of every period in these tests.
constexpr auto kAct360 = DayCountConvention::Act360;

// Both curves start here, so kStart has discount factor and survival probability 1.
const Date kStart = ymd(2025, 1, 2);

// `credit` is a survival curve falling log-linearly from 1.0 to 0.9 over five years; both curves
// have float nodes, so P and Q read plain doubles.
struct Curves {
  curves::DiscountCurve disc = test_curve();
  curves::DiscountCurve credit = make_curve({kStart, ymd(2030, 1, 2)}, {1.0, 0.9});
  double P(Date d) const { return std::get<double>(disc.discount_factor(d)); }
  double Q(Date d) const { return std::get<double>(credit.discount_factor(d)); }
};

// Checks the premium value against survival-weighted discounting, with and without accrual on
// default.
TEST(CreditPremium, ValueAnnuityAndAccrual) {
  const Curves c;
  // 91 days under Act/360 gives a year fraction of 91/360.
  const Date end = kStart.add_days(91);
  const double dcf = 91.0 / 360.0;
  for (bool accrued : {false, true}) {
    SCOPED_TRACE(accrued);
    // The 100 is a spread in basis points, the row test below reads it as a rate of 0.01; 0.4 is
    // the recovery.
    const CreditPremiumPeriod p{kStart, end, end, 1e7, kAct360, accrued, 100, 0.4};
    // Paid only on survival to the end: Q(end) times P(end) times the coupon -1e7 × 91/360 × 0.01.
    double expected = c.Q(end) * c.P(end) * (-1e7 * dcf * 0.01);
    // On default within the period half the coupon accrues, hence -5e6, the notional halved,
    // weighted by the default probability Q(start) - Q(end).
    if (accrued) expected += (c.Q(kStart) - c.Q(end)) * c.P(end) * (0.01 * dcf * -5e6);
    // The rate is passed separately; here it is the period's own 100 bp.
    const double v = std::get<double>(npv(p, c.disc, c.credit, p.fixed_rate));
    EXPECT_NEAR(v, expected, 1e-9);
    const double a = std::get<double>(annuity(p, c.disc, c.credit));
    // The value is linear in the spread: value = -notional × spread/10000 × annuity, checked to a
    // relative 1e-14.
    EXPECT_NEAR(v, -1e7 * 100 / 10000 * a, 1e-14 * std::abs(v));
    // A zero spread gives exactly zero, accrual term included.
    EXPECT_EQ(std::get<double>(npv(p, c.disc, c.credit, 0.0)), 0.0);
  }
}

// Protection pays (1 - recovery) × notional on default; default probability is taken in steps of
// at most 90 days, each discounted at its midpoint date.
TEST(CreditProtection, NinetyDayStepsDiscountedAtMidpoints) {
  const Curves c;
  auto d = [](int days) { return kStart.add_days(days); };
  struct Step {
    // Offsets in days from kStart: step start, step end and the midpoint used for discounting.
    int a, b, mid;
  };
  struct Case {
    int days;
    std::vector<Step> steps;
  } cases[] = {
      {180, {{0, 90, 45}, {90, 180, 135}}},
      {91, {{0, 90, 45}, {90, 91, 90}}},  // half a day truncates to the step's start
      {90, {{0, 90, 45}}},
      {1, {{0, 1, 0}}},
  };
  // Worked cases: 180 days makes two full steps; 91 days leaves a one-day step whose midpoint 90.5
  // truncates to 90; a one-day period discounts at day 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.days);
    // Fields: start, end, payment, notional 1e6, day count and recovery 0.4.
    const CreditProtectionPeriod p{kStart, d(k.days), d(k.days), 1e6, kAct360, 0.4};
    double s = 0.0;
    // Sums each step's default probability times the discount factor at that step's midpoint.
    for (const Step& st : k.steps) s += (c.Q(d(st.a)) - c.Q(d(st.b))) * c.P(d(st.mid));
    // The last npv argument is the recovery used, so the loss scale is -(1 - 0.4) × 1e6.
    EXPECT_NEAR(std::get<double>(npv(p, c.disc, c.credit, 0.4)), s * (-(1.0 - 0.4) * 1e6), 1e-9);
  }
  const CreditProtectionPeriod p{kStart, d(180), d(180), 1e6, kAct360, 0.4};
  // Full recovery leaves no loss, so the value is exactly zero.
  EXPECT_EQ(std::get<double>(npv(p, c.disc, c.credit, 1.0)), 0.0);
  // A survival curve flat at 1 means no default probability, hence zero protection value.
  const auto no_default = make_curve({kStart, ymd(2030, 1, 2)}, {1.0, 1.0});
  EXPECT_EQ(std::get<double>(npv(p, c.disc, no_default, 0.4)), 0.0);
}

// Row fields come from the period alone, but df and npv appear only when a credit curve is given.
TEST(CreditRows, NeedBothCurvesForValues) {
  const Curves c;
  const Date end = kStart.add_days(91);
  const CreditPremiumPeriod prem{kStart, end, end, 1e7, kAct360, true, 100, 0.4};
  const CreditProtectionPeriod prot{kStart, end, end, 1e7, kAct360, 0.4};
  // Runs once without and once with a credit curve; the discount curve is always given.
  for (const curves::CurveQuery* credit : {static_cast<const curves::CurveQuery*>(nullptr),
                                           static_cast<const curves::CurveQuery*>(&c.credit)}) {
    SCOPED_TRACE(credit ? "both curves" : "discount curve only");
    const CashflowRow a = to_cashflow_row(prem, &c.disc, credit, "USD");
    const CashflowRow b = to_cashflow_row(prot, &c.disc, credit, "USD");
    EXPECT_EQ(a.period_type, "CreditPremium");
    // The row shows the 100 bp spread as the decimal rate 0.01.
    EXPECT_EQ(a.rate, 0.01);
    EXPECT_EQ(a.dcf, 91.0 / 360.0);
    // The undiscounted premium cashflow is notional × dcf × rate, with no survival weighting.
    EXPECT_EQ(std::get<double>(a.cashflow), ((-1e7) * (91.0 / 360.0)) * 0.01);
    EXPECT_EQ(b.period_type, "CreditProtection");
    // Protection rows carry no rate or year fraction, only the loss amount (1 - 0.4) × -1e7.
    EXPECT_EQ(b.rate, 0.0);
    EXPECT_EQ(b.dcf, 0.0);
    EXPECT_EQ(std::get<double>(b.cashflow), (1.0 - 0.4) * -1e7);
    for (const CashflowRow* r : {&a, &b}) {
      // The discount curve alone is not enough for a credit row's df or npv.
      EXPECT_EQ(r->df.has_value(), credit != nullptr);
      EXPECT_EQ(r->npv.has_value(), credit != nullptr);
    }
    if (credit) {
      // The row's value equals npv at the period's own spread, exactly.
      EXPECT_EQ(std::get<double>(*a.npv), std::get<double>(npv(prem, c.disc, c.credit, 100)));
      EXPECT_EQ(std::get<double>(*b.npv), std::get<double>(npv(prot, c.disc, c.credit, 0.4)));
    }
  }
}

// Each pair of neighbouring dates becomes one period, with payment on the period end.
TEST(CreditBuilders, OnePeriodPerScheduleInterval) {
  const std::vector<Date> dates{ymd(2025, 3, 20), ymd(2025, 6, 20), ymd(2025, 9, 22)};
  const auto cal = weekends();
  const ScheduleView schedule{dates, dates, &cal};
  const auto prem = build_credit_premium_periods(schedule, 1e6, kAct360, true, 100, 0.4);
  const auto prot = build_credit_protection_periods(schedule, 1e6, kAct360, 0.4);
  ASSERT_EQ(prem.size(), 2u);
  ASSERT_EQ(prot.size(), 2u);
  EXPECT_EQ(prem[1],
            (CreditPremiumPeriod{dates[1], dates[2], dates[2], 1e6, kAct360, true, 100, 0.4}));
  EXPECT_EQ(prot[0], (CreditProtectionPeriod{dates[0], dates[1], dates[1], 1e6, kAct360, 0.4}));

  // One date has no interval, so both builders return empty lists.
  const ScheduleView single{std::span(dates).first(1), std::span(dates).first(1), &cal};
  EXPECT_TRUE(build_credit_premium_periods(single, 1e6, kAct360, true, 100, 0.4).empty());
  EXPECT_TRUE(build_credit_protection_periods(single, 1e6, kAct360, 0.4).empty());

  // The builders read the adjusted list at each interval's end index, so an adjusted list shorter
  // than the unadjusted one raises the quoted bounds error.
  const ScheduleView short_adjusted{dates, std::span(dates).first(2), &cal};
  korb::test::expect_internal_error(
      [&] { (void)build_credit_protection_periods(short_adjusted, 1e6, kAct360, 0.4); },
      "index out of bounds: the len is 2 but the index is 2");
}

}  // namespace
}  // namespace korb::cashflows
