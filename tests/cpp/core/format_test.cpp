// SPDX-License-Identifier: MIT
#include "core/format.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace korb {
namespace {

TEST(FormatPlain, ShortestDigitsWithoutExponent) {
  const struct {
    double x;
    std::string text;
  } cases[] = {
      {2.0, "2"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e-7, "0.0000001"},
      {-1.2345e-5, "-0.000012345"},
      {123.456, "123.456"},
      {1e22, "10000000000000000000000"},
      // The shortest digits padded with zeros, not the binary expansion 99999999999999991611392.
      {1e23, "100000000000000000000000"},
      {-2.5e25, "-25000000000000000000000000"},
      {123456789012345680.0, "123456789012345680"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_plain(c.x), c.text) << c.text;
}

TEST(FormatPlain, ReadsBackToTheSameFloat) {
  const double values[] = {1.7976931348623157e308, 2.2250738585072014e-308, 1.0 / 3.0,
                           0.30000000000000004,    9007199254740993.0,      4.35e-200};
  for (double x : values) {
    const std::string text = format_plain(x);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
  }
}

TEST(AppendQuoted, DisplayEscapesQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"1Y", R"("1Y")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\t\n\r", R"("\t\n\r")"},
      {std::string("\0\x01\x1f\x7f", 4), R"("\0\u{1}\u{1f}\u{7f}")"},
      // JSON's short escapes are not used here; UTF-8 is copied.
      {"\b\f \xC3\xA9", "\"\\u{8}\\u{c} \xC3\xA9\""},
  };
  for (const auto& c : cases) {
    std::string out = "x=";
    append_quoted(out, c.text, QuoteStyle::Display);
    EXPECT_EQ(out, std::string("x=") + c.shown);
  }
}

}  // namespace
}  // namespace korb
