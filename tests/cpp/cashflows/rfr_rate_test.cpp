// SPDX-License-Identifier: MIT
#include "cashflows/rfr_rate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {
namespace {

using namespace testing;
namespace fx = fixing;
#include "cashflows/quantlib_cashflow_cases.inc"

constexpr auto kAct360 = DayCountConvention::Act360;

// A distinct fixing for every day of the month, in percent.
double fixing_pct(Date d) { return 3.0 + 0.1 * d.day(); }

Fixings fixings_between(Date from, Date to) {
  Fixings f;
  for (Date d = from; d <= to; d = d.next()) f[d] = fixing_pct(d);
  return f;
}

// One sub-period of an expected walk: the date whose fixing serves it and its length in days.
struct Day {
  Date obs;
  int days;
};

// The compounded (or averaged) rate of Act360 sub-periods, D in days, spread in percent.
double expected_rate(const std::vector<Day>& days, int d_days, bool averaged, double spread,
                     bool isda) {
  const double s = spread / 100.0, D = d_days / 360.0;
  double p = averaged ? 0.0 : 1.0;
  for (const Day& x : days) {
    const double r = fixing_pct(x.obs) / 100.0, w = x.days / 360.0;
    if (averaged)
      p += r * w;
    else
      p *= 1.0 + (isda ? r + s : r) * w;
  }
  if (averaged) return p / D + s;
  return isda ? (p - 1.0) / D : (p - 1.0) / D + s;
}

Number rate_of(const FixingMethod& m, Date start, Date end, const curves::CurveQuery& curve,
               const Fixings* fixings, double spread = 0.0,
               SpreadMethod sm = SpreadMethod::NoneSimple,
               DayCountConvention conv = kAct360) {
  return rfr_rate(m, start, end, conv, curve, fixings, spread, sm, weekends());
}

TEST(RfrRate, WorkedWeekOfFixings) {
  const Date mon = ymd(2025, 3, 3);
  Fixings f;
  for (Date d = mon; d < mon.add_days(7); d = d.next()) f[d] = 5.0;
  const Number r = rate_of(fx::RFRPaymentDelay{}, mon, mon.add_days(7), test_curve(1), &f);
  ASSERT_EQ(r.index(), 0u) << "every day fixed: a plain float even on a dual curve";
  const double expected =
      (std::pow(1 + 0.05 / 360, 4) * (1 + 0.15 / 360) - 1) / (7.0 / 360);
  // P - 1 cancels three digits: the formula's rounding shows at about 1e-14.
  EXPECT_NEAR(std::get<double>(r), expected, 1e-13);
}

TEST(RfrRate, WhichFixingServesWhichDay) {
  const Date mon = ymd(2025, 3, 3), next_mon = ymd(2025, 3, 17), sat = ymd(2025, 3, 15);
  auto d = [](int day) { return ymd(2025, 3, day); };
  const Fixings f = fixings_between(ymd(2025, 2, 20), ymd(2025, 3, 20));
  // Two weeks of accrual days: 3..7 and 10..14 March.
  const std::vector<Day> own{{d(3), 1},  {d(4), 1},  {d(5), 1},  {d(6), 1},  {d(7), 3},
                             {d(10), 1}, {d(11), 1}, {d(12), 1}, {d(13), 1}, {d(14), 3}};
  std::vector<Day> locked2 = own;  // the last two days reuse the eighth day's fixing
  locked2[8].obs = locked2[9].obs = d(12);
  std::vector<Day> all_first = own;
  for (Day& x : all_first) x.obs = d(3);
  const std::vector<Day> shifted{{ymd(2025, 2, 27), 1}, {ymd(2025, 2, 28), 3}, {d(3), 1},
                                 {d(4), 1},  {d(5), 1},  {d(6), 1},  {d(7), 3},
                                 {d(10), 1}, {d(11), 1}, {d(12), 1}};
  const std::vector<Day> lookback{{ymd(2025, 2, 27), 1}, {ymd(2025, 2, 28), 1}, {d(3), 1},
                                  {d(4), 1},  {d(5), 3},  {d(6), 1},  {d(7), 1},
                                  {d(10), 1}, {d(11), 1}, {d(12), 3}};
  std::vector<Day> short_last = own;  // lockout ends the last sub-period at a Saturday end
  short_last[9].days = 1;

  struct Case {
    const char* name;
    FixingMethod method;
    Date start, end;
    std::vector<Day> days;
    int d_days;
  } cases[] = {
      {"payment delay", fx::RFRPaymentDelay{}, mon, next_mon, own, 14},
      {"lockout 2", fx::RFRLockout{2}, mon, next_mon, locked2, 14},
      {"lockout 0", fx::RFRLockout{0}, mon, next_mon, own, 14},
      {"lockout 10", fx::RFRLockout{10}, mon, next_mon, all_first, 14},
      {"lockout 25", fx::RFRLockout{25}, mon, next_mon, all_first, 14},
      {"lockout -1", fx::RFRLockout{-1}, mon, next_mon, all_first, 14},
      {"observation shift 2", fx::RFRObservationShift{2}, mon, next_mon, shifted, 14},
      {"lookback 2", fx::RFRLookback{2}, mon, next_mon, lookback, 14},
      // A Saturday start: the shifted walk starts on Monday, D still counts from Saturday.
      {"observation shift 0", fx::RFRObservationShift{0}, ymd(2025, 3, 1), next_mon, own, 16},
      // A Saturday end: the last sub-period runs to Monday, beyond the end.
      {"payment delay to Saturday", fx::RFRPaymentDelay{}, mon, sat, own, 12},
      {"lookback 0 to Saturday", fx::RFRLookback{0}, mon, sat, own, 12},
      {"lockout 0 to Saturday", fx::RFRLockout{0}, mon, sat, short_last, 12},
      {"average", fx::RFRPaymentDelayAverage{}, mon, next_mon, own, 14},
      {"average lockout 2", fx::RFRLookoutAverage{2}, mon, next_mon, locked2, 14},
      {"average shift 2", fx::RFRObservationShiftAverage{2}, mon, next_mon, shifted, 14},
      {"average lookback 2", fx::RFRLookbackAverage{2}, mon, next_mon, lookback, 14},
  };
  const auto curve = test_curve();
  for (const Case& c : cases) {
    for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
      SCOPED_TRACE(std::string(c.name) + (sm == SpreadMethod::ISDACompounding ? " isda" : ""));
      const bool averaged = c.method.index() >= 4;
      const Number r = rate_of(c.method, c.start, c.end, curve, &f, 0.5, sm);
      ASSERT_EQ(r.index(), 0u);
      EXPECT_NEAR(std::get<double>(r),
                  expected_rate(c.days, c.d_days, averaged, 0.5,
                                sm == SpreadMethod::ISDACompounding),
                  1e-14);
    }
  }
}

TEST(RfrRate, SpreadMethods) {
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 6, 3);
  const auto curve = test_curve();
  auto rate = [&](const FixingMethod& m, double spread, SpreadMethod sm) {
    return std::get<double>(rate_of(m, start, end, curve, nullptr, spread, sm));
  };
  const auto none = SpreadMethod::NoneSimple, isda = SpreadMethod::ISDACompounding;
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, 0.0, none), rate(fx::RFRPaymentDelay{}, 0.0, isda));
  EXPECT_GT(rate(fx::RFRPaymentDelay{}, 1.0, isda), rate(fx::RFRPaymentDelay{}, 1.0, none));
  EXPECT_EQ(rate(fx::RFRPaymentDelayAverage{}, 1.0, none),
            rate(fx::RFRPaymentDelayAverage{}, 1.0, isda));
}

TEST(RfrRate, FixingsAndCurveFillGaps) {
  const Date mon = ymd(2025, 3, 3), fri = ymd(2025, 3, 7), end = ymd(2025, 3, 10);
  const auto curve = test_curve();
  const Fixings empty;
  const double none = std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, nullptr));
  EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &empty)), none);
  // Fixings on days the walk never observes are ignored.
  const Fixings unobserved{{ymd(2025, 3, 8), 9.0}, {end, 9.0}, {ymd(2025, 2, 28), 9.0}};
  EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &unobserved)), none);
  // Monday and Friday fixed; the other days from the curve.
  const Fixings some{{mon, 4.0}, {fri, 6.0}};
  double p = 1.0;
  for (Date d = mon; d < end;) {
    const Date n = d == fri ? end : d.next();
    const double w = static_cast<double>(days_between(d, n)) / 360.0;
    const double r = d == mon   ? 0.04
                     : d == fri ? 0.06
                                : std::get<double>(curve.forward_rate(d, n));
    p *= 1.0 + r * w;
    d = n;
  }
  EXPECT_NEAR(std::get<double>(rate_of(fx::RFRPaymentDelay{}, mon, end, curve, &some)),
              (p - 1.0) / (7.0 / 360.0), 1e-15);
}

TEST(RfrRate, EmptyAndReversedPeriods) {
  const Date d = ymd(2025, 3, 5), before = ymd(2025, 3, 3);
  const auto curve = test_curve();
  const double s = 0.5 / 100.0, D_reversed = -2.0 / 360.0;
  auto rate = [&](const FixingMethod& m, Date a, Date b, SpreadMethod sm) {
    return std::get<double>(rate_of(m, a, b, curve, nullptr, 0.5, sm));
  };
  EXPECT_TRUE(std::isnan(rate(fx::RFRPaymentDelay{}, d, d, SpreadMethod::NoneSimple)));
  EXPECT_TRUE(std::isnan(rate(fx::RFRLookback{2}, d, d, SpreadMethod::ISDACompounding)));
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, d, before, SpreadMethod::NoneSimple), 0.0 / D_reversed + s);
  EXPECT_EQ(rate(fx::RFRPaymentDelay{}, d, before, SpreadMethod::ISDACompounding), 0.0);
  EXPECT_EQ(rate(fx::RFRPaymentDelayAverage{}, d, before, SpreadMethod::ISDACompounding),
            0.0 / D_reversed + s);

  for (const FixingMethod& m : {FixingMethod{fx::RFRLockout{2}}, FixingMethod{fx::RFRLookoutAverage{0}}}) {
    for (Date end : {d, before}) {
      try {
        (void)rate_of(m, d, end, curve, nullptr);
        ADD_FAILURE() << "lockout on an empty period must fail";
      } catch (const InternalError& e) {
        EXPECT_STREQ(e.what(), "index out of bounds: the len is 0 but the index is 0");
      }
    }
  }
}

TEST(RfrRate, DayCountFailuresAreInternalErrors) {
  const auto curve = test_curve();
  struct Case {
    DayCountConvention conv;
    Date start, end;
    const char* message;
  } cases[] = {
      {DayCountConvention::Bus252, ymd(2025, 3, 3), ymd(2025, 4, 3),
       "Bus252 requires a calendar in DcfOptions"},
      // D is fine; the sub-period ending on 28 February fails.
      {DayCountConvention::ThirtyE360ISDA, ymd(2025, 2, 20), ymd(2025, 3, 20),
       "ThirtyE360ISDA requires termination date in DcfOptions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      (void)rate_of(fx::RFRPaymentDelay{}, c.start, c.end, curve, nullptr, 0.0,
                    SpreadMethod::NoneSimple, c.conv);
      ADD_FAILURE() << "expected an internal error";
    } catch (const InternalError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The log-linear fast paths against the reference walk: the same real parts bit for bit, and
// derivatives that agree to 1e-13 of the gradient's size.
TEST(RfrRate, FastPathsMatchTheReferenceWalk) {
  const std::vector<FixingMethod> methods{
      fx::RFRPaymentDelay{},        fx::RFRObservationShift{2}, fx::RFRLockout{3},
      fx::RFRLookback{2},           fx::RFRPaymentDelayAverage{}, fx::RFRObservationShiftAverage{5},
      fx::RFRLookoutAverage{2},     fx::RFRLookbackAverage{1}};
  struct Period {
    Date start, end;
  } periods[] = {
      {ymd(2025, 3, 3), ymd(2025, 9, 17)},   // across three nodes
      {ymd(2024, 12, 20), ymd(2025, 2, 10)},  // starts before the first node
      {ymd(2027, 11, 3), ymd(2028, 3, 1)},   // ends after the last node
      {ymd(2025, 1, 2), ymd(2026, 1, 2)},    // node to node
  };
  const Fixings some{{ymd(2025, 3, 4), 4.1}, {ymd(2025, 3, 5), 4.2}, {ymd(2025, 1, 6), 2.0}};
  const auto float_curve = test_curve(0), dual_curve = test_curve(1);
  double worst = 0.0;
  for (const Period& p : periods) {
    for (const FixingMethod& m : methods) {
      for (const Fixings* f : {static_cast<const Fixings*>(nullptr), &some}) {
        for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
          SCOPED_TRACE(p.start.to_string() + " method " + std::to_string(m.index()) +
                       (f ? " fixings" : "") + (sm == SpreadMethod::NoneSimple ? "" : " isda"));
          auto fast = [&](const curves::CurveQuery& c) {
            return rfr_rate(m, p.start, p.end, kAct360, c, f, 0.3, sm, weekends());
          };
          auto ref = [&](const curves::CurveQuery& c) {
            return detail::rfr_rate_reference(m, p.start, p.end, kAct360, c, f, 0.3, sm,
                                              weekends());
          };
          EXPECT_EQ(std::get<double>(fast(float_curve)), std::get<double>(ref(float_curve)));
          const Dual a = std::get<Dual>(fast(dual_curve)), b = std::get<Dual>(ref(dual_curve));
          EXPECT_EQ(a.real, b.real);
          EXPECT_EQ(a.real, std::get<double>(ref(float_curve)));
          ASSERT_EQ(a.vars, b.vars);
          const double scale = *std::max_element(b.dual.begin(), b.dual.end(),
                                                 [](double x, double y) { return std::abs(x) < std::abs(y); });
          for (std::size_t i = 0; i < b.dual.size(); ++i) {
            const double err = std::abs(a.dual[i] - b.dual[i]);
            worst = std::max(worst, err / std::abs(scale));
            // Interior nodes of a node-to-node period nearly cancel (the rate telescopes to
            // the end nodes), so both gradients carry rounding noise there: errors are measured
            // against the gradient's largest element.
            EXPECT_LE(err, 1e-13 * std::abs(scale)) << "variable " << i;
          }
        }
      }
    }
  }
  RecordProperty("worst_relative_gradient_difference", std::to_string(worst));
  std::printf("worst gradient difference / largest element: %.2e\n", worst);
}

TEST(RfrRate, OtherCurvesTakeTheReferenceWalk) {
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 9, 17);
  const double expected = std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, test_curve(), nullptr));
  const Number r2 = rate_of(fx::RFRPaymentDelay{}, start, end, test_curve(2), nullptr);
  ASSERT_EQ(r2.index(), 2u);
  // Dual2 divides by multiplying with the reciprocal; the last bit of DF(b) / DF(a) ~ 1 - 1e-4
  // shows in ln(DF(b) / DF(a)) at about 1e-12 relative.
  EXPECT_NEAR(std::get<Dual2>(r2).real, expected, 1e-12 * expected);
  const auto linear = test_curve(0, curves::Linear{});
  EXPECT_EQ(std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, linear, nullptr)),
            std::get<double>(detail::rfr_rate_reference(fx::RFRPaymentDelay{}, start, end, kAct360,
                                                        linear, nullptr, 0.0,
                                                        SpreadMethod::NoneSimple, weekends())));
}

curves::DiscountCurve with_table(curves::DiscountCurve c) {
  curves::build_daily_table(c);
  if (c.daily_table == nullptr) internal_error("no daily table");
  return c;
}

// Bit for bit, NaN included (a lookback from a weekend start has a day of zero length).
void expect_same_bits(double a, double b) {
  EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << a << " vs " << b;
}

// Gradients agree when every difference is within 1e-13 of the reference gradient's largest
// element (interior nodes of a node-to-node period nearly cancel, as above).
void expect_same_gradient(const Dual& a, const Dual& b) {
  ASSERT_EQ(a.vars, b.vars);
  double scale = 0.0;
  for (double g : b.dual) scale = std::max(scale, std::abs(g));
  for (std::size_t i = 0; i < b.dual.size(); ++i)
    if (!(std::isnan(a.dual[i]) && std::isnan(b.dual[i])))
      EXPECT_LE(std::abs(a.dual[i] - b.dual[i]), 1e-13 * scale) << "variable " << i;
}

// Every day of the table against the curve: its discount factor, and its rate over the step to
// the next weekday against forward_rate, bit for bit, for both year-fraction kinds.
TEST(DailyTable, HoldsTheCurvesOwnValues) {
  for (DayCountConvention conv : {kAct360, DayCountConvention::Thirty360}) {
    curves::DiscountCurve c = test_curve();
    c.convention = conv;
    c = with_table(c);
    const curves::DailyTable& t = *c.daily_table;
    const Date first = c.nodes.date(0);
    ASSERT_EQ(t.size(), static_cast<std::size_t>(days_between(first, c.nodes.dates().back())) + 1);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const Date d = first.add_days(static_cast<int64_t>(i));
      SCOPED_TRACE(d.to_string());
      EXPECT_EQ(t.df(i), std::get<double>(c.discount_factor(d)));
      const int32_t expected_step = d.weekday() == 4 ? 3 : d.weekday() == 5 ? 2 : 1;
      if (i + static_cast<std::size_t>(expected_step) >= t.size()) {
        EXPECT_EQ(t.step(i), 0);
        continue;
      }
      EXPECT_EQ(t.step(i), expected_step);
      EXPECT_EQ(t.rate(i), std::get<double>(c.forward_rate(d, d.add_days(t.step(i)))));
    }
  }
}

// The walk through the daily table against the reference walk on curves with a table: inside,
// before and after the node span, holidays that make steps of 2 and 4 days, a start on a
// weekend, every fixing method, fixings, both spread methods, both curve conventions.
TEST(DailyTable, WalkMatchesTheReferenceWalk) {
  const std::vector<FixingMethod> methods{
      fx::RFRPaymentDelay{},        fx::RFRObservationShift{2}, fx::RFRLockout{3},
      fx::RFRLookback{2},           fx::RFRPaymentDelayAverage{}, fx::RFRObservationShiftAverage{5},
      fx::RFRLookoutAverage{2},     fx::RFRLookbackAverage{1}};
  struct Period {
    Date start, end;
  } periods[] = {
      {ymd(2025, 3, 3), ymd(2025, 9, 17)},    // across three nodes
      {ymd(2024, 12, 20), ymd(2025, 2, 10)},  // starts before the first node
      {ymd(2027, 11, 3), ymd(2028, 3, 1)},    // ends after the last node
      {ymd(2025, 1, 2), ymd(2026, 1, 2)},     // node to node
      {ymd(2025, 5, 3), ymd(2025, 6, 30)},    // starts on a Saturday, holidays inside
      {ymd(2027, 12, 20), ymd(2028, 1, 3)},   // ends on the last node
  };
  // A Wednesday (steps of 2 days), a Monday (a Friday step of 4) and a Friday before a
  // Monday holiday (a Thursday step of 5).
  const auto holidays = calendar::BusinessCalendar::new_custom(
      {ymd(2025, 5, 14), ymd(2025, 5, 26), ymd(2025, 6, 13), ymd(2025, 6, 16),
       ymd(2025, 1, 8), ymd(2027, 12, 29)},
      {5, 6});
  const Fixings some{{ymd(2025, 3, 4), 4.1}, {ymd(2025, 3, 5), 4.2}, {ymd(2025, 1, 6), 2.0}};
  for (DayCountConvention conv : {kAct360, DayCountConvention::Act365F}) {
    curves::DiscountCurve float_curve = test_curve(0), dual_curve = test_curve(1);
    float_curve.convention = dual_curve.convention = conv;
    float_curve = with_table(float_curve);
    dual_curve = with_table(dual_curve);
    for (const auto& cal : {weekends(), holidays}) {
      for (const Period& p : periods) {
        for (const FixingMethod& m : methods) {
          for (const Fixings* f : {static_cast<const Fixings*>(nullptr), &some}) {
            for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
              SCOPED_TRACE(p.start.to_string() + " method " + std::to_string(m.index()) +
                           (f ? " fixings" : "") + (sm == SpreadMethod::NoneSimple ? "" : " isda") +
                           (cal.is_business_day(ymd(2025, 5, 14)) ? "" : " holidays"));
              auto fast = [&](const curves::CurveQuery& c) {
                return rfr_rate(m, p.start, p.end, kAct360, c, f, 0.3, sm, cal);
              };
              auto ref = [&](const curves::CurveQuery& c) {
                return detail::rfr_rate_reference(m, p.start, p.end, kAct360, c, f, 0.3, sm, cal);
              };
              const double expected = std::get<double>(ref(float_curve));
              expect_same_bits(std::get<double>(fast(float_curve)), expected);
              const Dual a = std::get<Dual>(fast(dual_curve)), b = std::get<Dual>(ref(dual_curve));
              expect_same_bits(a.real, b.real);
              expect_same_bits(a.real, expected);
              expect_same_gradient(a, b);
            }
          }
        }
      }
    }
  }
}

// Walks through every node interval of the curve, from before its first node to after its last,
// on the nodes and through the table, against the reference walk: the collection of derivatives
// per interval keeps to the reference gradient.
TEST(DailyTable, LongWalksMatchTheReferenceWalk) {
  const std::vector<FixingMethod> methods{fx::RFRPaymentDelay{}, fx::RFRObservationShift{3},
                                          fx::RFRLookback{2}, fx::RFRPaymentDelayAverage{},
                                          fx::RFRLockout{4}};
  struct Period {
    Date start, end;
  } periods[] = {
      {ymd(2024, 12, 2), ymd(2028, 3, 1)},  // every interval, both ends outside
      {ymd(2025, 2, 3), ymd(2027, 1, 4)},   // node to node across five intervals
      {ymd(2025, 2, 4), ymd(2027, 1, 1)},   // the day after a node to the day before one
  };
  const curves::DiscountCurve dual_curve = test_curve(1);
  const curves::DiscountCurve tabled = with_table(dual_curve);
  for (const Period& p : periods) {
    for (const FixingMethod& m : methods) {
      for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
        SCOPED_TRACE(p.start.to_string() + " method " + std::to_string(m.index()) +
                     (sm == SpreadMethod::NoneSimple ? "" : " isda"));
        const Dual b = std::get<Dual>(detail::rfr_rate_reference(
            m, p.start, p.end, kAct360, dual_curve, nullptr, 0.3, sm, weekends()));
        for (const curves::DiscountCurve* c : {&dual_curve, &tabled}) {
          const Dual a = std::get<Dual>(
              rfr_rate(m, p.start, p.end, kAct360, *c, nullptr, 0.3, sm, weekends()));
          expect_same_bits(a.real, b.real);
          expect_same_gradient(a, b);
        }
      }
    }
  }
}

// A table built from other node values or dates is never read: the walk on the changed curve
// is the reference walk on it, and differs from the walk on the nodes the table came from.
TEST(DailyTable, IsNeverReadAfterTheNodesChange) {
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 9, 17);
  auto fast = [&](const curves::CurveQuery& c) {
    return rfr_rate(fx::RFRPaymentDelay{}, start, end, kAct360, c, nullptr, 0.0,
                    SpreadMethod::NoneSimple, weekends());
  };
  auto ref = [&](const curves::CurveQuery& c) {
    return detail::rfr_rate_reference(fx::RFRPaymentDelay{}, start, end, kAct360, c, nullptr, 0.0,
                                      SpreadMethod::NoneSimple, weekends());
  };
  const curves::DiscountCurve built = with_table(test_curve(0));
  const double before = std::get<double>(fast(built));

  std::vector<double> values = std::get<std::vector<double>>(built.nodes.values());
  values[3] *= 0.999;
  curves::DiscountCurve written = built;  // shares the table built from the old values
  written.nodes.set_values_as_f64(values);
  curves::rebuild_spline(written);
  EXPECT_FALSE(written.daily_table->matches(written.nodes, written.convention));
  EXPECT_EQ(std::get<double>(fast(written)), std::get<double>(ref(written)));
  EXPECT_NE(std::get<double>(fast(written)), before);

  curves::DiscountCurve moved = built;  // one node date a day later
  std::vector<Date> dates = moved.nodes.dates();
  dates[3] = dates[3].add_days(1);
  moved.nodes = curves::Nodes(dates, std::get<std::vector<double>>(built.nodes.values()));
  EXPECT_FALSE(moved.daily_table->matches(moved.nodes, moved.convention));
  EXPECT_EQ(std::get<double>(fast(moved)), std::get<double>(ref(moved)));
  EXPECT_NE(std::get<double>(fast(moved)), before);

  curves::DiscountCurve reconvened = built;  // rates on another year fraction
  reconvened.convention = DayCountConvention::Act365F;
  EXPECT_EQ(std::get<double>(fast(reconvened)), std::get<double>(ref(reconvened)));

  // Dual nodes whose real parts changed, on a table from the float nodes.
  curves::DiscountCurve dual = test_curve(1);
  std::vector<Dual> duals = std::get<std::vector<Dual>>(dual.nodes.values());
  duals[3].real *= 0.999;
  dual.nodes = curves::Nodes(dual.nodes.dates(), duals);
  dual.daily_table = built.daily_table;
  const Dual a = std::get<Dual>(fast(dual)), b = std::get<Dual>(ref(dual));
  EXPECT_EQ(a.real, b.real);
  EXPECT_EQ(a.real, std::get<double>(fast(written)));
  expect_same_gradient(a, b);
}

// A table comes only from a log-linear curve of two or more float or Dual nodes.
TEST(DailyTable, OnlyForLogLinearFirstOrderNodes) {
  EXPECT_NE(with_table(test_curve(1)).daily_table, nullptr);
  curves::DiscountCurve c = test_curve(2);
  curves::build_daily_table(c);
  EXPECT_EQ(c.daily_table, nullptr);
  c = test_curve(0, curves::Linear{});
  curves::build_daily_table(c);
  EXPECT_EQ(c.daily_table, nullptr);
  c = make_curve({ymd(2025, 1, 2)}, {1.0});
  curves::build_daily_table(c);
  EXPECT_EQ(c.daily_table, nullptr);
}

// Cross-checks with QuantLib 1.44 on the same curve (tools/gen_cashflow_cases.py).
TEST(RfrRate, AgreesWithQuantLib) {
  std::vector<Date> dates;
  std::vector<double> dfs;
  for (const QlNode& n : kQlNodes) {
    dates.push_back(ymd(n.y, n.m, n.d));
    dfs.push_back(n.df);
  }
  const auto curve = make_curve(dates, dfs);
  const Date start = ymd(kQlStart[0], kQlStart[1], kQlStart[2]);
  const Date end = ymd(kQlEnd[0], kQlEnd[1], kQlEnd[2]);
  const double r = std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, curve, nullptr));
  // The same daily continuous forwards on QuantLib's curve: only interpolation rounding differs.
  EXPECT_NEAR(r, kQlOisRateContinuousForwards, 1e-13 * kQlOisRateContinuousForwards);
  // QuantLib forecasts each day by the simple forward DF(a) / DF(b) - 1 where korb takes the
  // continuously compounded one; 1 + r t then differs by about (r t)^2 / 2 a day, some 5e-6 in
  // the rate of a year at 4.5 %.
  EXPECT_NEAR(r, kQlOisRate, 1e-5);

  Fixings f;
  std::size_t k = 0;
  for (Date d = start; d < end; d = calendar::add_business_days(d, 1, weekends()))
    f[d] = ql_fixing_percent(k++);
  ASSERT_EQ(k, kQlBusinessDays);
  const double fixed = std::get<double>(rate_of(fx::RFRPaymentDelay{}, start, end, curve, &f));
  EXPECT_NEAR(fixed, kQlOisRateAllFixed, 1e-14 * kQlOisRateAllFixed);
}

}  // namespace
}  // namespace korb::cashflows
