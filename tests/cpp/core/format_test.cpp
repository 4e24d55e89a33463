// SPDX-License-Identifier: MIT
#include "core/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace korb {
namespace {

// Calls `check` on 20000 finite doubles of random bits from `seed`, every other one made by
// `shaped` from its bits instead; stops at the first fatal failure.
template <class Shaped, class Check>
void for_random_doubles(uint64_t seed, Shaped shaped, Check check) {
  // A fixed seed makes every run draw the same values, so a failure can be reproduced.
  std::mt19937_64 bits(seed);
  for (int n = 0; n < 20000; ++n) {
    const uint64_t u = bits();
    double x = 0.0;
    // memcpy reads the 64 random bits as a double, so all exponents, subnormals included, can come
    // up.
    std::memcpy(&x, &u, sizeof(x));
    // A NaN or infinity skips its index altogether; it is not redrawn, and the shaped value for
    // that index is skipped too, so fewer than 20000 checks run.
    if (!std::isfinite(x)) continue;
    check(n % 2 == 1 ? shaped(u) : x);
    // An ASSERT inside check returns only from the lambda; this stops the loop after the first
    // fatal failure instead of reporting thousands more.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(FormatPositional, ShortestDigitsWithoutExponent) {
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
  // The expected text is streamed so that a failure names its case.
  for (const auto& c : cases) EXPECT_EQ(format_positional(c.x), c.text) << c.text;
}

TEST(FormatPositional, ReadsBackToTheSameFloat) {
  const double values[] = {1.7976931348623157e308, 2.2250738585072014e-308, 1.0 / 3.0,
                           0.30000000000000004,    9007199254740993.0,      4.35e-200};
  for (double x : values) {
    const std::string text = format_positional(x);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    // The text must read back with strtod to exactly the same double, which shows the shortest
    // digits kept all the precision.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
  }
}

// Python's repr of the same floats, but for the ".0" it gives whole numbers in positional form.
TEST(FormatPlain, LaysOutTheShortestDigitsAsPythonsRepr) {
  // The cases set the switch points: 0.0001 stays positional while 1e-05 gets an exponent, and
  // 9999999999999998 stays positional while 1e16 gives "1e+16"; exponents keep their sign and at
  // least two digits.
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {2.0, "2"},
      {-1.5, "-1.5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {-0.00012345, "-0.00012345"},
      {1e-05, "1e-05"},
      {9.999999999999999e-05, "9.999999999999999e-05"},
      {-2.5e-7, "-2.5e-07"},
      {1e-320, "1e-320"},
      {5e-324, "5e-324"},
      {1.2345e-100, "1.2345e-100"},
      {9999999999999998.0, "9999999999999998"},
      {1e16, "1e+16"},
      {-1.5e16, "-1.5e+16"},
      {1e23, "1e+23"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_plain(c.x), c.text) << c.text;
}

TEST(FormatPlain, IsThePositionalFormFrom1eMinus4To1e16AndReadsBack) {
  // Every other value lies where both forms meet.
  const auto near_the_edges = [](uint64_t u) {
    // An integer below 1000003 is scaled by 2 to a power from 0 down to −79, giving values from 0
    // up to about 1e6 and many well below 1e-4.
    return std::ldexp(static_cast<double>(u % 1000003), -static_cast<int>(u % 80));
  };
  for_random_doubles(11, near_the_edges, [](double x) {
    const std::string text = format_plain(x);
    // Every value must read back exactly, whichever form is chosen.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
    const double size = std::fabs(x);
    // Zero, and sizes in [1e-4, 1e16), must give exactly the positional text; everything else must
    // carry a signed exponent.
    if (size == 0.0 || (size >= 1e-4 && size < 1e16)) {
      ASSERT_EQ(text, format_positional(x));
    } else {
      ASSERT_NE(text.find(size < 1.0 ? "e-" : "e+"), std::string::npos) << text;
    }
  });
}

TEST(FormatExp, DropsThePlusSignAndLeadingZerosOfTheExponent) {
  const struct {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {1.23e-4, 2, "1.23e-4"},
      {150.0, 2, "1.50e2"},
      {1.0, 6, "1.000000e0"},
      {5.64e-18, 2, "5.64e-18"},
      {-2.5e-300, 2, "-2.50e-300"},
      {1.7976931348623157e308, 2, "1.80e308"},
      {0.0, 2, "0.00e0"},
      {-0.0, 2, "-0.00e0"},
      {9.995, 2, "9.99e0"},
      {9.9951, 2, "1.00e1"},
      {5e-324, 2, "4.94e-324"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
      {-std::numeric_limits<double>::infinity(), 6, "-inf"},
  };
  // Rounding is of the stored binary value: 9.995 gives "9.99e0" while 9.9951 carries over to
  // "1.00e1", and 5e-324 shows its true digits as "4.94e-324".
  for (const auto& c : cases) EXPECT_EQ(format_exp(c.x, c.decimals), c.text) << c.text;
}

TEST(FormatFixed, WritesTheGivenDecimals) {
  const struct {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {1.23e-4, 6, "0.000123"},
      {12.5, 2, "12.50"},
      // Ties of the binary value round to even, as printf does.
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {-0.0, 1, "-0.0"},
      {2.5, 0, "2"},
      {1e22, 1, "10000000000000000000000.0"},
      {std::numeric_limits<double>::infinity(), 6, "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed(c.x, c.decimals), c.text) << c.text;
  // The largest double has 309 integer digits; with the point and two decimals that makes 312
  // characters.
  EXPECT_EQ(format_fixed(1.7976931348623157e308, 2).size(), 309u + 3u);
}

// printf in the "C" locale is an independent writer of the same digits.
TEST(FormatExpAndFixed, AgreeWithPrintfInTheCLocale) {
  // Every other value has a short decimal form, where ties are likely.
  const auto short_decimals = [](uint64_t u) {
    // An integer in [−1e6, 1e6] divided by 2 to a power from 0 to 12 has a short exact decimal
    // form, so ties at 0 and 2 decimals come up often.
    return std::ldexp(static_cast<double>(u % 2000001) - 1e6, -static_cast<int>(u % 13));
  };
  for_random_doubles(7, short_decimals, [](double x) {
    for (const int decimals : {0, 2, 6, 15}) {
      char buf[400];
      std::snprintf(buf, sizeof(buf), "%.*e", decimals, x);
      const char* e = std::strchr(buf, 'e');
      const std::string expected =
          std::string(static_cast<const char*>(buf), e) + "e" + std::to_string(std::atoi(e + 1));
      ASSERT_EQ(format_exp(x, decimals), expected) << buf;
      // The fixed form is compared only for sizes below 1e300.
      if (std::fabs(x) < 1e300) {
        std::snprintf(buf, sizeof(buf), "%.*f", decimals, x);
        ASSERT_EQ(format_fixed(x, decimals), buf);
      }
    }
  });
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
    // Each case is appended after an existing "x=", so append_quoted must add to the string it is
    // given rather than replace it.
    EXPECT_EQ(out, std::string("x=") + c.shown);
  }
}

}  // namespace
}  // namespace korb
