/*
 * Checks how FXPair is built from a six-character string or from two codes. from_str lower-cases
 * the text, then checks its byte length, splits it at byte 3 and rejects equal halves, returning
 * errors as a Result. from_codes lower-cases each code and raises internal errors instead. Error
 * messages quote the text as it was passed.
 */
#include "marketcurves/fx/pair.hpp"

#include <gtest/gtest.h>

#include "core/internal_error.hpp"
#include "fx/fx_test_support.hpp"

namespace korb::fx {
namespace {

using fxtest::internal_message;

TEST(FXPair, FromStrSplitsTheLowerCasedText) {
  struct Case {
    const char* text;
    const char* lhs;
    const char* rhs;
  } cases[] = {
      {"EURUSD", "eur", "usd"},        {"EurUsd", "eur", "usd"}, {"abc123", "abc", "123"},
      {"abc\u20AC", "abc", "\u20AC"},   // a three-byte character as the whole rhs
      {"\u212Aabcde", "kab", "cde"},    // 8 bytes as passed, 6 once lower-cased
      {"\u0130abc", "i\u0307", "abc"},  // 5 bytes as passed, 6 once lower-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto pair = FXPair::from_str(c.text);
    ASSERT_TRUE(pair) << pair.error();
    EXPECT_EQ(pair->lhs(), c.lhs);
    EXPECT_EQ(pair->rhs(), c.rhs);
    // to_string joins the lower-cased halves with nothing between them.
    EXPECT_EQ(pair->to_string(), std::string(c.lhs) + c.rhs);
  }
}

TEST(FXPair, FromStrErrorsShowTheTextAsPassed) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"eurusdx", "FXPair string must be 6 characters, got 'eurusdx' (7)"},
      {"EUR/USD", "FXPair string must be 6 characters, got 'EUR/USD' (7)"},
      {"", "FXPair string must be 6 characters, got '' (0)"},
      {"\u00C9URUSD", "FXPair string must be 6 characters, got '\u00C9URUSD' (7)"},
      {"USDUSD", "FXPair must have two distinct currencies, got 'USDUSD'"},
      {"UsDuSd", "FXPair must have two distinct currencies, got 'UsDuSd'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // É stays two bytes once lower-cased, so that text is seven bytes. The distinctness check also
    // compares the lower-cased halves, which is why UsDuSd fails.
    const auto pair = FXPair::from_str(c.text);
    ASSERT_FALSE(pair);
    EXPECT_EQ(pair.error(), c.error);
  }
}

TEST(FXPair, ACutInsideACharacterIsAnError) {
  // Both texts are 6 bytes: "ab" + the 3 bytes of the euro sign + "c", and "eu" + "\u00E9" + "sd".
  for (const char* text : {"ab\u20ACc", "eu\u00E9sd"}) {
    SCOPED_TRACE(text);
    // Byte offset 3 falls on a continuation byte in each text, so there is no split into whole
    // characters at that point.
    const Result<FXPair> pair = FXPair::from_str(text);
    ASSERT_FALSE(pair.has_value());
    EXPECT_EQ(pair.error(), "FXPair string '" + std::string(text) +
                                "' cannot be split into two currency codes: byte 3 lies inside a "
                                "character");
  }
}

TEST(FXPair, FromCodes) {
  // Each code is lower-cased, and inverted swaps the two codes.
  const FXPair p = FXPair::from_codes("EUR", "usd");
  EXPECT_EQ(p.lhs(), "eur");
  EXPECT_EQ(p.rhs(), "usd");
  EXPECT_EQ(p.inverted(), FXPair::from_codes("usd", "eur"));

  struct Case {
    const char* lhs;
    const char* rhs;
    const char* error;
  } cases[] = {
      {"eu", "usd", "Currency code must be 3 characters, got 'eu'"},
      {"EU", "us", "Currency code must be 3 characters, got 'EU'"},
      {"eur", "USDX", "Currency code must be 3 characters, got 'USDX'"},
      {"USD", "usd", "FXPair must have two distinct currencies, got 'usd'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lhs);
    // The first code is checked before the second. The length error quotes the code as passed,
    // while the distinctness error quotes the lower-cased code.
    EXPECT_EQ(internal_message([&] { FXPair::from_codes(c.lhs, c.rhs); }), c.error);
  }
}

TEST(FXPair, VariableNames) {
  // Each name is fx_ followed by both lower-cased codes, listed in the order the pairs are given.
  EXPECT_EQ(fx_variable_names({FXPair::from_codes("eur", "usd"), FXPair::from_codes("GBP", "usd")}),
            (std::vector<std::string>{"fx_eurusd", "fx_gbpusd"}));
}

}  // namespace
}  // namespace korb::fx
