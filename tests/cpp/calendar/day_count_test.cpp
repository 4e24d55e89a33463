// SPDX-License-Identifier: MIT
#include "calendar/day_count.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/internal_error.hpp"

namespace korb::calendar {
namespace {

// Builds a Date from year, month and day; from_ymd throws InternalError on an invalid one.
Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// Closes only Saturday and Sunday; it serves as the calendar for Bus252 fractions and for
// day_count.
const BusinessCalendar kWeekends = BusinessCalendar::weekends_only();

TEST(DayCount, YearFractions) {
  using C = DayCountConvention;
  struct Case {
    C convention;
    Date start;
    Date end;
    double expected;
  };
  // The exact expectations use a fixed grouping, so EXPECT_EQ can compare doubles bit for bit.
  // Actual/Actual ISDA from 2023-07-01 to 2024-07-01 is 184 days of 365-day 2023 plus 182 days of
  // leap 2024. For 30/360 the form is days/360 + (months/12 + years). From 31 January to 31 March
  // both 31sts count as 30, giving 0 days and 2 months. From the 29th, the end stays 31 under
  // 30/360 (2 days) but becomes 30 under 30E/360 (1 day).
  const Case cases[] = {
      {C::Act360, d(2025, 1, 1), d(2025, 7, 1), 181.0 / 360.0},
      {C::Act360, d(2025, 7, 1), d(2025, 1, 1), -181.0 / 360.0},
      {C::Act365F, d(2025, 1, 1), d(2025, 7, 1), 181.0 / 365.0},
      {C::Act365_25, d(2025, 1, 1), d(2025, 7, 1), 181.0 / 365.25},
      {C::Act364, d(2025, 1, 1), d(2025, 7, 1), 181.0 / 364.0},
      {C::ActActISDA, d(2023, 7, 1), d(2024, 7, 1), 182.0 / 366.0 + (184.0 / 365.0 + 0.0)},
      {C::ActActISDA, d(2024, 3, 1), d(2024, 3, 1), 0.0},
      {C::ActActISDA, d(2024, 1, 1), d(2025, 1, 1), 0.0 / 365.0 + (366.0 / 366.0 + 0.0)},
      {C::ActActISDA, d(2024, 7, 1), d(2023, 7, 1), 181.0 / 365.0 + (184.0 / 366.0 + -2.0)},
      {C::Thirty360, d(2025, 1, 31), d(2025, 3, 31), 0.0 / 360.0 + (2.0 / 12.0 + 0.0)},
      {C::Thirty360, d(2025, 1, 29), d(2025, 3, 31), 2.0 / 360.0 + (2.0 / 12.0 + 0.0)},
      {C::Thirty360, d(2025, 2, 28), d(2025, 3, 31), 3.0 / 360.0 + (1.0 / 12.0 + 0.0)},
      {C::ThirtyE360, d(2025, 1, 29), d(2025, 3, 31), 1.0 / 360.0 + (2.0 / 12.0 + 0.0)},
      {C::ThirtyE360ISDA, d(2024, 2, 29), d(2024, 8, 31), 0.0 / 360.0 + (6.0 / 12.0 + 0.0)},
      {C::One, d(2025, 1, 1), d(2025, 1, 1), 1.0},
      {C::One, d(2025, 1, 1), d(2020, 1, 1), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(to_string(c.convention)) + " " + c.start.to_string() + " " +
                 c.end.to_string());
    const Result<double> r = dcf(c.convention, c.start, c.end, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, c.expected);
  }
  // The same fraction to eight places: 184/365 + 182/366 ≈ 1.00137734.
  EXPECT_NEAR(*dcf(C::ActActISDA, d(2023, 7, 1), d(2024, 7, 1), {}), 1.00137734, 1e-8);
}

TEST(DayCount, ThirtyE360IsdaTerminationRule) {
  const auto c = DayCountConvention::ThirtyE360ISDA;
  const Date start = d(2024, 8, 31);
  const Date end = d(2025, 2, 28);
  // 2025-02-28 is the last day of February, which this convention treats by whether it is the
  // termination date. With no termination date given, dcf returns an error naming that date.
  EXPECT_EQ(dcf(c, start, end, {}).error(),
            "convention '30e/360isda' needs a termination date for a year fraction ending on the "
            "last day of February (2025-02-28)");
  // With the end as termination date, the 28th stays 28. From 31 August, read as 30, that is -2
  // days, -6 months and +1 year, or 178 days. Any other termination date turns the end into 30 and
  // gives 180. day_count with no termination date also gives 180 instead of failing.
  EXPECT_EQ(*dcf(c, start, end, {nullptr, end}), -2.0 / 360.0 + (-6.0 / 12.0 + 1.0));
  EXPECT_EQ(day_count(c, start, end, kWeekends, end), 178);
  EXPECT_EQ(*dcf(c, start, end, {nullptr, d(2025, 3, 31)}), 0.0 / 360.0 + (-6.0 / 12.0 + 1.0));
  EXPECT_EQ(day_count(c, start, end, kWeekends, std::nullopt), 180);
  // An end date that is not the last of February never needs the termination date.
  EXPECT_TRUE(dcf(c, start, d(2025, 2, 27), {}).has_value());
}

TEST(DayCount, Bus252NeedsACalendar) {
  const auto c = DayCountConvention::Bus252;
  const Date monday = d(2025, 6, 2);
  // Monday 2025-06-02 to a week later holds 5 business days, so the fraction is 5/252. Reversed
  // dates give 0, not -5/252, and without a calendar dcf fails.
  EXPECT_EQ(dcf(c, monday, monday.add_days(7), {}).error(), "convention 'bus252' needs a calendar");
  EXPECT_EQ(*dcf(c, monday, monday.add_days(7), {&kWeekends, {}}), 5.0 / 252.0);
  EXPECT_EQ(*dcf(c, monday.add_days(7), monday, {&kWeekends, {}}), 0.0);
  EXPECT_EQ(day_count(c, monday, monday.add_days(7), kWeekends, std::nullopt), 5);
  // Under One the day count is 0, though its fraction is always 1.
  EXPECT_EQ(day_count(DayCountConvention::One, monday, monday.add_days(7), kWeekends, {}), 0);
}

// check_dcf_without_options must fail for exactly the end dates where dcf with empty options
// fails. The fifteen months of ends include the last days of February 2024 and 2025. The third
// argument names the caller in the message.
TEST(DayCount, CheckWithoutOptionsFailsExactlyWhereDcfDoes) {
  using C = DayCountConvention;
  const Date start = d(2023, 12, 15);
  for (C c : {C::Act360, C::Act365F, C::Act365_25, C::Act364, C::ActActISDA, C::Thirty360,
              C::ThirtyE360, C::ThirtyE360ISDA, C::Bus252, C::One}) {
    for (Date end = d(2024, 1, 1); end < d(2025, 4, 1); end = end.add_days(1)) {
      SCOPED_TRACE(std::string(to_string(c)) + " " + end.to_string());
      EXPECT_EQ(check_dcf_without_options(c, end, "x").has_value(),
                dcf(c, start, end, {}).has_value());
    }
  }
  EXPECT_EQ(check_dcf_without_options(C::Bus252, start, "zero_rate").error(),
            "convention 'bus252' needs a calendar, which zero_rate does not pass to its year "
            "fractions");
  EXPECT_EQ(check_dcf_without_options(C::ThirtyE360ISDA, d(2024, 2, 29), "FixedLeg").error(),
            "convention '30e/360isda' needs a termination date for a year fraction ending on the "
            "last day of February (2024-02-29), which FixedLeg does not pass");
}

// The 30/360 family counts no time from the 30th to the 31st of a month, and only there: a
// rate over any other later end divides by a year fraction other than zero.
TEST(DayCount, RateFractionRefusesTheNightsToThe31stUnderThe30360Family) {
  using C = DayCountConvention;
  for (C c : {C::Act360, C::Act365F, C::Act365_25, C::Act364, C::ActActISDA, C::Thirty360,
              C::ThirtyE360, C::ThirtyE360ISDA, C::One}) {
    // Under the three 30/360 conventions, a one-night span from a 30th to a 31st is the only one
    // that counts no time. Every other start, span and convention must give a usable fraction.
    const bool thirty = c == C::Thirty360 || c == C::ThirtyE360 || c == C::ThirtyE360ISDA;
    for (Date start = d(2023, 12, 1); start < d(2025, 4, 1); start = start.add_days(1)) {
      for (int days : {1, 2, 3}) {
        const Date end = start.add_days(days);
        SCOPED_TRACE(std::string(to_string(c)) + " " + start.to_string() + " " + end.to_string());
        const bool zero_night = thirty && days == 1 && start.day() == 30 && end.day() == 31;
        EXPECT_EQ(check_rate_fraction(c, start, end, "x").has_value(), !zero_night);
      }
    }
    // The night back from the 31st counts no time either; no days count none but under One.
    EXPECT_EQ(check_rate_fraction(c, d(2025, 1, 31), d(2025, 1, 30), "x").has_value(), !thirty);
    // When start equals end, the fraction is zero everywhere except under One, where it is 1.
    EXPECT_EQ(check_rate_fraction(c, d(2025, 1, 31), d(2025, 1, 31), "x").has_value(), c == C::One);
  }
  // Each message names the convention, both dates and the caller.
  EXPECT_EQ(
      check_rate_fraction(C::ThirtyE360, d(2025, 3, 30), d(2025, 3, 31), "forward_rate").error(),
      "convention '30e/360' counts no time in the night from 2025-03-30 to 2025-03-31, so "
      "forward_rate gives no finite rate over it");
  EXPECT_EQ(check_rate_fraction(C::Act360, d(2025, 3, 4), d(2025, 3, 4), "zero_rate").error(),
            "convention 'act360' counts no time from 2025-03-04 to 2025-03-04, so zero_rate gives "
            "no finite rate over it");
}

// From a start in the last year back to an earlier end, the fraction is minus the one forward:
// 1 January after 9999 is not formed.
TEST(DayCount, ActActIsdaBackFromTheLastYear) {
  // Counting back from a date in 9999 cannot use 1 January of the next year, which is outside the
  // range. Even so, the result must equal minus the forward fraction to within 1e-12.
  for (const Date start : {d(9999, 6, 1), d(9999, 12, 31), d(9999, 1, 1)}) {
    for (const Date end : {d(9998, 6, 1), d(9998, 12, 31), d(2025, 3, 1)}) {
      const double back = dcf(DayCountConvention::ActActISDA, start, end, {}).value();
      EXPECT_NEAR(back, -dcf(DayCountConvention::ActActISDA, end, start, {}).value(), 1e-12);
    }
  }
  // Between 9998-06-01 and 9999-06-01 there are 214 days left in 9998 and 151 days in 9999, and
  // both are 365-day years.
  EXPECT_DOUBLE_EQ(dcf(DayCountConvention::ActActISDA, d(9999, 6, 1), d(9998, 6, 1), {}).value(),
                   -(214.0 / 365.0 + 151.0 / 365.0));
}

// Year fractions and day counts computed by QuantLib for the same conventions.
TEST(DayCount, AgreesWithQuantLib) {
  struct Case {
    DayCountConvention convention;
    Date start;
    Date end;
    double fraction;
    int64_t days;
  };
  const Case cases[] = {
#include "calendar/quantlib_day_count_cases.inc"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(to_string(c.convention)) + " " + c.start.to_string() + " " +
                 c.end.to_string());
    // Every case passes kWeekends and uses the end as the termination date, so Bus252 and 30E/360
    // ISDA rows both resolve.
    const Result<double> r = dcf(c.convention, c.start, c.end, {&kWeekends, c.end});
    ASSERT_TRUE(r.has_value());
    // The summation order differs from QuantLib's, so the last bits may too.
    EXPECT_NEAR(*r, c.fraction, 4e-15 * std::max(1.0, std::abs(c.fraction)));
    EXPECT_EQ(day_count(c.convention, c.start, c.end, kWeekends, c.end), c.days);
  }
}

TEST(DayCount, NamesParse) {
  using C = DayCountConvention;
  struct Case {
    const char* text;
    C expected;
  };
  // Names ignore case and accept a space, underscore or hyphen between parts, and some forms also
  // take a slash, such as 30/360 and bus/252. ACT/360 and actual/actual are rejected with the list
  // of canonical names.
  const Case cases[] = {
      {"Act 360", C::Act360},           {"act_360", C::Act360},
      {"ACT365F", C::Act365F},          {"act365.25", C::Act365_25},
      {"Actual-Actual", C::ActActISDA}, {"30/360", C::Thirty360},
      {"30E/360", C::ThirtyE360},       {"30E/360 ISDA", C::ThirtyE360ISDA},
      {"bus/252", C::Bus252},           {"1/1", C::One},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(*parse_day_count(c.text), c.expected);
  }
  for (const char* bad : {"ACT/360", "actual/actual", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_day_count(bad).error(),
              std::string("Unknown day count convention: '") + bad +
                  "'. Use: 'act360', 'act365f', 'act365.25', 'act364', 'actactisda', '30/360', "
                  "'30e/360', '30e/360isda', 'bus252', 'one'");
  }
  for (C c : {C::Act360, C::Act365F, C::Act365_25, C::Act364, C::ActActISDA, C::Thirty360,
              C::ThirtyE360, C::ThirtyE360ISDA, C::Bus252, C::One}) {
    // Each canonical name must parse back to its own convention.
    EXPECT_EQ(*parse_day_count(to_string(c)), c);
  }
}

}  // namespace
}  // namespace korb::calendar
