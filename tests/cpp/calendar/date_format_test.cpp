// SPDX-License-Identifier: MIT
#include "core/date_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korb {
namespace {

constexpr const char* kOutOfRange = "input is out of range";
constexpr const char* kImpossible = "no possible date and time matching input";
constexpr const char* kNotEnough = "input is not enough for unique date and time";
constexpr const char* kInvalid = "input contains invalid characters";
constexpr const char* kTooShort = "premature end of input";
constexpr const char* kTooLong = "trailing input";
constexpr const char* kBadFormat = "bad or unsupported format string";

TEST(ParseDate, Accepted) {
  struct Case {
    const char* text;
    const char* pattern;
    YearMonthDay expected;
  };
  const Case cases[] = {
      {"2025-01-31", "%Y-%m-%d", {2025, 1, 31}},
      {"31/01/2025", "%d/%m/%Y", {2025, 1, 31}},
      {"2025-1-5", "%Y-%m-%d", {2025, 1, 5}},
      {"20250131", "%Y%m%d", {2025, 1, 31}},
      {"2024-02-29", "%F", {2024, 2, 29}},
      {"01/31/25", "%D", {2025, 1, 31}},
      {"12/31/69", "%m/%d/%y", {1969, 12, 31}},
      {"20 68-01-01", "%C %y-%m-%d", {2068, 1, 1}},
      {"68-01-01", "%y-%m-%d", {2068, 1, 1}},
      {"19 75-01-01", "%C %y-%m-%d", {1975, 1, 1}},
      {"2024 366", "%Y %j", {2024, 12, 31}},
      {"31 jan 2025", "%d %b %Y", {2025, 1, 31}},
      {"30 SEPTEMBER 2025", "%d %B %Y", {2025, 9, 30}},
      {"Friday, 31 January 2025", "%A, %d %B %Y", {2025, 1, 31}},
      {"fri 2025-01-31", "%a %F", {2025, 1, 31}},
      {"5 2025-01-31", "%u %F", {2025, 1, 31}},
      {"0 2025-02-02", "%w %F", {2025, 2, 2}},
      {" 5.1.2025", "%e.%m.%Y", {2025, 1, 5}},
      {"2025-01-31  \t 23:59:60", "%F %T", {2025, 1, 31}},
      {"2025-01-31", "%F%n", {2025, 1, 31}},
      {"100% 2025-01-31", "100%% %F", {2025, 1, 31}},
      {"+2025-01-31", "%Y-%m-%d", {2025, 1, 31}},
      {"2025-01-31 2025-01-31", "%F %F", {2025, 1, 31}},
      {"0001-01-01", "%F", {1, 1, 1}},
      {"9999-12-31", "%F", {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.pattern);
    const Result<Date> r = parse_date(c.text, c.pattern);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->ymd(), c.expected);
  }
}

TEST(ParseDate, FailureDescriptions) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* error;
  };
  const Case cases[] = {
      {"2025-13-01", "%Y-%m-%d", kOutOfRange},
      {"2025-02-30", "%Y-%m-%d", kOutOfRange},
      {"2025-00-10", "%Y-%m-%d", kOutOfRange},
      {"2025-01-32", "%Y-%m-%d", kOutOfRange},
      {"0000-01-01", "%Y-%m-%d", kOutOfRange},
      {"-0001-01-01", "%Y-%m-%d", kOutOfRange},
      {"+10000-01-01", "%Y-%m-%d", kOutOfRange},
      {"2025 366", "%Y %j", kOutOfRange},
      {"8 2025-01-31", "%u %F", kOutOfRange},
      {"2025-01-31 24:00:00", "%F %T", kOutOfRange},
      // The month is out of range before the trailing text is reached.
      {"2025-13-01x", "%Y-%m-%d", kOutOfRange},
      {"Thu 2025-01-31", "%a %F", kImpossible},
      {"2025-01-31 2025-02-01", "%F %F", kImpossible},
      {"2025 32 2025-01-31", "%Y %j %F", kImpossible},
      {"2024-01-01 23", "%F %y", kImpossible},
      {"2025-01", "%Y-%m", kNotEnough},
      {"01-31", "%m-%d", kNotEnough},
      {"2025", "%Y", kNotEnough},
      {"2025/12/25", "%Y-%m-%d", kInvalid},
      {"25-x-01", "%y-%m-%d", kInvalid},
      {"31 Foo 2025", "%d %b %Y", kInvalid},
      {"2025-12", "%Y-%m-%d", kTooShort},
      {"2025-12-", "%Y-%m-%d", kTooShort},
      {"", "%Y-%m-%d", kTooShort},
      {"31 Se", "%d %b", kTooShort},
      {"2025-12-25x", "%Y-%m-%d", kTooLong},
      {"2025-12-255", "%Y-%m-%d", kTooLong},
      {"2025-12-25", "%Y-%m-%d%", kBadFormat},
      {"2025-12-25", "%Y-%m-%Q", kBadFormat},
      // Faults are met from left to right: the bad specifier comes after a bad character.
      {"2025/12/25", "%Y-%m-%Q", kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.pattern);
    const Result<Date> r = parse_date(c.text, c.pattern);
    ASSERT_FALSE(r.has_value()) << r->to_string();
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace korb
