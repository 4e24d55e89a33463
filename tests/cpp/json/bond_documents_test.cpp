// SPDX-License-Identifier: MIT
// Documents of bonds and their coupon periods.
#include "json/documents/bond_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::outcome;

using namespace instruments::credit;
using calendar::Adjuster;
using calendar::BusinessCalendar;
using calendar::DayCountConvention;
using calendar::Frequency;

// Build dates from year, month and day.
Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

// One bond per variant, in the order the later tests index: 0 fixed, 1 bill, 2 floating-rate note,
// 3 zero coupon, 4 step-up, 5 amortizing, 6 PIK, 7 sub-period FRN, 8 capped/floored with monthly
// fixings, 9 capped/floored without fixing frequency or cap.
std::vector<BondInstrument> one_bond_per_kind() {
  const Date e = ymd(2025, 1, 15), t = ymd(2027, 1, 15);
  // Weekend days 5 and 6 are written as weekmask 96 (2^5 + 2^6 = 32 + 64), as the key-order test
  // expects.
  const auto cal = BusinessCalendar::new_custom({ymd(2025, 12, 25)}, {5, 6});
  const auto dc = DayCountConvention::Act365F;
  const auto adj = Adjuster::ModifiedFollowing;
  std::vector<BondInstrument> bonds;
  // The face value 1000, settlement 2, ex-dividend 5 and lowercase currency "usd" all reappear
  // verbatim in the written document.
  bonds.push_back(value_or_internal(build_bond({e, t, Frequency::SemiAnnual, 2, 5, 1000.0, cal,
                                                "usd", dc, DayCountConvention::ActActISDA, adj},
                                               FixedRateBondTerms{0.0425})));
  // The bill's maturity and face value repeat the bond's termination and face value; the reader
  // rejects any mismatch, as Messages checks.
  bonds.push_back(BondInstrument{BillData{t, 100.0}, e, t, 1, 0, cal, "USD", dc, dc, 100.0,
                                 Adjuster::Following, ymd(2025, 6, 1)});
  BondInstrument frn = value_or_internal(
      build_bond({e, t, Frequency::Quarterly, 1, 0, 100.0, cal, "EUR", dc, dc, adj},
                 FloatRateNoteTerms{0.0015}));
  // Only the first period is fixed, so at least one later period keeps an unfixed rate, which is
  // written as null.
  set_fixings(frn, {{ymd(2025, 1, 13), 0.031}});
  bonds.push_back(frn);
  bonds.push_back(BondInstrument{ZeroCouponBondData{82.5, Frequency::Annual}, e, t, 1, 0, cal,
                                 "USD", dc, dc, 100.0, Adjuster::Actual, e});
  bonds.push_back(
      value_or_internal(build_bond({e, t, Frequency::Annual, 1, 3, 100.0, cal, "USD", dc, dc, adj},
                                   StepUpBondTerms{{{e, 0.02}, {ymd(2026, 1, 15), 0.035}}})));
  bonds.push_back(value_or_internal(
      build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, cal, "USD", dc, dc, adj},
                 AmortizingBondTerms{{{ymd(2026, 1, 15), 25.0}}, 0.05})));
  bonds.push_back(value_or_internal(
      build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, cal, "USD", dc, dc, adj},
                 PIKBondTerms{0.09, 0.5})));
  BondInstrument sub = value_or_internal(
      build_bond({e, t, Frequency::SemiAnnual, 1, 0, 100.0, cal, "USD", dc, dc, adj},
                 SubPeriodFRNTerms{Frequency::Quarterly, 0.002}));
  set_fixings(sub, {{ymd(2025, 1, 14), 0.0275}});
  bonds.push_back(sub);
  bonds.push_back(value_or_internal(
      build_bond({e, t, Frequency::Quarterly, 1, 0, 100.0, cal, "USD", dc, dc, adj},
                 CappedFlooredTerms{Frequency::Monthly, 0.06, 0.01, 0.003, 0.0125,
                                    models::VolModel::Bachelier})));
  bonds.push_back(value_or_internal(
      build_bond({e, t, Frequency::Quarterly, 1, 0, 100.0, cal, "USD", dc, dc, adj},
                 CappedFlooredTerms{std::nullopt, std::nullopt, 0.01, 0.003, 0.25,
                                    models::VolModel::Black76})));
  return bonds;
}

// Reading back must reproduce the bond, and writing it again must reproduce the same text, for
// every variant.
TEST(BondDocument, EveryKindRoundTrips) {
  for (const BondInstrument& b : one_bond_per_kind()) {
    SCOPED_TRACE(b.variant.index());
    const std::string text = to_json(b);
    const auto back = from_json<BondInstrument>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, b);
    EXPECT_EQ(to_json(*back), text);
  }
}

TEST(BondDocument, KeysComeOutInDeclaredOrder) {
  const auto bonds = one_bond_per_kind();
  // The document opens with the variant and its fields in declared order; the first 85 characters
  // are compared.
  const std::string fixed = to_json(bonds[0]);
  EXPECT_EQ(
      fixed.substr(0, 85),
      R"({"variant":{"FixedRate":{"coupon":0.0425,"frequency":"SemiAnnual","periods":[{"start")");
  // The bond's own fields follow the variant in declared order, with the eval date last.
  EXPECT_NE(
      fixed.find(R"("effective":"2025-01-15","termination":"2027-01-15","settlement_days":2,)"
                 R"("ex_div_days":5,"calendar":{"holidays":["2025-12-25"],"weekmask":96},)"
                 R"("currency":"usd","convention":"Act365F","accrued_convention":"ActActISDA",)"
                 R"("face_value":1000.0,"modifier":"ModifiedFollowing","eval_date":"2025-01-15"})"),
      std::string::npos);
  // An unfixed float period writes null; a period without repayment keeps negative zero.
  EXPECT_NE(to_json(bonds[2]).find(R"("fixing_rate":null)"), std::string::npos);
  // Negative zero survives both the writing and the reading, which signbit confirms.
  EXPECT_NE(to_json(bonds[5]).find(R"("principal_repayment":-0.0)"), std::string::npos);
  const auto amortizing = from_json<BondInstrument>(to_json(bonds[5]));
  EXPECT_TRUE(std::signbit(
      std::get<AmortizingBondData>(amortizing->variant).periods[0].principal_repayment));
  // A capped/floored period without sub-periods writes null for them.
  const std::string cf = to_json(bonds[9]);
  EXPECT_NE(cf.find(R"("fixing_frequency":null,"cap_rate":null,"floor_rate":0.01,"vol":0.25,)"
                    R"("vol_model":"Black76")"),
            std::string::npos);
  EXPECT_NE(cf.find(R"("sub_periods":null,"fixing_rate":null})"), std::string::npos);
}

// An absent optional field and an explicit null read the same way.
TEST(BondDocument, OptionalFieldsAndTheArrayForm) {
  const std::string periods =
      R"([{"start":"2025-01-15","end":"2025-04-15","payment":"2025-04-15","dcf":0.25}])";
  // The shared end of both documents: the volatility fields and one period without sub-periods.
  const std::string tail = R"(,"vol":0.2,"vol_model":"Bachelier","periods":)" + periods + "}";
  const auto absent =
      from_json<CappedFlooredData>(R"({"spread":0.0,"frequency":"Quarterly")" + tail);
  const auto nulls = from_json<CappedFlooredData>(
      R"({"spread":0.0,"frequency":"Quarterly","fixing_frequency":null,"cap_rate":null,)"
      R"("floor_rate":null)" +
      tail);
  ASSERT_TRUE(absent.has_value()) << absent.error();
  ASSERT_TRUE(nulls.has_value()) << nulls.error();
  EXPECT_EQ(*absent, *nulls);
  EXPECT_FALSE(absent->cap_rate || absent->floor_rate || absent->fixing_frequency);
  EXPECT_FALSE(absent->periods[0].sub_periods);
  // Array forms of periods; a float period's optional fixing still takes its place.
  EXPECT_EQ(outcome<BondCouponPeriod>(R"(["2025-01-15","2025-04-15","2025-04-15",0.25])"), "ok");
  EXPECT_EQ(outcome<BondFloatPeriod>(R"(["2025-01-15","2025-04-15","2025-04-15",0.25,null])"),
            "ok");
  EXPECT_EQ(outcome<SubPeriodCouponPeriod>(R"({"start":"2025-01-15","end":"2025-04-15",)"
                                           R"("payment":"2025-04-15","sub_periods":[]})"),
            "ok");
  // A period alone reads its dates and dcf unchanged; the bond that holds it checks them.
  const auto odd = from_json<BondCouponPeriod>(R"(["2025-04-15","2025-01-15","2024-01-01",9.5])");
  EXPECT_EQ(odd->dcf, 9.5);
  EXPECT_EQ(odd->payment, ymd(2024, 1, 1));
  // The array form of a bond, keys in another order, extra keys.
  const BondInstrument bill = one_bond_per_kind()[1];
  // The array form lists the bond's twelve fields in declared order, the variant first.
  EXPECT_EQ(
      *from_json<BondInstrument>(
          R"([{"Bill":{"face_value":100.0,"maturity":"2027-01-15"}},"2025-01-15","2027-01-15",)"
          R"(1,0,{"holidays":["2025-12-25"],"weekmask":96},"USD","Act365F","Act365F",100.0,)"
          R"("Following","2025-06-01"])"),
      bill);
}

// Each malformed document must fail with exactly the given message, including its line and column.
TEST(BondDocument, Messages) {
  const std::string bond_tail =
      R"(,"effective":"2025-01-15","termination":"2027-01-15","settlement_days":1,)"
      R"("ex_div_days":0,"calendar":{"holidays":[],"weekmask":96},"currency":"USD",)"
      R"("convention":"Act365F","accrued_convention":"Act365F","face_value":100.0,)"
      R"("modifier":"Following","eval_date":"2025-01-15"})";
  const std::string bill = R"({"variant":{"Bill":{"maturity":"2027-01-15","face_value":100.0}})";
  // This well-formed bill document is the base that the failing cases alter.
  EXPECT_EQ(outcome<BondInstrument>(bill + bond_tail), "ok");
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"variant":"Bill")" + bond_tail,
       "invalid type: unit variant, expected newtype variant at line 1 column 17"},
      {R"({"variant":{"bill":{}})" + bond_tail,
       "unknown variant `bill`, expected one of `FixedRate`, `Bill`, `FloatRateNote`, "
       "`ZeroCoupon`, `StepUp`, `Amortizing`, `PIK`, `SubPeriodFRN`, `CappedFloored` at line 1 "
       "column 18"},
      {bill + R"(,"effective":"2025-01-15"})", "missing field `termination` at line 1 column 90"},
      {R"({"variant":{"FixedRate":{"frequency":"Annual"}}})",
       "missing field `coupon` at line 1 column 46"},
      {R"({"variant":{"SubPeriodFRN":{"spread":0.0,"frequency":"Annual"}}})",
       "missing field `fixing_frequency` at line 1 column 62"},
      {R"({"variant":{"FixedRate":{"coupon":0.05,"frequency":"Annual","periods":[]}}})",
       "invalid length 0, expected at least one coupon period at line 1 column 72"},
      {bill + R"(,"settlement_days":2.0})",
       "invalid type: floating point `2.0`, expected int32 at line 1 column 86"},
      {bill + R"(,"ex_div_days":2147483648})",
       "invalid value: integer `2147483648`, expected int32 at line 1 column 89"},
      {R"([{"Bill":{"maturity":"2027-01-15","face_value":100.0}},"2025-01-15","2027-01-15",1,0,)"
       R"({"holidays":[],"weekmask":96},"USD","Act365F","Act365F",100.0,"Following"])",
       "invalid length 11, expected struct BondInstrument with 12 elements at line 1 column 159"},
      // The bill's copies of the bond's face value and maturity.
      {R"({"variant":{"Bill":{"maturity":"2027-01-15","face_value":99.0}})" + bond_tail,
       "the bill's face_value is 99 but the bond's face_value is 100 at line 1 column 331"},
      {R"({"variant":{"Bill":{"maturity":"2027-01-16","face_value":100.0}})" + bond_tail,
       "the bill's maturity is 2027-01-16 but the bond's termination is 2027-01-15 at line 1 "
       "column 332"},
  };
  // Each case's text is read and its error compared to the expected message.
  expect_messages<BondInstrument>(cases);
  // A period's array form needs all four elements; the float period's needs five, including the
  // nullable fixing.
  EXPECT_EQ(outcome<BondCouponPeriod>(R"(["2025-01-15","2025-04-15","2025-04-15"])"),
            "invalid length 3, expected struct BondCouponPeriod with 4 elements at line 1 "
            "column 40");
  EXPECT_EQ(outcome<BondFloatPeriod>(R"(["2025-01-15","2025-04-15","2025-04-15",0.25])"),
            "invalid length 4, expected struct BondFloatPeriod with 5 elements at line 1 "
            "column 45");
  EXPECT_EQ(outcome<SubPeriodCouponPeriod>(
                R"({"start":"2025-01-15","end":"2025-04-15","payment":"2025-04-15"})"),
            "missing field `sub_periods` at line 1 column 64");
  EXPECT_EQ(outcome<SubPeriodCouponPeriod>(R"({"start":"2025-01-15","end":"2025-04-15",)"
                                           R"("payment":"2025-04-15","sub_periods":null})"),
            "invalid type: null, expected a sequence at line 1 column 82");
  // 2025-02-30 is not a calendar date, so it is rejected at the start value.
  EXPECT_EQ(outcome<BondCouponPeriod>(
                R"({"start":"2025-02-30","end":"2025-04-15","payment":"2025-04-15","dcf":0.25})"),
            "input is out of range at line 1 column 21");
  EXPECT_EQ(outcome<BondCouponPeriod>(
                R"({"start":"2025-01-15","end":"2025-04-15","payment":"2025-04-15","dcf":null})"),
            "invalid type: null, expected float64 at line 1 column 74");
  // Only Black76 and Bachelier are accepted; the object form with null is read as the unit
  // variant.
  EXPECT_EQ(outcome<models::VolModel>(R"("Normal")"),
            "unknown variant `Normal`, expected `Black76` or `Bachelier` at line 1 column 8");
  EXPECT_EQ(outcome<models::VolModel>(R"({"Bachelier":null})"), "ok");
}

// An infinite dcf and a NaN fixing are both written as null. Reading the text back fails on the
// null dcf, so non-finite values do not round-trip.
TEST(BondDocument, NonFiniteNumbersWriteNull) {
  BondFloatPeriod p{ymd(2025, 1, 15), ymd(2025, 4, 15), ymd(2025, 4, 15),
                    std::numeric_limits<double>::infinity(), std::nan("")};
  const std::string text = to_json(p);
  EXPECT_EQ(text, R"({"start":"2025-01-15","end":"2025-04-15","payment":"2025-04-15","dcf":null,)"
                  R"("fixing_rate":null})");
  EXPECT_EQ(outcome<BondFloatPeriod>(text),
            "invalid type: null, expected float64 at line 1 column 74");
}

}  // namespace
}  // namespace korb::json
