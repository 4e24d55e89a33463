/*
 * Checks the compact JSON writer and its text helpers. Floats get their shortest digits, in
 * decimal form from 1e-5 up to 1e15 and exponent form beyond, and non-finite values are written as
 * null. Strings get JSON escaping, dates use a signed year, and nested containers are written with
 * no spaces.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/format.hpp"

namespace korb::json {
namespace {

TEST(Writer, FloatForm) {
  struct Case {
    double x;
    const char* text;
  };
  // The form switches between 1e15 and 1e16 and between 1e-5 and 1e-6. Integral values keep a
  // trailing .0, large exponents carry a sign (e+16), and small ones are not padded (e-6).
  const Case cases[] = {
      {0.1, "0.1"},
      {100.0, "100.0"},
      {1.5, "1.5"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {1e-5, "0.00001"},
      {0.00012, "0.00012"},
      {1e-6, "1e-6"},
      {-2.5e-7, "-2.5e-7"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-3.0, "-3.0"},
      {0.9739898574739931, "0.9739898574739931"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_float(c.x), c.text);
  }
}

// NaN and both infinities become null, since JSON has no text for them.
TEST(Writer, NonFiniteFloatsAreNull) {
  Writer w;
  w.begin_array();
  w.float64(std::numeric_limits<double>::quiet_NaN());
  w.float64(std::numeric_limits<double>::infinity());
  w.float64(-std::numeric_limits<double>::infinity());
  w.end_array();
  EXPECT_EQ(w.text(), "[null,null,null]");
}

TEST(Writer, StringEscapes) {
  struct Case {
    std::string text;
    const char* json;
  };
  // Only the quote, the backslash and bytes below 0x20 are escaped, with lowercase hex for those
  // that have no short escape. The slash, DEL (0x7F) and UTF-8 bytes pass through as they are. The
  // NUL case passes an explicit length of 3, since the literal would otherwise end at NUL.
  const Case cases[] = {
      {"a\tb\nc\"d\x1f", R"("a\tb\nc\"d\u001f")"},
      {"/ \xC3\xA9 \x7F", "\"/ \xC3\xA9 \x7F\""},
      {"\\ \b \f \r", R"("\\ \b \f \r")"},
      {std::string("\x01\x00z", 3), R"("\u0001\u0000z")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    append_quoted(out, c.text, QuoteStyle::Json);
    EXPECT_EQ(out, c.json);
  }
}

TEST(Writer, DateTexts) {
  struct Case {
    CivilDate date;
    const char* text;
  };
  // The year is padded to four digits, and a plus sign is added only above 9999. A negative year
  // is written with a minus sign and is also padded, so year -1 becomes -0001.
  const Case cases[] = {
      {{2024, 3, 20}, "2024-03-20"},   {{2024, 1, 5}, "2024-01-05"},  {{0, 1, 1}, "0000-01-01"},
      {{10000, 1, 1}, "+10000-01-01"}, {{-1, 12, 31}, "-0001-12-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    append_date_text(out, c.date);
    EXPECT_EQ(out, c.text);
  }
}

TEST(Writer, CompactNestedSeparators) {
  Writer w;
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.integer(-1);
  w.unsigned_integer(18446744073709551615u);
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("b");
  w.begin_object();
  // date_key writes a date as an object key in the same text form that append_date_text produces.
  w.date_key({2024, 1, 1});
  w.boolean(true);
  w.key("c");
  w.null();
  w.end_object();
  w.key("d");
  w.string("x");
  w.end_object();
  EXPECT_EQ(std::move(w).take(),
            R"({"a":[-1,18446744073709551615,{},[]],"b":{"2024-01-01":true,"c":null},"d":"x"})");
}

}  // namespace
}  // namespace korb::json
