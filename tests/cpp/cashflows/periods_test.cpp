// SPDX-License-Identifier: MIT
#include "cashflows/periods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cashflows/cashflow_row.hpp"
#include "cashflows/fixtures.hpp"
#include "cashflows/period.hpp"
#include "cashflows/rfr_rate.hpp"
#include "test_support.hpp"

namespace korb::cashflows {
namespace {

using namespace testing;
constexpr auto kAct360 = DayCountConvention::Act360;

// The expected values treat the curve from df_at as discounting kPay by kDf, so every present
// value in these tests is its cashflow times 0.99.
const Date kStart = ymd(2025, 1, 2), kPay = ymd(2025, 4, 2);  // 90 days
const double kDf = 0.99;

// Builds a FloatPeriod from start, end, end, like the other periods here, with the payment-delay
// fixing method and a weekends-only calendar; the spread method and day count can be changed, for
// the spread-method and Bus252 tests.
FloatPeriod float_period(Date start, Date end, double notional, double spread,
                         SpreadMethod sm = SpreadMethod::NoneSimple,
                         DayCountConvention conv = kAct360) {
  return FloatPeriod{start, end,       end, notional, spread, conv, fixing::RFRPaymentDelay{},
                     sm,    weekends()};
}

TEST(Periods, ValuesAndAnalyticDeltas) {
  const auto curve = df_at(kStart, kPay, kDf);
  const Date mon = ymd(2025, 1, 6);
  const Fixings fixings{{ymd(2025, 1, 2), 4.0}, {mon, 7.0}, {ymd(2025, 3, 31), 4.0}};
  const double dcf = 90.0 / 360.0;
  const Date end720 = kStart.add_days(720);
  const auto curve720 = df_at(kStart, end720, kDf);
  // Each case carries its own curve because the zero-coupon period runs 720 days and needs a curve
  // out to end720, while the others stop at kPay.
  struct Case {
    const char* name;
    Period period;
    const curves::CurveQuery& curve;
    double npv, delta;
  } cases[] = {
      {"fixed", FixedPeriod{kStart, kPay, kPay, 100, 5, kAct360}, curve,
       kDf * (dcf * 100 * 5 / -100), kDf * (dcf * 100 / -10000)},
      {"fixed received", FixedPeriod{kStart, kPay, kPay, -100, 5, kAct360}, curve,
       kDf * (dcf * -100 * 5 / -100), kDf * (dcf * -100 / -10000)},
      {"fixed empty", FixedPeriod{kPay, kPay, kPay, 100, 5, kAct360}, curve, 0.0, 0.0},
      {"zero fixed", ZeroFixedPeriod{kStart, end720, end720, 100, 5, kAct360}, curve720,
       kDf * ((std::pow(1.05, 2.0) - 1) * -100), kDf * (2.0 * 100 / -10000)},
      {"cash", CashflowPeriod{kPay, 1e6, "USD"}, curve, kDf * -1e6, 0.0},
      // Fixed two business days before Monday: the Thursday fixing serves.
      {"ibor fixed", IborPeriod{mon, kPay, kPay, 100, weekends(), 0.5, kAct360, 2}, curve,
       ((0.04 + 0.005) * (86.0 / 360 * -100)) * kDf, kDf * (86.0 / 360 * 100 / -10000)},
      {"ibor empty", IborPeriod{kPay, kPay, kPay, 100, weekends(), 0.5, kAct360, 2}, curve, 0.0,
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fourth argument is the credit curve. Null is fine here because none of these kinds needs
    // one.
    EXPECT_NEAR(std::get<double>(npv(c.period, c.curve, &fixings, nullptr)), c.npv, 1e-15);
    EXPECT_NEAR(std::get<double>(analytic_delta(c.period, c.curve)), c.delta, 1e-18);
  }
  // The overload on the concrete FixedPeriod, without fixings, gives the same -1.2375 as the
  // Period form.
  EXPECT_NEAR(std::get<double>(npv(std::get<FixedPeriod>(cases[0].period), curve)), -1.2375, 1e-15);
  EXPECT_NEAR(std::get<double>(analytic_delta(cases[0].period, curve)), -0.002475, 1e-18);
  EXPECT_NEAR(cashflow(std::get<ZeroFixedPeriod>(cases[3].period)), -10.25, 1e-12);
}

TEST(Periods, IborRateSource) {
  const auto curve = test_curve(1);
  // 3 March 2025 is a Monday: two business days back on a weekends calendar is Thursday 27
  // February.
  const Date mon = ymd(2025, 3, 3), end = ymd(2025, 6, 3);
  const IborPeriod p{mon, end, end, 1e6, weekends(), 0.0, kAct360, 2};
  EXPECT_EQ(fixing_date(p), ymd(2025, 2, 27));
  // A fixing keyed at the start is not the fixing of a two-day lag: the curve serves.
  const Fixings at_start{{mon, 9.0}};
  const Number from_curve = ibor_rate(p, curve, &at_start);
  // The fallback is the curve's forward over the accrual dates, and it is a Dual because
  // test_curve(1) carries gradients.
  EXPECT_EQ(std::get<Dual>(from_curve).real, std::get<Dual>(curve.forward_rate(mon, end)).real);
  // With the fixing present the rate is a plain float, and the value's derivatives come from
  // the discount factor alone.
  const Fixings at_fixing{{ymd(2025, 2, 27), 4.0}};
  EXPECT_EQ(std::get<double>(ibor_rate(p, curve, &at_fixing)), 0.04);
  const Number v = npv(p, curve, &at_fixing);
  // 3 March to 3 June is 92 days. With a fixed rate, the value is the constant k times the
  // discount factor, so its gradient is k times the discount factor's gradient.
  const double k = 0.04 * (92.0 / 360 * -1e6);
  const Dual df = std::get<Dual>(curve.discount_factor(end));
  for (std::size_t i = 0; i < df.dual.size(); ++i)
    EXPECT_NEAR(gradient(v)[i], df.dual[i] * k, 1e-9) << i;
}

TEST(Periods, OvernightValues) {
  const auto forecast = test_curve(1), disc = df_at(ymd(2025, 1, 2), ymd(2027, 1, 1), 0.9, 1);
  // 3 March to 3 September is 184 days. rate() must match rfr_rate called with the period's own
  // fields, spread 0.25 and NoneSimple.
  const Date start = ymd(2025, 3, 3), end = ymd(2025, 9, 3);
  const double dcf = 184.0 / 360.0;
  const Fixings fixings{{start, 4.0}};
  const FloatPeriod p = float_period(start, end, 1e6, 0.25);
  const Number r = rate(p, forecast, &fixings);
  EXPECT_EQ(real(r), real(rfr_rate(p.fixing_method, start, end, kAct360, forecast, &fixings, 0.25,
                                   SpreadMethod::NoneSimple, weekends())));
  EXPECT_EQ(real(npv(p, forecast, &fixings)),
            real((r * (dcf * -1e6)) * forecast.discount_factor(end)));
  // The dual-curve form forecasts on `forecast` but discounts on `disc`.
  EXPECT_EQ(real(npv_dual_curve(p, forecast, disc, &fixings)),
            real((r * (dcf * -1e6)) * disc.discount_factor(end)));
  const ZeroFloatPeriod z{start,           end,       end, 1e6, 0.25, kAct360, p.fixing_method,
                          p.spread_method, weekends()};
  // A single period compounds over the same span either way, so the zero-coupon float period must
  // value and risk exactly as the plain float period does.
  EXPECT_EQ(real(npv(z, forecast, &fixings)), real(npv(p, forecast, &fixings)));
  EXPECT_EQ(real(analytic_delta(z, forecast)), real(analytic_delta(p, forecast)));
}

// Every operation that takes a year fraction fails on Bus252, whether or not a curve is given.
TEST(Periods, Bus252FailsEveryOperation) {
  const auto bus = DayCountConvention::Bus252;
  const auto curve = test_curve();
  const Period periods[] = {
      FixedPeriod{kStart, kPay, kPay, 100, 5, bus},
      float_period(kStart, kPay, 100, 0, SpreadMethod::NoneSimple, bus),
      IborPeriod{kStart, kPay, kPay, 100, weekends(), 0, bus, 2},
      ZeroFixedPeriod{kStart, kPay, kPay, 100, 5, bus},
      ZeroFloatPeriod{kStart, kPay, kPay, 100, 0, bus, fixing::RFRPaymentDelay{},
                      SpreadMethod::NoneSimple, weekends()},
      CreditPremiumPeriod{kStart, kPay, kPay, 100, bus, true, 100, 0.4},
  };
  // The four operations are npv with fixings null and a credit curve, analytic delta, and a
  // cashflow row with and without a forecast curve. The last shows that the failure comes from the
  // year fraction, not from a curve query.
  const std::vector<std::function<void(const Period&)>> operations{
      [&](const Period& p) { (void)npv(p, curve, nullptr, &curve); },
      [&](const Period& p) { (void)analytic_delta(p, curve); },
      [&](const Period& p) { (void)to_cashflow_row(p, &curve, nullptr, "USD"); },
      [&](const Period& p) { (void)to_cashflow_row(p, nullptr, nullptr, "USD"); },
  };
  for (const Period& p : periods) {
    for (std::size_t op = 0; op < operations.size(); ++op) {
      if (std::holds_alternative<CreditPremiumPeriod>(p) && op == 1) continue;  // no dcf: 0.0
      // The period kind is reported by its variant index.
      SCOPED_TRACE("kind " + std::to_string(p.index()) + " operation " + std::to_string(op));
      korb::test::expect_internal_error([&] { operations[op](p); },
                                        "convention 'bus252' needs a calendar");
    }
  }
}

TEST(CashflowRows, WithAndWithoutCurve) {
  const auto curve = df_at(kStart, kPay, kDf);
  const double dcf = 90.0 / 360.0;
  const CashflowRow fixed =
      to_cashflow_row(FixedPeriod{kStart, kPay, kPay, 100, 5, kAct360}, nullptr, "USD");
  EXPECT_EQ(fixed.period_type, "Fixed");
  // Without a curve, a fixed row has no discount factor, present value or fixing rate. It still
  // reports the rate as a fraction, 5 percent becoming 0.05.
  EXPECT_FALSE(fixed.df || fixed.npv || fixed.fixing_rate);
  EXPECT_EQ(fixed.rate, 0.05);
  EXPECT_EQ(std::get<double>(fixed.cashflow), ((dcf * 100) * 5) / -100.0);

  const FloatPeriod fp = float_period(kStart, kPay, 100, 0.1);
  const CashflowRow bare = to_cashflow_row(fp, nullptr, nullptr, "USD");
  EXPECT_EQ(bare.period_type, "Float");
  EXPECT_FALSE(bare.df || bare.npv || bare.fixing_rate);
  // Without a curve, a float row cannot forecast, so its rate and cashflow are 0.0. It still shows
  // the spread, given as 0.1 percent and stored as 0.001, and the year fraction.
  EXPECT_EQ(bare.rate, 0.0);
  EXPECT_EQ(std::get<double>(bare.cashflow), 0.0);
  EXPECT_EQ(bare.spread, 0.001);
  EXPECT_EQ(bare.dcf, dcf);

  const auto dual_curve = test_curve(1);
  for (SpreadMethod sm : {SpreadMethod::NoneSimple, SpreadMethod::ISDACompounding}) {
    SCOPED_TRACE(static_cast<int>(sm));
    const FloatPeriod p = float_period(kStart, kPay, 100, 0.1, sm);
    const CashflowRow row = to_cashflow_row(p, &dual_curve, nullptr, "USD");
    const Number r = rate(p, dual_curve, nullptr);
    EXPECT_EQ(row.rate, real(r));
    // Under both spread methods the row's fixing rate is the rate less the spread, within
    // rounding.
    EXPECT_NEAR(real(*row.fixing_rate) + 0.001, row.rate, 1e-17);
    EXPECT_EQ(real(*row.npv), real(npv(p, dual_curve, nullptr)));
    // On a Dual curve, every Number in the row holds alternative 1, a Dual.
    for (const Number* x : {&*row.fixing_rate, &row.cashflow, &*row.df, &*row.npv})
      EXPECT_EQ(x->index(), 1u);
  }

  const Fixings fixings{{ymd(2025, 1, 2), 4.0}};
  const IborPeriod ibor{ymd(2025, 1, 6), kPay, kPay, 100, weekends(), 0.5, kAct360, 2};
  const CashflowRow irow = to_cashflow_row(Period{ibor}, &dual_curve, &fixings, "USD");
  EXPECT_EQ(irow.period_type, "Float");
  // A published fixing gives a plain double even on a Dual curve, and the rate adds the 0.5
  // percent spread as 0.005.
  EXPECT_EQ(std::get<double>(*irow.fixing_rate), 0.04);
  EXPECT_EQ(irow.rate, 0.04 + 0.005);
  EXPECT_EQ(real(*irow.npv), real(npv(ibor, dual_curve, &fixings)));

  const CashflowRow cash =
      to_cashflow_row(Period{CashflowPeriod{kPay, 1e6, "EUR"}}, &curve, nullptr, "USD");
  EXPECT_EQ(cash.period_type, "Cashflow");
  // A cash row keeps its own currency, not the "USD" passed in, uses the payment date for all
  // three dates, and pays the negated notional.
  EXPECT_EQ(cash.currency, "EUR");
  EXPECT_TRUE(cash.start == kPay && cash.end == kPay && cash.payment == kPay);
  EXPECT_EQ(std::get<double>(cash.cashflow), -1e6);
  EXPECT_EQ(std::get<double>(*cash.npv), kDf * -1e6);
}

TEST(PeriodSum, CreditKindsAndZeros) {
  // The credit curve is built by df_at down to 0.8 by 2030.
  const auto curve = test_curve(1), credit = df_at(kStart, ymd(2030, 1, 1), 0.8);
  const CreditPremiumPeriod prem{kStart, kPay, kPay, 1e6, kAct360, true, 100, 0.4};
  const CreditProtectionPeriod prot{kStart, kPay, kPay, 1e6, kAct360, 0.4};
  struct Case {
    Period period;
    const char* message;
    double own;
  } cases[] = {
      {prem, "credit_curve required for CreditPremiumPeriod", real(npv(prem, curve, credit, 100))},
      {prot, "credit_curve required for CreditProtectionPeriod",
       real(npv(prot, curve, credit, 0.4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Credit periods fail without a credit curve. With one, they match the concrete-type overload
    // that takes it directly.
    korb::test::expect_internal_error([&] { (void)npv(c.period, curve, nullptr, nullptr); },
                                      c.message);
    EXPECT_EQ(real(npv(c.period, curve, nullptr, &credit)), c.own);
    const CashflowRow row = to_cashflow_row(c.period, &curve, nullptr, "USD");
    // Even with a discount curve, a credit period's row gets no discount factor or present value.
    EXPECT_FALSE(row.df || row.npv);
  }
  for (const Period& p : {Period{prem}, Period{prot}, Period{CashflowPeriod{kPay, 5, "USD"}}}) {
    const Number d = analytic_delta(p, curve);
    // Credit and cash periods have no rate sensitivity, so analytic delta is a plain 0.0,
    // alternative 0.
    ASSERT_EQ(d.index(), 0u);
    EXPECT_EQ(std::get<double>(d), 0.0);
  }
  const ZeroFixedPeriod z{kStart, kPay, kPay, 100, 5, kAct360};
  // With a Dual discount curve, a fixed zero-coupon value is the discount factor scaled by the
  // fixed cashflow, checked exactly in every derivative.
  const Dual v = std::get<Dual>(npv(Period{z}, curve, nullptr, nullptr));
  const Dual df = std::get<Dual>(curve.discount_factor(kPay));
  EXPECT_EQ(v.real, df.real * cashflow(z));
  for (std::size_t i = 0; i < v.dual.size(); ++i) EXPECT_EQ(v.dual[i], df.dual[i] * cashflow(z));
}

}  // namespace
}  // namespace korb::cashflows
