// SPDX-License-Identifier: MIT
#include "core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korb {
namespace {

TEST(ParseFloat, ReadsTheWholeText) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"5.5", 5.5},
      {"+5.5", 5.5},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1000", 1000.0},
      {"1.5e3", 1500.0},
      {"1.5E+3", 1500.0},
      {"-2e-3", -0.002},
      {"0.1", 0.1},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"4.9e-324", 5e-324},
      {"inf", kInf},
      {"-infinity", -kInf},
      // Beyond the float range is an infinity; below its smallest step a zero, signed.
      {"1e400", kInf},
      {"-1.5e309", -kInf},
      {"123456789e301", kInf},
      {"1e-400", 0.0},
      {"-0.0001e-320", -0.0},
      {"100000e-330", 0.0},
      {"0.00000000001e999999999999999999", kInf},
  };
  // ASSERT stops at the first text that fails to parse, before its value would be dereferenced.
  for (const auto& c : cases) {
    const std::optional<double> v = parse_float(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    // The sign is checked on its own because == treats −0.0 and 0.0 as equal.
    EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
  }
  // NaN never equals itself, so it is checked with isnan.
  EXPECT_TRUE(std::isnan(*parse_float("nan")));
}

TEST(ParseFloat, RefusesAnythingLeftOverOrMissing) {
  for (const char* text : {"", "+", "-", ".", "5.5x", "5,5", "5.5 ", " 5.5", "1e", "1e+", "e5",
                           "0x10", "1.5.2", "--1", "+-1", "infx", "nan(1)", "1_000", "5.5%"}) {
    // Leading or trailing spaces, stray characters, hex, digit separators and a bare sign or
    // exponent all make the whole text fail.
    EXPECT_FALSE(parse_float(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace korb
