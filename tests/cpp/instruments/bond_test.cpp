// SPDX-License-Identifier: MIT
#include "instruments/credit/bond.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "calendar/business_calendar.hpp"
#include "cashflows/fixtures.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/instrument.hpp"
#include "models/black.hpp"
#include "test_support.hpp"

namespace korb::instruments::credit {
namespace {

using calendar::Adjuster;
using calendar::DayCountConvention;
using calendar::Frequency;
using cashflows::testing::test_curve;
using cashflows::testing::weekends;
using cashflows::testing::ymd;

constexpr auto kAct365F = DayCountConvention::Act365F;
constexpr auto kActAct = DayCountConvention::ActActISDA;

// Real part of a Number of any kind, so double, Dual and Dual2 results can be compared alike.
double f64(const Number& x) { return autodiff::real(x); }

using korb::test::internal_message;

// A 5 % semi-annual bond from 2025-03-10 to 2027-01-15: a short first period, then three
// regular ones.
BondInstrument fixed_bond(int32_t ex_div_days = 0) {
  // The fifth term is ex_div_days. The short first period runs from the effective date to
  // 2025-07-15, and three semi-annual periods follow. Both conventions are ActActISDA, and dates
  // roll Following on a weekend-only calendar.
  return value_or_internal(
      build_bond({ymd(2025, 3, 10), ymd(2027, 1, 15), Frequency::SemiAnnual, 1, ex_div_days, 100.0,
                  weekends(), "USD", kActAct, kActAct, Adjuster::Following},
                 FixedRateBondTerms{0.05}));
}

// A quarterly note over 2025 whose spread is added to each fixing or forward. No fixing lag is
// given, so it takes the default of 2 business days shown further down.
BondInstrument frn(double spread = 0.005) {
  return value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::Quarterly, 1, 0, 100.0, weekends(),
                  "EUR", kAct365F, kAct365F, Adjuster::Following},
                 FloatRateNoteTerms{spread}));
}

// Semi-annual coupon periods, each split into two quarterly sub-periods whose rates compound into
// the coupon.
BondInstrument sub_period_frn() {
  return value_or_internal(
      build_bond({ymd(2025, 1, 15), ymd(2026, 1, 15), Frequency::SemiAnnual, 1, 0, 100.0,
                  weekends(), "EUR", kAct365F, kAct365F, Adjuster::Following},
                 SubPeriodFRNTerms{Frequency::Quarterly, 0.001}));
}

// 0.005 is the spread added to each rate and 0.2 the volatility the options are priced with. An
// unset fixing frequency means the note has no sub-periods.
BondInstrument capped(std::optional<double> cap, std::optional<double> floor,
                      std::optional<Frequency> fixing_frequency = std::nullopt,
                      models::VolModel model = models::VolModel::Black76) {
  return value_or_internal(
      build_bond({ymd(2025, 1, 15), ymd(2026, 1, 15), Frequency::Quarterly, 1, 0, 100.0, weekends(),
                  "EUR", kAct365F, kAct365F, Adjuster::Following},
                 CappedFlooredTerms{fixing_frequency, cap, floor, 0.005, 0.2, model}));
}

template <class Data>
const Data& data(const BondInstrument& b) {
  // std::get throws if the bond holds another kind, so each caller names the kind it built.
  return std::get<Data>(b.variant);
}

// ---- construction ----------------------------------------------------------------------------

TEST(BondConstruction, FixedRatePeriodsChainFromTheAdjustedDates) {
  // A newly built bond has its evaluation date at the effective date.
  const BondInstrument b = fixed_bond();
  EXPECT_EQ(b.eval_date, b.effective);
  const auto& periods = data<FixedRateBondData>(b).periods;
  ASSERT_EQ(periods.size(), 4u);
  EXPECT_EQ(periods[0].start, ymd(2025, 3, 10));
  EXPECT_EQ(periods[0].end, ymd(2025, 7, 15));
  EXPECT_EQ(periods.back().end, ymd(2027, 1, 15));
  // Each period pays on its own end date, starts where the previous one ends, and stores the year
  // fraction that calendar::dcf gives with no options.
  for (std::size_t i = 0; i < periods.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(periods[i].payment, periods[i].end);
    if (i > 0) {
      EXPECT_EQ(periods[i].start, periods[i - 1].end);
    }
    const double dcf = calendar::dcf(kActAct, periods[i].start, periods[i].end, {}).value();
    EXPECT_EQ(periods[i].dcf, dcf);
  }
}

TEST(BondConstruction, ScheduleFailuresAreErrorsWordedAsTheSwapsAre) {
  // Effective is after termination, and every kind is built from the same reversed terms.
  const Date e = ymd(2026, 1, 6), t = ymd(2025, 1, 6);
  const auto cal = weekends();
  const BondTerms reversed{e,       t,       Frequency::Annual, 1, 0, 100, cal, "USD",
                           kActAct, kActAct, Adjuster::Actual};
  const Result<BondInstrument> built[] = {
      build_bond(reversed, FixedRateBondTerms{0.05}),
      build_bond(reversed, FloatRateNoteTerms{0.0}),
      build_bond(reversed, StepUpBondTerms{}),
      build_bond(reversed, AmortizingBondTerms{{}, 0.05}),
      build_bond(reversed, PIKBondTerms{0.05, 1.0}),
      build_bond(reversed, SubPeriodFRNTerms{Frequency::Quarterly, 0.0}),
      build_bond(reversed, CappedFlooredTerms{std::nullopt, 0.05, std::nullopt, 0.0, 0.2,
                                              models::VolModel::Black76}),
  };
  for (std::size_t i = 0; i < std::size(built); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(built[i].has_value());
    // All seven kinds reach the shared schedule step and return its message.
    EXPECT_EQ(built[i].error(), "Schedule error: Effective date must be before termination date");
  }
  // The missing cap and floor is reported before the dates are looked at.
  EXPECT_EQ(build_bond(reversed, CappedFlooredTerms{std::nullopt, std::nullopt, std::nullopt, 0.0,
                                                    0.2, models::VolModel::Black76})
                .error(),
            "CappedFloored requires at least one of cap_rate or floor_rate");
}

TEST(BondConstruction, YearFractionsNeedingOptionsAreErrors) {
  // A Bus252 convention fails at build time, because the bond computes its year fractions with no
  // calendar.
  EXPECT_EQ(build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::Annual, 1, 0, 100, weekends(),
                        "USD", DayCountConvention::Bus252, kActAct, Adjuster::Actual},
                       FixedRateBondTerms{0.05})
                .error(),
            "convention 'bus252' needs a calendar, which PyBondInstrument does not pass to its "
            "year fractions");
}

TEST(BondConstruction, ZeroCouponFrequencyAndWeekendTermination) {
  // 2026-01-10 is a Saturday: the last period ends and pays on Monday, termination stays.
  const BondInstrument b =
      value_or_internal(build_bond({ymd(2025, 1, 6), ymd(2026, 1, 10), Frequency::ZeroCoupon, 1, 0,
                                    100, weekends(), "USD", kActAct, kActAct, Adjuster::Following},
                                   FixedRateBondTerms{0.05}));
  // ZeroCoupon frequency makes one period spanning the whole life. Its end and payment are rolled,
  // but the stored termination keeps the unadjusted Saturday.
  const auto& periods = data<FixedRateBondData>(b).periods;
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].start, ymd(2025, 1, 6));
  EXPECT_EQ(periods[0].end, ymd(2026, 1, 12));
  EXPECT_EQ(periods[0].payment, ymd(2026, 1, 12));
  EXPECT_EQ(b.termination, ymd(2026, 1, 10));
}

TEST(BondConstruction, StepUpTakesTheLastRateDatedOnOrBeforeTheStart) {
  // Periods start 2025-01-06, 2025-07-06 (Sunday: Following gives the 7th), 2026-01-06, 2026-07-06.
  const BondInstrument b = value_or_internal(build_bond(
      {ymd(2025, 1, 6), ymd(2027, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(), "USD",
       kActAct, kActAct, Adjuster::Following},
      StepUpBondTerms{
          {{ymd(2026, 1, 6), 0.04}, {ymd(2025, 3, 1), 0.03}, {ymd(2026, 1, 6), 0.045}}}));
  // The step list is unsorted, and each period takes the latest step dated on or before its start.
  // Period 0 starts before every step and gets 0. Period 1 starts on 2025-07-07, after the
  // 2025-03-01 step. Periods 2 and 3 both take the entry listed last for 2026-01-06.
  const auto& periods = data<StepUpBondData>(b).periods;
  ASSERT_EQ(periods.size(), 4u);
  EXPECT_EQ(periods[0].coupon_rate, 0.0);
  EXPECT_EQ(periods[1].coupon_rate, 0.03);
  EXPECT_EQ(periods[2].coupon_rate, 0.045);  // Of two pairs on one date the later one wins.
  EXPECT_EQ(periods[3].coupon_rate, 0.045);
}

TEST(BondConstruction, AmortizingRepaysOnPeriodEndsOnly) {
  const BondTerms terms{
      ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::Quarterly, 1, 0, 100, weekends(), "USD",
      kAct365F,        kAct365F,        Adjuster::Following};
  // Repayments on one date add up, so the two items on 2025-10-06 give 15. The list need not be in
  // date order.
  const BondInstrument b = value_or_internal(build_bond(
      terms,
      AmortizingBondTerms{
          {{ymd(2025, 10, 6), 10.0}, {ymd(2025, 7, 7), 20.0}, {ymd(2025, 10, 6), 5.0}}, 0.04}));
  // 2025-04-06 is a Sunday: the period ends on the 7th, and no period would repay on the 6th.
  const Result<BondInstrument> off_date =
      build_bond(terms, AmortizingBondTerms{{{ymd(2025, 4, 6), 99.0}}, 0.04});
  // A repayment must fall on a rolled period end, and the error names the next one.
  ASSERT_FALSE(off_date);
  EXPECT_EQ(off_date.error(),
            "amortization_schedule item 0 is dated 2025-04-06, which is not a coupon payment date "
            "of the bond; the one after is 2025-04-07");
  // The notional steps down from 100 by each repayment: 80 after the 20, then 65 after the 15.
  // What is left is redeemed at the end.
  const auto& d = data<AmortizingBondData>(b);
  ASSERT_EQ(d.periods.size(), 4u);
  EXPECT_EQ(d.periods[0].end, ymd(2025, 4, 7));
  EXPECT_EQ(d.periods[0].principal_repayment, 0.0);
  // A period without a repayment holds a zero with its sign bit set, which EXPECT_EQ alone cannot
  // tell apart from +0.
  EXPECT_TRUE(std::signbit(d.periods[0].principal_repayment));
  EXPECT_EQ(d.periods[1].principal_repayment, 20.0);
  EXPECT_EQ(d.periods[2].notional, 80.0);
  EXPECT_EQ(d.periods[2].principal_repayment, 15.0);
  EXPECT_EQ(d.periods[3].notional, 65.0);
  EXPECT_EQ(d.final_redemption, 65.0);
  EXPECT_EQ(d.periods[3].coupon_rate, 0.04);
}

TEST(BondConstruction, PikNotionalGrowsByTheCapitalisedCoupon) {
  for (double fraction : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(fraction);
    const BondInstrument b = value_or_internal(
        build_bond({ymd(2025, 1, 6), ymd(2027, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                    "USD", kAct365F, kAct365F, Adjuster::Following},
                   PIKBondTerms{0.08, fraction}));
    const auto& d = data<PIKBondData>(b);
    // Recomputes the growth with the same operations in the same order, so the notionals can be
    // compared exactly. Each period adds fraction × 8% × notional × dcf.
    double n = 100.0;
    for (const auto& p : d.periods) {
      EXPECT_EQ(p.notional, n);
      EXPECT_EQ(p.pik_fraction, fraction);
      n = ((0.08 * n) * p.dcf) * fraction + n;
    }
    EXPECT_EQ(d.final_notional, n);
    if (fraction == 0.0) {
      EXPECT_EQ(d.final_notional, 100.0);
    }
  }
}

TEST(BondConstruction, SubPeriodsSplitEachCouponPeriod) {
  const BondInstrument b = sub_period_frn();
  const auto& periods = data<SubPeriodFRNData>(b).periods;
  // A year of semi-annual coupons gives two periods. Each is cut into two quarterly sub-periods
  // that tile it with no gap, and none is fixed yet.
  ASSERT_EQ(periods.size(), 2u);
  for (const auto& p : periods) {
    ASSERT_EQ(p.sub_periods.size(), 2u);
    EXPECT_EQ(p.sub_periods.front().start, p.start);
    EXPECT_EQ(p.sub_periods[1].start, p.sub_periods[0].end);
    EXPECT_EQ(p.sub_periods.back().end, p.end);
    EXPECT_FALSE(p.sub_periods[0].fixing_rate);
  }
  // A capped/floored note has sub-periods only when its fixing frequency differs.
  for (const BondInstrument& c :
       {capped(0.05, std::nullopt), capped(0.05, std::nullopt, Frequency::Quarterly)}) {
    // No fixing frequency, or one equal to the quarterly coupon frequency, leaves sub_periods
    // empty.
    for (const auto& p : data<CappedFlooredData>(c).periods) EXPECT_FALSE(p.sub_periods);
  }
  const BondInstrument with_subs = capped(0.05, std::nullopt, Frequency::Monthly);
  for (const auto& p : data<CappedFlooredData>(with_subs).periods) {
    ASSERT_TRUE(p.sub_periods);
    // Monthly fixings give three sub-periods per quarterly coupon period.
    EXPECT_EQ(p.sub_periods->size(), 3u);
  }
}

// ---- cash flows --------------------------------------------------------------------------------

TEST(BondCashflows, FixedCouponsAreEqualShortFirstPeriodIncluded) {
  const BondInstrument b = fixed_bond();
  // The arguments are the kind data, the as-of date, the termination, an optional curve and a face
  // amount. The result is four coupons and one redemption.
  const auto flows = bond_cashflows(b.variant, b.effective, b.termination, nullptr, 100.0);
  ASSERT_EQ(flows.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    // Every coupon is 2.5, half of 5% of 100, so the short first coupon is not scaled down by its
    // year fraction.
    EXPECT_EQ(f64(flows[i].amount), 2.5);
    EXPECT_EQ(flows[i].kind, BondCashflowKind::Coupon);
  }
  EXPECT_EQ(flows[4].kind, BondCashflowKind::Redemption);
  EXPECT_EQ(f64(flows[4].amount), 100.0);
  // An as-of date on a payment date excludes it; on termination nothing is left.
  EXPECT_EQ(bond_cashflows(b.variant, ymd(2025, 7, 15), b.termination, nullptr, 100.0).size(), 4u);
  EXPECT_TRUE(bond_cashflows(b.variant, b.termination, b.termination, nullptr, 100.0).empty());
}

TEST(BondCashflows, FloatingCouponsUseFixingsElseTheCurve) {
  BondInstrument b = frn();
  // An unfixed coupon with no curve raises an internal error.
  EXPECT_EQ(internal_message([&] {
              (void)bond_cashflows(b.variant, b.effective, b.termination, nullptr, 100.0);
            }),
            "FRN needs curve for forward rates");
  const auto curve = test_curve();
  // 2025-01-06 is a Monday: lag 2 reads Thursday 2025-01-02.
  set_fixings(b, {{ymd(2025, 1, 2), 0.03}});
  // The lag counts business days back from the period start. The stored fixing already includes
  // the spread: 0.03 + 0.005.
  const auto& p = data<FloatRateNoteData>(b).periods;
  EXPECT_DOUBLE_EQ(*p[0].fixing_rate, 0.035);
  const auto flows = bond_cashflows(b.variant, b.effective, b.termination, &curve, 100.0);
  // A fixed coupon is fixing × face × dcf. The next, unfixed coupon uses the curve's forward over
  // its period plus the spread.
  EXPECT_EQ(f64(flows[0].amount), (*p[0].fixing_rate * 100.0) * p[0].dcf);
  const double fwd = f64(curve.forward_rate(p[1].start, p[1].end));
  EXPECT_EQ(f64(flows[1].amount), ((fwd + 0.005) * 100.0) * p[1].dcf);
  // With the first period fixed and past, no curve is needed once the rest are fixed too.
  set_fixings(b, {{ymd(2025, 4, 3), 0.03}, {ymd(2025, 7, 3), 0.03}, {ymd(2025, 10, 2), 0.03}});
  // The fixing dates are two business days before each rolled start. Starts of 2025-04-07,
  // 2025-07-07 and 2025-10-06 give the 3rd, 3rd and 2nd.
  EXPECT_EQ(bond_cashflows(b.variant, b.effective, b.termination, nullptr, 100.0).size(), 5u);
}

TEST(BondCashflows, CappedFlooredValuesOptionsOnlyBeforeThePeriodStarts) {
  // Today, the curve's first date, is the second period's start.
  const Date today = ymd(2025, 4, 15);
  const auto curve = cashflows::testing::make_curve({today, ymd(2025, 10, 2), ymd(2026, 7, 2)},
                                                    {1.0, 0.97702, 0.95571});
  const BondInstrument b = capped(0.02, 0.01);
  const auto& d = data<CappedFlooredData>(b);
  // From today the first period's payment is past, which leaves three coupons and the redemption.
  const auto flows = bond_cashflows(b.variant, today, b.termination, &curve, 100.0);
  ASSERT_EQ(flows.size(), 4u);
  // The second period has started: intrinsic limits only.
  const auto& p1 = d.periods[1];
  const double f1 = f64(curve.forward_rate(p1.start, p1.end)) + 0.005;
  // Once a period has started, its coupon is the forward plus spread, clamped between the floor
  // and the cap.
  EXPECT_EQ(f64(flows[0].amount), (std::fmax(std::fmin(f1, 0.02), 0.01) * 100.0) * p1.dcf);
  // The third: F minus the caplet plus the floorlet, both on the uncapped F.
  const auto& p2 = d.periods[2];
  const double f2 = f64(curve.forward_rate(p2.start, p2.end)) + 0.005;
  // Option expiry in Act365F years, from today to the period start.
  const double t = static_cast<double>(days_between(today, p2.start)) / 365.0;
  const double c = f2 - f64(models::black76_caplet(f2, true, 0.02, 0.2, t)) +
                   f64(models::black76_caplet(f2, false, 0.01, 0.2, t));
  EXPECT_EQ(f64(flows[1].amount), (c * 100.0) * p2.dcf);
  // The flows after the effective date keep today's clock: the same options on the third
  // coupon, the second's bounds.
  const auto from_issue = bond_cashflows(b.variant, b.effective, b.termination, &curve, 100.0);
  ASSERT_EQ(from_issue.size(), 5u);
  // Flows from the effective date add the first coupon in front, and the later amounts match those
  // seen from today.
  EXPECT_EQ(f64(from_issue[1].amount), f64(flows[0].amount));
  EXPECT_EQ(f64(from_issue[2].amount), f64(flows[1].amount));
  // A coupon fixed before its period starts (one business day before, on Monday 14 July) is
  // only bounded: 3.5% capped at 2%.
  BondInstrument fixed = b;
  // With settlement_days 1 the fixing falls one business day before the 2025-07-15 start. The
  // stored 3.5% is clamped to the 2% cap with no option value.
  set_fixings(fixed, {{ymd(2025, 7, 14), 0.03}});
  const auto fixed_flows = bond_cashflows(fixed.variant, today, fixed.termination, &curve, 100.0);
  EXPECT_EQ(f64(fixed_flows[1].amount), (0.02 * 100.0) * p2.dcf);
  const BondInstrument unfixed = capped(0.05, std::nullopt);
  // A capped note with no fixing and no curve fails the same way as the plain FRN.
  EXPECT_EQ(internal_message([&] {
              (void)bond_cashflows(unfixed.variant, today, unfixed.termination, nullptr, 100.0);
            }),
            "CappedFloored needs curve for forward rates");
}

// The unfixed coupons of each floating kind carry the derivatives of the curve's forward rates,
// with the real parts that a float curve gives (a Dual2 curve's forward rates may differ from
// the float curve's in the last bit); fixings, a bound that holds a fixed coupon
// and the redemption stay plain floats, and on a float curve every amount is a plain float.
TEST(BondCashflows, ForecastCouponsCarryTheCurveDerivatives) {
  BondInstrument note = frn();
  set_fixings(note, {{ymd(2025, 1, 2), 0.03}});  // the first coupon only
  BondInstrument capped_first = capped(0.031, 0.029);
  set_fixings(capped_first, {{ymd(2025, 1, 14), 0.03}});  // 3.5% with the spread
  struct Case {
    BondInstrument bond;
    std::size_t forecast;  // the coupons read on the curve with derivatives
  };
  // forecast counts the coupons after as_of that still read the curve. Fixed coupons stay plain,
  // such as the note's first and capped_first's fixing capped at 3.1%.
  const Case cases[] = {
      {note, 3},
      {sub_period_frn(), 2},
      {capped_first, 3},  // the fixed first coupon capped at 3.1 %
      {capped(0.08, 0.01, Frequency::Monthly, models::VolModel::Bachelier), 4},
  };
  // The index checks below show these curves give double, Dual and Dual2 results, which are Number
  // indices 0, 1 and 2.
  const auto on_floats = test_curve(0);
  const auto on_duals = test_curve(1);
  const auto on_dual2s = test_curve(2);
  const Date as_of = ymd(2025, 1, 20);
  for (const Case& c : cases) {
    const BondInstrument& b = c.bond;
    const auto plain = bond_cashflows(b.variant, as_of, b.termination, &on_floats, 100.0);
    const auto first = bond_cashflows(b.variant, as_of, b.termination, &on_duals, 100.0);
    const auto second = bond_cashflows(b.variant, as_of, b.termination, &on_dual2s, 100.0);
    ASSERT_EQ(first.size(), plain.size());
    ASSERT_EQ(second.size(), plain.size());
    std::size_t forecast = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(plain[i].amount.index(), 0u);
      // Dual coupons keep exactly the real part the float curve gives.
      EXPECT_EQ(f64(first[i].amount), f64(plain[i].amount));
      // A coupon is Dual on the Dual curve exactly when it is Dual2 on the Dual2 curve.
      EXPECT_EQ(first[i].amount.index() == 1, second[i].amount.index() == 2);
      if (first[i].amount.index() == 1) ++forecast;
    }
    EXPECT_EQ(forecast, c.forecast);
    // The last flow, the redemption, stays a plain double.
    EXPECT_EQ(first.back().amount.index(), 0u);
  }
  // The second coupon of the note is face x dcf x (forward + spread).
  const auto flows = bond_cashflows(note.variant, as_of, note.termination, &on_duals, 100.0);
  const auto& p = data<FloatRateNoteData>(note).periods[1];
  const Number forward = on_duals.forward_rate(p.start, p.end);
  // The forward over the second period depends on n3, so at least one derivative checked below is
  // nonzero.
  EXPECT_NE(korb::test::d_of(forward, "n3"), 0.0);
  // Each derivative of the coupon is the forward's derivative times face and dcf, since the fixed
  // spread adds none.
  for (const char* name : {"n1", "n2", "n3", "n4"}) {
    EXPECT_DOUBLE_EQ(korb::test::d_of(flows[1].amount, name),
                     korb::test::d_of(forward, name) * 100.0 * p.dcf);
  }
}

TEST(BondCashflows, AmortizingPikBillAndZeroCouponFlows) {
  const BondInstrument a = value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                  "USD", kAct365F, kAct365F, Adjuster::Following},
                 AmortizingBondTerms{{{ymd(2025, 7, 7), 40.0}}, 0.04}));
  // A 40 repayment on the first period end gives a coupon, then principal 40, then a coupon on the
  // remaining 60, then 60 redeemed.
  const auto af = bond_cashflows(a.variant, a.effective, a.termination, nullptr, 100.0);
  ASSERT_EQ(af.size(), 4u);
  EXPECT_EQ(af[1].kind, BondCashflowKind::Principal);
  EXPECT_EQ(f64(af[1].amount), 40.0);
  EXPECT_EQ(f64(af[3].amount), 60.0);
  const BondInstrument p = value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                  "USD", kAct365F, kAct365F, Adjuster::Following},
                 PIKBondTerms{0.08, 1.0}));
  // With the whole coupon capitalised, the only flow is the final grown notional.
  const auto pf = bond_cashflows(p.variant, p.effective, p.termination, nullptr, 100.0);
  ASSERT_EQ(pf.size(), 1u);
  EXPECT_EQ(f64(pf[0].amount), data<PIKBondData>(p).final_notional);
  // A bill built directly from its data. Its single flow takes the last argument, 97, and not the
  // 100 in its data, and it is paid on maturity.
  const BondInstrument bill{BillData{ymd(2026, 1, 6), 100.0}, ymd(2025, 1, 6), ymd(2026, 1, 6)};
  const auto bf = bond_cashflows(bill.variant, ymd(2026, 1, 5), bill.termination, nullptr, 97.0);
  ASSERT_EQ(bf.size(), 1u);
  EXPECT_EQ(f64(bf[0].amount), 97.0);
  EXPECT_EQ(bf[0].date, ymd(2026, 1, 6));
}

TEST(BondCashflows, FindPeriodIndexAndNotionalSchedule) {
  const BondInstrument b = fixed_bond();
  const auto& periods = data<FixedRateBondData>(b).periods;
  // A period covers its start but not its end, so a period end belongs to the next period. Dates
  // before the first start, or on or after the last end, have no period.
  EXPECT_EQ(find_period_index(b.variant, periods[0].start), 0u);
  EXPECT_EQ(find_period_index(b.variant, periods[0].end), 1u);
  EXPECT_EQ(find_period_index(b.variant, periods[0].start.prev()), std::nullopt);
  EXPECT_EQ(find_period_index(b.variant, periods.back().end), std::nullopt);
  const BondInstrument bill{BillData{}, ymd(2025, 1, 6), ymd(2026, 1, 6)};
  // A bill has no periods to find.
  EXPECT_EQ(find_period_index(bill.variant, ymd(2025, 6, 1)), std::nullopt);
  using Schedule = std::vector<std::pair<Date, double>>;
  // A bond of constant notional lists only its effective date. An amortizing one adds each
  // repayment date with the notional after it, then the termination.
  EXPECT_EQ(notional_schedule(b), (Schedule{{b.effective, 100.0}}));
  const BondInstrument a = value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                  "USD", kAct365F, kAct365F, Adjuster::Following},
                 AmortizingBondTerms{{{ymd(2025, 7, 7), 40.0}}, 0.04}));
  EXPECT_EQ(notional_schedule(a),
            (Schedule{{ymd(2025, 1, 6), 100.0}, {ymd(2025, 7, 7), 60.0}, {ymd(2026, 1, 6), 60.0}}));
}

// ---- fixings
// -------------------------------------------------------------------------------------

TEST(BondFixings, SubPeriodsFixOnTheSettlementLagAndAccumulate) {
  BondInstrument b = sub_period_frn();
  const auto& periods = data<SubPeriodFRNData>(b).periods;
  // settlement_days 1: the business day before each sub-period start.
  set_fixings(b, {{ymd(2025, 1, 14), 0.02}});
  // Fixings fall one business day before each sub-period start, giving 2025-01-14 and 2025-04-14.
  // A date that matches no sub-period is ignored. Each call adds to the earlier fixings instead of
  // replacing them.
  set_fixings(b, {{ymd(2025, 4, 14), 0.03}, {ymd(2030, 1, 1), 0.09}});
  // Sub-periods store the raw fixing, with no spread added.
  EXPECT_EQ(periods[0].sub_periods[0].fixing_rate, 0.02);
  EXPECT_EQ(periods[0].sub_periods[1].fixing_rate, 0.03);
  EXPECT_FALSE(periods[1].sub_periods[0].fixing_rate);
  // A later fixing for the same date overwrites the earlier one.
  set_fixings(b, {{ymd(2025, 1, 14), 0.025}});
  EXPECT_EQ(periods[0].sub_periods[0].fixing_rate, 0.025);
  // A copy keeps its fixings and is independent afterwards.
  BondInstrument copy = b;
  set_fixings(copy, {{ymd(2025, 1, 14), 0.04}});
  EXPECT_EQ(periods[0].sub_periods[0].fixing_rate, 0.025);
  EXPECT_EQ(data<SubPeriodFRNData>(copy).periods[0].sub_periods[0].fixing_rate, 0.04);
  // Other kinds ignore fixings.
  BondInstrument f = fixed_bond();
  const BondInstrument before = f;
  set_fixings(f, {{ymd(2025, 3, 6), 0.03}});
  // A fixed-rate bond still compares equal after set_fixings, so nothing was stored.
  EXPECT_EQ(f, before);
}

TEST(BondFixings, CompoundedSubPeriodRate) {
  const std::vector<SubPeriod> subs{{ymd(2025, 1, 6), ymd(2025, 4, 6), 0.25, 0.02},
                                    {ymd(2025, 4, 6), ymd(2025, 7, 6), 0.25, 0.03}};
  // (1.005 x 1.0075 - 1) over the half year, plus the spread.
  EXPECT_NEAR(compounded_sub_period_rate(subs, nullptr, 0.001), 0.026075, 1e-15);
  // With no sub-periods the rate is the spread alone.
  EXPECT_EQ(compounded_sub_period_rate({}, nullptr, 0.001), 0.001);
  const std::vector<SubPeriod> unfixed{{ymd(2025, 1, 6), ymd(2025, 4, 6), 0.25, std::nullopt}};
  // Any unfixed sub-period needs a curve.
  EXPECT_EQ(internal_message([&] { (void)compounded_sub_period_rate(unfixed, nullptr, 0.0); }),
            "SubPeriodFRN needs curve for unfixed forward rates");
  const auto curve = test_curve();
  const double fwd = f64(curve.forward_rate(ymd(2025, 1, 6), ymd(2025, 4, 6)));
  // One unfixed sub-period with zero spread gives back the curve's forward over it.
  EXPECT_NEAR(compounded_sub_period_rate(unfixed, &curve, 0.0), fwd, 1e-15);
}

TEST(BondFixings, CappedFlooredPeriodsWithoutSubPeriodsStoreTheSpread) {
  BondInstrument b = capped(0.05, std::nullopt);
  set_fixings(b, {{ymd(2025, 1, 14), 0.03}});
  // Without sub-periods, the period stores the fixing plus the 0.005 spread. With monthly
  // sub-periods, the raw fixing goes to the first sub-period and the period stores none.
  EXPECT_DOUBLE_EQ(*data<CappedFlooredData>(b).periods[0].fixing_rate, 0.035);
  BondInstrument s = capped(0.05, std::nullopt, Frequency::Monthly);
  set_fixings(s, {{ymd(2025, 1, 14), 0.03}});
  const auto& p0 = data<CappedFlooredData>(s).periods[0];
  EXPECT_FALSE(p0.fixing_rate);
  EXPECT_EQ((*p0.sub_periods)[0].fixing_rate, 0.03);
}

// ---- cashflow table
// ------------------------------------------------------------------------------

TEST(BondTable, RowsPerKind) {
  const auto curve = test_curve();
  const BondInstrument b = fixed_bond();
  // Without a curve, rows carry no discount factor or present value.
  const auto rows = cashflows(b, nullptr);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].period_type, "Fixed");
  EXPECT_EQ(f64(rows[0].cashflow), 2.5);
  EXPECT_FALSE(rows[0].df);
  // The redemption row is typed Cashflow and dated at termination.
  EXPECT_EQ(rows[4].period_type, "Cashflow");
  EXPECT_EQ(rows[4].start, b.termination);
  EXPECT_EQ(f64(rows[4].cashflow), 100.0);
  const auto with_curve = cashflows(b, &curve);
  EXPECT_EQ(f64(*with_curve[1].df), f64(curve.discount_factor(with_curve[1].payment)));
  // A row's npv is its df times its cashflow.
  EXPECT_EQ(f64(*with_curve[1].npv), f64(*with_curve[1].df) * 2.5);

  // An unfixed FRN period without a curve: rate = spread, fixing 0, amount dcf x spread x face.
  BondInstrument f = frn();
  // Only the second period is fixed, on 2025-04-03.
  set_fixings(f, {{ymd(2025, 4, 3), 0.03}});
  const auto fr = cashflows(f, nullptr);
  const auto& fp = data<FloatRateNoteData>(f).periods;
  // The unfixed first row shows the spread as its rate and 0 as its fixing, and it pays dcf ×
  // spread × face.
  EXPECT_EQ(fr[0].rate, 0.005);
  EXPECT_EQ(f64(*fr[0].fixing_rate), 0.0);
  EXPECT_EQ(f64(fr[0].cashflow), fp[0].dcf * (0.005 * 100.0));
  EXPECT_DOUBLE_EQ(fr[1].rate, 0.035);
  EXPECT_DOUBLE_EQ(f64(*fr[1].fixing_rate), 0.03);
  EXPECT_EQ(fr[1].spread, 0.005);

  // A cap binds at its intrinsic level even far in the future.
  const BondInstrument c = capped(0.0001, std::nullopt);
  // Rows of the capped kind show the cap as their rate and no fixing rate.
  for (const auto& r : cashflows(c, &curve)) {
    if (r.period_type == "CappedFloored") {
      EXPECT_EQ(r.rate, 0.0001);
    }
    if (r.period_type == "CappedFloored") {
      EXPECT_FALSE(r.fixing_rate);
    }
  }

  // PIK with fraction 1: only unpaid accrual rows, never discounted, then the final notional.
  const BondInstrument p = value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                  "USD", kAct365F, kAct365F, Adjuster::Following},
                 PIKBondTerms{0.08, 1.0}));
  const auto pr = cashflows(p, &curve);
  // Two accrual rows for the two semi-annual periods, then the final notional.
  ASSERT_EQ(pr.size(), 3u);
  EXPECT_EQ(pr[0].period_type, "PIKAccrual");
  EXPECT_FALSE(pr[0].df);
  EXPECT_FALSE(pr[0].npv);
  EXPECT_EQ(f64(pr[2].cashflow), data<PIKBondData>(p).final_notional);

  // A sub-period FRN needs a curve for its unfixed sub-periods.
  EXPECT_EQ(internal_message([] { (void)cashflows(sub_period_frn(), nullptr); }),
            "SubPeriodFRN needs curve for unfixed forward rates");

  // A bill: one row over its whole life.
  const BondInstrument bill{BillData{ymd(2026, 1, 6), 100.0},
                            ymd(2025, 1, 6),
                            ymd(2026, 1, 6),
                            1,
                            0,
                            weekends(),
                            "USD",
                            kAct365F,
                            kAct365F,
                            100.0,
                            Adjuster::Following,
                            ymd(2025, 1, 6)};
  // The bill's fields are given in full here, with the evaluation date at the effective date.
  const auto br = cashflows(bill, nullptr);
  ASSERT_EQ(br.size(), 1u);
  EXPECT_EQ(br[0].start, ymd(2025, 1, 6));
  // Effective to maturity is 365 days under Act365F, a dcf of exactly 1.
  EXPECT_EQ(br[0].dcf, 1.0);
}

TEST(BondTable, AmortizingRowsAndRedemption) {
  const BondInstrument a = value_or_internal(
      build_bond({ymd(2025, 1, 6), ymd(2026, 1, 6), Frequency::SemiAnnual, 1, 0, 100, weekends(),
                  "USD", kAct365F, kAct365F, Adjuster::Following},
                 AmortizingBondTerms{{{ymd(2025, 7, 7), 40.0}}, 0.04}));
  // Four rows: the first coupon, the principal row at the notional before repayment, the second
  // coupon on 60, then the 60 redemption.
  const auto rows = cashflows(a, nullptr);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].period_type, "Amortizing");
  EXPECT_EQ(rows[1].period_type, "Principal");
  EXPECT_EQ(rows[1].notional, 100.0);
  EXPECT_EQ(f64(rows[1].cashflow), 40.0);
  EXPECT_EQ(rows[2].period_type, "Amortizing");
  EXPECT_EQ(rows[2].notional, 60.0);
  EXPECT_EQ(rows[3].period_type, "Cashflow");
  EXPECT_EQ(f64(rows[3].cashflow), 60.0);
}

// ---- accrual ------------------------------------------------------------------------------------

TEST(BondAccrual, CouponDatesAndTheExDividendWindow) {
  // Five ex-dividend business days.
  const BondInstrument b = fixed_bond(5);
  const auto& periods = data<FixedRateBondData>(b).periods;
  const Date end = periods[1].end;  // 2026-01-15, a Thursday.
  // On a coupon date: the next period, nothing accrued, not ex-dividend.
  EXPECT_EQ(accrued_interest(b, end), 0.0);
  EXPECT_EQ(accrued_days(b, end), 0);
  EXPECT_FALSE(is_ex_dividend(b, end));
  // Five business days before the end is ex-dividend; six is not.
  const Date ex = ymd(2026, 1, 8), before = ymd(2026, 1, 7);
  // Counting business days back from Thursday 2026-01-15 gives the 14th, 13th, 12th, 9th and 8th,
  // so the 8th is the fifth.
  EXPECT_TRUE(is_ex_dividend(b, ex));
  EXPECT_FALSE(is_ex_dividend(b, before));
  const auto tau = [](Date a, Date z) { return calendar::dcf(kActAct, a, z, {}).value(); };
  EXPECT_EQ(accrued_interest(b, before), 0.05 * 100.0 * tau(periods[1].start, before));
  // Inside the window the full period coupon is taken off the accrual, which makes the result
  // negative.
  EXPECT_EQ(accrued_interest(b, ex),
            0.05 * 100.0 * tau(periods[1].start, ex) - 0.05 * 100.0 * tau(periods[1].start, end));
  EXPECT_LT(accrued_interest(b, ex), 0.0);
  // accrued_days counts calendar days from the period start, inside the window or not.
  EXPECT_EQ(accrued_days(b, ex), days_between(periods[1].start, ex));
  // Before the effective date and after the last end: nothing.
  EXPECT_EQ(accrued_interest(b, ymd(2025, 1, 1)), 0.0);
  EXPECT_EQ(accrued_interest(b, ymd(2028, 1, 1)), 0.0);
}

TEST(BondAccrual, FloatingKindsAccrueTheirRateAndAreNeverExDividend) {
  BondInstrument f = frn();
  // ex_div_days is set directly on the FRN, and is_ex_dividend stays false inside that window
  // below.
  f.ex_div_days = 5;
  const Date s = ymd(2025, 2, 6);
  // The Act365F fraction for the 31 days from the period start.
  const double tau = static_cast<double>(days_between(ymd(2025, 1, 6), s)) / 365.0;
  // Unfixed, the running coupon accrues nothing on its start and cannot accrue inside.
  EXPECT_EQ(accrued_interest(f, ymd(2025, 1, 6)), 0.0);
  EXPECT_EQ(internal_message([&] { (void)accrued_interest(f, s); }),
            "settlement 2025-02-06: the accrued interest runs at the fixing of the coupon period "
            "2025-01-06 to 2025-04-07, and the period has no fixing (set_fixings)");
  EXPECT_FALSE(is_ex_dividend(f, ymd(2025, 4, 4)));
  set_fixings(f, {{ymd(2025, 1, 2), 0.03}});
  // Once fixed, the coupon accrues at fixing plus spread, on face × tau.
  EXPECT_EQ(accrued_interest(f, s), (0.03 + 0.005) * 100.0 * tau);

  const Date cs = ymd(2025, 2, 14);
  const double ctau = static_cast<double>(days_between(ymd(2025, 1, 15), cs)) / 365.0;
  for (const auto& [fixing, expected] : {std::pair{0.07, 0.05}, std::pair{0.0, 0.01}}) {
    BondInstrument c = capped(0.05, 0.01);
    // The fixing is set 0.005 below the target, so with the spread it becomes 0.07 or 0.0, which
    // the 5% cap and the 1% floor clamp.
    set_fixings(c, {{ymd(2025, 1, 14), fixing - 0.005}});
    EXPECT_DOUBLE_EQ(accrued_interest(c, cs), expected * 100.0 * ctau);
  }
  // Only the start of the sub-period note's message is checked, with rfind at position 0.
  EXPECT_EQ(internal_message([&] {
              (void)accrued_interest(sub_period_frn(), s);
            }).rfind("settlement 2025-02-06: the accrued interest compounds every sub-period", 0),
            0u);
}

TEST(BondAccrual, ZeroCouponAccretesFromTheIssuePriceAndBillsNever) {
  // The issue price of 80 accretes to the face of 100 over five years, with annual compounding.
  const BondInstrument z{ZeroCouponBondData{80.0, Frequency::Annual},
                         ymd(2025, 1, 6),
                         ymd(2030, 1, 6),
                         1,
                         0,
                         weekends(),
                         "USD",
                         kAct365F,
                         kAct365F,
                         100.0,
                         Adjuster::Actual,
                         ymd(2025, 1, 6)};
  EXPECT_EQ(accrued_interest(z, z.effective), 0.0);
  EXPECT_EQ(accrued_interest(z, z.termination), 0.0);
  // The day before termination holds close to the full 20 of accretion.
  EXPECT_NEAR(accrued_interest(z, z.termination.prev()), 20.0, 0.05);
  // The life is 1826 days because 2028 is a leap year, and 911 days have passed by mid-2027. The
  // yield is chosen so that 80 grows to exactly 100 over the whole life.
  const double total = 1826.0 / 365.0, elapsed = 911.0 / 365.0;
  const double y = std::pow(100.0 / 80.0, 1.0 / total) - 1.0;
  EXPECT_EQ(accrued_interest(z, ymd(2027, 7, 6)), 80.0 * std::pow(1.0 + y, elapsed) - 80.0);
  // Accrued days count from the effective date.
  EXPECT_EQ(accrued_days(z, ymd(2025, 2, 6)), 31);
  const BondInstrument bill{BillData{ymd(2026, 1, 6), 100.0}, ymd(2025, 1, 6), ymd(2026, 1, 6)};
  // A bill never accrues.
  EXPECT_EQ(accrued_interest(bill, ymd(2025, 6, 6)), 0.0);
  EXPECT_EQ(accrued_days(bill, ymd(2025, 6, 6)), 0);
}

// ---- pricing and Instrument ------------------------------------------------------------------

TEST(BondPricing, InstrumentArmsValueTheFlowsFromTheEvaluationDate) {
  const auto curve = test_curve();
  BondInstrument b = fixed_bond();
  // The same curve fills both slots of PricingCurves.
  const PricingCurves c{curve, curve};
  // The sum of DF x amount over the flows paid on or after `from`.
  const auto value_from = [&](Date from) {
    Number sum = 0.0;
    for (const auto& f : bond_cashflows(b.variant, b.effective, b.termination, &curve, 100.0)) {
      // A flow dated on `from` is kept. The flows always start from the effective date, so only
      // this filter moves with `from`.
      if (f.date >= from) sum = sum + curve.discount_factor(f.date) * f.amount;
    }
    return f64(sum);
  };
  const double pv = value_from(b.effective);
  // Never moved, on a coupon date (that coupon still counts) and between coupons: the coupons
  // paid before the evaluation date are no part of the value.
  const Date second = data<FixedRateBondData>(b).periods[1].payment;
  for (const Date d : {b.effective, second, ymd(2026, 6, 1)}) {
    b.eval_date = d;
    // The Instrument is built again after each change of evaluation date, holding the bond as it
    // is at that point.
    const Instrument inst(b);
    EXPECT_EQ(f64(npv(inst, c)), value_from(d));
    const CallableBondInstrument callable{b, {{ymd(2026, 7, 15), 100.0}}, std::nullopt};
    // The callable wrapper's npv equals the straight bond's here.
    EXPECT_EQ(f64(npv(Instrument(callable), c)), value_from(d));
    // A bond instrument's rate is its price with no settlement date.
    EXPECT_EQ(f64(rate(inst, c)), f64(price(b, curve, std::nullopt)));
    EXPECT_EQ(pillar_date(inst), b.termination);
  }
  // Those dates do leave coupons out: the first one from `second` on, the second after it.
  EXPECT_LT(value_from(second.next()), value_from(second));
  EXPECT_LT(value_from(second), pv);
  // The clean price forwards the flows after the settlement to it and takes off the accrual.
  const Date s = ymd(2025, 9, 1);
  // raw_pv from the settlement is divided by the discount factor there, which moves the value to
  // that date, and then the accrued interest is subtracted.
  EXPECT_EQ(
      f64(price(b, curve, s)),
      f64(raw_pv(b, curve, s, std::nullopt) / curve.discount_factor(s)) - accrued_interest(b, s));
  // An earliest date on a flow date keeps that flow.
  const Date first = data<FixedRateBondData>(b).periods[0].payment;
  // The fourth argument is an earliest flow date, and it is inclusive.
  EXPECT_EQ(f64(raw_pv(b, curve, b.effective, first)), pv);
  EXPECT_LT(f64(raw_pv(b, curve, b.effective, first.next())), pv);
  // Dual curve nodes carry through the discounting.
  const auto dual_curve = test_curve(1);
  // Dual nodes keep the result Dual.
  EXPECT_TRUE(std::holds_alternative<Dual>(raw_pv(b, dual_curve, b.effective, std::nullopt)));
}

// Expects two numbers of the same kind, value and first derivatives.
void expect_same(const Number& a, const Number& b) {
  // Compares the Number alternative first, then the value, and for Dual also the derivative
  // vector. Dual2 is compared on its value only.
  ASSERT_EQ(a.index(), b.index());
  EXPECT_EQ(f64(a), f64(b));
  if (const auto* x = std::get_if<Dual>(&a)) {
    EXPECT_EQ(x->dual, std::get<Dual>(b).dual);
  }
}

// Each trait is true only when the expression finds a usable overload for the kind, so a deleted
// overload makes it false.
template <class Kind>
constexpr bool kAnswersFloats = requires(const Kind& k) {
  floats(k);
};
template <class Kind>
constexpr bool kAnswersRedeemed = requires(const Kind& k) {
  redeemed(k, 1.0);
};
template <class Kind>
constexpr bool kAnswersFixedCoupons = requires(const Kind* k) {
  pays_fixed_coupons(k);
};
template <class Kind>
constexpr bool kAnswersPeriods = requires(const Kind* k) {
  has_periods(k);
  varies_notional(k);
};
template <class Kind>
constexpr bool kAnswersCoupons = requires(const Kind& k) {
  yield_periods_per_year(k);
  start_coupon(k);
};
// A kind with no overloads of its own.
struct NewKind {};

// One bond of each kind, in variant order.
std::vector<BondInstrument> one_of_each_kind() {
  // The bill and zero-coupon terms use designated initializers and leave the other fields at their
  // defaults.
  const Date e = ymd(2025, 1, 6);
  const Date t = ymd(2027, 1, 6);
  const auto dc = kAct365F;
  const auto adj = Adjuster::Following;
  // The order must match BondVariant: fixed, bill, FRN, zero coupon, step-up, amortizing, PIK,
  // sub-period FRN, capped/floored.
  return {fixed_bond(),
          value_or_internal(build_bond({.effective = e,
                                        .termination = ymd(2025, 12, 15),
                                        .settlement_days = 1,
                                        .face_value = 100.0,
                                        .calendar = weekends(),
                                        .currency = "USD",
                                        .convention = dc},
                                       BillTerms{})),
          frn(),
          value_or_internal(build_bond({.effective = e,
                                        .termination = t,
                                        .frequency = Frequency::Annual,
                                        .settlement_days = 1,
                                        .face_value = 100.0,
                                        .calendar = weekends(),
                                        .currency = "USD",
                                        .convention = dc},
                                       ZeroCouponBondTerms{91.0})),
          value_or_internal(
              build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, weekends(), "USD", dc, dc, adj},
                         StepUpBondTerms{{{e, 0.03}, {ymd(2026, 1, 6), 0.04}}})),
          value_or_internal(
              build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, weekends(), "USD", dc, dc, adj},
                         AmortizingBondTerms{{{ymd(2026, 1, 6), 25.0}}, 0.04})),
          value_or_internal(
              build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, weekends(), "USD", dc, dc, adj},
                         PIKBondTerms{0.08, 0.5})),
          sub_period_frn(),
          capped(0.06, 0.01)};
}

TEST(BondKinds, FloatingKindsAndNoDefaultForANewKind) {
  const std::vector<BondInstrument> bonds = one_of_each_kind();
  // The FRN, the sub-period FRN and the capped/floored note float.
  const bool floating[] = {false, false, true, false, false, false, false, true, true};
  // Only a bill and a zero-coupon bond lack dated periods.
  const bool dated[] = {true, false, true, false, true, true, true, true, true};
  // There is one bond per alternative, each at its own index.
  ASSERT_EQ(bonds.size(), std::variant_size_v<BondVariant>);
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(bonds[i].variant.index(), i);
    EXPECT_EQ(is_floating(bonds[i].variant), floating[i]);
    EXPECT_EQ(has_periods(bonds[i].variant), dated[i]);
  }
  // A kind without its own overload meets the deleted catch-all instead of a default answer.
  static_assert(!kAnswersFloats<NewKind> && !kAnswersRedeemed<NewKind> &&
                !kAnswersFixedCoupons<NewKind> && !kAnswersPeriods<NewKind> &&
                !kAnswersCoupons<NewKind>);
  // A real kind answers every query.
  static_assert(kAnswersFloats<FixedRateBondData> && kAnswersRedeemed<FixedRateBondData> &&
                kAnswersFixedCoupons<FixedRateBondData> && kAnswersPeriods<FixedRateBondData> &&
                kAnswersCoupons<FixedRateBondData>);
}

TEST(BondPricing, SettledBondPricesEveryKindAsTheFlowsOnTheCurve) {
  // The clean price of each kind, at a settlement before the first period and one inside it, on
  // float and Dual nodes: the flows after the settlement summed on the curve, forwarded to the
  // settlement, less the accrued interest. The sub-period note settles only outside its
  // periods, where no unfixed sub-period enters its accrual; the other floating notes have
  // their running coupons fixed (at 3% on every day to the settlement).
  cashflows::Fixings running;
  // 3% on every day from 2025-01-01 to 2025-05-20, so every running coupon up to the later
  // settlement is fixed.
  for (Date d = ymd(2025, 1, 1); d <= ymd(2025, 5, 20); d = d.next()) running.emplace(d, 0.03);
  for (const int kind : {0, 1}) {
    // Float nodes, then Dual nodes.
    const auto curve = test_curve(kind);
    for (BondInstrument b : one_of_each_kind()) {
      set_fixings(b, running);
      for (const Date s : {ymd(2025, 1, 2), ymd(2025, 5, 20)}) {
        // The later settlement falls inside the sub-period note's first period, where its accrual
        // would need unfixed sub-periods.
        if (std::holds_alternative<SubPeriodFRNData>(b.variant) && s > b.effective) continue;
        SCOPED_TRACE(std::to_string(b.variant.index()) + " " + s.to_string());
        const Number expected =
            raw_pv(b, curve, s, std::nullopt) / curve.discount_factor(s) - accrued_interest(b, s);
        // SettledBond holds the settlement once, and its price must agree with the free function.
        const SettledBond settled(b, s);
        expect_same(settled.price(curve), expected);
        expect_same(price(b, curve, s), expected);
        // real_price returns the plain value of the same price.
        EXPECT_EQ(settled.real_price(curve), f64(expected));
        // The dirty price is the clean price plus the accrued interest.
        EXPECT_EQ(f64(dirty_price(b, curve, s)), f64(expected) + accrued_interest(b, s));
      }
    }
  }
}

TEST(BondPricing, CutOffCountsAFlowOnItInValueButDropsItsRow) {
  const auto curve = test_curve();
  BondInstrument b = fixed_bond();
  const Date first = data<FixedRateBondData>(b).periods[0].payment;
  // npv with no further arguments counts every flow from the effective date.
  const double all = f64(npv(b, curve));
  EXPECT_EQ(all, f64(raw_pv(b, curve, b.effective, std::nullopt)));
  // The cut-off is the given date, else the bond's own evaluation date.
  EXPECT_EQ(f64(npv(b, curve, true, first)), all);
  // With the cut-off on, a cut-off the day after the first payment drops that coupon, while a
  // false flag ignores the date.
  EXPECT_LT(f64(npv(b, curve, true, first.next())), all);
  EXPECT_EQ(f64(npv(b, curve, false, first.next())), all);
  b.eval_date = first.next();
  // An empty cut-off falls back to eval_date.
  EXPECT_EQ(f64(npv(b, curve, true, std::nullopt)), f64(npv(b, curve, true, first.next())));

  const auto rows = cashflows(b, &curve);
  const auto after = [&](std::optional<Date> eval_date) {
    std::vector<cashflows::CashflowRow> kept = cashflows(b, &curve, true, eval_date);
    std::vector<Date> dates;
    for (const auto& r : kept) dates.push_back(r.payment);
    return dates;
  };
  std::vector<Date> later;
  for (const auto& r : rows) {
    // Keeps the rows paid strictly after the first payment.
    if (r.payment > first) later.push_back(r.payment);
  }
  EXPECT_EQ(after(first), later);         // the row paid on the cut-off is gone
  EXPECT_EQ(after(std::nullopt), later);  // the evaluation date, the day after, drops it too
  // Without the cut-off, no rows are dropped.
  EXPECT_EQ(cashflows(b, &curve, false, first).size(), rows.size());
}

TEST(BondConstruction, BillAndZeroCouponTakeFixedTerms) {
  const Date e = ymd(2025, 1, 6);
  const Date t = ymd(2025, 12, 15);
  // Ex-dividend days, the accrual convention and the modifier given are not theirs to take.
  const BondTerms terms{e,
                        t,
                        Frequency::Quarterly,
                        2,
                        3,
                        1000.0,
                        weekends(),
                        "EUR",
                        DayCountConvention::Act360,
                        kAct365F,
                        Adjuster::ModifiedFollowing};
  // The terms are quarterly, with 2 settlement days, 3 ex-dividend days, face 1000, Act360 then
  // Act365F, and ModifiedFollowing.
  const BondInstrument bill = build_bond(terms, BillTerms{}).value();
  // The bill redeems the face at the unadjusted termination.
  EXPECT_EQ(bill.variant, BondVariant(BillData{t, 1000.0}));
  const BondInstrument zero = build_bond(terms, ZeroCouponBondTerms{97.5}).value();
  // The zero-coupon data keeps the given frequency next to its issue price.
  EXPECT_EQ(zero.variant, BondVariant(ZeroCouponBondData{97.5, Frequency::Quarterly}));
  for (const BondInstrument* b : {&bill, &zero}) {
    EXPECT_EQ(b->effective, e);
    EXPECT_EQ(b->termination, t);
    EXPECT_EQ(b->settlement_days, 2);
    EXPECT_EQ(b->ex_div_days, 0);
    EXPECT_EQ(b->currency, "EUR");
    EXPECT_EQ(b->convention, DayCountConvention::Act360);
    // Both use the main convention, Act360, for accrual as well, and neither has ex-dividend days.
    EXPECT_EQ(b->accrued_convention, DayCountConvention::Act360);
    EXPECT_EQ(b->face_value, 1000.0);
    EXPECT_EQ(b->eval_date, e);
  }
  // Each uses its own modifier instead of the one passed.
  EXPECT_EQ(bill.modifier, Adjuster::Following);
  EXPECT_EQ(zero.modifier, Adjuster::Actual);
  // A floating-rate note fixes 2 business days ahead unless told otherwise.
  EXPECT_EQ(data<FloatRateNoteData>(frn()).fixing_lag, 2);
  const BondInstrument lagged =
      value_or_internal(build_bond({e, t, Frequency::Quarterly, 1, 0, 100.0, weekends(), "EUR",
                                    kAct365F, kAct365F, Adjuster::Following},
                                   FloatRateNoteTerms{0.0, 0}));
  // An explicit lag of 0 replaces the default.
  EXPECT_EQ(data<FloatRateNoteData>(lagged).fixing_lag, 0);
}

}  // namespace
}  // namespace korb::instruments::credit
