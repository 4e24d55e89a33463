/*
 * Checks FX forward rates built from an FXRates spot and two discount curves looked up by
 * lower-case currency code. The forward is the spot times the discount factor of the pair's first
 * currency over that of its second, and points are the forward less the spot. Derivatives from the
 * spot variable and from any Dual curve variables combine into one result. Every case starts at
 * kStart and delivers one year later on FlatCurve curves, so each discount factor is exp(-r).
 * Failures surface as internal errors, read through internal_message and checked word for word.
 */
#include "marketcurves/fx/forwards.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fx/fx_test_support.hpp"

namespace korb::fx {
namespace {

using fxtest::d_of;
using fxtest::FlatCurve;
using fxtest::internal_message;

const Date kStart = Date::from_ymd(2025, 1, 3);
// 2025-01-03 to 2026-01-03 is 365 days, so FlatCurve's year fraction to delivery is exactly 1.
const Date kDelivery = Date::from_ymd(2026, 1, 3);

FXPair pair(const char* text) { return FXPair::from_str(text).value(); }

FXForwards eurusd_forwards() {
  return FXForwards(FXRates::from_quotes({{pair("eurusd"), 1.1}}, kStart), {{"EUR", kStart}});
}

// Mirrors FlatCurve's discount factor at t = 1. With the 2% and 5% curves the forward is 1.1 ×
// exp(0.03), about 1.1335.
double df(double rate) { return std::exp(rate * (-365.0 / 365.0)); }

TEST(FXForwards, CoveredInterestParity) {
  const FXForwards fw = eurusd_forwards();
  CurveMap curves;
  curves.emplace("eur", FlatCurve::box(kStart, 0.02));
  curves.emplace("usd", FlatCurve::box(kStart, 0.05));
  const double forward = 1.1 * df(0.02) / df(0.05);

  const Number f = fw.rate(pair("eurusd"), kDelivery, curves);
  EXPECT_DOUBLE_EQ(real(f), forward);
  // The spot is the only FX variable, so its derivative is the discount-factor ratio that scales
  // it.
  EXPECT_NEAR(d_of(f, "fx_eurusd"), df(0.02) / df(0.05), 1e-15);
  // Points subtract the spot, whose own derivative is 1, so their derivative is that ratio minus
  // one.
  const Number p = fw.points(pair("eurusd"), kDelivery, curves);
  EXPECT_NEAR(real(p), forward - 1.1, 1e-15);
  EXPECT_NEAR(d_of(p, "fx_eurusd"), df(0.02) / df(0.05) - 1.0, 1e-15);

  // The inverse pair inverts the forward.
  EXPECT_NEAR(real(fw.rate(pair("usdeur"), kDelivery, curves)), 1.0 / forward, 1e-15);
}

TEST(FXForwards, OneCurveForBothCurrenciesGivesTheSpot) {
  const FXForwards fw = eurusd_forwards();
  CurveMap curves;
  curves.emplace("eur", FlatCurve::box(kStart, 0.03));
  curves.emplace("usd", FlatCurve::box(kStart, 0.03));
  // Equal rates make the two discount factors cancel, which leaves the spot and zero points.
  EXPECT_NEAR(real(fw.rate(pair("eurusd"), kDelivery, curves)), 1.1, 1e-15);
  EXPECT_NEAR(real(fw.points(pair("eurusd"), kDelivery, curves)), 0.0, 1e-15);
}

TEST(FXForwards, DualCurvesMergeTheirVariablesWithTheFxVariables) {
  const FXForwards fw = eurusd_forwards();
  CurveMap curves;
  curves.emplace("eur", FlatCurve::box(kStart, Dual::variable("r_eur", 0.02)));
  curves.emplace("usd", FlatCurve::box(kStart, Dual::variable("r_usd", 0.05)));
  const Number f = fw.rate(pair("eurusd"), kDelivery, curves);
  const double forward = 1.1 * df(0.02) / df(0.05);
  // With t = 1: F = S exp(-r_eur) / exp(-r_usd).
  EXPECT_NEAR(d_of(f, "r_eur"), -forward, 1e-14);
  EXPECT_NEAR(d_of(f, "r_usd"), forward, 1e-14);
  EXPECT_NEAR(d_of(f, "fx_eurusd"), forward / 1.1, 1e-14);

  // With only the usd curve Dual2, the failing step divides a Dual by a Dual2, and the message
  // names the two kinds around the operator.
  curves.insert_or_assign("usd", FlatCurve::box(kStart, Dual2::variable("r_usd", 0.05)));
  EXPECT_EQ(internal_message([&] { fw.rate(pair("eurusd"), kDelivery, curves); }),
            "Cannot mix dual types: Dual / Dual2");
  // With both curves Dual2 the failure is instead a multiplication involving the Dual spot.
  curves.insert_or_assign("eur", FlatCurve::box(kStart, Dual2::variable("r_eur", 0.02)));
  EXPECT_EQ(internal_message([&] { fw.rate(pair("eurusd"), kDelivery, curves); }),
            "Cannot mix dual types: Dual * Dual2");
}

TEST(FXForwards, MissingCurvesAndPathsAreInternalErrors) {
  const FXForwards fw = eurusd_forwards();
  // Puts a flat 2% curve under each key exactly as given, so upper-case keys stay upper case and
  // are not found.
  auto with = [](std::initializer_list<const char*> codes) {
    CurveMap curves;
    for (const char* c : codes) curves.emplace(c, FlatCurve::box(kStart, 0.02));
    return curves;
  };
  struct Case {
    const char* pair;
    CurveMap curves;
    const char* error;
  } cases[] = {
      {"eurusd", with({}), "Missing discount curve for domestic currency 'eur'"},
      {"eurusd", with({"usd"}), "Missing discount curve for domestic currency 'eur'"},
      {"eurusd", with({"EUR", "USD"}), "Missing discount curve for domestic currency 'eur'"},
      {"eurusd", with({"eur"}), "Missing discount curve for foreign currency 'usd'"},
      {"usdeur", with({"usd"}), "Missing discount curve for foreign currency 'eur'"},
      {"eurjpy", with({"eur", "jpy"}), "No path found from eur to jpy"},
      {"eurjpy", with({}), "No path found from eur to jpy"},
  };
  // The eurjpy cases fail the same way with and without curves, so the path is looked for before
  // any curve. Among the curves, the first currency's is checked before the second's, and only
  // lower-case keys match. rate and points fail alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(internal_message([&] { fw.rate(pair(c.pair), kDelivery, c.curves); }), c.error);
    EXPECT_EQ(internal_message([&] { fw.points(pair(c.pair), kDelivery, c.curves); }), c.error);
  }
}

}  // namespace
}  // namespace korb::fx
