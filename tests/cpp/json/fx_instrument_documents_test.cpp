// SPDX-License-Identifier: MIT
// Documents of the FX instrument records.
#include "json/documents/fx_instrument_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::outcome;

using instruments::fx::CrossCurrencySwap;
using instruments::fx::FXForwardInstrument;

// The pair from "EURUSD" is written as lowercase codes in kForward, while the currency "USD" keeps
// its case.
FXForwardInstrument fx_forward() {
  return FXForwardInstrument{fx::FXPair::from_str("EURUSD").value(), 1e6,
                             Date::from_ymd(2025, 6, 30), "USD"};
}

// Every key is written, and each of the four absent NDF fields is written as null.
constexpr const char* kForward =
    R"({"pair":{"lhs":"eur","rhs":"usd"},"notional":1000000.0,"delivery":"2025-06-30",)"
    R"("currency":"USD","settlement_currency":null,"contracted_rate":null,"fx_fixing":null,)"
    R"("leg2_fx_fixing":null})";

TEST(FXForwardDocument, WritesEveryKeyAndReadsShortForms) {
  EXPECT_EQ(to_json(fx_forward()), kForward);
  // The optional fields may be left out of the object, and the array form may stop after its
  // fourth element.
  for (const char* text :
       {kForward,
        R"({"pair":{"lhs":"eur","rhs":"usd"},"notional":1000000.0,"delivery":"2025-06-30",)"
        R"("currency":"USD"})",
        R"([{"lhs":"eur","rhs":"usd"},1000000.0,"2025-06-30","USD"])"}) {
    SCOPED_TRACE(text);
    const auto read = from_json<FXForwardInstrument>(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, fx_forward());
  }
  // Three elements fail because currency, the fourth, is required; column 50 is the full length of
  // the text.
  EXPECT_EQ(outcome<FXForwardInstrument>(R"([{"lhs":"eur","rhs":"usd"},1000000.0,"2025-06-30"])"),
            "invalid length 3, expected struct FXForwardInstrument with 8 elements at line 1 "
            "column 50");
}

TEST(FXForwardDocument, NDFFieldsKeepTheirCaseAndNonFiniteFixingsReadAbsent) {
  FXForwardInstrument ndf = fx_forward();
  ndf.settlement_currency = "USD";
  ndf.contracted_rate = 1.12;
  // The infinite fixing is written as null and reads back absent, hence the reset before the
  // comparison.
  ndf.fx_fixing = std::numeric_limits<double>::infinity();
  ndf.leg2_fx_fixing = 0.5;
  const std::string text = to_json(ndf);
  EXPECT_NE(text.find(R"("settlement_currency":"USD","contracted_rate":1.12,"fx_fixing":null)"),
            std::string::npos)
      << text;
  const auto back = from_json<FXForwardInstrument>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  ndf.fx_fixing.reset();
  EXPECT_EQ(*back, ndf);
  // A non-finite notional cannot be read back.
  ndf.notional = std::nan("");
  // A NaN notional is also written as null, but notional is a required float64, so the read fails
  // at column 49, just after that null.
  EXPECT_EQ(outcome<FXForwardInstrument>(to_json(ndf)),
            "invalid type: null, expected float64 at line 1 column 49");
  // Missing required fields are reported in declared order, so pair is named first.
  EXPECT_EQ(outcome<FXForwardInstrument>(R"({"notional":1.0})"),
            "missing field `pair` at line 1 column 16");
}

// With a fixed rate, leg1 is written in the Fixed form. The Messages test relies on leg1 being
// written in the Float form when there is none.
CrossCurrencySwap xcs(std::optional<double> fixed_rate) {
  instruments::fx::XCSTerms t;
  t.effective = Date::from_ymd(2025, 3, 3);
  t.termination = Date::from_ymd(2025, 9, 3);
  t.fixed_rate = fixed_rate;
  return instruments::fx::build_xcs(t).value();
}

TEST(CrossCurrencySwapDocument, RoundTripsBothFormsAndDefaults) {
  CrossCurrencySwap s = xcs(2.5);
  const std::string text = to_json(s);
  // rfind with position 0 returning 0 means the text starts with leg1's Fixed form.
  EXPECT_EQ(text.rfind(R"({"leg1":{"Fixed":{"periods":[)", 0), 0u) << text;
  EXPECT_NE(text.find(R"(,"leg2":{"Float":{"periods":[)"), std::string::npos);
  // The absent NDF fields are written as null, and the empty fx_fixings list as [].
  EXPECT_NE(text.find(R"("mtm_leg":null,"fx_fixings":[],"settlement_currency":null,)"
                      R"("nd_leg":null,"nd_fx_fixings":null})"),
            std::string::npos)
      << text;
  const auto back = from_json<CrossCurrencySwap>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, s);
  // The non-deliverable fields, kept as written: case, any leg index, an empty fixings map.
  CrossCurrencySwap nd = xcs(std::nullopt);
  nd.settlement_currency = "usd";
  nd.nd_leg = 7;
  nd.mtm_leg = 255;
  nd.fx_fixings = {1.5, 2.5};
  // An empty map is set rather than left absent, so it must be written as {} and read back as
  // present and empty.
  nd.nd_fx_fixings = std::map<Date, double>{};
  const std::string nd_text = to_json(nd);
  EXPECT_NE(nd_text.find(R"("nd_fx_fixings":{}})"), std::string::npos) << nd_text;
  EXPECT_EQ(from_json<CrossCurrencySwap>(nd_text).value(), nd);
  // A single entry checks that a Date-keyed map round-trips.
  nd.nd_fx_fixings = std::map<Date, double>{{Date::from_ymd(2025, 6, 3), 5.25}};
  EXPECT_EQ(from_json<CrossCurrencySwap>(to_json(nd)).value(), nd);
}

TEST(CrossCurrencySwapDocument, Messages) {
  // Legs on +1000000 and -1100000, as the swap's own notionals are written.
  const CrossCurrencySwap s = xcs(std::nullopt);
  const std::string leg = to_json(s.leg1);
  const std::string leg2 = to_json(s.leg2);
  // The six fields that follow the two legs in the array form: both currencies, notional exchange,
  // both notionals and the initial rate.
  const std::string fields = R"("EUR","USD",true,1000000.0,1100000.0,1.1)";
  // Builds the array form from both legs, the six fields and a tail of further elements.
  const auto array = [&](const std::string& tail) {
    return "[" + leg + "," + leg2 + "," + fields + tail + "]";
  };
  // Builds the object form from a replaceable leg1 text, a tail of extra entries and the text
  // after "leg1_notional":, which by default carries both notionals.
  const auto object = [&](const std::string& leg1, const std::string& tail,
                          const std::string& notionals = R"(1000000.0,"leg2_notional":1100000.0)") {
    return R"({"leg1":)" + leg1 + R"(,"leg2":)" + leg2 +
           R"(,"leg1_currency":"EUR","leg2_currency":"USD","notional_exchange":true,)"
           R"("leg1_notional":)" +
           notionals + R"(,"initial_fx_rate":1.1)" + tail + "}";
  };
  // The legs' periods are copies of the notionals: one that differs is refused.
  const std::string differs = outcome<CrossCurrencySwap>(
      object(leg, R"(,"fx_fixings":[])", R"(1000000.0,"leg2_notional":2.0)"));
  EXPECT_EQ(differs.rfind("leg2.periods[0].notional is -1100000 but -leg2_notional is -2 at line 1 "
                          "column ",
                          0),
            0u)
      << differs;
  // Ten elements read with the last three absent; nine fail.
  const auto ten = from_json<CrossCurrencySwap>(array(",null,[]"));
  ASSERT_TRUE(ten.has_value()) << ten.error();
  EXPECT_FALSE(ten->nd_leg.has_value());
  EXPECT_NE(outcome<CrossCurrencySwap>(array(",null"))
                .find("invalid length 9, expected struct CrossCurrencySwap with 13 elements"),
            std::string::npos);
  // Without "mtm_leg" the object form reads it absent; "fx_fixings" is required.
  EXPECT_EQ(outcome<CrossCurrencySwap>(object(leg, R"(,"fx_fixings":[])")), "ok");
  EXPECT_NE(outcome<CrossCurrencySwap>(object(leg, "")).find("missing field `fx_fixings`"),
            std::string::npos);
  // nd_leg is a uint8, so 256 is refused, whereas 7 and 255 round-trip above.
  EXPECT_NE(outcome<CrossCurrencySwap>(object(leg, R"(,"fx_fixings":[],"nd_leg":256)"))
                .find("invalid value: integer `256`, expected uint8"),
            std::string::npos)
      << outcome<CrossCurrencySwap>(object(leg, R"(,"fx_fixings":[],"nd_leg":256)"));
  // The fx_fixings elements are floats, so null is refused.
  EXPECT_NE(
      outcome<CrossCurrencySwap>(object(leg, R"(,"fx_fixings":[null])")).find("invalid type: null"),
      std::string::npos);
  // Strips the {"Float": prefix and the closing brace from leg1's text, leaving only the Float
  // variant's payload.
  const std::string inner = leg.substr(std::string(R"({"Float":)").size(),
                                       leg.size() - std::string(R"({"Float":)").size() - 1);
  // Float carries a payload, so its bare-string form is refused as a unit variant.
  EXPECT_NE(outcome<CrossCurrencySwap>(object(R"("Float")", R"(,"fx_fixings":[])"))
                .find("invalid type: unit variant, expected newtype variant"),
            std::string::npos)
      << outcome<CrossCurrencySwap>(object(R"("Float")", R"(,"fx_fixings":[])"));
  // Variant tags are case-sensitive, so a lowercase float is unknown.
  EXPECT_NE(outcome<CrossCurrencySwap>(object(R"({"float":)" + inner + "}", R"(,"fx_fixings":[])"))
                .find("unknown variant `float`, expected `Fixed` or `Float`"),
            std::string::npos)
      << outcome<CrossCurrencySwap>(object(R"({"float":)" + inner + "}", R"(,"fx_fixings":[])"));
}

}  // namespace
}  // namespace korb::json
