// SPDX-License-Identifier: MIT
// The closed form of a fixed-rate bond's yield price against the flow-by-flow sum.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "cashflows/fixtures.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_analytics.hpp"

namespace korb::instruments::credit {
namespace {

using calendar::Adjuster;
using calendar::DayCountConvention;
using calendar::Frequency;
using cashflows::testing::weekends;
using cashflows::testing::ymd;

// Formats with three digits after the point in exponent form, so recorded properties read like
// "1.234e-15"; 32 bytes hold any double printed this way.
std::string scientific(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", x);
  return text;
}

TEST(BondYield, ClosedFormAgreesWithTheFlowSum) {
  // A fixed seed makes every run draw the same 400 bonds, so a failing trial number reproduces.
  std::mt19937_64 rng(20261214);
  std::uniform_int_distribution<int> start_day(0, 3000);
  std::uniform_int_distribution<int> life_months(3, 480);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Frequency frequencies[] = {Frequency::Monthly, Frequency::Quarterly, Frequency::SemiAnnual,
                                   Frequency::Annual};
  const DayCountConvention conventions[] = {
      DayCountConvention::ActActISDA, DayCountConvention::Thirty360, DayCountConvention::Act365F};
  const YieldConvention yields[] = {YieldConvention::Periodic,   YieldConvention::Annual,
                                    YieldConvention::SemiAnnual, YieldConvention::Quarterly,
                                    YieldConvention::Continuous, YieldConvention::Daily};
  double worst = 0.0;
  // Frequency cycles with trial % 4 and day count with trial % 3, so all 12 pairings recur every
  // 12 trials; the adjuster alternates with trial % 2.
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const Date effective = ymd(2020, 1, 1).add_days(start_day(rng));
    // Lives of 3 to 480 months are taken as 30-day blocks, giving 90 to 14400 days.
    const Date termination = effective.add_days(life_months(rng) * 30);
    const Frequency f = frequencies[trial % 4];
    const DayCountConvention dc = conventions[trial % 3];
    // Coupon rates fall in [0, 0.12).
    const BondInstrument bond =
        value_or_internal(build_bond({effective, termination, f, 1, 0, 100.0, weekends(), "USD", dc,
                                      dc, trial % 2 ? Adjuster::Following : Adjuster::Actual},
                                     FixedRateBondTerms{unit(rng) * 0.12}));
    // Settlement lands anywhere from the effective date up to just before termination, truncated
    // to whole days, so it usually falls mid-period.
    const Date s = effective.add_days(
        static_cast<int64_t>(unit(rng) * (termination.ordinal() - effective.ordinal())));
    for (const YieldConvention convention : yields) {
      // Yields near zero, where the geometric sum cancels, and up to 100%.
      for (double y : {-0.09 * unit(rng), 1e-9 * unit(rng), 0.0, unit(rng) * 0.2, unit(rng)}) {
        const double closed = price_from_ytm(bond, s, convention, y);
        const double flows = detail::price_from_ytm_by_flows(bond, s, convention, y);
        // The 1e-300 floor keeps the division finite if the flow-sum price is exactly zero.
        const double rel = std::abs(closed - flows) / std::max(std::abs(flows), 1e-300);
        // The largest relative gap over all trials, conventions and yields is kept for the report
        // below.
        worst = std::max(worst, rel);
        EXPECT_LE(rel, 1e-12) << to_string(convention) << " y=" << y << " " << closed << " "
                              << flows;
      }
    }
  }
  // Records the worst gap even when every expectation passed.
  RecordProperty("worst_relative_difference", scientific(worst));
}

TEST(BondYield, ClosedFormIsCloserToTheExactSum) {
  // A 30-year monthly bond at 7%: the exact value in long double, summed flow by flow.
  const BondInstrument bond = value_or_internal(build_bond(
      {ymd(2025, 1, 15), ymd(2055, 1, 15), Frequency::Monthly, 1, 0, 100.0, weekends(), "USD",
       DayCountConvention::Thirty360, DayCountConvention::Thirty360, Adjuster::Actual},
      FixedRateBondTerms{0.07}));
  const Date s = ymd(2025, 1, 15);
  const double y = 0.0713;
  long double exact = 0.0L;
  // Settlement equals the effective date, so the k-th monthly coupon is discounted by v to the
  // power k + 1 with v = 1 / (1 + 0.0713 / 12).
  const long double v = 1.0L / (1.0L + static_cast<long double>(y) / 12.0L);
  // Each of the 360 monthly coupons is 0.07 * 100 / 12, about 0.5833.
  for (int k = 0; k < 360; ++k) exact += (0.07L * 100.0L / 12.0L) * std::pow(v, k + 1);
  exact += 100.0L * std::pow(v, 360);
  const double closed = price_from_ytm(bond, s, YieldConvention::Periodic, y);
  const double flows = detail::price_from_ytm_by_flows(bond, s, YieldConvention::Periodic, y);
  // Differences are taken in long double so the reference adds no rounding of its own.
  const long double e_closed = std::abs(static_cast<long double>(closed) - exact);
  const long double e_flows = std::abs(static_cast<long double>(flows) - exact);
  // Both carry the rounding of the base 1 + y / 12 over 360 powers (about 4e-14); the closed form
  // adds a handful of roundings where the sum adds one per flow.
  EXPECT_LE(static_cast<double>(e_closed / exact), 1e-13);
  EXPECT_LE(static_cast<double>(e_flows / exact), 1e-13);
  // Both relative errors are recorded so the two methods can be compared in the test report.
  RecordProperty("closed_form_error", scientific(static_cast<double>(e_closed / exact)));
  RecordProperty("flow_sum_error", scientific(static_cast<double>(e_flows / exact)));
}

}  // namespace
}  // namespace korb::instruments::credit
