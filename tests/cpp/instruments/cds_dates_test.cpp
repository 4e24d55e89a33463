// SPDX-License-Identifier: MIT
#include "instruments/credit/cds_dates.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cashflows/fixtures.hpp"
#include "instruments/credit/cds.hpp"

namespace korb::instruments::credit {
namespace {

using cashflows::testing::ymd;

// Effective and termination dates five years apart, with a trade date between them for the
// standard-schedule path.
const Date kEffective = ymd(2025, 3, 20), kTermination = ymd(2030, 3, 20);
const Date kTrade = ymd(2025, 5, 14);

TEST(CdsDates, EachWayReadsOnlyItsOwnOptions) {
  // These error Results would surface if read, so a success below shows that the path never read
  // them.
  const Result<calendar::Frequency> bad_frequency = unexpected("bad frequency");
  const Result<calendar::Adjuster> bad_adjuster = unexpected("bad adjuster");
  const Result<calendar::StubInference> bad_stub = unexpected("bad stub");
  // A trade date with a tenor gives the standard schedule; the other way's options are unread.
  const auto standard =
      cds_schedule_of({{}, {}, kTrade, Result<int32_t>(60), bad_frequency, bad_adjuster, bad_stub});
  ASSERT_TRUE(standard.has_value()) << standard.error();
  // The schedule equals standard_cds_schedule built from the same trade date and tenor.
  EXPECT_EQ(standard->adjusted_dates(), standard_cds_schedule(kTrade, 60)->adjusted_dates());
  // Effective and termination dates give their own schedule, with the options given.
  const auto dated = cds_schedule_of({kEffective,
                                      kTermination,
                                      {},
                                      {},
                                      calendar::Frequency::SemiAnnual,
                                      calendar::Adjuster::Actual});
  ASSERT_TRUE(dated.has_value()) << dated.error();
  EXPECT_EQ(dated->adjusted_dates(),
            cds_schedule(kEffective, kTermination, calendar::Frequency::SemiAnnual,
                         calendar::Adjuster::Actual, calendar::StubInference::ShortFront)
                ->adjusted_dates());
}

// Each case pairs a set of inputs with the exact message its refusal must carry, and the cases
// also fix the order of the checks.
TEST(CdsDates, RefusedCombinations) {
  struct Case {
    CdsDates dates;
    std::string message;
  };
  // A valid tenor, so any failure in a case comes from the combination and not from the tenor
  // itself.
  const Result<int32_t> five_years = 60;
  // Cases: trade date mixed with either dated field; trade date without tenor; a tenor error
  // passed through unchanged; tenor without trade date; effective without termination; nothing at
  // all; then bad options on the dated path.
  const Case cases[] = {
      {{kEffective, {}, kTrade, five_years},
       "Cannot specify both trade_date and effective/termination"},
      {{{}, kTermination, kTrade, {}}, "Cannot specify both trade_date and effective/termination"},
      {{{}, {}, kTrade, {}}, "When trade_date is provided, tenor must also be provided"},
      {{{}, {}, kTrade, Result<int32_t>(unexpected("bad tenor"))}, "bad tenor"},
      {{kEffective, kTermination, {}, five_years},
       "When tenor is provided for CDS trade_date construction, trade_date must also be provided"},
      {{kEffective, {}, {}, {}},
       "Either (effective, termination) or (trade_date, tenor) must be provided"},
      {{}, "Either (effective, termination) or (trade_date, tenor) must be provided"},
      // The frequency is read before the adjuster.
      {{kEffective, kTermination, {}, {}, unexpected("bad frequency"), unexpected("bad adjuster")},
       "bad frequency"},
      {{kEffective,
        kTermination,
        {},
        {},
        calendar::Frequency::Quarterly,
        unexpected("bad adjuster")},
       "bad adjuster"},
      {{kEffective,
        kTermination,
        {},
        {},
        calendar::Frequency::Quarterly,
        calendar::Adjuster::Actual,
        unexpected("bad stub")},
       "bad stub"},
  };
  // Each case must fail, and its message must match exactly.
  for (const Case& c : cases) {
    const auto r = cds_schedule_of(c.dates);
    ASSERT_FALSE(r.has_value()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

}  // namespace
}  // namespace korb::instruments::credit
