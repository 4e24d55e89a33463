// SPDX-License-Identifier: MIT
#include "calendar/business_calendar.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "calendar/holiday_tables.hpp"

namespace korb::calendar {
namespace {

Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

BusinessCalendar named(const char* code) { return *BusinessCalendar::new_named(code); }

TEST(BusinessCalendar, NamesAreMatchedAfterUpperCasingAsciiLetters) {
  EXPECT_EQ(named("nyc"), named("NYC"));
  EXPECT_EQ(named("tAi"), named("TAI"));
  const std::string codes =
      ". Use: 'NYC', 'LDN', 'TGT', 'TYO', 'SYD', 'ZUR', 'STK', 'OSL', 'TRO', 'FED', 'WLG', "
      "'MUM', 'MEX', 'BJS', 'NSW', 'SAO', 'SEL', 'TAI', 'MNL', 'JAK'";
  // A long s and a dotless i upper-case to S and I in Unicode, but name no calendar.
  for (const char* bad : {"NY", "NYCX", "XYZ", "", "nyc ", "\u017Fyd", "ta\u0131", "TA\u0131"}) {
    SCOPED_TRACE(bad);
    const auto cal = BusinessCalendar::new_named(bad);
    ASSERT_FALSE(cal.has_value());
    EXPECT_EQ(cal.error(), std::string("Unknown calendar name: ") + bad + codes);
  }
  EXPECT_EQ(BusinessCalendar::new_named("Xyz").error(), "Unknown calendar name: Xyz" + codes);
}

TEST(BusinessCalendar, StoredTablesHoldTheirRanges) {
  struct Case {
    const char* code;
    Date first;
    Date last;
  };
  const Case cases[] = {
      {"NYC", d(1970, 1, 1), d(2200, 12, 25)},  {"LDN", d(1970, 1, 1), d(2200, 12, 26)},
      {"MUM", d(1970, 1, 26), d(2200, 12, 25)}, {"BJS", d(1970, 1, 3), d(2125, 12, 30)},
      {"SAO", d(2000, 3, 6), d(2080, 12, 25)},  {"TAI", d(2000, 2, 4), d(2080, 10, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<Date> h = named(c.code).holidays();
    EXPECT_EQ(h.front(), c.first);
    EXPECT_EQ(h.back(), c.last);
  }
  EXPECT_EQ(holiday_tables().size(), 20u);
}

TEST(BusinessCalendar, Rows2025) {
  // A few full rows of 2025: the holidays on weekdays are exactly these.
  struct Case {
    const char* code;
    std::vector<std::pair<int, int>> days;
  };
  const Case cases[] = {
      {"NYC",
       {{1, 1},
        {1, 20},
        {2, 17},
        {4, 18},
        {5, 26},
        {6, 19},
        {7, 4},
        {9, 1},
        {10, 13},
        {11, 11},
        {11, 27},
        {12, 25}}},
      {"TGT", {{1, 1}, {4, 18}, {4, 21}, {5, 1}, {12, 25}, {12, 26}}},
      {"SEL",
       {{1, 1},
        {1, 28},
        {1, 29},
        {1, 30},
        {5, 5},
        {6, 6},
        {8, 15},
        {10, 3},
        {10, 6},
        {10, 7},
        {10, 8},
        {10, 9},
        {12, 25}}},
      {"BJS",
       {{1, 1},
        {1, 28},
        {1, 29},
        {1, 30},
        {1, 31},
        {2, 3},
        {2, 4},
        {4, 4},
        {5, 1},
        {5, 2},
        {5, 5},
        {6, 2},
        {10, 1},
        {10, 2},
        {10, 3},
        {10, 6},
        {10, 7},
        {10, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<Date> expected;
    for (auto [m, day] : c.days) expected.push_back(d(2025, m, day));
    std::vector<Date> weekdays;
    for (Date x : named(c.code).holidays()) {
      if (x.year() == 2025 && x.weekday() < 5) weekdays.push_back(x);
    }
    EXPECT_EQ(weekdays, expected);
  }
}

TEST(BusinessCalendar, HolidayRulesOutside2025) {
  // Dates that check the rules of the lists rather than one year's row.
  struct Case {
    const char* code;
    Date date;
    bool holiday;
  };
  const Case cases[] = {
      {"TAI", d(2030, 1, 1), true},   // New Year's Day in every year
      {"TYO", d(2028, 1, 2), true},   // bank holiday on a Sunday
      {"SYD", d(2032, 4, 25), true},  // ANZAC Day on a Sunday has no substitute
      {"NSW", d(2032, 4, 25), true},
      {"SYD", d(2030, 8, 5), false},  // NSW Bank Holiday, not a market holiday
      {"NSW", d(2030, 8, 5), true},
      {"NSW", d(2030, 10, 7), true},    // Labour Day
      {"SAO", d(2030, 11, 20), true},   // Black Awareness Day
      {"SAO", d(2010, 12, 24), false},  // exchange-only closing
      {"BJS", d(2030, 10, 1), true},
      {"BJS", d(2030, 9, 29), true},  // no working weekends after the published years
      {"WLG", d(2052, 6, 21), true},  // Matariki
      {"LDN", d(2022, 9, 19), true},  // state funeral
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.date.to_string());
    EXPECT_EQ(named(c.code).is_holiday(c.date), c.holiday);
  }
}

TEST(BusinessCalendar, BusinessDaysAndHolidayLookup) {
  const BusinessCalendar nyc = named("NYC");
  EXPECT_FALSE(nyc.is_business_day(d(2025, 7, 4)));
  EXPECT_FALSE(nyc.is_business_day(d(2025, 7, 5)));
  EXPECT_FALSE(nyc.is_holiday(d(2025, 7, 5)));
  EXPECT_TRUE(nyc.is_business_day(d(2025, 7, 7)));

  const BusinessCalendar bjs = named("BJS");
  EXPECT_EQ(bjs.weekmask(), 0);
  EXPECT_TRUE(bjs.is_business_day(d(2025, 1, 26)));  // a working Sunday
  EXPECT_FALSE(bjs.is_business_day(d(2025, 1, 25)));
  EXPECT_TRUE(bjs.is_holiday(d(2025, 1, 25)));
  EXPECT_FALSE(nyc.is_holiday(d(2025, 1, 25)));

  // After the last listed date only the weekend remains (BJS: nothing at all).
  EXPECT_TRUE(nyc.is_business_day(d(2201, 1, 1)));
  EXPECT_TRUE(named("SAO").is_business_day(d(2081, 1, 1)));
  EXPECT_FALSE(named("SAO").is_business_day(d(2081, 1, 4)));  // Saturday
  EXPECT_TRUE(bjs.is_business_day(d(2126, 1, 6)));            // Saturday

  // Lists without weekend dates, and SYD within NSW.
  for (const char* code : {"LDN", "WLG", "SAO", "SEL", "TAI", "MNL", "JAK"}) {
    SCOPED_TRACE(code);
    for (Date x : named(code).holidays()) ASSERT_LT(x.weekday(), 5) << x.to_string();
  }
  const BusinessCalendar nsw = named("NSW");
  for (Date x : named("SYD").holidays()) ASSERT_TRUE(nsw.is_holiday(x)) << x.to_string();
}

TEST(BusinessCalendar, CustomCalendarsAndCounting) {
  const Date monday = d(2025, 6, 2);
  const BusinessCalendar weekends = BusinessCalendar::new_custom({}, {5, 6});
  EXPECT_EQ(weekends, BusinessCalendar::weekends_only());
  EXPECT_EQ(weekends.bus_day_count(monday, monday), 0);
  EXPECT_EQ(weekends.bus_day_count(monday.add_days(7), monday), 0);
  EXPECT_EQ(weekends.bus_day_count(monday, monday.add_days(7)), 5);
  EXPECT_EQ(named("NYC").bus_day_count(d(2025, 6, 30), d(2025, 7, 7)), 4);

  const BusinessCalendar closed = BusinessCalendar::new_custom({}, {0, 1, 2, 3, 4, 5, 6});
  EXPECT_FALSE(closed.has_business_weekday());
  EXPECT_EQ(closed.bus_day_count(monday, monday.add_days(7)), 0);

  // Numbers wrap modulo 8: 13 is Saturday, 7 names no weekday.
  EXPECT_EQ(BusinessCalendar::new_custom({}, {13, 7}).weekmask(), 0b1010'0000);
  const BusinessCalendar dup = BusinessCalendar::new_custom({monday, monday, d(2025, 6, 3)}, {});
  EXPECT_EQ(dup.holidays(), (std::vector<Date>{monday, d(2025, 6, 3)}));
  EXPECT_FALSE(dup.is_business_day(monday));
  EXPECT_TRUE(dup.is_business_day(d(2025, 6, 7)));  // no weekend
}

TEST(BusinessCalendar, Union) {
  const BusinessCalendar sat = BusinessCalendar::new_custom({}, {5});
  const BusinessCalendar sun = BusinessCalendar::new_custom({d(2025, 1, 1)}, {6});
  const BusinessCalendar both = sat.union_with(sun);
  EXPECT_EQ(both.weekmask(), BusinessCalendar::kSaturdaySunday);
  EXPECT_EQ(both.holidays(), std::vector<Date>{d(2025, 1, 1)});

  const BusinessCalendar nyc = named("NYC");
  const BusinessCalendar ldn = named("LDN");
  const BusinessCalendar u = nyc.union_with(ldn);
  EXPECT_FALSE(u.is_business_day(d(2025, 8, 25)));
  EXPECT_FALSE(u.is_business_day(d(2025, 7, 4)));
  EXPECT_TRUE(u.is_business_day(d(2025, 7, 7)));
  EXPECT_TRUE(named("NYC").is_business_day(d(2025, 8, 25)));  // inputs unchanged
}

// The business-day index against day-by-day answers, on ranges inside, across and outside the
// holiday span (short ones and ones of decades), including a calendar whose steps reach past one
// 64-day word.
TEST(BusinessCalendar, IndexAgreesWithDayByDay) {
  std::vector<Date> long_break;
  for (int i = 0; i < 80; ++i) long_break.push_back(d(2030, 3, 1).add_days(i));
  long_break.push_back(d(2030, 7, 4));
  const BusinessCalendar calendars[] = {
      named("NYC"),
      named("BJS"),
      BusinessCalendar::weekends_only(),
      BusinessCalendar(),
      BusinessCalendar::new_custom(long_break, {5, 6}),
      BusinessCalendar::new_custom({d(2024, 12, 25)}, {0, 1, 2, 4, 5, 6}),
      BusinessCalendar::new_custom({}, {3}),
  };
  std::mt19937_64 rng(19);
  for (std::size_t c = 0; c < std::size(calendars); ++c) {
    const BusinessCalendar& cal = calendars[c];
    for (int trial = 0; trial < 300; ++trial) {
      // Ranges around the holiday spans of the stored calendars and the long break.
      const Date centre = trial % 3 == 0   ? d(1969, 12, 1)
                          : trial % 3 == 1 ? d(2030, 2, 20)
                                           : d(2200, 12, 1);
      const Date a = centre.add_days(static_cast<int64_t>(rng() % 400) - 200);
      // Every tenth range spans decades, in and out of the holiday span.
      const int64_t reach = trial % 10 == 0 ? 12000 : 500;
      const Date b = a.add_days(static_cast<int64_t>(rng() % reach));
      SCOPED_TRACE(testing::Message()
                   << "calendar " << c << " " << a.to_string() << " " << b.to_string());
      int32_t count = 0;
      std::map<int32_t, int32_t> steps;
      Date prev;
      bool have_prev = false;
      for (Date x = a; x <= b; x = x.next()) {
        if (!cal.is_business_day(x)) continue;
        if (x < b) ++count;
        if (have_prev) ++steps[days_between(prev, x)];
        prev = x;
        have_prev = true;
      }
      EXPECT_EQ(cal.bus_day_count(a, b), count);
      StepCounts got;
      // The last business day of [a, b], a itself when there is none.
      Date last = a;
      for (Date x = a; x <= b; x = x.next())
        if (cal.is_business_day(x)) last = x;
      EXPECT_EQ(cal.count_steps(a, b, got), last);
      std::map<int32_t, int32_t> got_map;
      for (int32_t g = 0; g < StepCounts::kShort; ++g)
        if (got.count[static_cast<std::size_t>(g)] != 0)
          got_map[g] = got.count[static_cast<std::size_t>(g)];
      for (const auto& [g, n] : got.longer) got_map[g] += n;
      EXPECT_EQ(got_map, steps);
      if (c == 3 || cal.has_business_weekday()) {
        Date next = a.next();
        while (!cal.is_business_day(next)) next = next.next();
        EXPECT_EQ(cal.next_business_day(a), next);
        Date previous = a.prev();
        while (!cal.is_business_day(previous)) previous = previous.prev();
        EXPECT_EQ(cal.previous_business_day(a), previous);
      }
    }
  }
}

// At the first dates of the calendar the last business day on or before a range's end may lie
// before the range: nothing is counted.
TEST(BusinessCalendar, StepsOfARangeWithoutBusinessDaysAtTheFirstDates) {
  const BusinessCalendar saturdays = BusinessCalendar::new_custom({}, {0, 1, 2, 3, 4, 6});
  const Date first = Date::from_ordinal(Date::kMinOrdinal);  // a Monday
  StepCounts got;
  EXPECT_EQ(saturdays.count_steps(first.add_days(1), first.add_days(3), got), first.add_days(1));
  EXPECT_EQ(got.total(), 0);
  EXPECT_EQ(saturdays.count_steps(first, first.add_days(19), got), first.add_days(19));
  EXPECT_EQ(got.count[7], 2);
  EXPECT_EQ(got.total(), 2);
}

TEST(BusinessCalendar, CopiesAndEqualCalendarsAnswerAlike) {
  const BusinessCalendar nyc = named("NYC");
  const BusinessCalendar copy = nyc;
  EXPECT_EQ(copy, nyc);
  EXPECT_EQ(BusinessCalendar::new_custom(nyc.holidays(), {5, 6}), nyc);
  EXPECT_NE(BusinessCalendar::new_custom(nyc.holidays(), {6}), nyc);
  EXPECT_EQ(copy.bus_day_count(d(2025, 1, 1), d(2026, 1, 1)), 249);
  EXPECT_EQ(BusinessCalendar(), BusinessCalendar::new_custom({}, {}));
  EXPECT_EQ(BusinessCalendar().bus_day_count(d(2025, 1, 1), d(2026, 1, 1)), 365);
}

}  // namespace
}  // namespace korb::calendar
