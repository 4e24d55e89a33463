/*
 * Checks the date grammar of parse_date_text case by case, comparing either the CivilDate read or
 * the exact error text. It then checks the same grammar inside JSON documents through from_json
 * and to_json, where each error gains a line and column suffix.
 */
#include "json/date_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/codec.hpp"

namespace korb::json {
namespace {

// Each case fixes which check fires first. A wrong separator gives invalid characters, a field
// past its bounds gives out of range, text left after the day gives trailing input, and text
// ending before the day gives premature end. "2000-02-29" reads and "1900-02-29" does not, so the
// century rule of leap years applies. Year 0 and negative years read.
TEST(DateText, Grammar) {
  struct Case {
    const char* text;
    CivilDate date;
    const char* error;  // null when the text reads
  };
  // "20245-01-01" is invalid because an unsigned year stops at four digits and '5' stands where
  // '-' must. "+10000-01-01" reads because the sign lets the year run longer. "2024-1-123" stops
  // the day at two digits, leaving "3" as trailing input.
  const Case cases[] = {
      {"2024-01-05", {2024, 1, 5}, nullptr},
      {"2024-1-5", {2024, 1, 5}, nullptr},
      {" 2024 -\t01 - 05\n", {2024, 1, 5}, nullptr},
      {"\xC2\xA0"
       "2024-01-05\xE3\x80\x80",
       {2024, 1, 5},
       nullptr},  // U+00A0, U+3000
      {"0-1-1", {0, 1, 1}, nullptr},
      {"+10000-01-01", {10000, 1, 1}, nullptr},
      {"-0001-12-31", {-1, 12, 31}, nullptr},
      {"2024-02-29", {2024, 2, 29}, nullptr},
      {"0000-12-31", {0, 12, 31}, nullptr},
      {"2024-1x-05", {}, "input contains invalid characters"},
      {"2024-01-0 ", {}, "input is out of range"},
      {"2000-02-29", {2000, 2, 29}, nullptr},
      {"2024-13-01", {}, "input is out of range"},
      {"2024-00-10", {}, "input is out of range"},
      {"2024-13-xx", {}, "input is out of range"},  // the month is checked as soon as it is read
      {"2024-01-00", {}, "input is out of range"},
      {"2024-04-31", {}, "input is out of range"},
      {"2023-02-29", {}, "input is out of range"},
      {"1900-02-29", {}, "input is out of range"},
      {"+2147483648-01-01", {}, "input is out of range"},
      {"+99999999999999999999-01-01", {}, "input is out of range"},
      {"2024-01-05T00:00", {}, "trailing input"},
      {"2024-1-123", {}, "trailing input"},
      {"20245-01-01", {}, "input contains invalid characters"},
      {"2024-123-01", {}, "input contains invalid characters"},
      {"2024/01/05", {}, "input contains invalid characters"},
      {"x2024-01-05", {}, "input contains invalid characters"},
      {"+-1-01-01", {}, "input contains invalid characters"},
      {"2024-01-x", {}, "input contains invalid characters"},
      {"", {}, "premature end of input"},
      {"+", {}, "premature end of input"},
      {"2024", {}, "premature end of input"},
      {"2024-01", {}, "premature end of input"},
      {"2024-01-", {}, "premature end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_date_text(c.text);
    // A null error marks a case that must read; on failure the read's message is streamed so a
    // wrong rejection shows why.
    if (c.error == nullptr) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      EXPECT_EQ(*parsed, c.date);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error(), c.error);
    }
  }
}

TEST(DateText, InDocuments) {
  // Reading accepts the unpadded form, but writing pads month and day to two digits.
  const auto date = from_json<CivilDate>(R"("2024-1-5")");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(to_json(*date), R"("2024-01-05")");

  struct Case {
    const char* json;
    const char* error;
  };
  // Columns count the characters consumed when the error is raised: "2024-13-01" with its quotes
  // fails at 12, and the leading space of the second case moves its column to 19. A non-string
  // value is refused by type before any date grammar runs.
  const Case cases[] = {
      {R"("2024-13-01")", "input is out of range at line 1 column 12"},
      {R"( "2024-01-05T00:00")", "trailing input at line 1 column 19"},
      {"20240105",
       "invalid type: integer `20240105`, expected a formatted date string at line 1 "
       "column 8"},
      {R"({"2024-01-05":1})",
       "invalid type: map, expected a formatted date string at line 1 "
       "column 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto read = from_json<CivilDate>(c.json);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.error);
  }
}

}  // namespace
}  // namespace korb::json
