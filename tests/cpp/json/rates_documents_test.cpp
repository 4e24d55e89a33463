// SPDX-License-Identifier: MIT
// Documents of cashflow periods, legs and the interest-rate instrument records.
#include "json/documents/rates_documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/documents/period_documents.hpp"
#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::outcome;
using test::read_ok;

using calendar::BusinessCalendar;
using calendar::DayCountConvention;
using cashflows::CashflowPeriod;
using cashflows::FixedLeg;
using cashflows::FixedPeriod;
using cashflows::FixingMethod;
using cashflows::FloatLeg;
using cashflows::FloatPeriod;
using cashflows::SpreadMethod;
using cashflows::ZeroFixedLeg;
using cashflows::ZeroFixedPeriod;
using cashflows::ZeroFloatPeriod;
namespace fixing = cashflows::fixing;
namespace rates = instruments::rates;

// Shorthand for building a calendar date from year, month and day.
Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

// Checks two things: reading the writing gives an equal value, and writing that value again gives
// the same text.
template <class T>
void expect_round_trip(const T& value) {
  const std::string text = to_json(value);
  EXPECT_EQ(read_ok<T>(text), value) << text;
  EXPECT_EQ(to_json(read_ok<T>(text)), text);
}

// Canonical fixed period writing; the notional appears as 1000000.0 and the convention as a bare
// name.
constexpr const char* kFixed =
    R"({"start":"2025-01-02","end":"2025-07-02","payment":"2025-07-04","notional":1000000.0,)"
    R"("fixed_rate":3.5,"convention":"Act360"})";

// The fixed period that kFixed describes, used by the period and leg tests below.
const FixedPeriod kFixedPeriod{
    ymd(2025, 1, 2), ymd(2025, 7, 2), ymd(2025, 7, 4), 1e6, 3.5, DayCountConvention::Act360};

// Holidays are passed out of order and weekend days as 5 and 6; the writing sorts the holidays and
// packs the days into weekmask 96 = 2^5 + 2^6.
FloatPeriod float_period(FixingMethod method = fixing::RFRLockout{2}) {
  return FloatPeriod{ymd(2025, 1, 2),
                     ymd(2025, 7, 2),
                     ymd(2025, 7, 2),
                     -1e6,
                     0.25,
                     DayCountConvention::Act365F,
                     method,
                     SpreadMethod::ISDACompounding,
                     BusinessCalendar::new_custom({ymd(2025, 12, 25), ymd(2025, 1, 1)}, {5, 6})};
}

TEST(PeriodDocuments, FixedPeriodAndItsZeroCouponTwin) {
  EXPECT_EQ(to_json(kFixedPeriod), kFixed);
  const ZeroFixedPeriod zero{
      kFixedPeriod.start,        kFixedPeriod.end, kFixedPeriod.payment, 1e6, 3.5,
      DayCountConvention::Act360};
  // The zero-coupon twin holds the same six fields and writes exactly the same document.
  EXPECT_EQ(to_json(zero), kFixed);
  EXPECT_EQ(read_ok<ZeroFixedPeriod>(kFixed), zero);
  // Keys in reverse order, an unknown key, and the array form read alike.
  for (const char* text :
       {R"({"convention":"Act360","fixed_rate":3.5,"notional":1e6,"payment":"2025-07-04",)"
        R"("end":"2025-07-02","start":"2025-01-02"})",
        R"({"comment":[1,{"a":2}],"start":"2025-01-02","end":"2025-07-02","payment":"2025-07-04",)"
        R"("notional":1000000,"fixed_rate":3.5,"convention":"Act360"})",
        R"(["2025-01-02","2025-07-02","2025-07-04",1000000,3.5,"Act360"])"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_ok<FixedPeriod>(text), kFixedPeriod);
  }
}

TEST(PeriodDocuments, FloatPeriodKeepsItsMethodsAndCalendar) {
  const FloatPeriod p = float_period();
  const std::string text = to_json(p);
  EXPECT_EQ(text, R"({"start":"2025-01-02","end":"2025-07-02","payment":"2025-07-02",)"
                  R"("notional":-1000000.0,"spread":0.25,"convention":"Act365F",)"
                  R"("fixing_method":{"RFRLockout":2},"spread_method":"ISDACompounding",)"
                  R"("calendar":{"holidays":["2025-01-01","2025-12-25"],"weekmask":96}})");
  expect_round_trip(p);
  // Built from the same nine fields, the zero-coupon float period writes the same text.
  const ZeroFloatPeriod zero{p.start,      p.end,           p.payment,       p.notional, p.spread,
                             p.convention, p.fixing_method, p.spread_method, p.calendar};
  EXPECT_EQ(to_json(zero), text);
  EXPECT_EQ(read_ok<ZeroFloatPeriod>(text), zero);
  // The currency code "usD" is kept as given, with no case change on writing or reading.
  expect_round_trip(CashflowPeriod{ymd(2025, 1, 2), -5e5, "usD"});
  EXPECT_EQ(to_json(CashflowPeriod{ymd(2025, 1, 2), -5e5, "usD"}),
            R"({"payment":"2025-01-02","notional":-500000.0,"currency":"usD"})");
}

TEST(PeriodDocuments, FixingMethodForms) {
  // Variants without a parameter are written as bare strings, the others as one-key objects
  // holding an int; negative and zero parameters are kept.
  const std::pair<FixingMethod, const char*> forms[] = {
      {fixing::RFRPaymentDelay{}, R"("RFRPaymentDelay")"},
      {fixing::RFRObservationShift{-3}, R"({"RFRObservationShift":-3})"},
      {fixing::RFRLockout{2}, R"({"RFRLockout":2})"},
      {fixing::RFRLookback{5}, R"({"RFRLookback":5})"},
      {fixing::RFRPaymentDelayAverage{}, R"("RFRPaymentDelayAverage")"},
      {fixing::RFRObservationShiftAverage{2}, R"({"RFRObservationShiftAverage":2})"},
      {fixing::RFRLookoutAverage{2}, R"({"RFRLookoutAverage":2})"},
      {fixing::RFRLookbackAverage{0}, R"({"RFRLookbackAverage":0})"}};
  for (const auto& [method, text] : forms) {
    SCOPED_TRACE(text);
    EXPECT_EQ(to_json(method), text);
    EXPECT_EQ(read_ok<FixingMethod>(text), method);
  }
  // A unit variant may also be given as a one-key object with null.
  EXPECT_EQ(read_ok<FixingMethod>(R"({"RFRPaymentDelay":null})"),
            FixingMethod(fixing::RFRPaymentDelay{}));
  // The int32 minimum is accepted; one past the maximum is refused in the Messages test.
  EXPECT_EQ(read_ok<FixingMethod>(R"({"RFRLockout":-2147483648})"),
            FixingMethod(fixing::RFRLockout{std::numeric_limits<int32_t>::min()}));
  EXPECT_EQ(read_ok<SpreadMethod>(R"({"NoneSimple":null})"), SpreadMethod::NoneSimple);
}

TEST(PeriodDocuments, Messages) {
  const std::pair<std::string, std::string> fixing_cases[] = {
      {R"({"RFRLockoutAverage":2})",
       "unknown variant `RFRLockoutAverage`, expected one of `RFRPaymentDelay`, "
       "`RFRObservationShift`, `RFRLockout`, `RFRLookback`, `RFRPaymentDelayAverage`, "
       "`RFRObservationShiftAverage`, `RFRLookoutAverage`, `RFRLookbackAverage` at line 1 "
       "column 20"},
      {R"({"RFRPaymentDelay":0})", "invalid type: integer `0`, expected unit at line 1 column 20"},
      {R"("RFRLookback")",
       "invalid type: unit variant, expected newtype variant at line 1 column 13"},
      {R"({"RFRLockout":2147483648})",
       "invalid value: integer `2147483648`, expected int32 at line 1 column 24"},
      {R"({"RFRLockout":2.0})",
       "invalid type: floating point `2.0`, expected int32 at line 1 "
       "column 17"},
      {R"({"RFRLockout":2,"x":1})", "expected value at line 1 column 16"},
      {"3", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
  };
  expect_messages<FixingMethod>(fixing_cases);
  // Variant names are matched case-sensitively, and the prefix "None" is not accepted for
  // NoneSimple.
  EXPECT_EQ(outcome<SpreadMethod>(R"("nonesimple")"),
            "unknown variant `nonesimple`, expected `NoneSimple` or `ISDACompounding` at line 1 "
            "column 12");
  EXPECT_EQ(outcome<SpreadMethod>(R"("None")"),
            "unknown variant `None`, expected `NoneSimple` or `ISDACompounding` at line 1 "
            "column 6");
  const std::pair<std::string, std::string> period_cases[] = {
      {R"({"start":"2025-01-02","end":"2025-07-02","payment":"2025-07-04","notional":1,)"
       R"("fixed_rate":3.5})",
       "missing field `convention` at line 1 column 94"},
      {R"({"end":"2025-07-02","payment":"2025-07-04","fixed_rate":3.5,"convention":"Act360"})",
       "missing field `start` at line 1 column 82"},
      {R"(["2025-01-02","2025-07-02","2025-07-04",1,3.5])",
       "invalid length 5, expected struct FixedPeriod with 6 elements at line 1 column 46"},
      {R"(["2025-01-02","2025-07-02","2025-07-04",1,3.5,"Act360",1])",
       "trailing characters at line 1 column 56"},
      {R"("2025-01-02")",
       "invalid type: string \"2025-01-02\", expected struct FixedPeriod at line 1 column 12"},
      {R"(["2025-01-02","2025-07-02","2025-07-04",null,3.5,"Act360"])",
       "invalid type: null, expected float64 at line 1 column 44"},
  };
  expect_messages<FixedPeriod>(period_cases);
  // Reading an empty array reports how many elements each array form needs: 9, 3, 8 and 6.
  EXPECT_EQ(outcome<ZeroFloatPeriod>("[]"),
            "invalid length 0, expected struct ZeroFloatPeriod with 9 elements at line 1 column 2");
  EXPECT_EQ(outcome<CashflowPeriod>("[]"),
            "invalid length 0, expected struct CashflowPeriod with 3 elements at line 1 column 2");
  EXPECT_EQ(outcome<cashflows::CreditPremiumPeriod>("[]"),
            "invalid length 0, expected struct CreditPremiumPeriod with 8 elements at line 1 "
            "column 2");
  EXPECT_EQ(outcome<cashflows::CreditProtectionPeriod>("[]"),
            "invalid length 0, expected struct CreditProtectionPeriod with 6 elements at line 1 "
            "column 2");
  // An infinite notional is written as null and cannot be read back.
  FixedPeriod inf = kFixedPeriod;
  // Infinity has no JSON number, so the writer emits null, and a null notional is then refused as
  // not a float.
  inf.notional = std::numeric_limits<double>::infinity();
  const std::string text = to_json(inf);
  EXPECT_NE(text.find(R"("notional":null)"), std::string::npos);
  EXPECT_NE(outcome<FixedPeriod>(text), "ok");
}

TEST(PeriodDocuments, CreditPeriods) {
  // The fields in order: start, end, payment, notional, convention, premium_accrued, fixed_rate
  // and recovery_rate.
  const cashflows::CreditPremiumPeriod premium{ymd(2025, 3, 20),
                                               ymd(2025, 6, 20),
                                               ymd(2025, 6, 20),
                                               1e7,
                                               DayCountConvention::Act360,
                                               true,
                                               100.0,
                                               0.4};
  EXPECT_EQ(to_json(premium),
            R"({"start":"2025-03-20","end":"2025-06-20","payment":"2025-06-20",)"
            R"("notional":10000000.0,"convention":"Act360","premium_accrued":true,)"
            R"("fixed_rate":100.0,"recovery_rate":0.4})");
  expect_round_trip(premium);
  const cashflows::CreditProtectionPeriod protection{
      ymd(2025, 3, 20), ymd(2025, 6, 20), ymd(2025, 6, 20), 1e7, DayCountConvention::Act360, 0.4};
  expect_round_trip(protection);
  // The second period starts where the first ends and runs to 2025-09-22, so the two form a valid
  // leg.
  cashflows::CreditPremiumPeriod next = premium;
  next.start = premium.end;
  next.end = next.payment = ymd(2025, 9, 22);
  expect_round_trip(cashflows::CreditPremiumLeg{{premium, next}, 1e7, 100.0, "USD"});
  // Periods that do not follow each other are refused, as no schedule makes them.
  EXPECT_EQ(outcome<cashflows::CreditPremiumLeg>(
                to_json(cashflows::CreditPremiumLeg{{premium, premium}, 1e7, 100.0, "USD"})),
            "periods[1].start is 2025-03-20 but periods[0].end is 2025-06-20; each period starts "
            "where the one before ends at line 1 column 413");
  expect_round_trip(cashflows::CreditProtectionLeg{{protection}, 1e7, 0.4, "USD"});
  // The array form needs four elements, and three are refused.
  EXPECT_EQ(outcome<cashflows::CreditPremiumLeg>(R"([[],1e7,100.0])"),
            "invalid length 3, expected struct CreditPremiumLeg with 4 elements at line 1 "
            "column 14");
}

// Four quarterly periods to 2025-12-02; the leg borrows the notional at the start and repays it
// at the end.
template <class Leg, class Period>
Leg quarterly_leg(Period p) {
  // Every period is a copy of p, so all share its notional and other fields.
  Leg leg;
  for (int q = 0; q < 4; ++q) {
    p.start = ymd(2025, 1 + 3 * q, 2);
    // Periods start in months 1, 4, 7 and 10; the fourth end month, 13, is clamped to 12, so the
    // last period runs 2025-10-02 to 2025-12-02 with payment on its end date.
    p.end = p.payment = ymd(2025, 4 + 3 * q > 12 ? 12 : 4 + 3 * q, 2);
    leg.periods.push_back(p);
  }
  // Exchanges use the last period's notional; for kFixedPeriod that is -1e6 on 2025-01-02 and +1e6
  // on 2025-12-02.
  leg.cashflow_periods = {{ymd(2025, 1, 2), -p.notional, "USD"},
                          {ymd(2025, 12, 2), p.notional, "USD"}};
  leg.currency = "USD";
  return leg;
}

FixedLeg fixed_leg() { return quarterly_leg<FixedLeg>(kFixedPeriod); }
FloatLeg float_leg() { return quarterly_leg<FloatLeg>(float_period()); }

TEST(LegDocuments, RoundTripsAndForms) {
  const FixedLeg leg = fixed_leg();
  const std::string text = to_json(leg);
  // rfind from position 0 tests a prefix: the leg document opens with its periods array.
  EXPECT_EQ(text.rfind(R"({"periods":[{"start":"2025-01-02")", 0), 0u);
  expect_round_trip(leg);
  // A leg's exchanges are those of its periods' notionals.
  FixedLeg bare = leg;
  // With the exchanges cleared, the leg still writes an empty list, but reading refuses it because
  // the periods' notionals call for two; the message is placed at column 552, the end.
  bare.cashflow_periods.clear();
  EXPECT_NE(to_json(bare).find(R"("cashflow_periods":[])"), std::string::npos);
  EXPECT_EQ(outcome<FixedLeg>(to_json(bare)),
            "cashflow_periods holds 0 exchanges but the periods' notionals make 2 at line 1 "
            "column 552");
  // A leg with no periods needs no exchanges, in both object and array form.
  EXPECT_TRUE(read_ok<FixedLeg>(R"({"periods":[],"cashflow_periods":[],"currency":"EUR"})")
                  .periods.empty());
  EXPECT_EQ(read_ok<FixedLeg>(R"([[],[],"EUR"])").currency, "EUR");
  FloatLeg floating = float_leg();
  // Periods of one float leg may mix fixing methods and still round-trip.
  floating.periods[1].fixing_method = fixing::RFRPaymentDelay{};
  expect_round_trip(floating);
  // Zero-coupon legs come from the builders and carry a single period under the key "period".
  const ZeroFixedLeg zero =
      cashflows::build_zero_fixed_leg(ymd(2025, 1, 2), ymd(2030, 1, 2), ymd(2030, 1, 2), 3.0, 1e6,
                                      DayCountConvention::Act360, "USD");
  expect_round_trip(zero);
  expect_round_trip(cashflows::build_zero_float_leg(
      ymd(2025, 1, 2), ymd(2030, 1, 2), ymd(2030, 1, 2), -1e6, 0.0, DayCountConvention::Act360,
      fixing::RFRObservationShift{2}, SpreadMethod::NoneSimple, BusinessCalendar::weekends_only(),
      "USD"));
}

TEST(LegDocuments, Messages) {
  const std::string period = to_json(kFixedPeriod);
  // A zero-coupon leg reads "period", not "periods", so the array here is skipped as an unknown
  // key and "period" is reported missing.
  EXPECT_EQ(outcome<ZeroFixedLeg>(R"({"periods":)" + period +
                                  R"(,"cashflow_periods":[],)"
                                  R"("currency":"USD"})"),
            "missing field `period` at line 1 column 175");
  // Only the message prefix is compared; a float period lacks fixed_rate, and the next case shows
  // a fixed period lacks spread.
  EXPECT_EQ(outcome<FixedLeg>(R"({"periods":[)" + to_json(float_period()) +
                              R"(],"cashflow_periods":[],"currency":"USD"})")
                .substr(0, 28),
            "missing field `fixed_rate` a");
  EXPECT_EQ(
      outcome<FloatLeg>(R"({"periods":[)" + period + R"(],"cashflow_periods":[],"currency":"USD"})")
          .substr(0, 24),
      "missing field `spread` a");
  EXPECT_EQ(outcome<FixedLeg>(R"([[],[]])"),
            "invalid length 2, expected struct FixedLeg with 3 elements at line 1 column 7");
  // A map where the periods sequence belongs is refused at its opening brace, column 11.
  EXPECT_EQ(outcome<FixedLeg>(R"({"periods":{},"cashflow_periods":[],"currency":"USD"})"),
            "invalid type: map, expected a sequence at line 1 column 11");
}

rates::InterestRateSwap swap() {
  // The three braced members are left empty, so settlement currency, pair and fixings are all
  // none.
  return rates::InterestRateSwap{fixed_leg(), float_leg(), {}, {}, {}};
}

TEST(RatesDocuments, InterestRateSwap) {
  const rates::InterestRateSwap plain = swap();
  const std::string text = to_json(plain);
  // The 58-character tail shows that empty options are written as explicit nulls.
  EXPECT_EQ(text.substr(text.size() - 58),
            R"(,"settlement_currency":null,"pair":null,"fx_fixings":null})");
  expect_round_trip(plain);
  rates::InterestRateSwap nd = plain;
  nd.settlement_currency = "USD";
  // The pair comes from lowercase codes, and fixings given out of date order are held sorted by
  // the map.
  nd.pair = fx::FXPair::from_codes("usd", "brl");
  nd.fx_fixings = std::map<Date, double>{{ymd(2025, 7, 2), 5.1}, {ymd(2025, 4, 2), 5.3}};
  expect_round_trip(nd);
  // Two to five elements in the array form; the trailing three default to none.
  const std::string legs = "[" + to_json(plain.fixed_leg) + "," + to_json(plain.float_leg) + "]";
  EXPECT_EQ(read_ok<rates::InterestRateSwap>(legs), plain);
  EXPECT_EQ(outcome<rates::InterestRateSwap>("[" + to_json(plain.fixed_leg) + "]").substr(0, 70),
            "invalid length 1, expected struct InterestRateSwap with 5 elements at ");
  // Empty fixings stay an empty map; a repeated date keeps its later value.
  rates::InterestRateSwap empty = plain;
  empty.fx_fixings = std::map<Date, double>{};
  EXPECT_NE(to_json(empty).find(R"("fx_fixings":{})"), std::string::npos);
  expect_round_trip(empty);
  // Everything up to the fx_fixings key, so appending a new fixings value builds a document that
  // keeps every other field.
  const std::string head = text.substr(0, text.find(R"("fx_fixings")"));
  // The date 2024-01-15 appears twice; reading keeps the later value, 5.2.
  std::string twice = head + R"("fx_fixings":{"2024-01-15":5.1,"2024-01-15":5.2}})";
  const auto read = read_ok<rates::InterestRateSwap>(twice);
  ASSERT_TRUE(read.fx_fixings.has_value());
  EXPECT_EQ(*read.fx_fixings, (std::map<Date, double>{{ymd(2024, 1, 15), 5.2}}));
  // A fixing given as a string is refused rather than converted.
  EXPECT_EQ(outcome<rates::InterestRateSwap>(head + R"("fx_fixings":{"2024-01-15":"5.1"}})")
                .substr(0, 45),
            "invalid type: string \"5.1\", expected float64 ");
}

TEST(RatesDocuments, SwapsFraAndDeposit) {
  const rates::InterestRateSwap s = swap();
  // An overnight indexed swap is built directly from the same two legs.
  expect_round_trip(rates::OvernightIndexedSwap{s.fixed_leg, s.float_leg});
  // Only the dates and fixed rate are set; every other term keeps its default before the builder
  // runs.
  rates::ZeroCouponTerms zt;
  zt.effective = ymd(2025, 1, 2);
  zt.termination = ymd(2030, 1, 2);
  zt.fixed_rate = 3.25;
  const rates::ZeroCouponSwap zcs = rates::build_zero_coupon_swap(zt).value();
  expect_round_trip(zcs);
  // The zero-coupon swap document opens with a fixed leg holding one "period".
  EXPECT_EQ(to_json(zcs).rfind(R"({"fixed_leg":{"period":{"start":"2025-01-02")", 0), 0u);
  rates::BasisSwapTerms bt;
  bt.effective = ymd(2025, 1, 2);
  bt.termination = ymd(2026, 1, 2);
  const rates::SingleBasisSwap sbs = rates::build_single_basis_swap(bt).value();
  expect_round_trip(sbs);
  // The single basis swap document opens with leg1 and its periods array.
  EXPECT_EQ(to_json(sbs).rfind(R"({"leg1":{"periods":[)", 0), 0u);
  const rates::ForwardRateAgreement fra =
      rates::build_fra({ymd(2025, 4, 2), ymd(2025, 7, 2), 1e6, 3.0, DayCountConvention::Act360,
                        fixing::RFRPaymentDelay{}, BusinessCalendar::weekends_only()})
          .value();
  expect_round_trip(fra);
  EXPECT_EQ(
      outcome<rates::ForwardRateAgreement>("[" + to_json(fra.fixed_period) + "]").substr(0, 74),
      "invalid length 1, expected struct ForwardRateAgreement with 2 elements at ");
  // From an empty object the first reported gap is fixed_leg.
  EXPECT_EQ(outcome<rates::ZeroCouponSwap>("{}"), "missing field `fixed_leg` at line 1 column 2");
  EXPECT_EQ(outcome<rates::SingleBasisSwap>("[]"),
            "invalid length 0, expected struct SingleBasisSwap with 2 elements at line 1 column 2");
  EXPECT_EQ(outcome<rates::OvernightIndexedSwap>("[]"),
            "invalid length 0, expected struct OvernightIndexedSwap with 2 elements at line 1 "
            "column 2");

  const rates::DepositInstrument dep{ymd(2025, 1, 2), ymd(2025, 7, 2), 1e6, 0.031,
                                     DayCountConvention::Act360};
  EXPECT_EQ(to_json(dep),
            R"({"start":"2025-01-02","end":"2025-07-02","notional":1000000.0,"rate":0.031,)"
            R"("convention":"Act360"})");
  expect_round_trip(dep);
  rates::DepositInstrument nan_rate = dep;
  nan_rate.rate = std::nan("");
  // A NaN rate is also written as null, and reading it back is refused as not a float at column
  // 73.
  EXPECT_NE(to_json(nan_rate).find(R"("rate":null)"), std::string::npos);
  EXPECT_EQ(outcome<rates::DepositInstrument>(to_json(nan_rate)),
            "invalid type: null, expected float64 at line 1 column 73");
}

TEST(RatesDocuments, IRFuture) {
  rates::IRFutureInstrument f;
  f.start = ymd(2025, 3, 19);
  f.end = ymd(2025, 6, 18);
  f.price = 95.25;
  f.quote_convention = rates::QuoteConvention::Rate;
  f.tick_size = 0.005;
  // Unset members are written as their defaults: notional 1000000.0, convexity_adjustment 0.0 and
  // Act360; sigma, notional_multiplier and contract_size are null.
  EXPECT_EQ(to_json(f),
            R"({"start":"2025-03-19","end":"2025-06-18","notional":1000000.0,"price":95.25,)"
            R"("convexity_adjustment":0.0,"convention":"Act360","quote_convention":"Rate",)"
            R"("sigma":null,"tick_size":0.005,"notional_multiplier":null,"contract_size":null})");
  expect_round_trip(f);
  // The three optional keys are left out, and the quote convention is given as a tagged object; it
  // still reads equal to f.
  const std::string object =
      R"({"start":"2025-03-19","end":"2025-06-18","notional":1e6,"price":95.25,)"
      R"("convexity_adjustment":0,"convention":"Act360","quote_convention":{"Rate":null},)"
      R"("tick_size":0.005})";
  EXPECT_EQ(read_ok<rates::IRFutureInstrument>(object), f);
  // Ten elements are one too few; appending null as the eleventh makes the array read equal to f.
  const std::string ten =
      R"(["2025-03-19","2025-06-18",1e6,95.25,0,"Act360","Rate",null,0.005,null])";
  EXPECT_EQ(outcome<rates::IRFutureInstrument>(ten),
            "invalid length 10, expected struct IRFutureInstrument with 11 elements at line 1 "
            "column 71");
  EXPECT_EQ(read_ok<rates::IRFutureInstrument>(ten.substr(0, ten.size() - 1) + ",null]"), f);
  rates::IRFutureInstrument inf = f;
  inf.sigma = std::numeric_limits<double>::infinity();
  // An infinite sigma is written as null and reads back as none, so the result equals f, whose
  // sigma was never set.
  EXPECT_EQ(read_ok<rates::IRFutureInstrument>(to_json(inf)), f);
  // Quote convention names are matched case-sensitively.
  EXPECT_EQ(outcome<rates::QuoteConvention>(R"("rate")"),
            "unknown variant `rate`, expected `Price` or `Rate` at line 1 column 6");
}

}  // namespace
}  // namespace korb::json
