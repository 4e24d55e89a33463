/*
 * Exercises the JSON codec on the sample records: a discount curve with dated nodes, a settings
 * record with tuples and optional and defaulted fields, a tagged algorithm enum, and the autodiff
 * Number. to_json writes each record in field-declaration order. from_json reads either an object
 * with keys in any order or a positional array. Failures are compared with exact messages that end
 * in a line and column, through the helpers outcome and expect_messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "autodiff/dual.hpp"
#include "json/codec.hpp"
#include "json/json_test_support.hpp"
#include "sample_documents.hpp"

namespace korb::json::samples {
namespace {

using test::expect_messages;
using test::outcome;

// Canonical text of eur_curve(): keys in declared order and the absent calendar written as null.
// Its first 127 characters run through the modifier entry, which WritesFieldsInDeclaredOrder
// relies on.
constexpr const char* kCurve =
    R"({"nodes":{"2024-01-01":1.0,"2025-01-01":0.95},"interpolator":"log_linear",)"
    R"("convention":"Act360","modifier":"ModifiedFollowing","calendar":null,"id":"eur"})";

// Must match kCurve field by field, since reads of every kCurve variant are compared against it.
Curve eur_curve() {
  return Curve{{{{2024, 1, 1}, 1.0}, {{2025, 1, 1}, 0.95}},
               "log_linear",
               Convention::Act360,
               Modifier::ModifiedFollowing,
               std::nullopt,
               "eur"};
}

TEST(Record, WritesFieldsInDeclaredOrder) {
  EXPECT_EQ(to_json(eur_curve()), kCurve);
  Curve with_calendar = eur_curve();
  // Weekmask 96 sets bits 5 and 6 (32 + 64), and the holiday set is written as an array of padded
  // dates in set order.
  with_calendar.calendar = Calendar{{{2024, 1, 1}, {2024, 12, 25}}, 96};
  // Skips the unchanged 127-character prefix, so only the calendar entry and the id after it are
  // compared.
  EXPECT_EQ(to_json(with_calendar).substr(127),
            R"("calendar":{"holidays":["2024-01-01","2024-12-25"],"weekmask":96},"id":"eur"})");
  const auto back = from_json<Curve>(to_json(with_calendar));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, with_calendar);
}

TEST(Record, EquivalentFormsReadTheSameValue) {
  // The second text also shows the braced {"Act360":null} form of a variant, an unpadded date key
  // and integer 1 read as a float. The last text splices the skipped key in front of kCurve
  // without its opening brace (kCurve + 1).
  const std::string texts[] = {
      kCurve,
      // Any key order, no optional key, white space, unknown keys with values of any shape.
      " {\"id\" : \"eur\", \"modifier\":\"ModifiedFollowing\",\n\"x\":[{\"y\":[1,{}]},null],"
      "\"convention\":{\"Act360\":null},\"interpolator\":\"log_linear\",\"nodes\":"
      "{\"2024-1-1\":1,\"2025-01-01\":0.95}}\n",
      // The array form.
      R"([{"2024-01-01":1.0,"2025-01-01":0.95},"log_linear","Act360","ModifiedFollowing",null,"eur"])",
      // An unknown key nested far deeper than values may be.
      R"({"skip":)" + std::string(1000, '[') + std::string(1000, ']') + "," + (kCurve + 1),
  };
  for (const std::string& text : texts) {
    // Only the first 200 characters are traced, which keeps the 2000-bracket text readable.
    SCOPED_TRACE(text.substr(0, 200));
    const auto read = from_json<Curve>(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, eur_curve());
  }
}

TEST(Record, Messages) {
  struct Case {
    std::string text;
    const char* message;
  };
  const std::string six = R"({"2024-01-01":1.0},"log_linear","Act360","Following",null,"eur")";
  // "null" fails at column 4, "{}" reports its missing field at 2 after the closing brace, and the
  // duplicate fails at 14, right after the second "id" is read. Missing fields are reported in
  // declared order, so nodes comes first, and the optional calendar is not reported missing.
  // Variant names match case-sensitively. A braced variant needs exactly one key holding null. The
  // array form needs exactly six elements, with no extra element and no trailing comma.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null", "invalid type: null, expected struct DiscountCurve at line 1 column 4"},
      {kCurve + std::string(" {}"), "trailing characters at line 1 column 156"},
      {"{}", "missing field `nodes` at line 1 column 2"},
      {R"({"nodes":{},"interpolator":"x","convention":"Act360","modifier":"Following"})",
       "missing field `id` at line 1 column 76"},
      {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
      {R"({"nodes":[]})", "invalid type: sequence, expected a map at line 1 column 9"},
      {R"({"nodes":{"2024-01-01":null}})",
       "invalid type: null, expected float64 at line 1 column 27"},
      {R"({"nodes":{"2024-02-30":1}})", "input is out of range at line 1 column 22"},
      {R"({"modifier":"following"})",
       "unknown variant `following`, expected one of `Actual`, `Following`, "
       "`ModifiedFollowing`, `Preceding`, `ModifiedPreceding` at line 1 column 23"},
      {R"({"convention":"Act365_25"})",
       "unknown variant `Act365_25`, expected `Act360` or `Act365F` at line 1 column 25"},
      {R"({"modifier":{"Following":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 26"},
      {R"({"modifier":{"Following":null,"Actual":null}})", "expected value at line 1 column 30"},
      {R"({"modifier":{}})", "expected value at line 1 column 14"},
      {R"({"modifier":{"Following":null)", "EOF while parsing an object at line 1 column 29"},
      {R"({"modifier":1})", "expected value at line 1 column 13"},
      {R"({"calendar":{"holidays":[],"weekmask":256}})",
       "invalid value: integer `256`, expected uint8 at line 1 column 41"},
      {R"([{},"log_linear"])",
       "invalid length 2, expected struct DiscountCurve with 6 elements at line 1 column 17"},
      {"[" + six + ",1]", "trailing characters at line 1 column 66"},
      {"[" + six + ", ]", "trailing comma at line 1 column 67"},
      {R"({"calendar":[[]]})",
       "invalid length 1, expected struct BusinessCalendar with 2 elements at line 1 column 16"},
  };
  expect_messages<Curve>(cases);
}

TEST(Record, OrderedMapKeepsFirstPlaceAndLastValue) {
  // 2025-01-01 appears twice: it keeps the place of its first appearance, ahead of 2024-01-01, and
  // takes the later value 0.95. The dates are not sorted. Empty interpolator and id strings read.
  const auto read = from_json<Curve>(
      R"({"nodes":{"2025-01-01":0.9,"2024-01-01":1.0,"2025-01-01":0.95},"interpolator":"",)"
      R"("convention":"Act360","modifier":"Actual","id":""})");
  ASSERT_TRUE(read.has_value()) << read.error();
  const std::vector<std::pair<CivilDate, double>> expected = {{{2025, 1, 1}, 0.95},
                                                              {{2024, 1, 1}, 1.0}};
  EXPECT_EQ(read->nodes, expected);
}

TEST(Record, OptionalDefaultedSetsAndTuples) {
  // 18446744073709551615 is the largest 64-bit unsigned value and must be written without loss;
  // 1e-6 and 2.0 show how floats are written.
  const Settings full{{-7, 18446744073709551615u, true}, {{2024, 3, 20}, 1.25}, 1e-6, 2.0};
  const std::string text = to_json(full);
  EXPECT_EQ(text, R"({"flags":[-7,18446744073709551615,true],"fixing":["2024-03-20",1.25],)"
                  R"("tolerance":1e-6,"step":2.0})");
  EXPECT_EQ(*from_json<Settings>(text), full);

  // Absent optional and defaulted fields; the defaulted one may also end the array form early.
  const Settings partial{{1, 2, false}, {{2024, 1, 1}, 0.0}, std::nullopt, 0.5};
  EXPECT_EQ(*from_json<Settings>(R"({"fixing":["2024-01-01",0],"flags":[1,2,false]})"), partial);
  // The array form gives null for the optional tolerance and stops before step, which then takes
  // its default of 0.5.
  EXPECT_EQ(*from_json<Settings>(R"([[1,2,false],["2024-01-01",0],null])"), partial);
  // A non-finite optional float is written as null and reads back as absent.
  Settings nan = partial;
  nan.tolerance = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(*from_json<Settings>(to_json(nan)), partial);

  struct Case {
    const char* text;
    const char* message;
  };
  // Only the defaulted last element may be left out of the array form, so two elements of four
  // fail. A tuple needs its exact size: too few elements report the length, and an extra one fails
  // as trailing characters at its position.
  const Case cases[] = {
      {R"([[1,2,false],["2024-01-01",0]])",
       "invalid length 2, expected struct Settings with 4 elements at line 1 column 30"},
      {R"({"flags":[1,2]})", "invalid length 2, expected a tuple of size 3 at line 1 column 14"},
      {R"({"fixing":["2024-01-01"]})",
       "invalid length 1, expected a tuple of size 2 at line 1 column 24"},
      {R"({"fixing":["2024-01-01",1,2]})", "trailing characters at line 1 column 27"},
      {R"({"flags":{}})", "invalid type: map, expected a tuple of size 3 at line 1 column 9"},
  };
  expect_messages<Settings>(cases);

  // A set collapses repeated elements.
  const auto calendar = from_json<Calendar>(
      R"({"holidays":["2024-12-25","2024-01-01","2024-12-25"],"weekmask":128})");
  ASSERT_TRUE(calendar.has_value()) << calendar.error();
  EXPECT_EQ(calendar->holidays, (std::set<CivilDate>{{2024, 1, 1}, {2024, 12, 25}}));
  EXPECT_EQ(calendar->weekmask, 128);
}

TEST(TaggedEnum, FormsAndMessages) {
  struct RoundTrip {
    Algorithm value;
    const char* text;
  };
  // A unit variant is written as a bare string, a struct variant as an object of its fields under
  // its tag, and a newtype variant as its one value under its tag.
  const RoundTrip trips[] = {
      {LevenbergMarquardt{}, R"("LevenbergMarquardt")"},
      {GradientDescent{0.5}, R"({"GradientDescent":{"learning_rate":0.5}})"},
      {Fixed{3.0}, R"({"Fixed":3.0})"},
  };
  for (const RoundTrip& t : trips) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(to_json(t.value), t.text);
    EXPECT_EQ(*from_json<Algorithm>(t.text), t.value);
  }
  // Other read forms: a unit variant braced with null, and a struct variant with its fields in a
  // positional array.
  EXPECT_EQ(*from_json<Algorithm>(R"({"LevenbergMarquardt":null})"),
            Algorithm(LevenbergMarquardt{}));
  EXPECT_EQ(*from_json<Algorithm>(R"({"GradientDescent":[0.25]})"),
            Algorithm(GradientDescent{0.25}));

  struct Case {
    const char* text;
    const char* message;
  };
  // A bare string reads only as a unit variant, and the tag must be a known string key. A payload
  // of the wrong shape is refused by the variant's own type, so Fixed holding null expects a
  // float64.
  const Case cases[] = {
      {R"("GradientDescent")",
       "invalid type: unit variant, expected struct variant at line 1 column 17"},
      {R"("Fixed")", "invalid type: unit variant, expected newtype variant at line 1 column 7"},
      {R"({"GradientDescent":[]})",
       "invalid length 0, expected struct variant Algorithm::GradientDescent with 1 element at "
       "line 1 column 21"},
      {R"({"GradientDescent":1})",
       "invalid type: integer `1`, expected struct variant Algorithm::GradientDescent at line 1 "
       "column 20"},
      {R"({"Newton":null})",
       "unknown variant `Newton`, expected one of `LevenbergMarquardt`, `GradientDescent`, "
       "`Fixed` at line 1 column 9"},
      {R"({1:null})", "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {R"({"Fixed":null})", "invalid type: null, expected float64 at line 1 column 13"},
      {"[]", "expected value at line 1 column 1"},
  };
  expect_messages<Algorithm>(cases);
}

TEST(Number, RealPartOnlyAndReadBackAsFloat) {
  // Only the real part 0.98 is written, and reading gives back the double alternative (index 0),
  // not a Dual.
  const autodiff::Number dual = autodiff::Dual::variable("x", 0.98);
  EXPECT_EQ(to_json(dual), "0.98");
  const auto back = from_json<autodiff::Number>("0.98");
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->index(), 0u);
  EXPECT_EQ(std::get<double>(*back), 0.98);
  EXPECT_EQ(outcome<autodiff::Number>("null"),
            "invalid type: null, expected float64 at line 1 column 4");
}

}  // namespace
}  // namespace korb::json::samples
