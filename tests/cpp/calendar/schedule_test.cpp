// SPDX-License-Identifier: MIT
#include "calendar/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korb::calendar {
namespace {

// Shorthand for building test dates from year, month and day.
Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// Joins dates with single spaces, so a whole schedule compares as one string and a mismatch prints
// every date.
std::string text(const std::vector<Date>& dates) {
  std::string s;
  for (const Date x : dates) {
    if (!s.empty()) s += ' ';
    s += x.to_string();
  }
  return s;
}

// Prints "none" for a regular schedule; the final empty return is reached only by a value outside
// the four enumerators.
std::string text(std::optional<StubInference> stub) {
  if (!stub) return "none";
  switch (*stub) {
    case StubInference::ShortFront:
      return "ShortFront";
    case StubInference::LongFront:
      return "LongFront";
    case StubInference::ShortBack:
      return "ShortBack";
    case StubInference::LongBack:
      return "LongBack";
  }
  return "";
}

// Defaults make `{effective, termination}` a quarterly, short-front, modified-following,
// standard-rule schedule with no explicit stubs and no given roll day; cases fill fields
// positionally, so member order must match their initializers.
struct Args {
  Date effective;
  Date termination;
  Frequency frequency = Frequency::Quarterly;
  std::optional<Date> front = std::nullopt;
  std::optional<Date> back = std::nullopt;
  StubInference inference = StubInference::ShortFront;
  std::optional<RollDay> roll_day = std::nullopt;
  Adjuster adjuster = Adjuster::ModifiedFollowing;
  ScheduleRule rule = ScheduleRule::Standard;
};

// Every schedule here uses the weekends-only calendar; the fields are passed in the order
// try_new_with_rule takes them.
Result<Schedule> build(const Args& a) {
  return Schedule::try_new_with_rule(a.effective, a.termination, a.frequency,
                                     BusinessCalendar::weekends_only(), a.adjuster, a.roll_day,
                                     a.front, a.back, a.inference, a.rule);
}

// Quarterly on a Saturday and Sunday calendar unless the case says otherwise.
TEST(Schedule, GeneratedDatesAndStubs) {
  // `dates` are the expected unadjusted dates, and a null `stub` means a regular schedule with no
  // stub.
  struct Case {
    const char* name;
    Args args;
    std::vector<Date> dates;
    std::optional<StubInference> stub;
  };
  // 2025-02-10 to 2025-07-20 is not a whole number of quarters, so these cases need a stub; the
  // expected dates show both the short front and the short back cases rolling on day 20.
  const Date e = d(2025, 2, 10), t = d(2025, 7, 20);
  // Worked readings of the cases: a long stub merges the stub with its neighbouring regular
  // period, so {e, t} keeps two dates; when only one period exists the stub is reported as short
  // even though a long one was asked for; an explicit front date of 2025-03-15 on effective
  // 2025-01-10 gives a short stub, from 2024-11-05 a long one; a front date equal to the effective
  // date leaves no stub; the Cds rule steps quarterly on day 20 even for an Annual or Monthly
  // input.
  const Case cases[] = {
      {"backward lands on effective",
       {d(2025, 1, 15), d(2025, 7, 15)},
       {d(2025, 1, 15), d(2025, 4, 15), d(2025, 7, 15)},
       std::nullopt},
      {"forward lands on termination",
       {d(2025, 1, 10), d(2025, 7, 15)},
       {d(2025, 1, 10), d(2025, 4, 15), d(2025, 7, 15)},
       std::nullopt},
      {"short front", {e, t}, {e, d(2025, 4, 20), t}, StubInference::ShortFront},
      {"long front merges",
       {e, t, Frequency::Quarterly, {}, {}, StubInference::LongFront},
       {e, t},
       StubInference::LongFront},
      {"short back",
       {e, t, Frequency::Quarterly, {}, {}, StubInference::ShortBack},
       {e, d(2025, 5, 20), t},
       StubInference::ShortBack},
      {"long back merges",
       {e, t, Frequency::Quarterly, {}, {}, StubInference::LongBack},
       {e, t},
       StubInference::LongBack},
      {"long front, two dates only",
       {e, d(2025, 4, 20), Frequency::Quarterly, {}, {}, StubInference::LongFront},
       {e, d(2025, 4, 20)},
       StubInference::ShortFront},
      {"long back, two dates only",
       {e, d(2025, 4, 20), Frequency::Quarterly, {}, {}, StubInference::LongBack},
       {e, d(2025, 4, 20)},
       StubInference::ShortBack},
      // EOM roll: 2025-07-01 to 2025-12-31 is 183 days, more than 6 x 30.44.
      {"short front turns long",
       {d(2025, 7, 1), d(2025, 12, 31), Frequency::SemiAnnual},
       {d(2025, 7, 1), d(2025, 12, 31)},
       StubInference::LongFront},
      // 2025-04-01 to 2025-07-02 is 92 days, more than 3 x 30.44.
      {"short back turns long",
       {d(2025, 4, 1),
        d(2025, 7, 2),
        Frequency::Quarterly,
        {},
        {},
        StubInference::ShortBack,
        RollDay{roll::Day{31}}},
       {d(2025, 4, 1), d(2025, 7, 2)},
       StubInference::LongBack},
      {"long front merges a short stub",
       {d(2024, 12, 10), d(2025, 11, 20), Frequency::Quarterly, {}, {}, StubInference::LongFront},
       {d(2024, 12, 10), d(2025, 5, 20), d(2025, 8, 20), d(2025, 11, 20)},
       StubInference::LongFront},
      {"end of month roll inferred",
       {d(2025, 1, 15), d(2025, 7, 31), Frequency::Monthly},
       {d(2025, 1, 15), d(2025, 2, 28), d(2025, 3, 31), d(2025, 4, 30), d(2025, 5, 31),
        d(2025, 6, 30), d(2025, 7, 31)},
       std::nullopt},
      {"imm roll day",
       {d(2025, 3, 19),
        d(2025, 12, 17),
        Frequency::Quarterly,
        {},
        {},
        StubInference::ShortFront,
        RollDay{roll::IMM{}}},
       {d(2025, 3, 19), d(2025, 6, 18), d(2025, 9, 17), d(2025, 12, 17)},
       std::nullopt},
      {"front stub",
       {d(2025, 1, 10), d(2025, 12, 15), Frequency::Quarterly, d(2025, 3, 15)},
       {d(2025, 1, 10), d(2025, 3, 15), d(2025, 6, 15), d(2025, 9, 15), d(2025, 12, 15)},
       StubInference::ShortFront},
      {"long front stub",
       {d(2024, 11, 5), d(2025, 12, 15), Frequency::Quarterly, d(2025, 3, 15)},
       {d(2024, 11, 5), d(2025, 3, 15), d(2025, 6, 15), d(2025, 9, 15), d(2025, 12, 15)},
       StubInference::LongFront},
      {"front stub on effective merges",
       {d(2025, 3, 15), d(2025, 12, 15), Frequency::Quarterly, d(2025, 3, 15)},
       {d(2025, 3, 15), d(2025, 6, 15), d(2025, 9, 15), d(2025, 12, 15)},
       StubInference::ShortFront},
      {"both stubs",
       {d(2025, 1, 10), d(2025, 12, 15), Frequency::Quarterly, d(2025, 3, 15), d(2025, 9, 15)},
       {d(2025, 1, 10), d(2025, 3, 15), d(2025, 6, 15), d(2025, 9, 15), d(2025, 12, 15)},
       StubInference::ShortFront},
      {"back stub",
       {d(2025, 1, 15),
        d(2025, 12, 1),
        Frequency::Quarterly,
        {},
        d(2025, 10, 15),
        StubInference::ShortFront,
        RollDay{roll::Day{15}}},
       {d(2025, 1, 15), d(2025, 4, 15), d(2025, 7, 15), d(2025, 10, 15), d(2025, 12, 1)},
       StubInference::ShortBack},
      {"long back stub",
       {d(2025, 1, 15),
        d(2026, 2, 1),
        Frequency::Quarterly,
        {},
        d(2025, 10, 15),
        StubInference::ShortFront,
        RollDay{roll::Day{15}}},
       {d(2025, 1, 15), d(2025, 4, 15), d(2025, 7, 15), d(2025, 10, 15), d(2026, 2, 1)},
       StubInference::LongBack},
      {"daily",
       {d(2025, 6, 6), d(2025, 6, 10), Frequency::Daily},
       {d(2025, 6, 6), d(2025, 6, 9), d(2025, 6, 10)},
       std::nullopt},
      {"zero coupon ignores stubs",
       {d(2025, 6, 7), d(2026, 6, 7), Frequency::ZeroCoupon, d(2025, 9, 7)},
       {d(2025, 6, 7), d(2026, 6, 7)},
       std::nullopt},
      {"cds rule from a cds date",
       {d(2025, 3, 20),
        d(2025, 12, 20),
        Frequency::Annual,
        {},
        {},
        StubInference::LongBack,
        {},
        Adjuster::Following,
        ScheduleRule::Cds},
       {d(2025, 3, 20), d(2025, 6, 20), d(2025, 9, 20), d(2025, 12, 20)},
       std::nullopt},
      {"cds rule from another date",
       {d(2025, 2, 10),
        d(2025, 12, 20),
        Frequency::Monthly,
        {},
        {},
        StubInference::ShortFront,
        {},
        Adjuster::Following,
        ScheduleRule::Cds},
       {d(2025, 2, 10), d(2025, 5, 20), d(2025, 8, 20), d(2025, 11, 20), d(2025, 12, 20)},
       std::nullopt},
  };
  // SCOPED_TRACE tags every failure with the case name, since all cases share one test body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Schedule> s = build(c.args);
    // ASSERT returns from the whole test body, so a failed build stops the remaining cases and
    // prints the builder's message.
    ASSERT_TRUE(s.has_value()) << s.error();
    // Unadjusted dates are compared here; adjustment is checked in a later test.
    EXPECT_EQ(text(s->unadjusted_dates()), text(c.dates));
    EXPECT_EQ(text(s->stub()), text(c.stub));
    // Every case has at least two dates, so the size_t subtraction cannot wrap; periods are one
    // fewer than dates.
    EXPECT_EQ(s->n_periods(), c.dates.size() - 1);
    // For a null stub both flag expectations are false, because an empty optional equals no
    // enumerator.
    EXPECT_EQ(s->has_front_stub(),
              c.stub == StubInference::ShortFront || c.stub == StubInference::LongFront);
    EXPECT_EQ(s->has_back_stub(),
              c.stub == StubInference::ShortBack || c.stub == StubInference::LongBack);
  }
}

// Each case must fail with exactly the given message, so the validation order decides which
// message wins when several rules break.
TEST(Schedule, Errors) {
  struct Case {
    Args args;
    const char* message;
  };
  // 2025-01-10 to 2025-12-15 is eleven months and five days, not a whole number of quarters, so a
  // regular stretch must start or end on a stub date.
  const Date e = d(2025, 1, 10), t = d(2025, 12, 15);
  const char* kOrder = "Effective date must be before termination date";
  // Order errors come first for every frequency and for the Cds rule, including equal dates; each
  // stub error follows from months between the bounds: 2025-03-15 to 2025-10-15 is seven months,
  // 2025-02-15 to 2025-12-15 is ten, and 2025-01-10 to 2025-11-10 is ten, so none steps quarterly;
  // a front stub on the termination date, and equal front and back stubs, are also rejected.
  const Case cases[] = {
      {{t, t}, kOrder},
      {{t, e}, kOrder},
      {{t, t, Frequency::Daily}, kOrder},
      {{t, e, Frequency::ZeroCoupon}, kOrder},
      {{t,
        t,
        Frequency::Quarterly,
        {},
        {},
        StubInference::ShortFront,
        {},
        Adjuster::Following,
        ScheduleRule::Cds},
       kOrder},
      {{e, t, Frequency::Quarterly, d(2025, 3, 15), d(2025, 10, 15)},
       "Cannot generate regular schedule between stub dates"},
      {{e, t, Frequency::Quarterly, d(2025, 9, 15), d(2025, 3, 15)},
       "Front stub must be before back stub"},
      {{e, t, Frequency::Quarterly, d(2025, 3, 15), d(2025, 3, 15)},
       "Front stub must be before back stub"},
      {{e, t, Frequency::Quarterly, d(2025, 2, 15)},
       "Cannot generate regular schedule from front stub to termination"},
      {{e, t, Frequency::Quarterly, t},
       "Cannot generate regular schedule from front stub to termination"},
      {{e, t, Frequency::Quarterly, {}, d(2025, 11, 10)},
       "Cannot generate regular schedule from effective to back stub"},
      {{e, t, Frequency::Quarterly, d(2024, 12, 15)},
       "Front stub must not be before effective date"},
      {{e, t, Frequency::Quarterly, {}, d(2026, 1, 10)},
       "Back stub must not be after termination date"},
  };
  // The message doubles as the trace label, since these cases have no names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result<Schedule> s = build(c.args);
    // ASSERT stops the test before error() is read from a schedule that was built.
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error(), c.message);
  }
}

TEST(Schedule, AdjustedDatesAndRecordedFields) {
  // Zero coupon from 2025-06-07 to 2026-06-07 with Following: both ends adjust forward to the next
  // Monday.
  const Result<Schedule> zero = build({d(2025, 6, 7),
                                       d(2026, 6, 7),
                                       Frequency::ZeroCoupon,
                                       {},
                                       {},
                                       StubInference::ShortFront,
                                       {},
                                       Adjuster::Following});
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(text(zero->adjusted_dates()), "2025-06-09 2026-06-08");
  // Without a given roll day, the recorded one is the effective date's day of month, 7.
  EXPECT_EQ(zero->roll_day(), RollDay{roll::Day{7}});

  // The last CDS date stays unadjusted even on a Saturday.
  const Result<Schedule> cds = build({d(2025, 3, 20),
                                      d(2025, 12, 20),
                                      Frequency::Monthly,
                                      {},
                                      {},
                                      StubInference::ShortFront,
                                      RollDay{roll::EOM{}},
                                      Adjuster::Following,
                                      ScheduleRule::Cds});
  ASSERT_TRUE(cds.has_value());
  // The middle date 2025-09-20 moves forward to Monday 2025-09-22 under Following.
  EXPECT_EQ(text(cds->adjusted_dates()), "2025-03-20 2025-06-20 2025-09-22 2025-12-20");
  // The recorded fields are the Cds rule's: Quarterly and day 20 replace the Monthly and EOM
  // inputs.
  EXPECT_EQ(cds->frequency(), Frequency::Quarterly);
  EXPECT_EQ(cds->roll_day(), RollDay{roll::Day{20}});
  EXPECT_EQ(cds->rule(), ScheduleRule::Cds);

  // Of neighbours adjusting to one day one goes: Saturday and Monday both roll to Monday, and
  // the effective Saturday stays first; Saturday to Sunday leaves no period.
  const Result<Schedule> daily = build({d(2025, 6, 7),
                                        d(2025, 6, 10),
                                        Frequency::Daily,
                                        {},
                                        {},
                                        StubInference::ShortFront,
                                        {},
                                        Adjuster::Following});
  ASSERT_TRUE(daily.has_value());
  // The dropped dates are missing from the unadjusted list too, so both lists stay the same
  // length.
  EXPECT_EQ(text(daily->unadjusted_dates()), "2025-06-07 2025-06-10");
  EXPECT_EQ(text(daily->adjusted_dates()), "2025-06-09 2025-06-10");
  const Result<Schedule> weekend = build({d(2025, 6, 7),
                                          d(2025, 6, 8),
                                          Frequency::Daily,
                                          {},
                                          {},
                                          StubInference::ShortFront,
                                          {},
                                          Adjuster::Following});
  // A Saturday-to-Sunday daily schedule collapses to one adjusted day and is rejected with the
  // dates in the message.
  ASSERT_FALSE(weekend.has_value());
  EXPECT_EQ(weekend.error(),
            "Effective date 2025-06-07 and termination date 2025-06-08 adjust to the same day "
            "2025-06-09: the schedule has no period");

  // A termination on 2025-07-31, the last day of its month, leads the builder to record an EOM
  // roll for this monthly schedule.
  const Result<Schedule> eom = build({d(2025, 1, 15), d(2025, 7, 31), Frequency::Monthly});
  ASSERT_TRUE(eom.has_value());
  EXPECT_EQ(eom->roll_day(), RollDay{roll::EOM{}});
  // 2025-05-31 is a Saturday: modified following stays in May.
  EXPECT_EQ(eom->adjusted_dates()[4], d(2025, 5, 30));
}

// Steps forward from the start by the given months on the roll day and returns the dates only when
// a step lands exactly on the end date.
TEST(GenerateRegularForward, LandsOrMisses) {
  // The first step leaves the effective day 10 for the roll day 15.
  EXPECT_EQ(text(*generate_regular_forward(d(2025, 1, 10), d(2025, 7, 15), 3, roll::Day{15})),
            "2025-01-10 2025-04-15 2025-07-15");
  // Stepping reaches 2025-07-15, not the 07-14 end, so no dates come back.
  EXPECT_FALSE(generate_regular_forward(d(2025, 1, 10), d(2025, 7, 14), 3, roll::Day{15}));
  // Roll day 31 clamps to 2024-02-29 in the leap February, yet March returns to 31: each step
  // starts from the roll day, not the clamped date.
  EXPECT_EQ(text(*generate_regular_forward(d(2024, 1, 31), d(2024, 3, 31), 1, roll::Day{31})),
            "2024-01-31 2024-02-29 2024-03-31");
}

}  // namespace
}  // namespace korb::calendar
