// SPDX-License-Identifier: MIT
#include "calendar/date_arithmetic.hpp"

#include <gtest/gtest.h>

#include "calendar/adjuster.hpp"
#include "calendar/frequency.hpp"
#include "calendar/tenor.hpp"
#include "core/internal_error.hpp"

namespace korb::calendar {
namespace {

// Builds a Date from year, month and day through Date::from_ymd, so the tables below read as
// calendar dates.
Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// The only closed days are Saturday and Sunday. Under it, 2025-05-31 and 2025-06-07 are Saturdays,
// and 2025-06-01 and 2025-06-08 are Sundays.
const BusinessCalendar kWeekends = BusinessCalendar::weekends_only();

TEST(Adjust, Rules) {
  struct Case {
    Adjuster adjuster;
    Date date;
    Date expected;
  };
  // Each row pins one rule. 2025-05-31 is a Saturday, so following goes to Monday 2025-06-02,
  // while modified following steps back to Friday 2025-05-30 to stay in May. From Sunday
  // 2025-06-01, preceding leaves June, so modified preceding goes forward to 2025-06-02. Actual
  // keeps a weekend date, and a business day such as Wednesday 2025-07-02 is not moved.
  const Case cases[] = {
      {Adjuster::ModifiedFollowing, d(2025, 5, 31), d(2025, 5, 30)},
      {Adjuster::Following, d(2025, 5, 31), d(2025, 6, 2)},
      {Adjuster::ModifiedPreceding, d(2025, 6, 1), d(2025, 6, 2)},
      {Adjuster::Preceding, d(2025, 6, 1), d(2025, 5, 30)},
      {Adjuster::Actual, d(2025, 6, 7), d(2025, 6, 7)},
      {Adjuster::ModifiedFollowing, d(2025, 6, 7), d(2025, 6, 9)},
      {Adjuster::Following, d(2025, 7, 2), d(2025, 7, 2)},
  };
  for (const Case& c : cases) {
    // The trace names the date and adjuster, because a failed EXPECT_EQ inside the loop does not
    // show which row failed.
    SCOPED_TRACE(c.date.to_string() + " " + std::string(to_string(c.adjuster)));
    EXPECT_EQ(adjust(c.adjuster, c.date, kWeekends), c.expected);
  }
  // Month numbers only: December 2024 rolled to January 2025 is a different month.
  EXPECT_EQ(adjust(Adjuster::ModifiedFollowing, d(2022, 12, 31), kWeekends), d(2022, 12, 30));
}

TEST(AddBusinessDays, FromBusinessAndNonBusinessDays) {
  struct Case {
    Date start;
    int32_t n;
    Date expected;
  };
  // A weekend start counts from the next Monday, so 0 and 1 from Saturday 2025-06-07 both give
  // 2025-06-09, and 2 gives Tuesday. Going back, -1 from Saturday or Sunday gives Friday
  // 2025-06-06. Ten business days from Monday 2025-06-02 cross two weekends and land on
  // 2025-06-16.
  const Case cases[] = {
      {d(2025, 6, 4), 0, d(2025, 6, 4)},   {d(2025, 6, 7), 0, d(2025, 6, 9)},
      {d(2025, 6, 7), 1, d(2025, 6, 9)},   {d(2025, 6, 7), 2, d(2025, 6, 10)},
      {d(2025, 6, 7), -1, d(2025, 6, 6)},  {d(2025, 6, 8), -1, d(2025, 6, 6)},
      {d(2025, 6, 6), 1, d(2025, 6, 9)},   {d(2025, 6, 9), -1, d(2025, 6, 6)},
      {d(2025, 6, 2), 10, d(2025, 6, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.to_string() + " " + std::to_string(c.n));
    EXPECT_EQ(add_business_days(c.start, c.n, kWeekends), c.expected);
  }
  // One business day after Thursday 2025-07-03 is Monday 2025-07-07, so this named calendar closes
  // Friday 2025-07-04 as well as the weekend.
  EXPECT_EQ(add_business_days(d(2025, 7, 3), 1, *BusinessCalendar::new_named("NYC")),
            d(2025, 7, 7));
}

TEST(AddBusinessDays, CalendarWithoutBusinessDaysAndRangeEndFail) {
  // Every weekday number from 0 to 6 is closed, where 0 is Monday as Date::weekday counts. No
  // business day exists, so both the business-day step and the adjuster must throw InternalError
  // rather than search without end.
  const BusinessCalendar closed = BusinessCalendar::new_custom({}, {0, 1, 2, 3, 4, 5, 6});
  EXPECT_THROW(add_business_days(d(2025, 6, 2), 1, closed), InternalError);
  EXPECT_THROW(adjust(Adjuster::Following, d(2025, 6, 2), closed), InternalError);
  // Stepping one business day past Date::max() or before Date::min() leaves the date range and
  // must throw.
  EXPECT_THROW(add_business_days(Date::max(), 1, kWeekends), InternalError);
  EXPECT_THROW(add_business_days(Date::min(), -1, kWeekends), InternalError);
}

TEST(AddMonths, ClampsToMonthEnd) {
  struct Case {
    Date start;
    int64_t n;
    Date expected;
  };
  // A day past the end of the target month clamps to that month's last day. 31 January plus one
  // month is 29 February in leap 2024 and 28 February in 2023, and 2024-03-31 minus 13 months is
  // 2023-02-28. Going back 12·2024 months from 2025 reaches year 1, the first year of the range.
  const Case cases[] = {
      {d(2024, 1, 31), 1, d(2024, 2, 29)},       {d(2023, 1, 31), 1, d(2023, 2, 28)},
      {d(2024, 3, 31), -13, d(2023, 2, 28)},     {d(2024, 5, 15), -5, d(2023, 12, 15)},
      {d(2025, 3, 31), -1, d(2025, 2, 28)},      {d(2025, 12, 15), 1, d(2026, 1, 15)},
      {d(2025, 1, 15), -12 * 2024, d(1, 1, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.to_string() + " " + std::to_string(c.n));
    EXPECT_EQ(add_months(c.start, c.n), c.expected);
  }
  // One more year back would be year 0, and one month after 9999-12 is year 10000; both are
  // outside the range. INT64_MIN months must also throw rather than overflow in the month
  // arithmetic.
  EXPECT_THROW(add_months(d(2025, 1, 15), -12 * 2025), InternalError);
  EXPECT_THROW(add_months(d(9999, 12, 1), 1), InternalError);
  EXPECT_THROW(add_months(d(2025, 1, 1), INT64_MIN), InternalError);
  EXPECT_EQ(last_day_of_month(2024, 2), 29);
  EXPECT_EQ(last_day_of_month(2025, 12), 31);
}

TEST(RollDay, DatesInMonthAndParsing) {
  // IMM is pinned to the third Wednesday of the month. June 2025 starts on a Sunday, so its
  // Wednesdays are the 4th, 11th and 18th. October starts on a Wednesday and gives the 15th.
  EXPECT_EQ(date_in_month(roll::IMM{}, 2025, 6), d(2025, 6, 18));
  EXPECT_EQ(date_in_month(roll::IMM{}, 2025, 10), d(2025, 10, 15));
  EXPECT_EQ(date_in_month(roll::IMM{}, 2025, 5), d(2025, 5, 21));  // 1st is a Thursday
  EXPECT_EQ(date_in_month(roll::EOM{}, 2024, 2), d(2024, 2, 29));
  // A fixed day past the month end clamps to the last day, so 31 becomes 30 in April. Day 0 is a
  // day of no month and throws.
  EXPECT_EQ(date_in_month(roll::Day{31}, 2025, 4), d(2025, 4, 30));
  EXPECT_EQ(date_in_month(roll::Day{15}, 2025, 4), d(2025, 4, 15));
  EXPECT_THROW(date_in_month(roll::Day{0}, 2025, 4), InternalError);

  struct Case {
    const char* text;
    std::optional<RollDay> expected;
    const char* error;
  };
  // This tail is appended to every "Unknown" message; it closes the quote around the input and
  // lists the accepted forms.
  const char* kUnknown = "'. Use: 'eom', 'imm', or a day number 1-31";
  // A day number may carry a plus sign but not a minus or leading space. 4294967295 is the largest
  // value that still reads and then fails the 1–31 check, while one more does not read and counts
  // as unknown. Names match regardless of case, and the long form End_Of_Month is accepted.
  const Case cases[] = {
      {"31", roll::Day{31}, nullptr},
      {"+5", roll::Day{5}, nullptr},
      {"EOM", roll::EOM{}, nullptr},
      {"End_Of_Month", roll::EOM{}, nullptr},
      {"IMM", roll::IMM{}, nullptr},
      {"0", std::nullopt, "Roll day must be between 1 and 31"},
      {"32", std::nullopt, "Roll day must be between 1 and 31"},
      {"4294967295", std::nullopt, "Roll day must be between 1 and 31"},
      {"4294967296", std::nullopt, "Unknown roll day: '4294967296"},
      {"-1", std::nullopt, "Unknown roll day: '-1"},
      {" 5", std::nullopt, "Unknown roll day: ' 5"},
      {"+", std::nullopt, "Unknown roll day: '+"},
      {"abc", std::nullopt, "Unknown roll day: 'abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<RollDay> r = parse_roll_day(c.text);
    if (c.expected) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, *c.expected);
    } else {
      ASSERT_FALSE(r.has_value());
      const std::string e = c.error;
      // Only the "Unknown" rows carry the kUnknown tail; range errors are compared as written.
      EXPECT_EQ(r.error(), e.starts_with("Unknown") ? e + kUnknown : e);
    }
  }
}

TEST(CdsDates, NextPreviousAndMaturity) {
  struct Case {
    Date (*f)(Date);
    Date date;
    Date expected;
  };
  // next_imm_cds_date returns the 20th of March, June, September or December on or after the date,
  // so 2025-03-20 maps to itself and the 21st moves to June. previous_imm_cds_date does the same
  // on or before, so January and early-March dates fall back to December of the year before.
  const Case cases[] = {
      {next_imm_cds_date, d(2025, 3, 20), d(2025, 3, 20)},
      {next_imm_cds_date, d(2025, 3, 21), d(2025, 6, 20)},
      {next_imm_cds_date, d(2025, 11, 25), d(2025, 12, 20)},
      {next_imm_cds_date, d(2025, 12, 21), d(2026, 3, 20)},
      {next_imm_cds_date, d(2025, 1, 5), d(2025, 3, 20)},
      {previous_imm_cds_date, d(2025, 3, 19), d(2024, 12, 20)},
      {previous_imm_cds_date, d(2025, 3, 20), d(2025, 3, 20)},
      {previous_imm_cds_date, d(2025, 5, 1), d(2025, 3, 20)},
      {previous_imm_cds_date, d(2025, 1, 25), d(2024, 12, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.to_string());
    EXPECT_EQ(c.f(c.date), c.expected);
  }
  // From a July start, 60 months ends on 2030-06-20, and 0 months gives 2025-09-20, later than the
  // start. From an April start, 12 months ends in June 2026.
  EXPECT_EQ(cds_maturity(d(2025, 7, 15), 60), d(2030, 6, 20));
  EXPECT_EQ(cds_maturity(d(2025, 7, 15), 0), d(2025, 9, 20));
  EXPECT_EQ(cds_maturity(d(2025, 4, 15), 12), d(2026, 6, 20));  // March anchor is not moved
  // 9999-12-21 is after the last quarterly 20th in the range, so no next date exists and the call
  // throws.
  EXPECT_THROW(next_imm_cds_date(d(9999, 12, 21)), InternalError);
}

TEST(Tenor, ParseAndAdd) {
  struct Case {
    const char* text;
    std::optional<Tenor> expected;
    const char* error;
  };
  // Parsing trims surrounding whitespace, ignores the case of the suffix and accepts one optional
  // sign. The number is a signed 32-bit value: -2147483648 reads, 2147483648 does not. A bad
  // number is reported before a bad suffix, as "1.5Q" shows, and a multi-byte suffix is quoted
  // whole.
  const Case cases[] = {
      {" 6m\t", Tenor{6, TenorUnit::Months}, nullptr},
      {"-2Y", Tenor{-2, TenorUnit::Years}, nullptr},
      {"+3w", Tenor{3, TenorUnit::Weeks}, nullptr},
      {"0D", Tenor{0, TenorUnit::Days}, nullptr},
      {"3b", Tenor{3, TenorUnit::BusinessDays}, nullptr},
      {"-2147483648D", Tenor{INT32_MIN, TenorUnit::Days}, nullptr},
      {"M", std::nullopt, "Invalid number in tenor: "},
      {"1.5Y", std::nullopt, "Invalid number in tenor: 1.5"},
      {"2147483648D", std::nullopt, "Invalid number in tenor: 2147483648"},
      {"+-3M", std::nullopt, "Invalid number in tenor: +-3"},
      {"1.5Q", std::nullopt, "Invalid number in tenor: 1.5"},
      {"3Q", std::nullopt, "Unknown tenor suffix: Q. Use: 'Y', 'M', 'W', 'D', 'B'"},
      {"3\u20AC", std::nullopt, "Unknown tenor suffix: \u20AC. Use: 'Y', 'M', 'W', 'D', 'B'"},
      {"", std::nullopt, "Empty tenor string"},
      {"  ", std::nullopt, "Empty tenor string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<Tenor> t = Tenor::parse(c.text);
    if (c.expected) {
      ASSERT_TRUE(t.has_value()) << t.error();
      EXPECT_EQ(*t, *c.expected);
    } else {
      ASSERT_FALSE(t.has_value());
      EXPECT_EQ(t.error(), c.error);
    }
  }
  // Arithmetic from 2025-01-31, a Friday. One month clamps to 2025-02-28, three weeks adds 21
  // days, and one business day on kWeekends skips to Monday 2025-02-03. A business-day tenor
  // without a calendar returns an error result instead of throwing.
  const Date start = d(2025, 1, 31);
  EXPECT_EQ(*(Tenor{6, TenorUnit::Months}.add_to(start, nullptr)), d(2025, 7, 31));
  EXPECT_EQ(*(Tenor{-2, TenorUnit::Years}.add_to(start, nullptr)), d(2023, 1, 31));
  EXPECT_EQ(*(Tenor{1, TenorUnit::Months}.add_to(start, nullptr)), d(2025, 2, 28));
  EXPECT_EQ(*(Tenor{3, TenorUnit::Weeks}.add_to(start, nullptr)), d(2025, 2, 21));
  EXPECT_EQ(*(Tenor{-1, TenorUnit::Days}.add_to(start, nullptr)), d(2025, 1, 30));
  EXPECT_EQ(*(Tenor{0, TenorUnit::Days}.add_to(start, nullptr)), start);
  EXPECT_EQ(*(Tenor{1, TenorUnit::BusinessDays}.add_to(start, &kWeekends)), d(2025, 2, 3));
  EXPECT_EQ((Tenor{3, TenorUnit::BusinessDays}.add_to(start, nullptr).error()),
            "Business day tenor requires a calendar");
  // 12·years and 7·weeks are formed without overflow; a date out of the range is the error
  // naming the tenor, and the last and first dates are reached.
  EXPECT_EQ((Tenor{INT32_MAX, TenorUnit::Years}.add_to(start, nullptr).error()),
            "tenor moves 2025-01-31 by 25769803764 months, outside the dates 0001-01-01 to "
            "9999-12-31");
  // 12·INT32_MAX is 25769803764 months and 7·INT32_MIN is -15032385536 days, both beyond 32 bits,
  // yet the messages report them exactly.
  EXPECT_EQ((Tenor{INT32_MIN, TenorUnit::Weeks}.add_to(start, nullptr).error()),
            "tenor moves 2025-01-31 by -15032385536 days, outside the dates 0001-01-01 to "
            "9999-12-31");
  // 2025 + 7974 is 9999, the last year in the range; 7975 years would reach 10000 and fails.
  // Likewise, -24288 months is 2024 years back, to year 1.
  EXPECT_EQ(*(Tenor{7974, TenorUnit::Years}.add_to(start, nullptr)), d(9999, 1, 31));
  EXPECT_FALSE((Tenor{7975, TenorUnit::Years}.add_to(start, nullptr).has_value()));
  EXPECT_EQ(*(Tenor{-24288, TenorUnit::Months}.add_to(start, nullptr)), d(1, 1, 31));
  // 2025-01-31 has ordinal 739282, which is 154 days before the 739436 of 2025-07-04. So -739281
  // days reaches ordinal 1, Date::min(), and one day more falls outside the range.
  EXPECT_EQ(*(Tenor{-739281, TenorUnit::Days}.add_to(start, nullptr)), Date::min());
  EXPECT_FALSE((Tenor{-739282, TenorUnit::Days}.add_to(start, nullptr).has_value()));
  // A business-day count this large also ends as an error result, while add_business_days on its
  // own throws at the range ends.
  EXPECT_EQ((Tenor{2147483647, TenorUnit::BusinessDays}.add_to(start, &kWeekends).error()),
            "tenor moves 2025-01-31 by 2147483647 business days, outside the dates 0001-01-01 to "
            "9999-12-31");
  // Adjusted on a calendar when one is given: 2025-05-31 is a Saturday, and modified following
  // stays in May; without a calendar the date is left as it falls.
  const Tenor four_months{4, TenorUnit::Months};
  EXPECT_EQ(*four_months.add_adjusted(start, &kWeekends, Adjuster::ModifiedFollowing),
            d(2025, 5, 30));
  EXPECT_EQ(*four_months.add_adjusted(start, &kWeekends, Adjuster::Following), d(2025, 6, 2));
  EXPECT_EQ(*four_months.add_adjusted(start, nullptr, Adjuster::Following), d(2025, 5, 31));
  EXPECT_EQ(
      (Tenor{3, TenorUnit::BusinessDays}.add_adjusted(start, nullptr, Adjuster::Following).error()),
      "Business day tenor requires a calendar");
}

TEST(Parsers, FrequencyAndAdjusterNames) {
  // Frequency names ignore case and accept a hyphen or underscore between words, plus
  // single-letter codes; a space between words is rejected.
  EXPECT_EQ(*parse_frequency("semi-annual"), Frequency::SemiAnnual);
  EXPECT_EQ(*parse_frequency("Semi_Annual"), Frequency::SemiAnnual);
  EXPECT_EQ(*parse_frequency("s"), Frequency::SemiAnnual);
  EXPECT_EQ(*parse_frequency("zero-coupon"), Frequency::ZeroCoupon);
  EXPECT_EQ(parse_frequency("semi annual").error(),
            "Unknown frequency: 'semi annual'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'");
  // Adjuster names follow the same pattern, with "MF" as an abbreviation and "none" as another
  // name for Actual.
  EXPECT_EQ(*parse_adjuster("Modified_Following"), Adjuster::ModifiedFollowing);
  EXPECT_EQ(*parse_adjuster("MF"), Adjuster::ModifiedFollowing);
  EXPECT_EQ(*parse_adjuster("none"), Adjuster::Actual);
  EXPECT_EQ(parse_adjuster("modified following").error(),
            "Unknown adjuster: 'modified following'. Use: 'actual', 'following', "
            "'modified_following', 'preceding', 'modified_preceding'");
  // Every canonical name reads back to its value.
  for (Frequency f : {Frequency::Daily, Frequency::Monthly, Frequency::Quarterly,
                      Frequency::SemiAnnual, Frequency::Annual, Frequency::ZeroCoupon}) {
    // to_string of each value must parse back to that value, so the names on the two sides have to
    // stay in step.
    EXPECT_EQ(*parse_frequency(to_string(f)), f);
  }
  for (Adjuster a : {Adjuster::Actual, Adjuster::Following, Adjuster::ModifiedFollowing,
                     Adjuster::Preceding, Adjuster::ModifiedPreceding}) {
    EXPECT_EQ(*parse_adjuster(to_string(a)), a);
  }
}

}  // namespace
}  // namespace korb::calendar
