// SPDX-License-Identifier: MIT
// Documents of calendars, conventions, FX pairs and FX rate sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/documents/calendar_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::expect_messages;
using test::MessageCase;
using test::outcome;
using test::read_ok;

using calendar::Adjuster;
using calendar::BusinessCalendar;
using calendar::DayCountConvention;
using calendar::Frequency;

// new_custom gets the holidays out of order and the weekend days 5 and 6. The text shows the
// holidays sorted and a weekmask of 96, which is bit 5 plus bit 6 (32 + 64).
TEST(CalendarDocument, WritesHolidaysAndWeekmask) {
  const auto cal = BusinessCalendar::new_custom(
      {Date::from_ymd(2024, 12, 25), Date::from_ymd(2024, 1, 1)}, {5, 6});
  EXPECT_EQ(to_json(cal), R"({"holidays":["2024-01-01","2024-12-25"],"weekmask":96})");
  // Either order, repeated dates and the array form read as the same calendar.
  for (const char* text : {R"({"weekmask":96,"holidays":["2024-12-25","2024-01-01"]})",
                           R"({"holidays":["2024-01-01","2024-12-25","2024-1-1"],"weekmask":96})",
                           R"([["2024-12-25","2024-01-01"],96])"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_ok<BusinessCalendar>(text), cal);
  }
  // An empty holiday list reads, and weekmask 128 is bit 7 alone.
  const auto empty = read_ok<BusinessCalendar>(R"({"holidays":[],"weekmask":128})");
  EXPECT_TRUE(empty.holidays().empty());
  EXPECT_EQ(empty.weekmask(), 128);
}

// The document holds only holidays and weekmask, and reading them must give a calendar equal to
// the named one.
TEST(CalendarDocument, NamedCalendarReadsBackWithEveryHoliday) {
  const auto named = *BusinessCalendar::new_named("ldn");
  const auto back = read_ok<BusinessCalendar>(to_json(named));
  EXPECT_EQ(back, named);
  EXPECT_EQ(back.holidays(), named.holidays());
}

// A calendar read from the same text again within one document is the one read first.
struct Nest {
  // Recursive list that lets one test place calendars at any array depth.
  std::vector<Nest> items;
  BusinessCalendar calendar;
};

}  // namespace

// Test-only codec: writing emits just the calendar, and reading takes an array as a list of Nests
// and anything else as a calendar. Each bracket therefore adds one level of depth.
template <>
struct Codec<Nest> {
  static void write(Writer& w, const Nest& v) { Codec<BusinessCalendar>::write(w, v.calendar); }
  static Status read(Reader& r, Nest& v) {
    // Picks list or calendar by the next character of the input.
    if (r.peek() == '[') return ListOf<>::read(r, v.items);
    return Codec<BusinessCalendar>::read(r, v.calendar);
  }
};

namespace {

// Repeats named and plain calendars in one list, where a repeated text reuses the calendar read
// first; the equality shows each position still gets its own calendar.
TEST(CalendarDocument, RepeatedTextsReadAsTheirOwnCalendars) {
  const auto ldn = *BusinessCalendar::new_named("ldn");
  const auto nyc = *BusinessCalendar::new_named("nyc");
  const auto plain = BusinessCalendar::weekends_only();
  const std::vector<BusinessCalendar> list = {ldn, nyc, plain, ldn, nyc, ldn, plain};
  const auto back = read_ok<std::vector<BusinessCalendar>>(to_json(list));
  EXPECT_EQ(back, list);
  // A text that only begins like a calendar read before is read on its own.
  EXPECT_EQ(outcome<std::vector<BusinessCalendar>>(
                R"([{"holidays":[],"weekmask":96},{"holidays":[],"weekmask":96}x])"),
            "expected `,` or `]` at line 1 column 61");
  // The second text differs from the first only by an extra key, which is skipped. It still reads
  // as the weekends-only calendar, so that calendar has no holidays and weekmask 96.
  const auto weekend_and_more = read_ok<std::vector<BusinessCalendar>>(
      R"([{"holidays":[],"weekmask":96},{"holidays":[],"weekmask":96,"x":1}])");
  ASSERT_EQ(weekend_and_more.size(), 2u);
  EXPECT_EQ(weekend_and_more[1], plain);
}

TEST(CalendarDocument, RepeatedTextKeepsTheDepthLimit) {
  const std::string cal = R"({"holidays":[],"weekmask":96})";
  // The outer array, the nested arrays, the calendar and its holidays: 127 levels read.
  for (const int nested : {124, 125}) {
    SCOPED_TRACE(nested);
    const std::string deep = std::string(nested, '[') + cal + std::string(nested, ']');
    // The shallow calendar comes first, so the deep one repeats a text already read.
    const std::string text = "[" + cal + "," + deep + "]";
    const auto read = from_json<Nest>(text);
    if (nested == 124) {
      EXPECT_TRUE(read.has_value()) << read.error();
    } else {
      ASSERT_FALSE(read.has_value());
      // Only the start of the message is fixed; the position suffix is not compared.
      EXPECT_EQ(read.error().rfind("recursion limit exceeded", 0), 0u) << read.error();
    }
  }
}

TEST(CalendarDocument, Messages) {
  // weekmask must be a uint8: 256 and -1 are refused by value, 3.0 by type. The date grammar reads
  // +10000-01-01, but that year is out of range for a holiday, while the unsigned 10000 already
  // fails the grammar.
  const MessageCase cases[] = {
      {R"({"holidays":[],"weekmask":256})",
       "invalid value: integer `256`, expected uint8 at line 1 column 29"},
      {R"({"holidays":[],"weekmask":-1})",
       "invalid value: integer `-1`, expected uint8 at line 1 column 28"},
      {R"({"holidays":[],"weekmask":3.0})",
       "invalid type: floating point `3.0`, expected uint8 at line 1 column 29"},
      {R"({"holidays":["2024-13-01"],"weekmask":0})", "input is out of range at line 1 column 25"},
      {R"({"holidays":["+10000-01-01"],"weekmask":0})",
       "input is out of range at line 1 column 27"},
      {R"({"holidays":["10000-01-01"],"weekmask":0})",
       "input contains invalid characters at line 1 column 26"},
      {R"({"holidays":["2024-01-05T00:00"],"weekmask":0})", "trailing input at line 1 column 31"},
      {R"({"holidays":[20240105],"weekmask":0})",
       "invalid type: integer `20240105`, expected a formatted date string at line 1 column 21"},
      {R"({"weekmask":0})", "missing field `holidays` at line 1 column 14"},
      {R"({"holidays":[]})", "missing field `weekmask` at line 1 column 15"},
      {R"([[]])",
       "invalid length 1, expected struct BusinessCalendar with 2 elements at line 1 "
       "column 4"},
  };
  expect_messages<BusinessCalendar>(cases);
}

// Expects `values` written as `document` (the JSON array of their tags, in order) and read back
// from it, and each tag also read from its braced form {"Tag":null}.
template <class E>
void expect_tags(const std::vector<E>& values, std::string_view document) {
  EXPECT_EQ(to_json(values), document);
  EXPECT_EQ(read_ok<std::vector<E>>(document), values);
  // Each value's own tag is written and must read back both bare and braced.
  for (const E value : values) {
    const std::string tag = to_json(value);
    SCOPED_TRACE(tag);
    EXPECT_EQ(read_ok<E>(tag), value);
    // tag already includes its quotes, so this builds the braced {"Tag":null} form.
    EXPECT_EQ(read_ok<E>("{" + tag + ":null}"), value);
  }
}

TEST(ConventionDocuments, VariantNames) {
  // The enumerators are listed in the same order as the tags in the expected array.
  expect_tags<Adjuster>({Adjuster::Actual, Adjuster::Following, Adjuster::ModifiedFollowing,
                         Adjuster::Preceding, Adjuster::ModifiedPreceding},
                        R"(["Actual","Following","ModifiedFollowing","Preceding",)"
                        R"("ModifiedPreceding"])");
  expect_tags<Frequency>({Frequency::Daily, Frequency::Monthly, Frequency::Quarterly,
                          Frequency::SemiAnnual, Frequency::Annual, Frequency::ZeroCoupon},
                         R"(["Daily","Monthly","Quarterly","SemiAnnual","Annual","ZeroCoupon"])");
  expect_tags<DayCountConvention>(
      {DayCountConvention::Act360, DayCountConvention::Act365F, DayCountConvention::Act365_25,
       DayCountConvention::Act364, DayCountConvention::ActActISDA, DayCountConvention::Thirty360,
       DayCountConvention::ThirtyE360, DayCountConvention::ThirtyE360ISDA,
       DayCountConvention::Bus252, DayCountConvention::One},
      R"(["Act360","Act365F","Act365_25","Act364","ActActISDA","Thirty360","ThirtyE360",)"
      R"("ThirtyE360ISDA","Bus252","One"])");
}

TEST(ConventionDocuments, Messages) {
  // Tags are case-sensitive, and the unknown-variant message lists the enum's tags in declared
  // order.
  EXPECT_EQ(outcome<Adjuster>(R"("following")"),
            "unknown variant `following`, expected one of `Actual`, `Following`, "
            "`ModifiedFollowing`, `Preceding`, `ModifiedPreceding` at line 1 column 11");
  EXPECT_EQ(outcome<Frequency>(R"("Q")"),
            "unknown variant `Q`, expected one of `Daily`, `Monthly`, `Quarterly`, `SemiAnnual`, "
            "`Annual`, `ZeroCoupon` at line 1 column 3");
  // The braced form must hold null, so 0 is refused as not a unit.
  EXPECT_EQ(outcome<DayCountConvention>(R"({"Act360":0})"),
            "invalid type: integer `0`, expected unit at line 1 column 11");
  EXPECT_EQ(outcome<DayCountConvention>(R"("act360")"),
            "unknown variant `act360`, expected one of `Act360`, `Act365F`, `Act365_25`, `Act364`, "
            "`ActActISDA`, `Thirty360`, `ThirtyE360`, `ThirtyE360ISDA`, `Bus252`, `One` at line 1 "
            "column 8");
}

TEST(FXPairDocument, ReadsCodesAsWritten) {
  // from_codes stores the codes lowercase, as the written text shows, while a read keeps the codes
  // exactly as the document writes them.
  const auto pair = fx::FXPair::from_codes("EUR", "usd");
  EXPECT_EQ(to_json(pair), R"({"lhs":"eur","rhs":"usd"})");
  EXPECT_EQ(read_ok<fx::FXPair>(to_json(pair)), pair);
  // Codes are kept as written; codes the constructor refuses are refused.
  const auto odd = read_ok<fx::FXPair>(R"({"lhs":"EUR","rhs":"Usd"})");
  EXPECT_EQ(odd.lhs(), "EUR");
  EXPECT_EQ(odd.rhs(), "Usd");
  // The constructor's checks still run on read, and each error is reported at the end of the
  // object. Distinctness ignores case, so EUR and eur count as one currency, and a code must have
  // three characters.
  EXPECT_EQ(outcome<fx::FXPair>(R"({"lhs":"EUR","rhs":"eur"})"),
            "FXPair must have two distinct currencies, got 'eur' at line 1 column 25");
  EXPECT_EQ(outcome<fx::FXPair>(R"({"lhs":"euro","rhs":"usd"})"),
            "Currency code must be 3 characters, got 'euro' at line 1 column 26");
  EXPECT_EQ(outcome<fx::FXPair>(R"({"lhs":"eur"})"), "missing field `rhs` at line 1 column 13");
  // The array form needs both codes.
  EXPECT_EQ(outcome<fx::FXPair>(R"(["eur"])"),
            "invalid length 1, expected struct FXPair with 2 elements at line 1 column 7");
}

// Two quotes chained through usd, so eur/jpy can only be reached through both of them.
fx::FXRates eur_usd_jpy() {
  return fx::FXRates::from_quotes(
      {{fx::FXPair::from_codes("eur", "usd"), 1.1}, {fx::FXPair::from_codes("usd", "jpy"), 150.25}},
      Date::from_ymd(2024, 3, 20));
}

TEST(FXRatesDocument, RoundTripRebuildsTheRates) {
  const fx::FXRates rates = eur_usd_jpy();
  // Only the quoted pairs and rates are written, along with the settlement and the currencies in
  // order of first appearance; cross rates come from them on read.
  const std::string text = to_json(rates);
  EXPECT_EQ(
      text,
      R"({"pairs":[{"lhs":"eur","rhs":"usd"},{"lhs":"usd","rhs":"jpy"}],"rates":[1.1,150.25],)"
      R"("settlement":"2024-03-20","currencies":["eur","usd","jpy"]})");
  const auto back = read_ok<fx::FXRates>(text);
  EXPECT_EQ(back.pairs(), rates.pairs());
  EXPECT_EQ(back.currencies(), rates.currencies());
  EXPECT_EQ(back.settlement(), rates.settlement());
  // Checks that each rate is the double alternative (index 0) and returns its value.
  const auto plain = [](const Number& x) {
    EXPECT_EQ(x.index(), 0u);
    return autodiff::real(x);
  };
  EXPECT_EQ(plain(back.rate(fx::FXPair::from_codes("eur", "usd"))), 1.1);
  EXPECT_EQ(plain(back.rate(fx::FXPair::from_codes("usd", "jpy"))), 150.25);
  // The comparison is exact, so cross rates must equal these products and quotients computed in
  // this order.
  EXPECT_EQ(plain(back.rate(fx::FXPair::from_codes("eur", "jpy"))), 1.1 * 150.25);
  EXPECT_EQ(plain(back.rate(fx::FXPair::from_codes("jpy", "eur"))), 1.0 / 150.25 / 1.1);
  EXPECT_EQ(to_json(back), text);
}

TEST(FXRatesDocument, ReadsWithoutTheTreeChecks) {
  // One pair and three currencies: the extra currency is kept and has no path.
  const auto loose =
      read_ok<fx::FXRates>(R"({"pairs":[["eur","usd"]],"rates":[1.1],"settlement":"2024-03-20",)"
                           R"("currencies":["gbp","eur","usd"]})");
  EXPECT_EQ(loose.currencies(), (std::vector<std::string>{"gbp", "eur", "usd"}));
  EXPECT_EQ(autodiff::real(loose.rate(fx::FXPair::from_codes("usd", "eur"))), 1.0 / 1.1);
  // Currencies that miss a code of the pairs gain it, so every pair has both ends.
  const auto short_list = read_ok<fx::FXRates>(
      R"({"pairs":[["eur","usd"]],"rates":[2],"settlement":"2024-03-20","currencies":[]})");
  EXPECT_EQ(short_list.currencies(), (std::vector<std::string>{"eur", "usd"}));
  EXPECT_EQ(autodiff::real(short_list.rate(fx::FXPair::from_codes("eur", "usd"))), 2.0);
}

TEST(FXRatesDocument, Messages) {
  const std::string tail = R"(,"settlement":"2024-03-20","currencies":["eur","usd"]})";
  // The rate count must equal the pair count and is checked once the whole object is read, so both
  // count errors sit at the text's full length. A null rate fails at its own position. Missing
  // fields are reported in declared order, settlement before currencies, and a bad settlement date
  // gives the date grammar's message.
  const MessageCase cases[] = {
      {R"({"pairs":[["eur","usd"]],"rates":[])" + tail,
       "invalid length 0, expected one rate for each of the 1 pairs at line 1 column 89"},
      {R"({"pairs":[],"rates":[1.0])" + tail,
       "invalid length 1, expected one rate for each of the 0 pairs at line 1 column 79"},
      {R"({"pairs":[["eur","usd"]],"rates":[null])" + tail,
       "invalid type: null, expected float64 at line 1 column 38"},
      {R"({"rates":[],"pairs":[]})", "missing field `settlement` at line 1 column 23"},
      {R"({})", "missing field `pairs` at line 1 column 2"},
      {R"({"pairs":[],"rates":[],"settlement":"2024-02-30","currencies":[]})",
       "input is out of range at line 1 column 48"},
      {R"([[],[],"2024-03-20"])",
       "invalid length 3, expected struct FXRates with 4 elements at line 1 column 20"},
  };
  expect_messages<fx::FXRates>(cases);
}

}  // namespace
}  // namespace korb::json
