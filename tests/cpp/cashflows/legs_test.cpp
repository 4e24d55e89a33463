// SPDX-License-Identifier: MIT
#include "cashflows/legs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/compounding_style.hpp"
#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"
#include "test_support.hpp"

namespace korb::cashflows {
namespace {

using namespace testing;
namespace am = amortization;
#include "cashflows/quantlib_cashflow_cases.inc"

// Act/360 is the day count of every leg in these tests.
constexpr auto kAct360 = DayCountConvention::Act360;
// Built once at namespace scope because every view below stores its address.
const calendar::BusinessCalendar kWeekends = weekends();

// Quarterly dates from 2025-01-15 on weekends only, as far as `count` dates.
std::vector<Date> quarterly(std::size_t count) {
  // `count` must not exceed the table's length; quarterly(9) is the full table used as a two-year
  // schedule.
  const std::vector<Date> all(std::begin(kQlLegDates), std::end(kQlLegDates));
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Uses one date list as both the unadjusted and the adjusted dates on the weekends calendar.
ScheduleView view(const std::vector<Date>& dates) { return ScheduleView{dates, dates, &kWeekends}; }

using korb::test::expect_internal_error;

// Worked cases: Constant 25 on 100 drops the notional by 25 a period and repays 25 on each later
// date; Percentage 10 keeps 90 % of the previous notional and repays the rest at the end; Custom
// gives the notionals directly, overriding `notional`, so the unchanged 60 → 60 step has no
// exchange and changes under 1e-12 are skipped.
TEST(Amortization, NotionalsAndExchanges) {
  struct Case {
    const char* name;
    Amortization amortization;
    std::size_t dates;
    double notional;
    std::vector<double> notionals;
    std::vector<std::pair<std::size_t, double>> exchanges;  // (date index, amount)
  } cases[] = {
      {"none", am::None{}, 5, 1e6, {1e6, 1e6, 1e6, 1e6}, {{0, -1e6}, {4, 1e6}}},
      {"constant",
       am::Constant{25},
       5,
       100,
       {100, 75, 50, 25},
       {{0, -100}, {1, 25}, {2, 25}, {3, 25}, {4, 25}}},
      {"percentage",
       am::Percentage{10},
       4,
       100,
       {100, 100 * 0.9, 100 * 0.9 * 0.9},
       {{0, -100}, {1, 100 - 100 * 0.9}, {2, 100 * 0.9 - 100 * 0.9 * 0.9}, {3, 100 * 0.9 * 0.9}}},
      {"percentage 0", am::Percentage{0}, 4, 100, {100, 100, 100}, {{0, -100}, {3, 100}}},
      {"custom",
       am::Custom{{100, 60, 60, 20}},
       5,
       1,
       {100, 60, 60, 20},
       {{0, -100}, {1, 40}, {3, 40}, {4, 20}}},
      {"changes below 1e-12",
       am::Custom{{1, 1 + 6e-13, 1 + 12e-13}},
       4,
       1,
       {1, 1 + 6e-13, 1 + 12e-13},
       {{0, -1}, {3, 1 + 12e-13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Date> dates = quarterly(c.dates);
    // A fixed rate of 5.0 and no payment lag, so payments fall on the accrual end dates.
    const FixedLeg leg =
        build_fixed_leg(view(dates), 5.0, c.notional, kAct360, "EUR", {}, c.amortization);
    // One period per interval, so periods are one fewer than dates.
    ASSERT_EQ(leg.periods.size(), c.notionals.size());
    for (std::size_t i = 0; i < c.notionals.size(); ++i) {
      EXPECT_EQ(leg.periods[i].notional, c.notionals[i]) << i;
      EXPECT_EQ(leg.periods[i].start, dates[i]);
      EXPECT_EQ(leg.periods[i].payment, dates[i + 1]);
    }
    // The initial exchange pays out the first notional, so it is negative for the fixed leg.
    ASSERT_EQ(leg.cashflow_periods.size(), c.exchanges.size());
    for (std::size_t i = 0; i < c.exchanges.size(); ++i) {
      EXPECT_EQ(leg.cashflow_periods[i],
                (CashflowPeriod{dates[c.exchanges[i].first], c.exchanges[i].second, "EUR"}))
          << i;
    }
  }
}

// A custom list must hold one notional per period; four periods here, so lists of three and five
// both fail on index bounds.
TEST(Amortization, CustomListOfTheWrongLengthIsAnInternalError) {
  const std::vector<Date> dates = quarterly(5);  // four periods
  expect_internal_error(
      [&] {
        (void)build_fixed_leg(view(dates), 5, 1, kAct360, "USD", {}, am::Custom{{1, 2, 3}});
      },
      "index out of bounds: the len is 3 but the index is 3");
  expect_internal_error(
      [&] {
        (void)build_float_leg(view(dates), 0, 1, kAct360, fixing::RFRPaymentDelay{},
                              SpreadMethod::NoneSimple, "USD", {}, am::Custom{{1, 2, 3, 4, 5}});
      },
      "index out of bounds: the len is 5 but the index is 5");
  // Three unadjusted dates with only two adjusted ones fail when the builder reads adjusted index
  // 2.
  const std::vector<Date> unadjusted = quarterly(3);
  const ScheduleView short_adjusted{unadjusted, std::span(unadjusted).first(2), &kWeekends};
  expect_internal_error(
      [&] { (void)build_fixed_leg(short_adjusted, 5, 1, kAct360, "USD", {}, am::None{}); },
      "index out of bounds: the len is 2 but the index is 2");
}

// A single date gives no periods and no exchanges, even the notional exchange of None
// amortization.
TEST(Legs, SingleDateScheduleIsEmpty) {
  const std::vector<Date> dates = quarterly(1);
  const auto curve = test_curve(1);
  const FixedLeg fixed = build_fixed_leg(view(dates), 5, 1e6, kAct360, "USD", 2, am::None{});
  const FloatLeg flt = build_float_leg(view(dates), 0, 1e6, kAct360, fixing::RFRPaymentDelay{},
                                       SpreadMethod::NoneSimple, "USD", 2, am::None{});
  EXPECT_TRUE(fixed.periods.empty() && fixed.cashflow_periods.empty());
  EXPECT_TRUE(flt.periods.empty() && flt.cashflow_periods.empty());
  // The float leg's npv gets no fixings; with no periods none are needed.
  for (const Number& v : {npv(fixed, curve), npv(flt, curve, nullptr)}) {
    // Alternative 0 is the double, so an empty leg values to a plain 0 even on the Dual curve.
    ASSERT_EQ(v.index(), 0u);
    EXPECT_EQ(std::get<double>(v), 0.0);
  }
  EXPECT_TRUE(cashflows(fixed, &curve).empty());
}

// Two years quarterly from 2025-01-15 under modified following, with short-front inference.
TEST(Legs, BuiltFromASchedule) {
  const auto schedule = calendar::Schedule::try_new(
      ymd(2025, 1, 15), ymd(2027, 1, 15), calendar::Frequency::Quarterly, kWeekends,
      calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt, std::nullopt,
      calendar::StubInference::ShortFront);
  ASSERT_TRUE(schedule.has_value()) << schedule.error();
  // QuantLib's schedule of the same terms.
  ASSERT_EQ(schedule->adjusted_dates(), quarterly(9));

  // Spread 0.1, lockout of 2 and a payment lag of 2 business days.
  const FloatLeg leg = build_float_leg(*schedule, 0.1, 1e6, kAct360, fixing::RFRLockout{2},
                                       SpreadMethod::ISDACompounding, "USD", 2, am::None{});
  ASSERT_EQ(leg.periods.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    const FloatPeriod& p = leg.periods[i];
    // The lag counts business days on the weekends calendar from each accrual end.
    EXPECT_EQ(p.payment, calendar::add_business_days(p.end, 2, kWeekends));
    EXPECT_EQ(p.calendar, kWeekends);
    EXPECT_EQ(p.fixing_method, FixingMethod{fixing::RFRLockout{2}});
  }
  // The final exchange stays on the last accrual date and sorts before the last coupon.
  const std::vector<CashflowRow> rows = cashflows(leg, nullptr, nullptr);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[8].period_type, "Cashflow");
  EXPECT_EQ(rows[8].payment, quarterly(9).back());
  EXPECT_EQ(rows[9].period_type, "Float");

  // Credit premium periods ignore any payment lag and pay on the last accrual date.
  const auto prem = build_credit_premium_periods(*schedule, 1e6, kAct360, false, 100, 0.4);
  ASSERT_EQ(prem.size(), 8u);
  EXPECT_EQ(prem.back().payment, quarterly(9).back());
}

// Arguments: the compounding style, the named method, a lockout and a lookback; a style, when
// given, decides both the fixing and the spread method.
TEST(Legs, OvernightSwapMethodsPreferTheCompoundingStyle) {
  const Result<FixingMethod> lockout = FixingMethod{fixing::RFRLockout{2}};
  const Result<FixingMethod> unknown = unexpected("unknown fixing method");
  // A style wins over the named method, which is then not read, failure or not.
  for (const Result<FixingMethod>* named : {&lockout, &unknown}) {
    // No lockout is given; SimpleAverage uses the lookback 3 in an averaged lookback.
    const auto m = overnight_swap_methods(CompoundingStyle::SimpleAverage, *named, {}, 3);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->fixing_method, FixingMethod{fixing::RFRLookbackAverage{3}});
    EXPECT_EQ(m->spread_method, SpreadMethod::NoneSimple);
  }
  // Standard uses the lockout argument, 1, with ISDA compounding, ignoring the failed named
  // method.
  const auto standard = overnight_swap_methods(CompoundingStyle::Standard, unknown, 1, 3);
  ASSERT_TRUE(standard.has_value());
  EXPECT_EQ(standard->fixing_method, FixingMethod{fixing::RFRLockout{1}});
  EXPECT_EQ(standard->spread_method, SpreadMethod::ISDACompounding);
  // Without a style the named method stands, lockout and lookback unread.
  const auto named = overnight_swap_methods(std::nullopt, lockout, 5, 3);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->fixing_method, FixingMethod{fixing::RFRLockout{2}});
  EXPECT_EQ(named->spread_method, SpreadMethod::NoneSimple);
  // A failed named method with no style is passed through with its message unchanged.
  EXPECT_EQ(overnight_swap_methods(std::nullopt, unknown, {}, {}).error(), "unknown fixing method");
}

// With no curve, rows keep the undiscounted amounts and leave df and npv empty.
TEST(Legs, TablesWithoutCurveAndStableOrder) {
  const std::vector<Date> dates = quarterly(4);
  // Zero spread with no curve makes every float coupon 0, and Constant 10 cuts the notional of 100
  // by 10 each period.
  const FloatLeg leg = build_float_leg(view(dates), 0, 100, kAct360, fixing::RFRPaymentDelay{},
                                       SpreadMethod::NoneSimple, "USD", {}, am::Constant{10});
  const std::vector<CashflowRow> rows = cashflows(leg, nullptr, nullptr);
  // Coupons end on dates 1..3; exchanges on 0..3. Equal dates: the coupon first.
  const std::vector<std::pair<const char*, double>> expected{
      {"Cashflow", 100}, {"Float", 0.0}, {"Cashflow", -10}, {"Float", 0.0},
      {"Cashflow", -10}, {"Float", 0.0}, {"Cashflow", -80}};
  // The float leg's exchanges here have the opposite sign of the fixed leg's in the amortization
  // cases: +100 first, then -10, -10 and the remaining -80.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].period_type, expected[i].first);
    EXPECT_EQ(std::get<double>(rows[i].cashflow), expected[i].second);
    EXPECT_FALSE(rows[i].df || rows[i].npv);
    if (i > 0) {
      // Rows never go back in time, the only order the table promises beyond coupon first on equal
      // dates.
      EXPECT_LE(rows[i - 1].payment, rows[i].payment);
    }
  }

  // A zero-coupon leg paying five days after its accrual end: the final exchange stays on the end
  // date.
  const ZeroFixedLeg zero =
      build_zero_fixed_leg(dates[0], dates[3], dates[3].add_days(5), 5, 100, kAct360, "USD");
  const std::vector<CashflowRow> zrows = cashflows(zero, nullptr);
  // Three rows: the initial exchange, the final exchange on the end date, then the coupon.
  ASSERT_EQ(zrows.size(), 3u);
  EXPECT_EQ(zrows[1].payment, dates[3]);
  EXPECT_EQ(zrows[1].period_type, "Cashflow");
  EXPECT_EQ(zrows[2].payment, dates[3].add_days(5));
  EXPECT_EQ(zrows[2].period_type, "Fixed");
}

// Dereferences every row's npv, so it is only used on tables built with a curve.
double npv_column(const std::vector<CashflowRow>& rows) {
  double sum = 0.0;
  for (const CashflowRow& r : rows) sum += real(*r.npv);
  return sum;
}

// For each leg type the leg's npv must match the sum of its table's npv column.
TEST(Legs, ValueIsTheSumOfTheTable) {
  const std::vector<Date> dates = quarterly(9);
  const auto curve = test_curve(1);
  // A single fixing of 4.0 on the first date, for periods whose rates need a past value.
  const Fixings fixings{{dates[0], 4.0}};
  const FixedLeg fixed =
      build_fixed_leg(view(dates), 4.5, 1e6, kAct360, "USD", 2, am::Percentage{5});
  // A negative notional of -1e6 with a lookback of 2 and Constant amortization of 1e5.
  const FloatLeg flt = build_float_leg(view(dates), 0.2, -1e6, kAct360, fixing::RFRLookback{2},
                                       SpreadMethod::NoneSimple, "USD", 2, am::Constant{1e5});
  const ZeroFixedLeg zfix =
      build_zero_fixed_leg(dates[0], dates[8], dates[8], 4.0, 1e6, kAct360, "USD");
  const ZeroFloatLeg zflt =
      build_zero_float_leg(dates[0], dates[8], dates[8], 1e6, 0.1, kAct360,
                           fixing::RFRPaymentDelay{}, SpreadMethod::NoneSimple, kWeekends, "USD");
  // Mixes period kinds, including a EUR cashflow in a USD leg and the zero leg's single period.
  const CustomLeg custom{
      {fixed.periods[0], flt.periods[1], CashflowPeriod{dates[3], 5e5, "EUR"},
       IborPeriod{dates[2], dates[3], dates[3], 1e6, kWeekends, 0.1, kAct360, 2}, zfix.period},
      "USD"};
  struct Case {
    const char* name;
    double npv;
    std::vector<CashflowRow> rows;
  } cases[] = {
      {"fixed", real(npv(fixed, curve)), cashflows(fixed, &curve)},
      {"float", real(npv(flt, curve, &fixings)), cashflows(flt, &curve, &fixings)},
      {"zero fixed", real(npv(zfix, curve)), cashflows(zfix, &curve)},
      {"zero float", real(npv(zflt, curve, &fixings)), cashflows(zflt, &curve, &fixings)},
      {"custom", real(npv(custom, curve, &fixings)), cashflows(custom, &curve, &fixings)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An absolute 1e-9 tolerance on values of order 1e6.
    EXPECT_NEAR(c.npv, npv_column(c.rows), 1e-9);
  }
  // A custom leg holding a credit premium period cannot be valued without a credit curve.
  expect_internal_error(
      [&] {
        (void)npv(
            CustomLeg{{CreditPremiumPeriod{dates[0], dates[1], dates[1], 1, kAct360, false, 1, 0}},
                      "USD"},
            curve, nullptr);
      },
      "credit_curve required for CreditPremiumPeriod");

  // Two curves: rates on the forecast curve, every discount factor on the discount curve.
  const auto disc = df_at(dates[0], dates[8].add_days(30), 0.9, 1);
  double expected = 0.0;
  // Each float period is valued with rates from `curve` and discounting on `disc`; exchanges are
  // discounted on `disc` alone.
  for (const FloatPeriod& p : flt.periods)
    expected += real(npv_dual_curve(p, curve, disc, &fixings));
  for (const CashflowPeriod& x : flt.cashflow_periods) expected += real(npv(x, disc));
  EXPECT_NEAR(real(npv_dual_curve(flt, curve, disc, &fixings)), expected, 1e-9);
}

// QuantLib 1.44's FixedRateLeg on the same curve and schedule (tools/gen_cashflow_cases.py).
TEST(Legs, FixedLegAgreesWithQuantLib) {
  // The QuantLib node table builds a log-linear float-node curve.
  const auto curve = curve_of_nodes(kQlNodes);
  const std::vector<Date> dates(std::begin(kQlLegDates), std::end(kQlLegDates));
  const FixedLeg leg =
      build_fixed_leg(view(dates), kQlLegFixedRate, kQlLegNotional, kAct360, "USD", {}, am::None{});
  // Agreement to a relative 1e-13 of the QuantLib value.
  EXPECT_NEAR(std::get<double>(npv(leg, curve)), kQlFixedLegNpv, 1e-13 * std::abs(kQlFixedLegNpv));
}

}  // namespace
}  // namespace korb::cashflows
