/*
 * Checks three curves derived from other market data. A credit curve turns hazard nodes into
 * survival probabilities. An FX curve takes discount factors from its cashflow curve and time from
 * its collateral curve. An IR curve resamples a source discount curve at tenor dates. Each is made
 * through a fallible factory whose error text is compared exactly, and each is queried on plain
 * and Dual nodes to see which results stay plain doubles.
 */
#include "marketcurves/implied.hpp"

#include <cmath>
#include <optional>

#include "curve_test_support.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"

namespace korb::curves {
namespace {

using namespace test;
// D0 and D1 are 365 days apart, so the first hazard interval spans 365/360 of a year on Act/360.
const Date D0 = ymd(2025, 1, 1), D1 = ymd(2026, 1, 1);

// Hazards act flat forward: 0.02 from D0 to D1, then 0.03. 2025-03-01 is 59 days after D0 (31 +
// 28), giving 0.02·59/360. 2026-07-01 is 181 days after D1, so the second hazard adds
// 0.03·181/360. Dates on or before D0 accumulate nothing and survive with probability 1.
TEST(CreditImpliedCurve, SurvivalProbability) {
  const CreditImpliedCurve c = CreditImpliedCurve::build({Nodes({D0, D1}, V{0.02, 0.03}),
                                                          DayCountConvention::Act360, 0.4, "cr"})
                                   .value();
  struct Case {
    Date d;
    double hazard_sum;
  } cases[] = {{ymd(2024, 6, 1), 0.0},
               {D0, 0.0},
               {ymd(2025, 3, 1), 0.02 * 59 / 360},
               {D1, 0.02 * 365 / 360},
               {ymd(2026, 7, 1), 0.02 * 365 / 360 + 0.03 * 181 / 360}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.d.to_string());
    EXPECT_NEAR(std::get<double>(c.survival_probability(k.d)), std::exp(-k.hazard_sum), 1e-16);
    EXPECT_EQ(real(c.discount_factor(k.d)), real(c.survival_probability(k.d)));
  }
  // Beyond the last node the last hazard continues.
  EXPECT_NEAR(real(c.zero_rate(ymd(2026, 3, 1), ymd(2027, 3, 1))), 0.03, 1e-15);
  // A zero-length interval has no year fraction to divide by, so the rate is NaN.
  EXPECT_TRUE(std::isnan(real(c.zero_rate(D1, D1))));
  EXPECT_EQ(real(c.forward_rate(D0, ymd(2026, 5, 5))), real(c.zero_rate(D0, ymd(2026, 5, 5))));
  // A default-built curve has no hazard at all and survives with probability 1.
  EXPECT_EQ(std::get<double>(CreditImpliedCurve().survival_probability(D1)), 1.0);
}

// At 2026-07-01 q = exp(-(h0·365 + h1·181)/360), so each hazard's derivative is minus its Act/360
// fraction times q. At D0 nothing has accrued, so the result stays a plain double.
TEST(CreditImpliedCurve, DualHazards) {
  const CreditImpliedCurve c =
      CreditImpliedCurve::build({Nodes({D0, D1}, std::vector<Dual>{Dual::variable("h0", 0.02),
                                                                   Dual::variable("h1", 0.03)}),
                                 DayCountConvention::Act360, 0.4, "cr"})
          .value();
  ASSERT_TRUE(std::holds_alternative<double>(c.survival_probability(D0)));
  const Date d = ymd(2026, 7, 1);
  const Number q = c.survival_probability(d);
  EXPECT_NEAR(d_of(q, "h0"), -365.0 / 360 * real(q), 1e-16);
  EXPECT_NEAR(d_of(q, "h1"), -181.0 / 360 * real(q), 1e-16);
  // Bus252 counts business days. Without a calendar only the zero-length query at D0 succeeds, and
  // any later date raises an internal error with this text.
  const CreditImpliedCurve bus =
      CreditImpliedCurve::build({Nodes({D0}, V{0.02}), DayCountConvention::Bus252, 0.4, ""})
          .value();
  EXPECT_EQ(std::get<double>(bus.survival_probability(D0)), 1.0);
  EXPECT_EQ(internal_message([&] { bus.survival_probability(D1); }),
            "convention 'bus252' needs a calendar");
}

// One EUR/USD quote of 1.1 on D0 is all the FX data. The collateral curve alone is on Act/360, so
// zero rates show which curve supplies time.
FXImpliedCurveFields fx_fields(std::string cf, std::string col) {
  FXImpliedCurveFields c;
  c.cashflow_ccy = std::move(cf);
  c.collateral_ccy = std::move(col);
  c.fx_rates = fx::FXRates::from_quotes({{fx::FXPair::from_codes("eur", "usd"), 1.1}}, D0);
  c.cashflow_curve = node_curve<DiscountCurve>(Nodes({D0, D1}, V{1.0, 0.96}));
  c.collateral_curve =
      node_curve<DiscountCurve>(Nodes({D0, D1}, V{1.0, 0.98}), DayCountConvention::Act360);
  return c;
}

FXImpliedCurve fx_curve(std::string cf, std::string col) {
  return FXImpliedCurve::from_fields(fx_fields(std::move(cf), std::move(col))).value();
}

// Same-currency texts give a plain double equal to the cashflow curve's value. A cross pair,
// written here in upper case, may carry an fx_eurusd gradient, but the discount factor does not
// move with it.
TEST(FXImpliedCurve, DiscountFactorIsTheCashflowCurves) {
  const Date d = ymd(2025, 8, 8);
  const double df_cf = real(fx_curve("usd", "usd").cashflow_curve().discount_factor(d));
  const Number same = fx_curve("usd", "usd").discount_factor(d);
  ASSERT_TRUE(std::holds_alternative<double>(same));
  EXPECT_EQ(std::get<double>(same), df_cf);
  const Number cross = fx_curve("USD", "EUR").discount_factor(d);
  EXPECT_NEAR(real(cross), df_cf, 1e-16);
  EXPECT_NEAR(d_of(cross, "fx_eurusd"), 0.0, 1e-15);
  // The zero rate takes the collateral curve's day count.
  const double t = days_between(D0, d) / 360.0;
  EXPECT_NEAR(real(fx_curve("USD", "EUR").zero_rate(D0, d)), -std::log(df_cf) / t, 1e-15);
  EXPECT_TRUE(std::isnan(real(fx_curve("usd", "eur").zero_rate(d, d))));
}

// 'USD' and 'usd' differ as text, so a pair is looked up and refused for naming one currency
// twice. Malformed codes and currencies absent from the rates fail in the same words from both
// factories.
TEST(FXImpliedCurve, CurrencyErrorsAreRefusedWhenMade) {
  // Every query between two currency texts reads the rate between them: fields whose FX rates
  // cannot give it make no curve, whichever way it is made.
  struct Case {
    const char *cf, *col, *message;
  } cases[] = {{"USD", "usd", "FXPair must have two distinct currencies, got 'usd'"},
               {"usdx", "eur", "Currency code must be 3 characters, got 'usdx'"},
               {"usd", "gbp", "No path found from usd to gbp in fx_rates"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto made = FXImpliedCurve::from_fields(fx_fields(c.cf, c.col));
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(), c.message);
    const auto built = FXImpliedCurve::build(fx_fields(c.cf, c.col), std::nullopt);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), c.message);
  }
}

// The 2024 to 2028 source on Dual nodes puts D0 inside it, yet the first implied node is pinned to
// 1.0. The later nodes are the source's real discount factors, not divided by its value at D0. A
// '0D' label leads the tenor labels, and tenor text keeps its spacing and case.
TEST(IRImpliedCurve, SamplesTheSourceAtTenorDates) {
  const auto cal = calendar::BusinessCalendar::weekends_only();
  const Dual a = Dual::variable("a", 0.99);
  Dual b = a;
  b.real = 0.95;
  // A source whose first value is not 1 and whose nodes are duals.
  NodeCurveFields f;
  f.nodes = Nodes({ymd(2024, 1, 1), ymd(2028, 1, 1)}, std::vector<Dual>{a, b});
  const DiscountCurve source = DiscountCurve::from_fields(f).value();
  const auto r =
      IRImpliedCurve::from_curve(source, D0, {"1Y", " 2y"}, cal, DayCountConvention::Act365F);
  ASSERT_TRUE(r.has_value()) << r.error();
  const IRImpliedCurve& c = *r;
  EXPECT_EQ(c.tenor_labels(), (std::vector<std::string>{"0D", "1Y", " 2y"}));
  EXPECT_EQ(c.id(), "ir_implied");
  EXPECT_EQ(c.nodes().dates(), (std::vector<Date>{D0, D1, ymd(2027, 1, 1)}));
  EXPECT_EQ(c.first_date(), D0);  // the reference date, not the source's first node
  const V expected{1.0, real(source.discount_factor(D1)),
                   real(source.discount_factor(ymd(2027, 1, 1)))};
  EXPECT_EQ(std::get<V>(c.nodes().values()), expected);
  EXPECT_EQ(std::get<double>(c.discount_factor(D0)), 1.0);
  const Date mid = ymd(2025, 7, 2);
  // 2025-07-02 is 182 days after D0, so log-linear interpolation gives expected[1] raised to
  // 182/365.
  EXPECT_NEAR(std::get<double>(c.discount_factor(mid)), std::pow(expected[1], 182.0 / 365), 1e-15);
  EXPECT_NEAR(real(c.zero_rate(D0, D1)), -std::log(expected[1]), 1e-15);
  EXPECT_TRUE(std::isnan(real(c.zero_rate(D1, D1))));
  // Business-day tenors count on the calendar: 2025-01-01 is a Wednesday.
  const auto bd = IRImpliedCurve::from_curve(source, D0, {"3B"}, cal, DayCountConvention::Act365F);
  ASSERT_TRUE(bd.has_value());
  EXPECT_EQ(bd->nodes().date(1), ymd(2025, 1, 6));
  // Without a tenor there is nothing to interpolate towards.
  const auto none = IRImpliedCurve::from_curve(source, D0, {}, cal, DayCountConvention::Act365F);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error(), "tenors must hold at least one tenor, got none");
}

// Parse errors come first. After parsing, each date must lie strictly after the one before it.
// '12M' after '1Y' repeats 2026-01-01, and a negative tenor lands before the reference date.
TEST(IRImpliedCurve, RefusesBadTenors) {
  const auto cal = calendar::BusinessCalendar::weekends_only();
  const DiscountCurve source = node_curve<DiscountCurve>(Nodes({D0, D1}, V{1.0, 0.96}));
  struct Case {
    std::vector<std::string> tenors;
    const char* message;
  } cases[] = {
      {{"1Y", "1X"}, "Unknown tenor suffix: X. Use: 'Y', 'M', 'W', 'D', 'B'"},
      {{""}, "Empty tenor string"},
      {{"0D"},
       "Tenor dates must be strictly increasing after the reference date: '0D' gives "
       "2025-01-01, not after 2025-01-01"},
      {{"1Y", "12M"},
       "Tenor dates must be strictly increasing after the reference date: '12M' "
       "gives 2026-01-01, not after 2026-01-01"},
      {{"2Y", "1Y"},
       "Tenor dates must be strictly increasing after the reference date: '1Y' "
       "gives 2026-01-01, not after 2027-01-01"},
      {{"-1M"},
       "Tenor dates must be strictly increasing after the reference date: '-1M' gives "
       "2024-12-01, not after 2025-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r =
        IRImpliedCurve::from_curve(source, D0, c.tenors, cal, DayCountConvention::Act365F);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.message);
  }
}

}  // namespace
}  // namespace korb::curves
