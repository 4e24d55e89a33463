/*
 * Tests the JSON reader through from_json, the test helper outcome and Reader itself. Each syntax
 * or type error must yield one exact message with its line and column. Numbers must read to the
 * correctly rounded double, and strings must decode escapes and carry every byte through to_json
 * and back. Typed reads stop at 128 levels of nesting, while skip_value accepts any depth. Most
 * tests are tables that pair an input text with a reading function and the expected message, where
 * "ok" marks a successful read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "json/codec.hpp"
#include "json/json_test_support.hpp"

namespace korb::json {
namespace {

using test::outcome;

using Floats = std::vector<double>;
using Table = std::map<std::string, double>;

// One table row. read is a plain function pointer, so a single array can mix readers of different
// target types such as outcome<double> and outcome<Floats>.
struct Case {
  std::string text;
  std::string (*read)(std::string_view);
  const char* message;
};

// SCOPED_TRACE attaches the input text to any failure, so a failing row inside a loop can be told
// apart from the others.
void check(const Case& c) {
  SCOPED_TRACE(c.text);
  EXPECT_EQ(c.read(c.text), c.message);
}

// Columns count from 1 on the line where the error is found, and a bad character is reported at
// its own column: in "1 2" the 2 is at column 3. An EOF error reports how many characters were
// read, so "[1,2" gives column 4 and the empty text gives column 0.
TEST(Reader, SyntaxMessagesAndPositions) {
  // Numbers follow the JSON grammar, so a leading +, a bare point, NaN, Infinity and a leading
  // zero are refused. A literal too large for a double is reported as out of range at its last
  // digit, not read as infinity. For example, "-1e" plus 20 digits ends at column 23, and a 1 with
  // 400 zeros ends at column 401.
  const Case cases[] = {
      {"", outcome<double>, "EOF while parsing a value at line 1 column 0"},
      {" 1 \n\t\r ", outcome<double>, "ok"},
      {"1 2", outcome<double>, "trailing characters at line 1 column 3"},
      {"[1,2", outcome<Floats>, "EOF while parsing a list at line 1 column 4"},
      {"[", outcome<Floats>, "EOF while parsing a list at line 1 column 1"},
      {"[1,", outcome<Floats>, "EOF while parsing a value at line 1 column 3"},
      {"[1,]", outcome<Floats>, "trailing comma at line 1 column 4"},
      {"[1 2]", outcome<Floats>, "expected `,` or `]` at line 1 column 4"},
      {"[1,\n 2,\n x]", outcome<Floats>, "expected value at line 3 column 2"},
      {R"({"a" 1})", outcome<Table>, "expected `:` at line 1 column 6"},
      {R"({"a":1 "b":2})", outcome<Table>, "expected `,` or `}` at line 1 column 8"},
      {R"({1:2})", outcome<Table>, "key must be a string at line 1 column 2"},
      {R"({"a":1,})", outcome<Table>, "trailing comma at line 1 column 8"},
      {R"({"a":1)", outcome<Table>, "EOF while parsing an object at line 1 column 6"},
      {R"({"a":1,)", outcome<Table>, "EOF while parsing a value at line 1 column 7"},
      {"tru", outcome<bool>, "EOF while parsing a value at line 1 column 3"},
      {"trux", outcome<bool>, "expected ident at line 1 column 4"},
      {"nul", outcome<double>, "EOF while parsing a value at line 1 column 3"},
      {"+1", outcome<double>, "expected value at line 1 column 1"},
      {".5", outcome<double>, "expected value at line 1 column 1"},
      {"NaN", outcome<double>, "expected value at line 1 column 1"},
      {"Infinity", outcome<double>, "expected value at line 1 column 1"},
      {"01", outcome<double>, "invalid number at line 1 column 2"},
      {"-", outcome<double>, "EOF while parsing a value at line 1 column 1"},
      {"-x", outcome<double>, "invalid number at line 1 column 2"},
      {"1.", outcome<double>, "EOF while parsing a value at line 1 column 2"},
      {"1.e5", outcome<double>, "invalid number at line 1 column 3"},
      {"1e", outcome<double>, "EOF while parsing a value at line 1 column 2"},
      {"1e+x", outcome<double>, "invalid number at line 1 column 4"},
      {"1e309", outcome<double>, "number out of range at line 1 column 5"},
      {"-1e99999999999999999999", outcome<double>, "number out of range at line 1 column 23"},
      {std::string(1, '1').append(400, '0'), outcome<double>,
       "number out of range at line 1 column 401"},
      {R"("abc)", outcome<std::string>, "EOF while parsing a string at line 1 column 4"},
      {"\"a\x01\"", outcome<std::string>,
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\x")", outcome<std::string>, "invalid escape at line 1 column 3"},
      {R"("\u12G4")", outcome<std::string>, "invalid escape at line 1 column 7"},
      {R"("\u12)", outcome<std::string>, "EOF while parsing a string at line 1 column 5"},
      {R"("\uDC00")", outcome<std::string>,
       "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800")", outcome<std::string>, "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\u0041")", outcome<std::string>,
       "lone leading surrogate in hex escape at line 1 column 13"},
  };
  for (const Case& c : cases) check(c);
}

// A wrong scalar type is reported after the whole value is read, at its last column (3 for "3.0"),
// and the message shows the value as read: 1e2 appears as 100.0, and a string is shown re-escaped.
// A container of the wrong type is refused before any of it is consumed: column 0 at the top
// level, and column 5 after the five characters of {"a":.
TEST(Reader, ValueMessages) {
  const Case cases[] = {
      {"3.0", outcome<uint8_t>,
       "invalid type: floating point `3.0`, expected uint8 at line 1 column 3"},
      {"1e2", outcome<int32_t>,
       "invalid type: floating point `100.0`, expected int32 at line 1 column 3"},
      {"256", outcome<uint8_t>, "invalid value: integer `256`, expected uint8 at line 1 column 3"},
      {"-1", outcome<uint8_t>, "invalid value: integer `-1`, expected uint8 at line 1 column 2"},
      {"2147483648", outcome<int32_t>,
       "invalid value: integer `2147483648`, expected int32 at line 1 column 10"},
      {"18446744073709551616", outcome<uint64_t>,
       "invalid value: integer `18446744073709551616`, expected uint64 at line 1 column 20"},
      {"null", outcome<double>, "invalid type: null, expected float64 at line 1 column 4"},
      {R"( "x\"y\n")", outcome<double>,
       R"(invalid type: string "x\"y\n", expected float64 at line 1 column 9)"},
      {"true", outcome<std::string>,
       "invalid type: boolean `true`, expected a string at line 1 column 4"},
      {"12", outcome<std::string>,
       "invalid type: integer `12`, expected a string at line 1 column 2"},
      {"1.5", outcome<bool>,
       "invalid type: floating point `1.5`, expected a boolean at line 1 column 3"},
      {R"({"a":[1]})", outcome<Table>,
       "invalid type: sequence, expected float64 at line 1 column 5"},
      {R"({"a":{}})", outcome<Table>, "invalid type: map, expected float64 at line 1 column 5"},
      {"[1]", outcome<Table>, "invalid type: sequence, expected a map at line 1 column 0"},
      {"{}", outcome<Floats>, "invalid type: map, expected a sequence at line 1 column 0"},
  };
  for (const Case& c : cases) check(c);
}

// Each integer type accepts its exact bounds, including an int64 minimum whose magnitude exceeds
// the int64 maximum, and "-0" reads as unsigned zero.
TEST(Reader, IntegersWithinRange) {
  EXPECT_EQ(*from_json<uint8_t>("255"), 255);
  EXPECT_EQ(*from_json<uint8_t>("-0"), 0);
  EXPECT_EQ(*from_json<int32_t>("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(*from_json<int64_t>("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(*from_json<uint64_t>("18446744073709551615"), std::numeric_limits<uint64_t>::max());
}

// Results are compared as bit patterns, so a one-ulp error or a zero of the wrong sign counts as a
// mismatch. 18446744073709551617 is 2^64 + 1, which has no double of its own and must round to
// 2^64.
TEST(Reader, NumbersAreCorrectlyRounded) {
  struct Number {
    const char* text;
    double value;
  };
  const Number cases[] = {
      {"3", 3.0},
      {"0.9739898574739931", 0.9739898574739931},
      {"18446744073709551617", 18446744073709551617.0},
      {"123456789012345678901234567890e-30", 0.12345678901234568},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1e-400", 0.0},
      {"0e99999999999999999999", 0.0},
      {"1E+2", 100.0},
  };
  for (const Number& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = from_json<double>(c.text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(c.value));
  }
  EXPECT_TRUE(std::signbit(*from_json<double>("-0")));
  EXPECT_TRUE(std::signbit(*from_json<double>("-1e-400")));
  // The 401-digit mantissa alone is out of range (see SyntaxMessages), but scaled by e-400 it is
  // exactly 1. The digits must therefore be combined with the exponent before the range is judged.
  const std::string long_one = std::string(1, '1').append(400, '0').append("e-400");
  EXPECT_EQ(*from_json<double>(long_one), 1.0);
}

TEST(Reader, RandomFloatsRoundTripExactly) {
  // Random 64-bit patterns reinterpreted as doubles reach every exponent, subnormals included. The
  // fixed seed keeps each run identical.
  std::mt19937_64 bits(20240105);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::bit_cast<double>(bits());
    // Non-finite values are skipped because the writer emits them as null, which cannot read back
    // as the same double.
    if (!std::isfinite(x)) continue;
    const std::string text = to_json(x);
    const auto back = from_json<double>(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(x)) << text;
  }
}

TEST(Reader, StringsDecodeEscapesAndRoundTripEveryByte) {
  const auto decoded = from_json<std::string>(R"("\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00")");
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(*decoded, "\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");

  // All 256 byte values, including NUL, control bytes and bytes above 0x7F that are not valid
  // UTF-8 on their own, must come back unchanged after to_json then from_json.
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const auto back = from_json<std::string>(to_json(every));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, every);
}

/// An array nested in itself, read without a depth limit of its own.
struct Nested {
  std::vector<Nested> items;
};

}  // namespace

// The specialization sits in korb::json, outside the anonymous namespace, because it specializes
// the library's Codec template. Both directions delegate to ListOf<>, so the reader's own limit is
// the only depth check applied.
template <>
struct Codec<Nested> {
  static void write(Writer& w, const Nested& v) { ListOf<>::write(w, v.items); }
  static Status read(Reader& r, Nested& v) { return ListOf<>::read(r, v.items); }
};

namespace {

// Each [ takes one level. 127 levels read, and the 128th bracket is refused at its own column,
// 128. An enclosing object also takes a level: 126 arrays fit inside it, and 127 fail at column
// 132, that is, five characters of {"a": plus 127 brackets.
TEST(Reader, ReadValuesNestAtMost127Deep) {
  const auto nest = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_EQ(outcome<Nested>(nest(127)), "ok");
  EXPECT_EQ(outcome<Nested>(nest(128)), "recursion limit exceeded at line 1 column 128");
  // The enclosing object counts.
  using Members = std::map<std::string, Nested>;
  EXPECT_EQ(outcome<Members>(R"({"a":)" + nest(126) + "}"), "ok");
  EXPECT_EQ(outcome<Members>(R"({"a":)" + nest(127) + "}"),
            "recursion limit exceeded at line 1 column 132");
}

TEST(Reader, SkipsValuesOfAnyDepth) {
  const auto skip = [](const std::string& value) {
    Reader r(value);
    const Status s = r.skip_value();
    if (!s) return s.error();
    const Status end = r.finish();
    return end ? std::string("ok") : end.error();
  };
  const std::size_t deep = 10'000'000;
  EXPECT_EQ(skip(std::string(deep, '[') + std::string(deep, ']')), "ok");
  // An unterminated run of brackets reports EOF at the column equal to the number of characters
  // read.
  EXPECT_EQ(skip(std::string(deep, '[')),
            "EOF while parsing a list at line 1 column " + std::to_string(deep));
  struct Skip {
    const char* text;
    const char* outcome;
  };
  const Skip cases[] = {
      {R"([{"a":[1,-2.5e3,"x\u0041",true,false,null,{}]},[],{"b":{"c":[]}}])", "ok"},
      {R"("\uDC00")", "ok"},  // well-formed JSON, never decoded
      {R"([1,])", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {R"({1:1})", "key must be a string at line 1 column 2"},
      {R"([1 2])", "expected `,` or `]` at line 1 column 4"},
      {R"([01])", "invalid number at line 1 column 3"},
      {R"(["\q"])", "invalid escape at line 1 column 4"},
      {R"([nul])", "expected ident at line 1 column 5"},
      {R"([+])", "expected value at line 1 column 2"},
  };
  for (const Skip& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(skip(c.text), c.outcome);
  }
}

}  // namespace
}  // namespace korb::json
