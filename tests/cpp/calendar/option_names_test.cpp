// SPDX-License-Identifier: MIT
// One table of names per option enum: alias sets chosen by the caller, and messages that list the
// canonical names.

#include <gtest/gtest.h>

#include <string>

#include "calendar/adjuster.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "cashflows/fixing_method.hpp"

namespace korb::calendar {
namespace {

// The two alias sets accept different spellings, but on failure both quote the input and then list
// the same canonical names.
TEST(OptionNames, DayCountAliasSetsAndMessages) {
  // The default set takes the long ActActISDA spelling, which the Arguments set rejects below.
  EXPECT_EQ(*parse_day_count("actual-actual-actual"), DayCountConvention::ActActISDA);
  // Both alias sets list the same canonical names.
  const std::string names =
      "'. Use: 'act360', 'act365f', 'act365.25', 'act364', 'actactisda', '30/360', '30e/360', "
      "'30e/360isda', 'bus252', 'one'";
  // The input's closing quote comes from `names`, which starts with "'." so each message reads
  // 'input'. Use: ...
  EXPECT_EQ(parse_day_count("actual-actual-actual", DayCountAliases::Arguments).error(),
            "Unknown day count convention: 'actual-actual-actual" + names);
  // The slash form is not in the default set.
  EXPECT_EQ(parse_day_count("act/360").error(), "Unknown day count convention: 'act/360" + names);
  // The Arguments set accepts this mixed-case, underscored spelling of Act365F.
  EXPECT_EQ(*parse_day_count("Act_365_F", DayCountAliases::Arguments), DayCountConvention::Act365F);
  // to_string gives the canonical name as it appears in the message list, not any alias that
  // parsed to it.
  EXPECT_EQ(to_string(DayCountConvention::ActActISDA), "actactisda");
}

TEST(OptionNames, AdjusterAndFrequencyAliasSets) {
  // The default adjuster set has no one-letter "F", so the parse fails.
  EXPECT_FALSE(parse_adjuster("F"));
  EXPECT_EQ(*parse_adjuster("F", AdjusterAliases::Instruments), Adjuster::Following);
  // The instruments' one-letter aliases are not listed.
  EXPECT_EQ(parse_adjuster("x", AdjusterAliases::Instruments).error(),
            "Unknown adjuster: 'x'. Use: 'actual', 'following', 'modified_following', "
            "'preceding', 'modified_preceding'");
  // "6M" parses only when the caller picks the Instruments frequency set.
  EXPECT_EQ(*parse_frequency("6M", FrequencyAliases::Instruments), Frequency::SemiAnnual);
  EXPECT_FALSE(parse_frequency("6M"));
  // Only the single-letter canonical names are listed, never the instrument aliases such as "6M".
  EXPECT_EQ(parse_frequency("6x", FrequencyAliases::Instruments).error(),
            "Unknown frequency: '6x'. Use: 'd', 'm', 'q', 's', 'a', 'z'");
  // Stub inference takes no alias set, and its message lists the four canonical names.
  EXPECT_EQ(parse_stub_inference("nonsense").error(),
            "Unknown stub inference: 'nonsense'. Use: 'short_front', 'long_front', 'short_back', "
            "'long_back'");
  // The default stub reader accepts this mixed-case, hyphenated spelling.
  EXPECT_EQ(*parse_stub_inference("Long-Back"), StubInference::LongBack);
}

// The counts argument decides whether a trailing _N count may be negative and which names may
// carry one.
TEST(OptionNames, FixingMethodCountedForms) {
  using cashflows::FixingMethodCounts;
  namespace fixing = cashflows::fixing;
  // Binds the reader choice per call so each check reads as text plus reader.
  const auto parse = [](const char* text, FixingMethodCounts counts) {
    return cashflows::parse_fixing_method(text, counts);
  };
  // Spaces act as separators here, and the trailing count lands in the lockout's days field.
  EXPECT_EQ(
      std::get<fixing::RFRLockout>(*parse("RFR lockout 3", FixingMethodCounts::Unsigned)).days, 3);
  // The Signed reader keeps the minus sign, giving a lookback of -2 days.
  EXPECT_EQ(
      std::get<fixing::RFRLookback>(*parse("rfr_lookback_-2", FixingMethodCounts::Signed)).days,
      -2);
  // The Unsigned reader rejects the negative count.
  EXPECT_FALSE(parse("rfr_lookback_-2", FixingMethodCounts::Unsigned));
  // Of the two readers only Unsigned accepts a count on an _average name, as the next line shows.
  EXPECT_FALSE(parse("rfr_lockout_average_3", FixingMethodCounts::Signed));
  EXPECT_TRUE(parse("rfr_lockout_average_3", FixingMethodCounts::Unsigned));
  // The message lists the eight names, then the counted forms of its reader.
  const std::string names =
      "'. Use: 'rfr_payment_delay', 'rfr_observation_shift', 'rfr_lockout', 'rfr_lookback', "
      "'rfr_payment_delay_average', 'rfr_observation_shift_average', 'rfr_lockout_average', "
      "'rfr_lookback_average'; ";
  // The Signed reader's tail names the three non-average methods that take a count.
  EXPECT_EQ(parse("daily", FixingMethodCounts::Signed).error(),
            "Unknown fixing method: 'daily" + names +
                "'rfr_observation_shift', 'rfr_lockout' and 'rfr_lookback' may end in _N, N "
                "business days");
  // A trailing underscore with no digits is rejected, and the Unsigned reader's tail is worded
  // differently.
  EXPECT_EQ(parse("rfr_lockout_", FixingMethodCounts::Unsigned).error(),
            "Unknown fixing method: 'rfr_lockout_" + names +
                "the shift, lockout and lookback names may end in _N, N business days");
}

}  // namespace
}  // namespace korb::calendar
