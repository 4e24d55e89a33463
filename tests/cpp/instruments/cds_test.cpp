// SPDX-License-Identifier: MIT
#include "instruments/credit/cds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calendar/schedule.hpp"
#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"
#include "instruments/instrument.hpp"
#include "marketcurves/forward_curve.hpp"
#include "test_support.hpp"

namespace korb::instruments::credit {
namespace {

using cashflows::testing::make_curve;
using cashflows::testing::ymd;

const Date kBase = ymd(2025, 1, 2);

// Flat continuously compounded rate (or hazard) on Act365F, nodes yearly for ten years.
curves::DiscountCurve flat(double r, int kind = 0) {
  std::vector<Date> dates;
  std::vector<double> values;
  for (int y = 0; y <= 10; ++y) {
    dates.push_back(ymd(2025 + y, 1, 2));
    values.push_back(std::exp(-r * (dates.back().ordinal() - kBase.ordinal()) / 365.0));
  }
  return make_curve(dates, values, kind);
}

CreditDefaultSwap five_year(double fixed_rate, double notional = 1e7) {
  const auto schedule =
      calendar::Schedule::try_new(
          ymd(2025, 3, 20), ymd(2030, 3, 20), calendar::Frequency::Quarterly,
          calendar::BusinessCalendar::weekends_only(), calendar::Adjuster::ModifiedFollowing,
          std::nullopt, std::nullopt, std::nullopt, calendar::StubInference::ShortFront)
          .value();
  CdsTerms t;
  t.fixed_rate = fixed_rate;
  t.notional = notional;
  return build_cds(schedule, t).value();
}

double f64(const Number& x) { return std::get<double>(x); }

using Figure = Number (*)(const CreditDefaultSwap&, const CdsPlan&, const curves::CurveQuery&,
                          const curves::CurveQuery&);

// Returns figure F of a swap with a plan made for the call, as the solver's instruments value it.
template <Figure F>
Number of(const CreditDefaultSwap& cds, const curves::CurveQuery& disc,
          const curves::CurveQuery& credit) {
  return F(cds, CdsPlan(cds), disc, credit);
}

// The figures as floats.
template <Figure F>
double f64_of(const CreditDefaultSwap& cds, const curves::CurveQuery& disc,
              const curves::CurveQuery& credit) {
  return f64(of<F>(cds, disc, credit));
}

TEST(CreditDefaultSwap, ParSpreadPricesToZeroAndUpfrontsAgree) {
  const auto disc = flat(0.03), credit = flat(0.02);
  const double par = f64_of<rate>(five_year(100.0), disc, credit);
  EXPECT_NEAR(par, 0.02 * 0.6 * 1e4, 2.0);  // the credit triangle, roughly
  const auto at_par = five_year(par);
  EXPECT_NEAR(f64_of<npv>(at_par, disc, credit), 0.0, 1e-7);
  EXPECT_NEAR(f64_of<spread>(at_par, disc, credit), 0.0, 1e-12);

  const auto off = five_year(50.0);
  const double v = f64_of<npv>(off, disc, credit);
  EXPECT_GT(v, 0.0);  // protection bought below the par spread is worth something
  EXPECT_NEAR(f64_of<upfront>(off, disc, credit) * 1e7 / 100.0, v, 1e-8);
  EXPECT_NEAR(f64_of<to_upfront_spread>(off, disc, credit), v * 1e4, 1e-9 * v * 1e4);
  // The protection value per unit of loss given default.
  const double prot_risk = f64_of<analytic_rec_risk>(off, disc, credit);
  auto high_recovery = off;
  high_recovery.protection_leg.recovery_rate += 0.01;
  EXPECT_NEAR(v - f64_of<npv>(high_recovery, disc, credit), 0.01 * prot_risk, 1e-6);
}

// Hides the curve's type, so that a swap cannot take its log-linear fast path.
class Opaque final : public curves::CurveQuery {
 public:
  explicit Opaque(const curves::CurveQuery& c) : c_(c) {}
  Number discount_factor(Date d) const override { return c_.discount_factor(d); }
  Number zero_rate(Date a, Date b) const override { return c_.zero_rate(a, b); }
  Number forward_rate(Date a, Date b) const override { return c_.forward_rate(a, b); }
  std::optional<Date> first_date() const override { return c_.first_date(); }
  std::unique_ptr<curves::CurveQuery> clone() const override {
    return std::make_unique<Opaque>(c_);
  }

 private:
  const curves::CurveQuery& c_;
};

// Figures on log-linear curves (walked through their log-linear views) against the same
// figures on the curves hidden behind Opaque (every factor asked of the curve): they agree to
// 1e-12 of their scale, and `worst` is the largest gap seen in those units.
// A swap whose periods have all ended by the discount curve's first date has no annuity: its
// par spread is NaN on both.
struct Agreement {
  double worst = 0.0;
  void add(double fast, double literal, double scale) {
    if (std::isnan(fast) && std::isnan(literal)) return;
    EXPECT_LE(std::abs(fast - literal), 1e-12 * scale) << fast << " vs " << literal;
    if (scale > 0.0) worst = std::max(worst, std::abs(fast - literal) / scale);
  }
};

// Every caller gets the same bits: the solver's instrument (a plan made for each call) and the
// swap prepared once, as the Python class holds it.
void expect_same_bits(const CreditDefaultSwap& cds, const curves::CurveQuery& disc,
                      const curves::CurveQuery& credit) {
  const PreparedCds prepared(cds);
  EXPECT_EQ(prepared.swap(), cds);
  const PricingCurves curves{disc, credit};
  // The same number, NaN (the par spread of a swap that has ended) included.
  const auto same = [](double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return;
    EXPECT_EQ(a, b);
  };
  same(f64(instruments::npv(Instrument(cds), curves)),
       f64(npv(prepared.swap(), prepared.plan(), disc, credit)));
  same(f64(instruments::rate(Instrument(cds), curves)),
       f64(rate(prepared.swap(), prepared.plan(), disc, credit)));
  for (Figure figure : {spread, upfront, to_upfront_spread, analytic_rec_risk})
    same(f64(figure(cds, CdsPlan(cds), disc, credit)),
         f64(figure(prepared.swap(), prepared.plan(), disc, credit)));
}

void expect_agreement(const CreditDefaultSwap& cds, const curves::CurveQuery& disc,
                      const curves::CurveQuery& credit, Agreement& a) {
  const Opaque od(disc), oc(credit);
  // The scale of the value is that of its legs, of which it is the difference.
  const double risk = f64_of<analytic_rec_risk>(cds, od, oc);
  const double value = f64_of<npv>(cds, od, oc);
  const double legs =
      std::abs(value) + 2.0 * std::abs(risk * (1.0 - cds.protection_leg.recovery_rate));
  a.add(f64_of<npv>(cds, disc, credit), value, legs);
  a.add(f64_of<upfront>(cds, disc, credit), f64_of<upfront>(cds, od, oc),
        legs / std::abs(cds.notional) * 100.0);
  const double par = f64_of<rate>(cds, od, oc);
  a.add(f64_of<rate>(cds, disc, credit), par, std::abs(par));
  a.add(f64_of<spread>(cds, disc, credit), f64_of<spread>(cds, od, oc),
        std::abs(par) + std::abs(cds.fixed_rate));
  const double upfront_spread = f64_of<to_upfront_spread>(cds, od, oc);
  a.add(f64_of<to_upfront_spread>(cds, disc, credit), upfront_spread,
        std::abs(upfront_spread) + 2.0 * legs * 1e4);
  a.add(f64_of<analytic_rec_risk>(cds, disc, credit), risk, std::abs(risk));
  // The premium sum is, to rounding, that of the premium rows' values, each period's own (or,
  // for a period that ended or runs on the discount curve's first date, its part from then on);
  // the protection sum that of the protection rows', which show it with the swap's sign.
  double premium = 0.0, protection = 0.0;
  for (const auto& row : credit::cashflows(cds, od, oc))
    (row.period_type == "CreditPremium" ? premium : protection) += f64(*row.npv);
  a.add(premium + protection, value, legs);
  a.add(protection / (1.0 - cds.protection_leg.recovery_rate), risk, std::abs(risk));
  expect_same_bits(cds, disc, credit);
  expect_same_bits(cds, od, oc);
}

TEST(CreditDefaultSwap, LogLinearFastPathAgreesWithTheCurves) {
  const auto disc = flat(0.03), credit = flat(0.02);
  Agreement a;
  // Periods before the first node, across nodes and past the last node (2035-01-02).
  for (const Date end : {ymd(2026, 3, 20), ymd(2030, 3, 20), ymd(2036, 9, 22)}) {
    const auto schedule =
        calendar::Schedule::try_new(ymd(2024, 12, 20), end, calendar::Frequency::Quarterly,
                                    calendar::BusinessCalendar::weekends_only(),
                                    calendar::Adjuster::ModifiedFollowing, std::nullopt,
                                    std::nullopt, std::nullopt, calendar::StubInference::ShortFront)
            .value();
    for (bool accrued : {true, false}) {
      CdsTerms t;
      t.premium_accrued = accrued;
      SCOPED_TRACE(end.to_string());
      expect_agreement(build_cds(schedule, t).value(), disc, credit, a);
    }
  }
}

// Random curves (nodes from a day to eight years apart, rates from -1 % to 8 %, hazards up to
// 15 %) and swaps (one month to fifteen years, every frequency, starting before the first node
// or ending past the last, periods out of order): the walk along the views agrees with the
// curves to 1e-12.
TEST(CreditDefaultSwap, LogLinearFastPathAgreesWithTheCurvesOnRandomCases) {
  std::mt19937_64 rng(20241220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto curve = [&](double lo, double hi) {
    std::vector<Date> dates{ymd(2020, 1, 2).add_days(static_cast<int64_t>(unit(rng) * 2000))};
    std::vector<double> values{std::exp(0.05 * (unit(rng) - 0.5))};
    double log_value = std::log(values.back());
    const int n = 2 + static_cast<int>(unit(rng) * 14);
    const double spread_days = unit(rng) < 0.3 ? 30.0 : 1500.0;
    for (int k = 1; k < n; ++k) {
      const auto gap = 1 + static_cast<int64_t>(unit(rng) * (k % 4 == 0 ? 3000.0 : spread_days));
      log_value -= (lo + (hi - lo) * unit(rng)) * static_cast<double>(gap) / 365.0;
      dates.push_back(dates.back().add_days(gap));
      values.push_back(std::exp(log_value));
    }
    return make_curve(dates, values);
  };
  const calendar::Frequency frequencies[] = {
      calendar::Frequency::Monthly, calendar::Frequency::Quarterly, calendar::Frequency::SemiAnnual,
      calendar::Frequency::Annual, calendar::Frequency::ZeroCoupon};
  Agreement a;
  for (int trial = 0; trial < 400; ++trial) {
    const auto disc = curve(-0.01, 0.08), credit = curve(0.0, 0.15);
    const Date effective = ymd(2019, 1, 2).add_days(static_cast<int64_t>(unit(rng) * 4000));
    const Date termination = effective.add_days(30 + static_cast<int64_t>(unit(rng) * 5500));
    const auto schedule = calendar::Schedule::try_new(
        effective, termination, frequencies[rng() % 5], calendar::BusinessCalendar::weekends_only(),
        calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt, std::nullopt,
        calendar::StubInference::ShortFront);
    if (!schedule) continue;
    CdsTerms t;
    t.premium_accrued = rng() % 4 != 0;
    t.fixed_rate = 1.0 + 999.0 * unit(rng);
    t.recovery_rate = 0.9 * unit(rng);
    t.notional = (rng() % 2 ? 1.0 : -1.0) * 1e7 * (0.1 + unit(rng));
    SCOPED_TRACE(trial);
    auto cds = build_cds(*schedule, t).value();
    expect_agreement(cds, disc, credit, a);
    // Periods out of order, and legs of different lengths.
    std::reverse(cds.premium_leg.periods.begin(), cds.premium_leg.periods.end());
    if (!cds.protection_leg.periods.empty()) cds.protection_leg.periods.pop_back();
    expect_agreement(cds, disc, credit, a);
  }
  // The discount factors are not the curve's to the bit: a test that saw no difference would
  // check nothing.
  EXPECT_GT(a.worst, 0.0);
}

// A curve of flat forwards also has a log-linear view, whose nodes are forwards: the swap
// reads its discount factors from the curve.
TEST(CreditDefaultSwap, FlatForwardCurvesGiveTheirOwnFactors) {
  std::vector<Date> dates;
  std::vector<double> forwards;
  for (int y = 0; y <= 10; ++y) {
    dates.push_back(ymd(2025 + y, 1, 2));
    forwards.push_back((0.02 + 0.003 * (y % 4)) / 365.0);
  }
  curves::NodeCurveFields f;
  f.nodes = curves::Nodes(dates, forwards);
  f.interpolator = curves::FlatForward{};
  f.convention = calendar::DayCountConvention::Act365F;
  const auto curve = curves::ForwardCurve::from_fields(std::move(f)).value();
  ASSERT_TRUE(curve.log_linear_view().has_value());
  const auto cds = five_year(100.0);
  const Opaque opaque(curve);
  for (Figure figure : {npv, rate, analytic_rec_risk}) {
    const CdsPlan plan(cds);
    EXPECT_EQ(f64(figure(cds, plan, curve, curve)), f64(figure(cds, plan, opaque, opaque)));
    EXPECT_EQ(f64(figure(cds, plan, flat(0.03), curve)),
              f64(figure(cds, plan, flat(0.03), opaque)));
  }
}

// Every swap has a plan: day counts other than actual days, and protection steps that end on the
// last date of the calendar, whatever day their last step starts on; a day count that cannot
// give a year fraction fails where the premium needs it.
TEST(CreditDefaultSwap, EverySwapIsValuedThroughItsPlan) {
  const auto disc = flat(0.03), credit = flat(0.02);
  Agreement a;
  auto thirty = five_year(100.0);
  for (auto& p : thirty.premium_leg.periods) p.convention = calendar::DayCountConvention::Thirty360;
  expect_agreement(thirty, disc, credit, a);
  EXPECT_NE(f64_of<npv>(thirty, disc, credit), f64_of<npv>(five_year(100.0), disc, credit));

  // The last step of a period that ends on the last date starts 90 days before it, or fewer:
  // its end is the period's, not a date past the calendar.
  auto late = five_year(100.0);
  auto& period = late.protection_leg.periods.back();
  period.end = Date::max();
  for (const int days : {-180, -179, -91, -90, -89, -1}) {
    period.start = period.end.add_days(days);
    expect_agreement(late, disc, credit, a);
    std::vector<std::pair<Date, Date>> steps;
    cashflows::credit_formulas::protection_steps(
        period, [&](Date s, Date e, Date) { steps.emplace_back(s, e); });
    EXPECT_EQ(steps.front().first, period.start);
    EXPECT_EQ(steps.back().second, Date::max());
    for (const auto& [s, e] : steps) EXPECT_LE(days_between(s, e), 90);
    EXPECT_TRUE(std::isfinite(f64(cashflows::npv(period, disc, credit, 0.4))));
  }

  auto bus252 = five_year(100.0);
  for (auto& p : bus252.premium_leg.periods) p.convention = calendar::DayCountConvention::Bus252;
  const std::string message = korb::test::internal_message(
      [&] { (void)cashflows::annuity(bus252.premium_leg.periods[0], disc, credit); });
  EXPECT_FALSE(message.empty());
  korb::test::expect_internal_error([&] { (void)of<npv>(bus252, disc, credit); }, message);
  korb::test::expect_internal_error([&] { (void)of<rate>(bus252, disc, credit); }, message);
  EXPECT_EQ(f64_of<analytic_rec_risk>(bus252, disc, credit),
            f64_of<analytic_rec_risk>(five_year(100.0), disc, credit));
}

// Short and long monthly swaps, with few or several hundred survival dates, past the curves'
// last node.
TEST(CreditDefaultSwap, SwapsOfEveryLengthAgreeWithTheCurves) {
  const auto disc = flat(0.03), credit = flat(0.02);
  Agreement a;
  for (const int years : {1, 10, 21, 22, 30}) {
    const auto schedule =
        calendar::Schedule::try_new(
            ymd(2025, 3, 20), ymd(2025 + years, 3, 20), calendar::Frequency::Monthly,
            calendar::BusinessCalendar::weekends_only(), calendar::Adjuster::ModifiedFollowing,
            std::nullopt, std::nullopt, std::nullopt, calendar::StubInference::ShortFront)
            .value();
    const auto cds = build_cds(schedule, {}).value();
    SCOPED_TRACE(years);
    expect_agreement(cds, disc, credit, a);
  }
}

// The plan is that of one swap; another swap's is refused.
TEST(CreditDefaultSwap, AnotherSwapsPlanIsRefused) {
  const auto disc = flat(0.03), credit = flat(0.02);
  auto shorter = five_year(100.0);
  shorter.premium_leg.periods.pop_back();
  korb::test::expect_internal_error(
      [&] { (void)npv(shorter, CdsPlan(five_year(100.0)), disc, credit); },
      "the plan is not that of the swap");
}

TEST(CreditDefaultSwap, DualCurvesCarryGradientsThroughEveryValue) {
  const auto disc = flat(0.03, 1), credit = flat(0.02, 1);
  const auto cds = five_year(100.0);
  for (Figure figure : {npv, rate, spread, upfront, to_upfront_spread, analytic_rec_risk}) {
    const Number x = figure(cds, CdsPlan(cds), disc, credit);
    ASSERT_EQ(x.index(), 1u);
    double norm = 0.0;
    for (double g : std::get<Dual>(x).dual) norm += std::abs(g);
    EXPECT_GT(norm, 0.0);
  }
}

TEST(CreditDefaultSwap, PillarDateFallsBackToThePremiumLegThenFails) {
  auto cds = five_year(100.0);
  const Date last = cds.protection_leg.periods.back().end;
  EXPECT_EQ(instruments::pillar_date(Instrument(cds)), last);
  cds.protection_leg.periods.clear();
  cds.premium_leg.periods.back().end = last.add_days(1);
  EXPECT_EQ(instruments::pillar_date(Instrument(cds)), last.add_days(1));
  cds.premium_leg.periods.clear();
  try {
    (void)instruments::pillar_date(Instrument(cds));
    FAIL();
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "CDS must have at least one period");
  }
}

// The solver's instrument and the prepared swap give the same bits on float and dual curves,
// the credit curve in the forecast place.
TEST(CreditDefaultSwap, SolverAndPreparedSwapGiveTheSameBits) {
  const auto cds = five_year(80.0);
  expect_same_bits(cds, flat(0.03), flat(0.02));
  const auto disc = flat(0.03, 1), credit = flat(0.02, 1);
  const PreparedCds prepared(cds);
  const PricingCurves c{disc, credit};
  const std::pair<Number, Number> pairs[] = {
      {instruments::npv(Instrument(cds), c), npv(prepared.swap(), prepared.plan(), disc, credit)},
      {instruments::rate(Instrument(cds), c),
       rate(prepared.swap(), prepared.plan(), disc, credit)}};
  for (const auto& [solver, python] : pairs) {
    const Dual& a = std::get<Dual>(solver);
    const Dual& b = std::get<Dual>(python);
    EXPECT_EQ(a.real, b.real);
    EXPECT_EQ(a.dual, b.dual);
  }
}

TEST(CreditDefaultSwap, EmptyProtectionLegIsNegativeZero) {
  const auto disc = flat(0.03), credit = flat(0.02);
  auto cds = five_year(80.0);
  cds.protection_leg.periods.clear();
  cds.premium_leg.periods.clear();
  const double v = f64_of<npv>(cds, disc, credit);
  EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(std::signbit(v));  // 0.0 + (-0.0)
}

}  // namespace
}  // namespace korb::instruments::credit
