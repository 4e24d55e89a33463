#include "core/unicode_lower.hpp"

#include <gtest/gtest.h>

namespace korb {
namespace {

TEST(UnicodeLower, FollowsThePythonLowerCaseMapping) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"EurUSD", "eurusd"},
      {"abc123/", "abc123/"},
      {"\u00C9T\u00C9", "\u00E9t\u00E9"},            // Latin-1 letters, two bytes each
      {"\u212Aabc", "kabc"},                         // Kelvin sign: three bytes become one
      {"\u0130X", "i\u0307x"},                       // dotted capital I: one becomes two
      {"\u0100\u0101\u0102", "\u0101\u0101\u0103"},  // an alternating upper/lower run
      {"\U00010400", "\U00010428"},                  // Deseret, four bytes
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"\u03A3\u0391", "\u03C3\u03B1"},                          // sigma before a letter
      {"\u03A3", "\u03C3"},                                      // sigma with no cased letter
      {"A\u03A3.", "a\u03C2."},                                  // trailing case-ignorable
      {"A\u03A3'B", "a\u03C3'b"},                                // case-ignorable, then cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_lower_utf8(c.text), c.expected);
  }
}

TEST(UnicodeLower, CopiesBytesThatAreNotUtf8) {
  EXPECT_EQ(to_lower_utf8("A\xff\xc3"), "a\xff\xc3");
  EXPECT_EQ(to_lower_utf8("\xe2\x82Z"), "\xe2\x82z");
  EXPECT_EQ(to_lower_utf8(std::string("\0A", 2)), std::string("\0a", 2));
}

}  // namespace
}  // namespace korb
