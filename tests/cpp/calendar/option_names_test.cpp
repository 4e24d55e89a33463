// SPDX-License-Identifier: MIT
// One table of names per option enum: alias sets and messages chosen by the caller.

#include <gtest/gtest.h>

#include "calendar/adjuster.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/fixing_method.hpp"

namespace korb::calendar {
namespace {

TEST(OptionNames, DayCountAliasSetsAndMessages) {
  EXPECT_EQ(*parse_day_count("actual-actual-actual"), DayCountConvention::ActActISDA);
  EXPECT_EQ(
      parse_day_count("actual-actual-actual", DayCountAliases::Arguments, DayCountMessage::Bare)
          .error(),
      "Unknown day count convention: 'actual-actual-actual'.");
  EXPECT_EQ(parse_day_count("act/360", DayCountAliases::Arguments, DayCountMessage::Etc).error(),
            "Unknown day count convention: 'act/360'. Use: 'act360', 'act365f', 'actactisda', "
            "'30/360', etc.");
  EXPECT_EQ(*parse_day_count("Act_365_F", DayCountAliases::Arguments), DayCountConvention::Act365F);
  EXPECT_EQ(to_string(DayCountConvention::ActActISDA), "actactisda");
}

TEST(OptionNames, AdjusterAndFrequencyAliasSets) {
  EXPECT_FALSE(parse_adjuster("F"));
  EXPECT_EQ(*parse_adjuster("F", AdjusterAliases::Instruments), Adjuster::Following);
  EXPECT_EQ(parse_adjuster("x", AdjusterAliases::Instruments, AdjusterMessage::Bare).error(),
            "Unknown adjuster: 'x'.");
  EXPECT_EQ(*parse_frequency("6M", FrequencyAliases::Instruments), Frequency::SemiAnnual);
  EXPECT_FALSE(parse_frequency("6M"));
  EXPECT_EQ(parse_frequency("6x", FrequencyAliases::Instruments).error(),
            "Unknown frequency: '6x'. Use: 'd', 'm', 'q', 's', 'a', 'z'.");
  EXPECT_EQ(parse_stub_inference_or_short_front("nonsense"), StubInference::ShortFront);
  EXPECT_EQ(*parse_stub_inference("Long-Back"), StubInference::LongBack);
}

TEST(OptionNames, FixingMethodCountedForms) {
  using cashflows::FixingMethodCounts;
  using cashflows::FixingMethodMessage;
  namespace fixing = cashflows::fixing;
  const auto parse = [](const char* text, FixingMethodCounts counts) {
    return cashflows::parse_fixing_method(text, counts, FixingMethodMessage::Bare);
  };
  EXPECT_EQ(
      std::get<fixing::RFRLockout>(*parse("RFR lockout 3", FixingMethodCounts::Unsigned)).days, 3);
  EXPECT_EQ(
      std::get<fixing::RFRLookback>(*parse("rfr_lookback_-2", FixingMethodCounts::Signed)).days,
      -2);
  EXPECT_FALSE(parse("rfr_lookback_-2", FixingMethodCounts::Unsigned));
  EXPECT_FALSE(parse("rfr_lockout_average_3", FixingMethodCounts::Signed));
  EXPECT_TRUE(parse("rfr_lockout_average_3", FixingMethodCounts::Unsigned));
  EXPECT_EQ(parse("daily", FixingMethodCounts::Signed).error(), "Unknown fixing method: 'daily'.");
}

}  // namespace
}  // namespace korb::calendar
