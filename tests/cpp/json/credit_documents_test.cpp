// SPDX-License-Identifier: MIT
// Documents of the credit default swap and the callable bond.
#include "json/documents/credit_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calendar/schedule.hpp"
#include "json/json_test_support.hpp"
#include "marketcurves/node_curves.hpp"
#include "test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::outcome;

using instruments::credit::CreditDefaultSwap;

// Tests the JSON documents of three credit instruments: the credit default swap, the callable bond
// and the asset swap. Each round-trip test builds an instrument through the library builders,
// writes it with to_json, reads the text back with from_json, and requires both an equal value and
// the same text on a second write. Each Messages test pairs a malformed document with its exact
// error text, column included, and hands the table to expect_messages. The helpers one_period_cds
// and callable supply the fixtures, and callable's bond is reused as the embedded bond text of the
// asset swap tests.
Date d(int y, int m, int day) { return Date::from_ymd(y, m, day); }

// The schedule runs from 2025-03-20 to 2025-06-20 at a quarterly frequency, which gives the single
// period seen in the expected text. The terms never set a recovery rate, so the 0.4 in the written
// document comes from CdsTerms or build_cds, not from this fixture.
CreditDefaultSwap one_period_cds() {
  // Calling value() throws if the schedule cannot be built, and that ends the test; the same holds
  // for build_cds below.
  const auto schedule =
      calendar::Schedule::try_new(d(2025, 3, 20), d(2025, 6, 20), calendar::Frequency::Quarterly,
                                  calendar::BusinessCalendar::weekends_only(),
                                  calendar::Adjuster::ModifiedFollowing, std::nullopt, std::nullopt,
                                  std::nullopt, calendar::StubInference::ShortFront)
          .value();
  instruments::credit::CdsTerms t;
  t.notional = 2.5e6;
  t.fixed_rate = 62.5;
  // The lowercase currency is written back exactly as given, so the document does not normalise
  // currency codes.
  t.currency = "eur";
  return instruments::credit::build_cds(schedule, t).value();
}

// The exact text shows that notional, fixed rate, currency and recovery rate are each written at
// the period, leg and swap levels, all from the one set of terms.
TEST(CreditDefaultSwapDocument, WritesEveryCopyAndReadsItBack) {
  const CreditDefaultSwap cds = one_period_cds();
  const std::string text = to_json(cds);
  // Premium periods carry premium_accrued and fixed_rate, while protection periods carry neither.
  // Numbers are written with a decimal point, so 2.5e6 appears as 2500000.0.
  EXPECT_EQ(text,
            R"({"premium_leg":{"periods":[{"start":"2025-03-20","end":"2025-06-20",)"
            R"("payment":"2025-06-20","notional":2500000.0,"convention":"Act360",)"
            R"("premium_accrued":true,"fixed_rate":62.5,"recovery_rate":0.4}],)"
            R"("notional":2500000.0,"fixed_rate":62.5,"currency":"eur"},)"
            R"("protection_leg":{"periods":[{"start":"2025-03-20","end":"2025-06-20",)"
            R"("payment":"2025-06-20","notional":2500000.0,"convention":"Act360",)"
            R"("recovery_rate":0.4}],"notional":2500000.0,"recovery_rate":0.4,"currency":"eur"},)"
            R"("recovery_rate":0.4,"notional":2500000.0,"fixed_rate":62.5,"currency":"eur"})");
  const auto back = from_json<CreditDefaultSwap>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, cds);
  // Writing the read value again gives the same text, so key order and number format are stable
  // across a full round trip.
  EXPECT_EQ(to_json(*back), text);
}

TEST(CreditDefaultSwapDocument, Messages) {
  // These are two leg objects with empty periods, used below as the first two elements of the
  // array form. That form follows the key order of the written object: premium leg, protection
  // leg, recovery, notional, fixed rate, currency.
  const std::string legs = R"({"periods":[],"notional":1.0,"fixed_rate":1.0,"currency":"USD"},)"
                           R"({"periods":[],"notional":1.0,"recovery_rate":0.4,"currency":"USD"})";
  struct Case {
    std::string text, message;
  } cases[] = {
      // Legs without any period are no swap.
      {"[" + legs + ",0.4,1.0,1.0,\"USD\"]",
       "premium_leg.periods and protection_leg.periods are both empty: a CreditDefaultSwap needs "
       "at least one period at line 1 column 150"},
      {"[" + legs + ",0.4,1.0,1.0]",
       "invalid length 5, expected struct CreditDefaultSwap with 6 elements at line 1 column 144"},
      {R"({"recovery_rate":0.4})", "missing field `premium_leg` at line 1 column 21"},
      {R"([[[],1.0,1.0],{}])",
       "invalid length 3, expected struct CreditPremiumLeg with 4 elements at line 1 column 13"},
      {"[" + legs + ",null,1.0,1.0,\"USD\"]",
       "invalid type: null, expected float64 at line 1 column 136"},
  };
  // The cases cover, in order: both legs empty, refused only after the whole array is read; a
  // five-element array; an object without premium_leg; a three-element premium leg, which fails
  // before the second element is reached; and null where the recovery float is expected.
  expect_messages<CreditDefaultSwap>(cases);
  // A non-finite number is written as null and then cannot be read back.
  CreditDefaultSwap cds = one_period_cds();
  // A NaN recovery is put on an otherwise valid swap to check how a non-finite number is written.
  cds.recovery_rate = std::numeric_limits<double>::quiet_NaN();
  const std::string text = to_json(cds);
  EXPECT_NE(text.find(R"("recovery_rate":null,"notional")"), std::string::npos);
  // The NaN is written as null, and reading fails because null is not a float64, as the last
  // message case also shows.
  EXPECT_NE(outcome<CreditDefaultSwap>(text), "ok");
}

using instruments::credit::CallableBondInstrument;

// The bond is annual from 2025-01-02 to 2030-01-02 with a 5% coupon, and it has one call on
// 2027-01-02 at 100.5; puts is passed through as given. build_callable_bond's value() throws if
// the builder refuses the schedules.
CallableBondInstrument callable(std::optional<instruments::credit::ExerciseSchedule> puts) {
  const auto bond = value_or_internal(instruments::credit::build_bond(
      {d(2025, 1, 2), d(2030, 1, 2), calendar::Frequency::Annual, 0, 0, 100.0,
       calendar::BusinessCalendar::weekends_only(), "USD", calendar::DayCountConvention::Act365F,
       calendar::DayCountConvention::Act365F, calendar::Adjuster::Actual},
      instruments::credit::FixedRateBondTerms{0.05}));
  return instruments::credit::build_callable_bond(bond, {{d(2027, 1, 2), 100.5}}, std::move(puts))
      .value();
}

// The put schedule is deliberately listed out of date order, 2029 before 2028.
TEST(CallableBondDocument, RoundTripsWithAndWithoutPuts) {
  for (const auto& puts : {std::optional<instruments::credit::ExerciseSchedule>{},
                           std::optional(instruments::credit::ExerciseSchedule{
                               {d(2029, 1, 2), 99.0}, {d(2028, 1, 2), 98.0}})}) {
    const CallableBondInstrument cb = callable(puts);
    const std::string text = to_json(cb);
    EXPECT_EQ(text.substr(0, 9), R"({"bond":{)");
    // The expected tail keeps the puts in the order given, so the writer does not sort them.
    // Absent puts are written as an explicit null in the last key.
    const std::string tail = puts ? R"("put_schedule":[["2029-01-02",99.0],["2028-01-02",98.0]]})"
                                  : R"("put_schedule":null})";
    EXPECT_NE(text.find(R"(,"call_schedule":[["2027-01-02",100.5]],)" + tail), std::string::npos)
        << text;
    const auto back = from_json<CallableBondInstrument>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, cb);
    EXPECT_EQ(to_json(*back), text);
  }
}

TEST(CallableBondDocument, ReadsSchedulesAsTheyStandAndMessages) {
  // The bond text comes from the fixture with no puts.
  const std::string bond = to_json(callable({}).bond);
  // Without the put key, with calls out of order and an integer price: read as they stand.
  const auto read = from_json<CallableBondInstrument>(
      R"({"bond":)" + bond + R"(,"call_schedule":[["2029-01-02",100],["2027-01-02",101.0]]})");
  // The put key is left out, the calls are unsorted and one price is an integer. Reading keeps the
  // calls in document order, treats the missing key as no puts, and rewrites 100 as 100.0.
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->call_schedule.front(), std::make_pair(d(2029, 1, 2), 100.0));
  EXPECT_FALSE(read->put_schedule.has_value());
  EXPECT_NE(to_json(*read).find(R"([["2029-01-02",100.0],)"), std::string::npos);
  // Columns are offset by the bond's text length n. For example, `{"bond":` is 8 characters and
  // `,"call_schedule":[],"put_schedule":null` is 39, so the closing brace sits at column n+48.
  // That is where the empty-schedule refusal is reported, after the whole object has been read.
  const std::size_t n = bond.size();
  auto col = [&](std::size_t c) { return " at line 1 column " + std::to_string(c); };
  struct Case {
    std::string text, message;
  } cases[] = {
      // No call and no put entry: refused, as the constructor refuses it.
      {R"({"bond":)" + bond + R"(,"call_schedule":[],"put_schedule":null})",
       "CallableBondInstrument requires at least one call or put entry" + col(n + 48)},
      {R"({"bond":)" + bond + R"(,"call_schedule":[],"put_schedule":[]})",
       "CallableBondInstrument requires at least one call or put entry" + col(n + 46)},
      {R"({"call_schedule":[]})", "missing field `bond`" + col(20)},
      {"[" + bond + ",[]]",
       "invalid length 2, expected struct CallableBondInstrument with 3 elements" + col(n + 5)},
      {"[" + bond + ",[],null,1]", "trailing characters" + col(n + 11)},
      {"[" + bond + R"(,[["2027-01-02"]],null])",
       "invalid length 1, expected a tuple of size 2" + col(n + 17)},
      {"[" + bond + R"(,[["2027-01-02",1,2]],null])", "trailing characters" + col(n + 20)},
      {"[" + bond + R"(,["2027-01-02"],null])",
       R"(invalid type: string "2027-01-02", expected a tuple of size 2)" + col(n + 15)},
      {"[" + bond + R"(,{},null])", "invalid type: map, expected a sequence" + col(n + 2)},
  };
  // The array form has exactly three elements: bond, calls and puts. In `[bond,[],null,1]` the
  // extra 1 sits at column n+11 and is reported as trailing characters. Each schedule entry must
  // be a two-element date–price array.
  expect_messages<CallableBondInstrument>(cases);
}

using instruments::credit::AssetSwapInstrument;
using instruments::credit::AssetSwapType;

// par leaves both options absent, which are written as null; mv sets both options.
TEST(AssetSwapDocument, RoundTripsBothTypesAndReadsAbsentOptionsAsNull) {
  const auto bond = callable({}).bond;
  const std::string b = to_json(bond);
  const AssetSwapInstrument par{bond, AssetSwapType::Par, std::nullopt, std::nullopt};
  EXPECT_EQ(to_json(par),
            R"({"bond":)" + b + R"(,"asw_type":"Par","dirty_price":null,"fixed_spread":null})");
  const AssetSwapInstrument mv{bond, AssetSwapType::MarketValue, 101.25, 0.0042};
  EXPECT_EQ(to_json(mv),
            R"({"bond":)" + b +
                R"(,"asw_type":"MarketValue","dirty_price":101.25,"fixed_spread":0.0042})");
  for (const auto& asw : {par, mv}) {
    const auto back = from_json<AssetSwapInstrument>(to_json(asw));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, asw);
  }
  // An object that lacks both optional keys reads them as absent. Key order does not matter, since
  // asw_type comes before bond here.
  EXPECT_EQ(*from_json<AssetSwapInstrument>(R"({"asw_type":"Par","bond":)" + b + "}"), par);
  // The externally tagged form {"Par":null} is also accepted for the unit variant.
  EXPECT_EQ(
      from_json<AssetSwapInstrument>(R"({"bond":)" + b + R"(,"asw_type":{"Par":null}})")->asw_type,
      AssetSwapType::Par);
  // A MarketValue swap without its dirty price is refused, as the constructor refuses it.
  EXPECT_EQ(outcome<AssetSwapInstrument>(
                R"({"bond":)" + b +
                R"(,"asw_type":"MarketValue","dirty_price":null,"fixed_spread":0.01})"),
            "dirty_price is required for non_par (market_value) asset swap at line 1 column " +
                std::to_string(b.size() + 73));
  // A non-finite price is written as null and reads back as absent.
  AssetSwapInstrument nan_price = par;
  // Infinity, like NaN, is written as null. Because dirty_price is optional, that null reads back
  // as absent rather than failing.
  nan_price.dirty_price = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(from_json<AssetSwapInstrument>(to_json(nan_price))->dirty_price.has_value());
}

// The array form has four elements: bond, type, dirty price and fixed spread. Variant names are
// case sensitive, and Par takes only a unit value, so {"Par":1} is refused.
TEST(AssetSwapDocument, Messages) {
  const std::string b = to_json(callable({}).bond);
  const std::size_t n = b.size();
  auto col = [&](std::size_t c) { return " at line 1 column " + std::to_string(c); };
  struct Case {
    std::string text, message;
  } cases[] = {
      {"[" + b + R"(,"MarketValue",101.5,null])", "ok"},
      {"[" + b + R"(,"MarketValue",null,null])",
       "dirty_price is required for non_par (market_value) asset swap" + col(n + 26)},
      {"[" + b + R"(,"market_value",null,null])",
       "unknown variant `market_value`, expected `Par` or `MarketValue`" + col(n + 16)},
      {"[" + b + R"(,"par",null,null])",
       "unknown variant `par`, expected `Par` or `MarketValue`" + col(n + 7)},
      {"[" + b + R"(,{"Par":1},null,null])",
       "invalid type: integer `1`, expected unit" + col(n + 10)},
      {"[" + b + R"(,"Par",null])",
       "invalid length 3, expected struct AssetSwapInstrument with 4 elements" + col(n + 13)},
      {R"({"bond":)" + b + "}", "missing field `asw_type`" + col(n + 9)},
  };
  expect_messages<AssetSwapInstrument>(cases);
}

}  // namespace
}  // namespace korb::json
