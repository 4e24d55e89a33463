// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cashflows/fixtures.hpp"
#include "core/internal_error.hpp"
#include "instruments/fx/fx_forward.hpp"
#include "instruments/fx/ndirs.hpp"
#include "instruments/fx/xcs.hpp"
#include "instruments/instrument.hpp"
#include "instruments/rates/swap_legs.hpp"
#include "test_support.hpp"

namespace korb::instruments::fx {
namespace {

using cashflows::testing::make_curve;
using cashflows::testing::ymd;
using korb::test::d_of;
using korb::test::internal_message;

// Real part of a Number, whether it holds a float or a dual.
double f64(const Number& x) { return autodiff::real(x); }

// A log-linear curve of a flat continuously compounded rate `r` (Act360 days) to 2035.
curves::DiscountCurve flat(double r) {
  // The nodes are unevenly spaced (2027-01-04 instead of the 2nd), and the first factor is exp(0)
  // = 1.
  const std::vector<Date> dates{ymd(2025, 1, 2), ymd(2026, 1, 2), ymd(2027, 1, 4), ymd(2030, 1, 2),
                                ymd(2035, 1, 2)};
  std::vector<double> dfs;
  for (Date d : dates) dfs.push_back(std::exp(-r * days_between(dates[0], d) / 360.0));
  return make_curve(dates, dfs);
}

// One-quote FX table, dated on the curves' first date.
FXRates rates(const char* pair, double spot) {
  return FXRates::from_quotes({{FXPair::from_str(pair).value(), spot}}, ymd(2025, 1, 2));
}

// Forward on 1e6 delivered 2026-07-01 in USD; the settlement currency, contracted rate `k` and
// fixing are optional, so one helper gives plain forwards and NDFs.
FXForwardInstrument forward(const char* pair, std::optional<std::string> settlement = {},
                            std::optional<double> k = {}, std::optional<double> fixing = {}) {
  return FXForwardInstrument{FXPair::from_str(pair).value(), 1e6, ymd(2026, 7, 1), "USD",
                             std::move(settlement),          k,   fixing,          std::nullopt};
}

// Covered interest parity: the forward is spot x P_eur / P_usd, compared bit for bit, and with one
// curve for both sides it falls back to spot.
TEST(FXForward, CoveredInterestParityAndValue) {
  const auto eur = flat(0.025), usd = flat(0.045);
  const FXRates fx = rates("eurusd", 1.1);
  const auto f = forward("eurusd");
  const Date t = f.delivery;
  const double pd = f64(eur.discount_factor(t)), pf = f64(usd.discount_factor(t));
  EXPECT_EQ(f64(rate(f, eur, usd, fx)), (1.1 * pd) / pf);
  EXPECT_DOUBLE_EQ(f64(rate(f, eur, eur, fx)), 1.1);
  // Struck at today's forward, the forward is worth nothing in dollars; its value moves with
  // the spot by -N x P_d.
  const auto d99 = cashflows::testing::df_at(ymd(2025, 1, 2), t, 0.99);
  // Flat single-factor curves at delivery, so the expected sensitivity can be written down
  // directly.
  const auto d98 = cashflows::testing::df_at(ymd(2025, 1, 2), t, 0.98);
  // With no contracted rate, the value is zero whatever the second curve is, and its derivative
  // with respect to the spot is -N times the first currency's factor.
  for (const auto* other : {&usd, &eur, &d98}) {
    EXPECT_NEAR(f64(npv(f, eur, *other, fx)), 0.0, 1e-9);
    EXPECT_NEAR(d_of(npv(f, eur, *other, fx), "fx_eurusd"), -1e6 * pd, 1e-8);
  }
  // With the first currency discounted at 0.99: -1e6 x 0.99 = -990000.
  EXPECT_NEAR(d_of(npv(f, d99, d98, fx), "fx_eurusd"), -990000.0, 1e-8);
}

// The NDF pays (F - K) x N in the second currency. Settled in EUR, it is divided by the rate used,
// the forward or the fixing, and discounted on the EUR curve. Example: fixing 1.15 and K 1.12 give
// 0.03 x 1e6 = 30000 USD, times P_usd.
TEST(NDF, SettlementCurrencyRulesFoldCase) {
  const auto eur = flat(0.025), usd = flat(0.045);
  const FXRates fx = rates("eurusd", 1.1);
  const double k = 1.12, n = 1e6;
  const Date t = ymd(2026, 7, 1);
  const double pd = f64(eur.discount_factor(t)), pf = f64(usd.discount_factor(t));
  const double fwd = f64(rate(forward("eurusd"), eur, usd, fx));
  // An amount is discounted on the curve of the currency it is paid in; a third currency, which
  // has no curve here, on the first currency's.
  struct Case {
    const char* settlement;
    std::optional<double> fixing;
    double expected;
  };
  // Upper, lower and mixed-case codes give the same value, so matching is case-insensitive.
  const Case cases[] = {
      {"usd", std::nullopt, ((fwd - k) * n) * pf},
      {"USD", std::nullopt, ((fwd - k) * n) * pf},
      {"usd", 1.15, ((1.15 - k) * n) * pf},
      {"Usd", 1.15, ((1.15 - k) * n) * pf},
      {"eur", std::nullopt, (((fwd - k) * n) / fwd) * pd},
      {"EUR", 1.15, (((1.15 - k) * n) / 1.15) * pd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settlement);
    const auto f = forward("eurusd", c.settlement, k, c.fixing);
    EXPECT_DOUBLE_EQ(f64(ndf_npv(f, eur, usd, fx)), c.expected);
    // The settlement currency keeps its case in the record.
    EXPECT_EQ(*f.settlement_currency, c.settlement);
  }
  // An NDF valuation with no settlement currency fails as an internal error.
  EXPECT_EQ(internal_message([&] { ndf_npv(forward("eurusd"), eur, usd, fx); }),
            "ndf_npv requires settlement_currency");
  // Without a fixing, a third currency converts at spot: eur/usd and usd/gbp link usd to gbp.
  const FXRates fx3 = FXRates::from_quotes(
      {{FXPair::from_str("eurusd").value(), 1.1}, {FXPair::from_str("usdgbp").value(), 0.8}}, t);
  EXPECT_DOUBLE_EQ(f64(ndf_npv(forward("eurusd", "GBP", k), eur, usd, fx3)),
                   (((fwd - k) * n) * 0.8) * pd);
  // With a fixing, the pair's rate on its fixing date, converted at spot all the same.
  EXPECT_DOUBLE_EQ(f64(ndf_npv(forward("eurusd", "gbp", k, 1.15), eur, usd, fx3)),
                   (((1.15 - k) * n) * 0.8) * pd);
  // With no contracted rate, the spread is the negated forward.
  EXPECT_DOUBLE_EQ(f64(ndf_spread(forward("eurusd", "usd"), eur, usd, fx)), -fwd);
}

TEST(NDF, CashflowTablesHaveTheirTwoRows) {
  const auto eur = flat(0.025), usd = flat(0.045);
  const FXRates fx = rates("eurusd", 1.1);
  // Plain forward rows: -N of EUR paid, and N x rate of USD received, where the rate shown equals
  // the row's fixing.
  const auto fwd_rows = cashflows(forward("eurusd"), eur, usd, fx);
  ASSERT_EQ(fwd_rows.size(), 2u);
  EXPECT_EQ(fwd_rows[0].period_type, "FXForward_Domestic");
  EXPECT_EQ(fwd_rows[0].currency, "eur");
  EXPECT_EQ(fwd_rows[0].notional, 1e6);
  EXPECT_EQ(f64(fwd_rows[0].cashflow), -1e6);
  EXPECT_EQ(fwd_rows[1].period_type, "FXForward_Foreign");
  EXPECT_EQ(fwd_rows[1].currency, "usd");
  EXPECT_EQ(fwd_rows[1].rate, f64(*fwd_rows[1].fixing_rate));
  EXPECT_EQ(f64(fwd_rows[1].cashflow), 1e6 * fwd_rows[1].rate);
  // K = 1.12 with a fixing of 1.15; the second row shows the fixing and the contracted rate
  // separately.
  const auto ndf_rows = ndf_cashflows(forward("eurusd", "usd", 1.12, 1.15), eur, usd, fx);
  ASSERT_EQ(ndf_rows.size(), 2u);
  // The holder's exchange: +N of the first currency against -N x K of the second.
  EXPECT_EQ(ndf_rows[0].period_type, "NDF_Domestic");
  EXPECT_EQ(ndf_rows[0].notional, 1e6);
  EXPECT_EQ(f64(ndf_rows[0].cashflow), 1e6);
  EXPECT_EQ(ndf_rows[1].period_type, "NDF_Foreign");
  EXPECT_EQ(f64(*ndf_rows[1].fixing_rate), 1.15);
  EXPECT_EQ(ndf_rows[1].rate, 1.12);
  EXPECT_EQ(ndf_rows[1].notional, -1e6 * 1.12);
  EXPECT_EQ(f64(ndf_rows[1].cashflow), -1e6 * 1.12);
  // No contracted rate: the second-currency row is +0.0.
  const auto zero = ndf_cashflows(forward("eurusd", "usd"), eur, usd, fx);
  EXPECT_FALSE(std::signbit(zero[1].notional));
  EXPECT_FALSE(std::signbit(f64(zero[1].cashflow)));
}

// Three-year USD/BRL swap whose notional ratio, 5.3e6 / 1e6, matches the 5.3 spot used below. A
// fixed rate makes a fixed leg; its absence makes both legs float. The spread is 0.25.
XCSTerms terms(std::optional<double> fixed_rate) {
  XCSTerms t;
  t.effective = ymd(2025, 3, 3);
  t.termination = ymd(2028, 3, 3);
  t.leg1_currency = "USD";
  t.leg2_currency = "BRL";
  t.leg1_notional = 1e6;
  t.leg2_notional = 5.3e6;
  t.fixed_rate = fixed_rate;
  t.spread = 0.25;
  return t;
}

// The non-deliverable value without fixings, exchanges included, is the deliverable value:
// converting each flow at its forward rate and discounting in the other currency is the same as
// discounting in its own currency and converting at spot.
TEST(NDXCS, WithoutFixingsEqualsTheDeliverableSwapForBothLegs) {
  // Separate discount and forecast curves per currency, so swapping one for another would show up.
  const auto usd = flat(0.04), usd_fc = flat(0.042), brl = flat(0.11), brl_fc = flat(0.115);
  const FXRates fx = rates("usdbrl", 5.3);
  const XCSCurves c{usd, usd_fc, brl, brl_fc, fx};
  for (std::optional<double> fixed : {std::optional<double>(), std::optional<double>(3.7)}) {
    // Values other than 1 and 2 are tested too; the test expects the same agreement for them, and
    // the shift below uses leg 1 for every value except 2.
    for (uint8_t nd_leg : {uint8_t{2}, uint8_t{1}, uint8_t{0}, uint8_t{7}}) {
      SCOPED_TRACE(std::to_string(nd_leg) + (fixed ? " fixed" : " float"));
      CrossCurrencySwap s = build_xcs(terms(fixed)).value();
      s.nd_leg = nd_leg;
      s.settlement_currency = "USD";
      const double deliverable = f64(npv(s, c));
      EXPECT_NEAR(f64(ndxcs_npv(s, c)), deliverable, 1e-12 * 5.3e6) << deliverable;
      // The rate moves the non-deliverable leg's coupons to par.
      const double r = f64(ndxcs_rate(s, c));
      CrossCurrencySwap shifted = s;
      std::visit(
          [&](auto& leg) {
            for (auto& p : leg.periods) {
              // Chooses at compile time between fixed periods, which have fixed_rate, and float
              // periods.
              if constexpr (requires { p.fixed_rate; })
                p.fixed_rate += r;
              else
                p.spread += r;
            }
          },
          nd_leg == 2 ? shifted.leg2 : shifted.leg1);
      EXPECT_NEAR(f64(ndxcs_npv(shifted, c)), 0.0, 1e-6);
    }
  }
}

// The non-deliverable principal is the leg's stored exchanges, read as they stand: a swap whose
// exchanges carry the other sign (as written before the sign of exchanges was mended) keeps the
// non-deliverable value equal to the deliverable one, and a leg without exchanges moves none.
TEST(NDXCS, PrincipalIsTheNonDeliverableLegsStoredExchanges) {
  const auto usd = flat(0.04), brl = flat(0.11);
  const FXRates fx = rates("usdbrl", 5.3);
  const XCSCurves c{usd, usd, brl, brl, fx};
  for (uint8_t nd_leg : {uint8_t{2}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(nd_leg));
    CrossCurrencySwap s = build_xcs(terms(std::nullopt)).value();
    s.nd_leg = nd_leg;
    CrossCurrencySwap earlier = s;
    // Flip the sign of every stored exchange on both legs.
    for (XCSLeg* leg : {&earlier.leg1, &earlier.leg2})
      std::visit(
          [](auto& l) {
            for (auto& x : l.cashflow_periods) x.notional = -x.notional;
          },
          *leg);
    // The non-deliverable value follows the flipped exchanges as stored, and the flipped swap
    // differs by more than 1e5, so the flip really changed the value.
    EXPECT_NEAR(f64(ndxcs_npv(earlier, c)), f64(npv(earlier, c)), 1e-12 * 5.3e6);
    EXPECT_GT(std::abs(f64(npv(earlier, c)) - f64(npv(s, c))), 1e5);

    // Removing the leg's exchange rows must value the same as turning exchanges off.
    CrossCurrencySwap bare = s;
    std::visit([](auto& l) { l.cashflow_periods.clear(); }, nd_leg == 2 ? bare.leg2 : bare.leg1);
    CrossCurrencySwap unexchanged = s;
    unexchanged.notional_exchange = false;
    EXPECT_EQ(f64(ndxcs_npv(bare, c)), f64(ndxcs_npv(unexchanged, c)));
  }
}

TEST(NDXCS, FixingsReplaceTheForwardOnTheirDateOnly) {
  const auto usd = flat(0.04), brl = flat(0.11);
  const FXRates fx = rates("usdbrl", 5.3);
  const XCSCurves c{usd, usd, brl, brl, fx};
  CrossCurrencySwap s = build_xcs(terms(std::nullopt)).value();
  s.nd_leg = 2;
  // The swap has no fixed rate, so leg 2 is a float leg.
  const auto& periods = std::get<cashflows::FloatLeg>(s.leg2).periods;
  const Date paid = periods[2].payment;
  const Number spot = fx.rate(FXPair::from_codes("usd", "brl"));
  // The forward at that payment date, spot x P_usd / P_brl, the same formula checked for the next
  // period below.
  const double fwd = f64(fx_for_date(s, paid, spot, usd, brl));
  // A fixing 1 % above the forward, on one payment date only.
  s.nd_fx_fixings = std::map<Date, double>{{paid, fwd * 1.01}};
  EXPECT_EQ(f64(fx_for_date(s, paid, spot, usd, brl)), fwd * 1.01);
  EXPECT_EQ(f64(fx_for_date(s, periods[3].payment, spot, usd, brl)),
            f64((spot * usd.discount_factor(periods[3].payment)) /
                brl.discount_factor(periods[3].payment)));
  // Only BRL rows are converted: each carries its rate and a settlement amount equal to cashflow /
  // rate, while other rows have no settlement amount.
  const auto rows = ndxcs_cashflows(s, &usd, &usd, &brl, &brl, &fx);
  int converted = 0;
  for (const auto& row : rows) {
    if (row.currency != "BRL") {
      EXPECT_FALSE(row.settlement_amount.has_value());
      continue;
    }
    ++converted;
    EXPECT_EQ(*row.settlement_currency_label, "???");
    if (row.payment == paid) {
      EXPECT_EQ(*row.fx_rate, fwd * 1.01);
    }
    EXPECT_DOUBLE_EQ(f64(*row.settlement_amount), f64(row.cashflow) / *row.fx_rate);
  }
  EXPECT_EQ(converted, 12 + 2);
  // Without nd_leg, the non-deliverable valuation fails.
  EXPECT_EQ(internal_message([&] {
              CrossCurrencySwap d = s;
              d.nd_leg.reset();
              ndxcs_npv(d, c);
            }),
            "NDXCS requires nd_leg");
}

TEST(XCS, RateIsTheSpreadInBasisPointsThatZeroesTheValue) {
  const auto eur = flat(0.025), usd = flat(0.045);
  const FXRates fx = rates("eurusd", 1.1);
  XCSTerms t = terms(std::nullopt);
  t.leg1_currency = "EUR";
  t.leg2_currency = "USD";
  t.leg2_notional = 1.1e6;
  const CrossCurrencySwap s = build_xcs(t).value();
  const XCSCurves c{eur, eur, usd, usd, fx};
  // The metric is in basis points, and dividing by 100 gives the units of `spread`; leg-2 and
  // leg-1 metrics are each applied to leg 1's spread.
  const double bp2 = f64(rate(s, c, XCSMetric::Leg2));
  XCSTerms shifted = t;
  shifted.spread += bp2 / 100.0;  // leg 2 carries no spread: move leg 1 by the other metric
  const double bp1 = f64(rate(s, c, XCSMetric::Leg1));
  shifted.spread = t.spread + bp1 / 100.0;
  EXPECT_NEAR(f64(npv(build_xcs(shifted).value(), c)), 0.0, 1e-6);
  // Metric names are matched case-sensitively.
  EXPECT_EQ(parse_xcs_metric("LEG1").error(), "metric must be 'leg1' or 'leg2', got 'LEG1'");
  EXPECT_EQ(*parse_xcs_metric("leg1"), XCSMetric::Leg1);
  // Equal currency texts need no FX rate; codes equal but for case are the pair error.
  t.leg2_currency = "EUR";
  EXPECT_NO_THROW(npv(build_xcs(t).value(), XCSCurves{eur, eur, usd, usd, rates("gbpjpy", 1)}));
  t.leg2_currency = "eur";
  EXPECT_EQ(internal_message([&] { npv(build_xcs(t).value(), c); }),
            "FXPair must have two distinct currencies, got 'eur'");
}

// Spot 1 with the same curve for discounting and settlement must reproduce the plain swap's value
// and rate.
TEST(NDIRS, SpotOneAndEqualCurvesIsThePlainSwap) {
  const auto disc = flat(0.03), forecast = flat(0.035);
  rates::SwapTerms t;
  t.effective = ymd(2025, 2, 3);
  t.termination = ymd(2030, 2, 4);
  t.frequency = calendar::Frequency::Quarterly;
  t.fixed_rate = 3.3;
  t.spread = 0.1;
  rates::SwapLegs legs = rates::build_swap_legs(t).value();
  InterestRateSwap swap{legs.fixed_leg, legs.float_leg, "usd", FXPair::from_str("usdbrl").value(),
                        std::nullopt};
  const FXRates one = rates("usdbrl", 1.0);
  EXPECT_NEAR(f64(ndirs_npv(swap, disc, forecast, disc, one)),
              f64(rates::npv(swap, disc, forecast)), 1e-8);
  EXPECT_NEAR(f64(ndirs_rate(swap, disc, forecast, disc, one)),
              f64(rates::rate(swap, disc, forecast)), 1e-12);
  // Par rate and spread bring the converted value to zero.
  const auto brl = flat(0.11);
  const FXRates fx = rates("usdbrl", 5.3);
  // The par rate found under BRL settlement at spot 5.3, written into every fixed period.
  const double par = f64(ndirs_rate(swap, disc, forecast, brl, fx));
  InterestRateSwap at_par = swap;
  for (auto& p : at_par.fixed_leg.periods) p.fixed_rate = par;
  EXPECT_NEAR(f64(ndirs_npv(at_par, disc, forecast, brl, fx)), 0.0, 1e-7);
  EXPECT_NEAR(f64(ndirs_spread(at_par, disc, forecast, brl, fx)), 0.0, 1e-12);
  // Without a pair, valuation fails, but the cashflow rows are still built, with no FX rate and a
  // null settlement curve.
  swap.pair.reset();
  EXPECT_EQ(internal_message([&] { ndirs_npv(swap, disc, forecast, brl, fx); }),
            "NDIRS requires pair");
  // The plain rows need no pair.
  EXPECT_FALSE(ndirs_cashflows(swap, &disc, &forecast, nullptr, &fx)[0].fx_rate.has_value());
}

// The Bus252 leg builds without error; the need for a calendar is only reported when it is priced.
TEST(NDIRS, Bus252LegsFailAtPricing) {
  const auto disc = flat(0.03);
  rates::SwapTerms t;
  t.effective = ymd(2025, 2, 3);
  t.termination = ymd(2026, 2, 3);
  t.fixed_convention = calendar::DayCountConvention::Bus252;
  rates::SwapLegs legs = rates::build_swap_legs(t).value();
  InterestRateSwap swap{legs.fixed_leg, legs.float_leg, "usd", FXPair::from_str("usdbrl").value(),
                        std::nullopt};
  EXPECT_EQ(internal_message([&] { ndirs_npv(swap, disc, disc, disc, rates("usdbrl", 5.0)); }),
            "convention 'bus252' needs a calendar");
}

// FX rates are checked before the leg-2 discount curve. For the forward and the NDF, the third
// call is expected to give an empty message, as they need no leg-2 curve.
TEST(Instrument, FXKindsCheckTheirInputsInOrder) {
  const auto eur = flat(0.025), usd = flat(0.045);
  const FXRates fx = rates("eurusd", 1.1);
  XCSTerms t = terms(std::nullopt);
  t.leg1_currency = "EUR";
  t.leg2_currency = "USD";
  const CrossCurrencySwap s = build_xcs(t).value();
  CrossCurrencySwap nd = s;
  nd.nd_leg = 2;
  rates::SwapTerms st;
  st.effective = ymd(2025, 2, 3);
  st.termination = ymd(2026, 2, 3);
  rates::SwapLegs legs = rates::build_swap_legs(st).value();
  const InterestRateSwap ndirs{legs.fixed_leg, legs.float_leg, "eur",
                               FXPair::from_str("eurusd").value(), std::nullopt};
  struct Case {
    Instrument inst;
    const char* kind;
    bool needs_leg2;
  };
  const Case cases[] = {{s, "XCS", true},
                        {forward("eurusd"), "FXForward", false},
                        {NDFKind{forward("eurusd", "usd", 1.1)}, "NDF", false},
                        {NDIRSKind{ndirs}, "NDIRS", true},
                        {NDXCSKind{nd}, "NDXCS", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(internal_message([&] {
                instruments::npv(c.inst, PricingCurves{eur, usd, nullptr, &usd});
              }),
              std::string(c.kind) + " requires fx_rates");
    EXPECT_EQ(internal_message([&] {
                instruments::rate(c.inst, PricingCurves{eur, usd});
              }),
              std::string(c.kind) + " requires fx_rates");
    EXPECT_EQ(internal_message([&] {
                instruments::npv(c.inst, PricingCurves{eur, usd, &fx});
              }),
              c.needs_leg2 ? std::string(c.kind) + " requires leg2_disc_curve" : "");
  }
  // A missing leg-2 forecast curve is the leg-2 discount curve.
  EXPECT_EQ(f64(instruments::npv(Instrument(s), PricingCurves{eur, eur, &fx, &usd})),
            f64(npv(s, XCSCurves{eur, eur, usd, usd, fx})));
  EXPECT_EQ(f64(instruments::rate(Instrument(s), PricingCurves{eur, eur, &fx, &usd})),
            f64(rate(s, XCSCurves{eur, eur, usd, usd, fx}, XCSMetric::Leg2)));
  // NDF and FX forward share the rate, not the value.
  const auto ndf = NDFKind{forward("eurusd", "usd", 1.1)};
  EXPECT_EQ(f64(instruments::rate(Instrument(ndf), PricingCurves{eur, usd, &fx})),
            f64(instruments::rate(Instrument(forward("eurusd")), PricingCurves{eur, usd, &fx})));
  // Pillar dates are the NDF's delivery date and the last float-period end of the XCS leg 2 and of
  // the NDIRS float leg.
  EXPECT_EQ(instruments::pillar_date(Instrument(ndf)), ymd(2026, 7, 1));
  EXPECT_EQ(instruments::pillar_date(Instrument(s)),
            std::get<cashflows::FloatLeg>(s.leg2).periods.back().end);
  EXPECT_EQ(instruments::pillar_date(Instrument(NDIRSKind{ndirs})),
            legs.float_leg.periods.back().end);
}

}  // namespace
}  // namespace korb::instruments::fx
