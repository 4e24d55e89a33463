// SPDX-License-Identifier: MIT
#include "core/date_format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korb {
namespace {

// Each row pairs an input with a strftime-style pattern and the date it must yield. Only the date
// is returned, so time fields such as %T are read and dropped, even a 23:59:60 leap second.
TEST(ParseDate, Accepted) {
  struct Case {
    const char* text;
    const char* pattern;
    YearMonthDay expected;
  };
  // Two-digit years pivot at 69: %y 68 is 2068 and 69 is 1969, unless %C supplies the century. %j
  // 366 is 31 December in leap 2024. Weekday fields (%a, %A, %u with Friday 5, %w with Sunday 0)
  // must agree with the date. A space in the pattern matches any run of whitespace, and a field
  // repeated with the same value, as in "%F %F", is accepted.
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
  // Each message with the texts and patterns that give it.
  struct Rejected {
    const char* text;
    const char* pattern;
  };
  struct Group {
    const char* message;
    std::vector<Rejected> inputs;
  };
  // A field out of its own range (month 13, year 0 or 10000, day 366 of 2025, %u 8, hour 24) gives
  // the first message. Fields that are each valid but disagree, such as a Thursday on a Friday
  // date or %j 32 beside 31 January, give "no possible date". %d reads at most two digits, so
  // "255" leaves trailing input.
  const Group groups[] = {
      {"input is out of range",
       {{"2025-13-01", "%Y-%m-%d"},
        {"2025-02-30", "%Y-%m-%d"},
        {"2025-00-10", "%Y-%m-%d"},
        {"2025-01-32", "%Y-%m-%d"},
        {"0000-01-01", "%Y-%m-%d"},
        {"-0001-01-01", "%Y-%m-%d"},
        {"+10000-01-01", "%Y-%m-%d"},
        {"2025 366", "%Y %j"},
        {"8 2025-01-31", "%u %F"},
        {"2025-01-31 24:00:00", "%F %T"},
        // The month is out of range before the trailing text is reached.
        {"2025-13-01x", "%Y-%m-%d"}}},
      {"no possible date and time matching input",
       {{"Thu 2025-01-31", "%a %F"},
        {"2025-01-31 2025-02-01", "%F %F"},
        {"2025 32 2025-01-31", "%Y %j %F"},
        {"2024-01-01 23", "%F %y"}}},
      {"input is not enough for unique date and time",
       {{"2025-01", "%Y-%m"}, {"01-31", "%m-%d"}, {"2025", "%Y"}}},
      {"input contains invalid characters",
       {{"2025/12/25", "%Y-%m-%d"},
        {"25-x-01", "%y-%m-%d"},
        {"31 Foo 2025", "%d %b %Y"},
        // Faults are met from left to right: the bad specifier comes after a bad character.
        {"2025/12/25", "%Y-%m-%Q"}}},
      {"premature end of input",
       {{"2025-12", "%Y-%m-%d"}, {"2025-12-", "%Y-%m-%d"}, {"", "%Y-%m-%d"}, {"31 Se", "%d %b"}}},
      {"trailing input", {{"2025-12-25x", "%Y-%m-%d"}, {"2025-12-255", "%Y-%m-%d"}}},
      {"bad or unsupported format string",
       {{"2025-12-25", "%Y-%m-%d%"}, {"2025-12-25", "%Y-%m-%Q"}}},
  };
  for (const Group& g : groups) {
    for (const Rejected& c : g.inputs) {
      SCOPED_TRACE(std::string(c.text) + " | " + c.pattern);
      const Result<Date> r = parse_date(c.text, c.pattern);
      // On an unexpected success, the parsed date is printed to show what was accepted.
      ASSERT_FALSE(r.has_value()) << r->to_string();
      EXPECT_EQ(r.error(), g.message);
    }
  }
}

}  // namespace
}  // namespace korb
