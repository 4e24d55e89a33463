// SPDX-License-Identifier: MIT
#include "core/date.hpp"

#include <gtest/gtest.h>

#include "core/internal_error.hpp"

namespace korb {
namespace {

// Ordinal 1 is 0001-01-01 and 1970-01-01 is 719163, the same numbering as Python's date.toordinal;
// kMaxOrdinal is the ordinal of 9999-12-31.
TEST(Date, OrdinalsMatchPythonAndRoundTrip) {
  EXPECT_EQ(Date::from_ymd(1, 1, 1).ordinal(), 1);
  EXPECT_EQ(Date::from_ymd(1970, 1, 1).ordinal(), 719163);
  EXPECT_EQ(Date::from_ymd(2025, 7, 4).ordinal(), 739436);
  EXPECT_EQ(Date::from_ymd(9999, 12, 31).ordinal(), Date::kMaxOrdinal);
  // Every day of a range around a leap century maps back to its own y/m/d.
  for (int64_t o = Date::from_ymd(1999, 12, 1).ordinal(); o < Date::from_ymd(2001, 3, 1).ordinal();
       ++o) {
    // The span from 1999-12-01 to 2001-02-28 includes 2000-02-29, a leap day in a century year
    // divisible by 400. Both conversions must agree on it, and next() must raise the ordinal by
    // exactly one.
    const Date d = Date::from_ordinal(o);
    const YearMonthDay ymd = d.ymd();
    ASSERT_EQ(Date::from_ymd(ymd.year, ymd.month, ymd.day), d);
    ASSERT_EQ(d.next().ordinal(), o + 1);
  }
  EXPECT_EQ(Date::from_ymd(2000, 2, 29).to_string(), "2000-02-29");
  // weekday() counts from 0 for Monday, so Friday is 4 and Sunday is 6.
  EXPECT_EQ(Date::from_ymd(2025, 7, 4).weekday(), 4);   // Friday
  EXPECT_EQ(Date::from_ymd(2025, 1, 26).weekday(), 6);  // Sunday
}

TEST(Date, RangeEndsAreInternalErrors) {
  // Stepping past either end, or adding INT64_MAX or INT64_MIN days, must throw rather than
  // overflow. from_ymd throws on an impossible date, while try_from_ymd reports year 10000 as an
  // empty result.
  EXPECT_THROW(Date::max().next(), InternalError);
  EXPECT_THROW(Date::min().prev(), InternalError);
  EXPECT_THROW(Date::min().add_days(INT64_MAX), InternalError);
  EXPECT_THROW(Date::max().add_days(INT64_MIN), InternalError);
  EXPECT_THROW(Date::from_ymd(2023, 2, 29), InternalError);
  EXPECT_FALSE(Date::try_from_ymd(10000, 1, 1).has_value());
}

TEST(Date, Parse) {
  struct Case {
    const char* text;
    const char* expected;  // the date written back, or the error
  };
  const Case cases[] = {
      {"2025-12-25", "2025-12-25"},
      {"2024-02-29", "2024-02-29"},
      {"2025-02-30", "input is out of range"},
      {"2025-13-01", "input is out of range"},
      {"2025/12/25", "input contains invalid characters"},
      {"2025-12-25x", "trailing input"},
      {"2025-12", "premature end of input"},
      {"", "premature end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Date> d = Date::parse(c.text);
    // A success is compared through to_string and a failure through its message, so one column
    // holds both.
    EXPECT_EQ(d ? d->to_string() : d.error(), c.expected);
  }
}

}  // namespace
}  // namespace korb
