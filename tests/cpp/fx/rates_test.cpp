/*
 * Checks FXRates, which holds one rate per quoted pair over a spanning set of currencies.
 * from_quotes and try_from_quotes make each quote a Dual variable named fx_ plus the pair, all
 * sharing one variable set, and they list currencies in order of first appearance. rate finds a
 * path between two currencies, multiplying along quoted directions and dividing against them, so
 * cross rates carry derivatives to every quote on the path. restate re-expresses the same rates on
 * other pairs but keeps the original variables, and from_parts takes plain doubles.
 */
#include "marketcurves/fx/rates.hpp"

#include <gtest/gtest.h>

#include "fx/fx_test_support.hpp"

namespace korb::fx {
namespace {

using fxtest::d_of;
using fxtest::internal_message;

const Date kSettle = Date::from_ymd(2025, 1, 3);

FXPair pair(const char* text) { return FXPair::from_str(text).value(); }

// eurusd 1.1, usdjpy 150.
FXRates eur_usd_jpy() {
  // Gives eurjpy a cross rate of 165, which the cases below use.
  return FXRates::from_quotes({{pair("eurusd"), 1.1}, {pair("usdjpy"), 150.0}}, kSettle);
}

TEST(FXRates, QuotedRatesAreVariablesOnOneSet) {
  const FXRates r = eur_usd_jpy();
  // Currencies are listed as first met over the quotes in order, lhs before rhs.
  EXPECT_EQ(r.currencies(), (std::vector<std::string>{"eur", "usd", "jpy"}));
  EXPECT_EQ(r.settlement(), kSettle);
  const Dual& a = std::get<Dual>(r.rates()[0]);
  const Dual& b = std::get<Dual>(r.rates()[1]);
  // Both rates point to one variable set, so arithmetic between them needs no merging.
  EXPECT_EQ(a.vars.get(), b.vars.get());
  EXPECT_EQ(a.vars->names(), (std::vector<std::string>{"fx_eurusd", "fx_usdjpy"}));
  EXPECT_EQ(a.real, 1.1);
  // Each quote's dual vector is the unit vector at its own index in the set.
  EXPECT_EQ(a.dual, (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(b.dual, (std::vector<double>{0.0, 1.0}));
}

TEST(FXRates, CrossRatesCarryDerivativesToEveryQuote) {
  const FXRates r = eur_usd_jpy();
  struct Case {
    const char* pair;
    double value, d_eurusd, d_usdjpy;
  } cases[] = {
      {"eurusd", 1.1, 1.0, 0.0},
      {"eurjpy", 1.1 * 150.0, 150.0, 1.1},
      {"usdeur", 1.0 / 1.1, -1.0 / (1.1 * 1.1), 0.0},
      {"jpyeur", 1.0 / 165.0, -150.0 / (165.0 * 165.0), -1.1 / (165.0 * 165.0)},
      {"jpyusd", 1.0 / 150.0, 0.0, -1.0 / (150.0 * 150.0)},
  };
  // Each case follows the quotation path. eurjpy is eurusd × usdjpy, so its derivatives are 150
  // and 1.1. jpyeur is 1/165, so its derivatives are -1/165² times those of 165. An inverted quote
  // x has derivative -1/x².
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const Number x = r.rate(pair(c.pair));
    // Tolerances scale with each expected value, so a zero derivative must come out exactly zero.
    EXPECT_NEAR(real(x), c.value, 1e-15 * c.value);
    EXPECT_NEAR(d_of(x, "fx_eurusd"), c.d_eurusd, 1e-14 * std::abs(c.d_eurusd));
    EXPECT_NEAR(d_of(x, "fx_usdjpy"), c.d_usdjpy, 1e-14 * std::abs(c.d_usdjpy));
  }
}

TEST(FXRates, BuildFailures) {
  struct Case {
    std::vector<std::pair<FXPair, double>> quotes;
    std::string error;
  } cases[] = {
      {{{pair("eurusd"), 1.1}, {pair("gbpjpy"), 190.0}},
       "fx_rates: Expected 3 pairs for 4 currencies (spanning tree), got 2"},
      {{{pair("eurusd"), 1.1}, {pair("EURUSD"), 1.2}},
       "fx_rates: Expected 1 pairs for 2 currencies (spanning tree), got 2"},
      {{{pair("eurusd"), 1.1}, {pair("usdeur"), 0.9}, {pair("gbpjpy"), 190.0}},
       "fx_rates: FX rate graph is not connected -- currencies are not all reachable"},
      // Four pairs for five currencies pass the count; the repeated pair leaves a currency
      // unlinked, which is found before any variable is named.
      {{{pair("eurusd"), 1.1},
        {pair("eurusd"), 1.2},
        {pair("gbpjpy"), 190.0},
        {pair("jpychf"), 0.006}},
       "fx_rates: FX rate graph is not connected -- currencies are not all reachable"},
      {{}, "fx_rates: FXRates needs at least one quoted pair"},
  };
  // A tree over n currencies needs n - 1 pairs, and the count is checked first. eurusd and EURUSD
  // are one pair after lower-casing, giving two pairs for two currencies. A correct count can
  // still leave the graph split, as a pair quoted both ways does. An empty list gets its own
  // message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // try_from_quotes returns the failure as a Result, while from_quotes raises the same text as
    // an internal error.
    const Result<FXRates> rates = FXRates::try_from_quotes(c.quotes, kSettle);
    ASSERT_FALSE(rates.has_value());
    EXPECT_EQ(rates.error(), c.error);
    // Where the caller has checked the quotes, a failure is the library's own.
    EXPECT_EQ(internal_message([&] { FXRates::from_quotes(c.quotes, kSettle); }), c.error);
  }
}

TEST(FXRates, RatesMustBeFiniteAndAboveZero) {
  // A rate of zero has an infinite inverse; a negative one prices units of a currency below
  // nothing.
  EXPECT_EQ(
      FXRates::try_from_quotes({{pair("eurusd"), 1.1}, {pair("usdjpy"), 0.0}}, kSettle).error(),
      "fx_rates: the rate of usdjpy must be finite and above zero, got 0");
  // A zero is caught on the second quote after the first one passes. Negative and NaN values print
  // as -1.1 and NaN in the message.
  EXPECT_EQ(FXRates::try_from_quotes({{pair("eurusd"), -1.1}}, kSettle).error(),
            "fx_rates: the rate of eurusd must be finite and above zero, got -1.1");
  EXPECT_EQ(FXRates::try_from_quotes({{pair("eurusd"), std::nan("")}}, kSettle).error(),
            "fx_rates: the rate of eurusd must be finite and above zero, got NaN");
}

TEST(FXRates, NoPath) {
  const FXRates r = eur_usd_jpy();
  // A currency outside the set fails on either side of the pair, and the message names both codes
  // in pair order.
  EXPECT_EQ(internal_message([&] { r.rate(pair("eurchf")); }), "No path found from eur to chf");
  EXPECT_EQ(internal_message([&] { r.rate(pair("chfeur")); }), "No path found from chf to eur");
  // Restating on no pairs leaves no currencies, so every pair has no path.
  const FXRates empty = r.restate({});
  EXPECT_TRUE(empty.currencies().empty());
  EXPECT_EQ(internal_message([&] { empty.rate(pair("eurusd")); }), "No path found from eur to usd");
}

TEST(FXRates, RateForCcyAndConvert) {
  const FXRates r = eur_usd_jpy();
  // Equal codes return the plain double 1.0 without any search.
  EXPECT_EQ(std::get<double>(r.rate_for_ccy("eur", "eur")), 1.0);
  EXPECT_EQ(real(r.rate_for_ccy("EUR", "jpy")), real(r.rate(pair("eurjpy"))));
  // That shortcut compares the codes as passed. EUR and eur therefore go on to build a pair, which
  // lower-cases them and fails as equal codes.
  EXPECT_EQ(internal_message([&] { r.rate_for_ccy("EUR", "eur"); }),
            "FXPair must have two distinct currencies, got 'eur'");

  // Converting 100 eur at 1.1 gives 110, with derivative 100 to fx_eurusd and none to the
  // unrelated usdjpy quote.
  const Number usd = r.convert(100.0, "eur", "usd");
  EXPECT_NEAR(real(usd), 110.0, 1e-12);
  EXPECT_EQ(d_of(usd, "fx_eurusd"), 100.0);
  EXPECT_EQ(d_of(usd, "fx_usdjpy"), 0.0);
  EXPECT_EQ(internal_message([&] { r.convert(100.0, "usd", "usd"); }),
            "FXPair must have two distinct currencies, got 'usd'");
  // A code of the wrong length is rejected while the pair is built.
  EXPECT_EQ(internal_message([&] { r.convert(100.0, "us", "eur"); }),
            "Currency code must be 3 characters, got 'us'");
}

TEST(FXRates, ConvertPositions) {
  const FXRates r = eur_usd_jpy();
  // With no positions the total is a plain zero. A position already in the base currency is added
  // unchanged, without conversion.
  EXPECT_EQ(std::get<double>(r.convert_positions({}, "usd")), 0.0);
  EXPECT_EQ(std::get<double>(r.convert_positions({{"usd", 5.0}}, "usd")), 5.0);
  const Number total = r.convert_positions({{"eur", 100.0}, {"usd", 50.0}, {"jpy", 1500.0}}, "usd");
  EXPECT_NEAR(real(total), 100.0 * 1.1 + 50.0 + 1500.0 / 150.0, 1e-12);
  EXPECT_NEAR(d_of(total, "fx_eurusd"), 100.0, 1e-12);
  // The jpy position converts at 1/150, so its derivative to usdjpy is -1500/150². The usd
  // position adds no derivative.
  EXPECT_NEAR(d_of(total, "fx_usdjpy"), -1500.0 / (150.0 * 150.0), 1e-15);
  // Codes equal to the base only after lower-casing are converted, and fail as equal codes.
  EXPECT_EQ(internal_message([&] {
              r.convert_positions({{"USD", 5.0}}, "usd");
            }),
            "FXPair must have two distinct currencies, got 'usd'");
}

TEST(FXRates, RestateKeepsTheOriginalVariables) {
  const FXRates r = eur_usd_jpy();
  // The new pairs span the same currencies, and the currency order now follows the new pairs.
  const FXRates s = r.restate({pair("usdeur"), pair("eurjpy")});
  EXPECT_EQ(s.currencies(), (std::vector<std::string>{"usd", "eur", "jpy"}));
  EXPECT_EQ(s.settlement(), kSettle);
  const Number usdeur = s.rate(pair("usdeur"));
  // usdeur is 1/1.1 from the original eurusd quote, with derivative -1/1.1² to that quote.
  EXPECT_NEAR(real(usdeur), 1.0 / 1.1, 1e-15);
  EXPECT_NEAR(d_of(usdeur, "fx_eurusd"), -1.0 / 1.21, 1e-14);
  // The restated rate still uses the original two-name set rather than new variables for usdeur
  // and eurjpy.
  EXPECT_EQ(std::get<Dual>(usdeur).vars->names(),
            (std::vector<std::string>{"fx_eurusd", "fx_usdjpy"}));
  // A cross through the restated set equals the original cross, derivatives included.
  const Number a = s.rate(pair("usdjpy"));
  const Number b = r.rate(pair("usdjpy"));
  EXPECT_NEAR(real(a), real(b), 1e-12);
  EXPECT_NEAR(d_of(a, "fx_eurusd"), d_of(b, "fx_eurusd"), 1e-12);
  EXPECT_NEAR(d_of(a, "fx_usdjpy"), d_of(b, "fx_usdjpy"), 1e-12);
}

TEST(FXRates, CyclesPickTheShortestPathInEdgeOrder) {
  const FXRates r = eur_usd_jpy();
  // usdjpy is quoted directly and also reachable through eur: the one-step path wins.
  const FXRates s = r.restate({pair("usdeur"), pair("eurjpy"), pair("usdjpy")});
  // restate accepts three pairs over three currencies, which form a cycle. The one-edge path is
  // taken, so the value equals the stored rate exactly and not the product through eur.
  EXPECT_EQ(real(s.rate(pair("usdjpy"))), real(s.rates()[2]));
}

TEST(FXRates, CrossRatesAlongLongChains) {
  // A chain c0-c1-...-c(n-1) quoted as c(i)c(i+1) at 1 + i/100: the cross rate from one end to
  // the other is the product along the chain, in path order, with the derivative to quote i the
  // product of the other quotes; the reverse is one over it step by step.
  for (const std::size_t n : {3, 16, 17, 40}) {
    SCOPED_TRACE(n);
    // Builds a code from two letters plus x; for example index 27 gives bbx. Codes are distinct
    // for every index below 676.
    auto code = [](std::size_t i) {
      return std::string{static_cast<char>('a' + i / 26 % 26), static_cast<char>('a' + i % 26),
                         'x'};
    };
    std::vector<std::pair<FXPair, double>> quotes;
    for (std::size_t i = 0; i + 1 < n; ++i)
      quotes.emplace_back(FXPair::from_codes(code(i), code(i + 1)), 1.0 + 0.01 * i);
    // n - 1 pairs over n currencies form a valid chain for each n tried.
    const FXRates r = FXRates::from_quotes(quotes, kSettle);
    Number forward = 1.0;
    Number backward = 1.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      forward = forward * r.rates()[i];
      // backward divides by the quotes starting from the far end, matching the order of the steps
      // from code(n-1) back to code(0).
      backward = backward / r.rates()[n - 2 - i];
    }
    const Number there = r.rate(FXPair::from_codes(code(0), code(n - 1)));
    const Number back = r.rate(FXPair::from_codes(code(n - 1), code(0)));
    // Exact equality checks that rate combines the quotes in path order, since another order could
    // round differently.
    EXPECT_EQ(real(there), real(forward));
    EXPECT_EQ(real(back), real(backward));
    EXPECT_EQ(std::get<Dual>(there).dual, std::get<Dual>(forward).dual);
    EXPECT_EQ(std::get<Dual>(back).dual, std::get<Dual>(backward).dual);
    // For n = 3 the inner pair would join code(1) to itself, which is not a valid pair.
    if (n > 3) {
      const Number inner = r.rate(FXPair::from_codes(code(1), code(n - 2)));
      // Multiplying the inner cross by the two end quotes gives back the full cross, up to
      // rounding.
      EXPECT_DOUBLE_EQ(real(inner) * real(r.rates()[0]) * real(r.rates()[n - 2]), real(there));
    }
  }
}

TEST(FXRates, FromPartsChecksOneRatePerPair) {
  // One rate for two pairs fails, and the message states both counts.
  EXPECT_EQ(internal_message([] {
              FXRates::from_parts({pair("eurusd"), pair("usdjpy")}, {1.1}, kSettle);
            }),
            "FXRates needs one rate per pair, got 1 rates for 2 pairs");
  const FXRates r = FXRates::from_parts({pair("eurusd")}, {1.25}, kSettle);
  // Plain double rates give plain double results, so the inverse 1/1.25 comes back as a double.
  EXPECT_EQ(std::get<double>(r.rate(pair("usdeur"))), 1.0 / 1.25);
}

}  // namespace
}  // namespace korb::fx
