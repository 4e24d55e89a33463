// SPDX-License-Identifier: MIT
#include "instruments/credit/callable_bond.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cashflows/fixtures.hpp"
#include "core/format.hpp"
#include "core/internal_error.hpp"
#include "instruments/credit/asset_swap.hpp"
#include "instruments/instrument.hpp"
#include "test_support.hpp"

namespace korb::instruments::credit {
namespace {

using calendar::DayCountConvention;
using cashflows::testing::make_curve;
using cashflows::testing::ymd;

// Base date shared by every bond below (its effective date) and by every curve (its first node).
const Date kBase = ymd(2025, 1, 2);

// Builds a face-100 fixed-rate bond running from kBase to the same day `years` later, with annual
// coupons, Act365F for both day counts, unadjusted dates and a weekends-only calendar, unwrapping
// the build result with value_or_internal.
BondInstrument annual_bond(double coupon, int years) {
  return value_or_internal(
      build_bond({kBase, ymd(2025 + years, 1, 2), calendar::Frequency::Annual, 0, 0, 100.0,
                  calendar::BusinessCalendar::weekends_only(), "USD", DayCountConvention::Act365F,
                  DayCountConvention::Act365F, calendar::Adjuster::Actual},
                 FixedRateBondTerms{coupon}));
}

// The call entries are given out of date order and carry a duplicate date; the puts are also out
// of order, so the test can tell which schedule gets sorted.
TEST(CallableBond, CallScheduleIsSortedAndSomeEntryIsRequired) {
  const auto cb =
      build_callable_bond(
          annual_bond(0.05, 3),
          {{ymd(2027, 1, 2), 101.0}, {ymd(2026, 1, 2), 102.0}, {ymd(2027, 1, 2), 100.5}},
          ExerciseSchedule{{ymd(2027, 1, 2), 99.0}, {ymd(2026, 1, 2), 98.0}})
          .value();
  // 2026 comes first, and the two 2027 entries keep their given order (101 before 100.5), so
  // entries on equal dates stay as supplied.
  EXPECT_EQ(cb.call_schedule,
            (ExerciseSchedule{
                {ymd(2026, 1, 2), 102.0}, {ymd(2027, 1, 2), 101.0}, {ymd(2027, 1, 2), 100.5}}));
  EXPECT_EQ(cb.put_schedule->front().second, 99.0);  // puts keep their order
  // An absent put schedule and a present but empty one are refused alike when there are no calls.
  for (const auto& puts : {std::optional<ExerciseSchedule>{}, std::optional(ExerciseSchedule{})}) {
    EXPECT_EQ(build_callable_bond(annual_bond(0.05, 3), {}, puts).error(),
              "CallableBondInstrument requires at least one call or put entry");
    // CallableBondMessage::Arguments gives the same refusal worded by argument names instead of by
    // the instrument's name.
    EXPECT_EQ(
        build_callable_bond(annual_bond(0.05, 3), {}, puts, CallableBondMessage::Arguments).error(),
        "call_schedule or put_schedule must not be empty");
  }
}

TEST(AssetSwap, MarketValueNeedsADirtyPrice) {
  // Building a market-value swap with no dirty price is refused, while a par swap builds without
  // one.
  EXPECT_EQ(build_asset_swap(annual_bond(0.05, 3), {AssetSwapType::MarketValue, {}, 0.01}).error(),
            "dirty_price is required for non_par (market_value) asset swap");
  const auto par = build_asset_swap(annual_bond(0.05, 3), {AssetSwapType::Par, {}, 0.01});
  ASSERT_TRUE(par.has_value());
  // Pricing a swap that lacks its dirty price (as a stored document may) is the internal error.
  AssetSwapInstrument unpriced = *par;
  // Changing the type after building skips the build-time check, so the missing dirty price is
  // only caught when npv runs.
  unpriced.asw_type = AssetSwapType::MarketValue;
  // Two nodes ten years apart, discount factors 1.0 and 0.7.
  const auto curve = make_curve({kBase, kBase.add_days(3650)}, {1.0, 0.7});
  korb::test::expect_internal_error([&] { (void)npv(unpriced, curve); },
                                    "dirty_price is required for MarketValue (non-par) asset swap");
}

// At the call date the bond's remaining value is 105 x 0.94 / 0.97, about 101.75, which is above
// the call price of 100. The call therefore binds, and the holder gets 100 plus the 5 coupon,
// giving 105 x 0.97 today.
TEST(CallableBond, CalledHolderReceivesTheCouponOfTheCallDate) {
  // A 5 % annual bond callable at par on its first coupon date, no volatility.
  const auto curve =
      make_curve({kBase, kBase.add_days(365), kBase.add_days(730)}, {1.0, 0.97, 0.94});
  const auto callable =
      build_callable_bond(annual_bond(0.05, 2), {{ymd(2026, 1, 2), 100.0}}, {}).value();
  const auto tree = build_tree(callable, curve, 0.03, 0.0).value();
  // The last argument is a spread of zero.
  EXPECT_NEAR(price_with_tree(callable, curve, tree, 0.0), 105.0 * 0.97, 1e-12);
  // A call that never binds leaves the straight bond's curve price.
  const auto high =
      build_callable_bond(annual_bond(0.05, 2), {{ymd(2026, 1, 2), 150.0}}, {}).value();
  const double straight = autodiff::real(raw_pv(high.bond, curve, kBase, std::nullopt));
  // 5 x 0.97 + 105 x 0.94 = 4.85 + 98.7 = 103.55.
  EXPECT_NEAR(straight, 5.0 * 0.97 + 105.0 * 0.94, 1e-12);
  EXPECT_NEAR(price_with_tree(high, curve, build_tree(high, curve, 0.03, 0.0).value(), 0.0),
              straight, 1e-12);
  // As an Instrument the options play no part.
  const PricingCurves c{curve, curve};
  // Valued through Instrument, the callable gives exactly the straight bond's value and rate, and
  // its pillar date is the bond's maturity.
  EXPECT_EQ(real(npv(Instrument(callable), c)), straight);
  EXPECT_EQ(real(rate(Instrument(callable), c)), real(rate(Instrument(callable.bond), c)));
  EXPECT_EQ(pillar_date(Instrument(callable)), ymd(2027, 1, 2));
}

TEST(CallableBond, SpreadSearchAndRiskMeasures) {
  // Ten-year 5 % bond, callable at par on each anniversary from 2028 to 2034.
  const auto curve = make_curve({kBase, ymd(2030, 1, 2), ymd(2036, 1, 2)}, {1.0, 0.86, 0.71});
  std::vector<std::pair<Date, double>> calls;
  for (int y = 2028; y <= 2034; ++y) calls.push_back({ymd(y, 1, 2), 100.0});
  const auto cb = build_callable_bond(annual_bond(0.05, 10), calls, {}).value();
  const auto tree = build_tree(cb, curve, 0.03, 0.01).value();
  // Round trip: price at a known spread, then check that the search recovers that spread to 1e-9,
  // for negative, zero and positive spreads.
  for (double s : {-0.01, 0.0, 0.0125}) {
    const double p = price_with_tree(cb, curve, tree, s);
    const Result<double> oas = option_adjusted_spread(cb, curve, p, 0.03, 0.01);
    ASSERT_TRUE(oas.has_value()) << oas.error();
    EXPECT_NEAR(*oas, s, 1e-9);
  }
  // A price beyond the tree's prices at the bracket's ends names them.
  const double low = price_with_tree(cb, curve, tree, -0.2);
  const double high = price_with_tree(cb, curve, tree, 0.2);
  EXPECT_EQ(option_adjusted_spread(cb, curve, 500.0, 0.03, 0.01).error(),
            "market_price 500 is out of the tree's reach: spreads from -0.2 to 0.2 price the "
            "bond from " +
                format_plain(low) + " to " + format_plain(high));
  // Both risk measures are bumped by 1e-4 at zero spread.
  EXPECT_GT(effective_duration(cb, curve, 0.03, 0.01, 0.0, 1e-4).value(), 0.0);
  EXPECT_LT(vega(cb, curve, 0.03, 0.01, 0.0, 1e-4).value(), 0.0);  // the issuer's option gains
}

}  // namespace
}  // namespace korb::instruments::credit
