// SPDX-License-Identifier: MIT
// Documents of the FX instrument records.
#include "json/documents/fx_instrument_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korb::json {
namespace {

using instruments::fx::FXForwardInstrument;

template <class T>
std::string outcome(std::string_view text) {
  const auto read = from_json<T>(text);
  return read ? "ok" : read.error();
}

FXForwardInstrument fx_forward() {
  return FXForwardInstrument{fx::FXPair::from_str("EURUSD").value(), 1e6,
                             Date::from_ymd(2025, 6, 30), "USD"};
}

constexpr const char* kForward =
    R"({"pair":{"lhs":"eur","rhs":"usd"},"notional":1000000.0,"delivery":"2025-06-30",)"
    R"("currency":"USD","settlement_currency":null,"contracted_rate":null,"fx_fixing":null,)"
    R"("leg2_fx_fixing":null})";

TEST(FXForwardDocument, WritesEveryKeyAndReadsShortForms) {
  EXPECT_EQ(to_json(fx_forward()), kForward);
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
  EXPECT_EQ(outcome<FXForwardInstrument>(R"([{"lhs":"eur","rhs":"usd"},1000000.0,"2025-06-30"])"),
            "invalid length 3, expected struct FXForwardInstrument with 8 elements at line 1 "
            "column 50");
}

TEST(FXForwardDocument, NDFFieldsKeepTheirCaseAndNonFiniteFixingsReadAbsent) {
  FXForwardInstrument ndf = fx_forward();
  ndf.settlement_currency = "USD";
  ndf.contracted_rate = 1.12;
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
  EXPECT_EQ(outcome<FXForwardInstrument>(to_json(ndf)),
            "invalid type: null, expected float64 at line 1 column 49");
  EXPECT_EQ(outcome<FXForwardInstrument>(R"({"notional":1.0})"),
            "missing field `pair` at line 1 column 16");
}

}  // namespace
}  // namespace korb::json
