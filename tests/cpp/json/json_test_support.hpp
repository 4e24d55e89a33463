// SPDX-License-Identifier: MIT
// Helpers of the document tests: a quoted name, the outcome of a read, and a read that must
// succeed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "json/codec.hpp"

namespace korb::json::test {

/// Returns `text` between double quotes: the JSON string of a text without escapes.
inline std::string quote(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

/// Returns the message of reading `text` as a `T`, or "ok".
template <class T>
std::string outcome(std::string_view text) {
  const auto read = from_json<T>(text);
  return read ? "ok" : read.error();
}

/// Reads `text` as a `T`; a failure fails the test with its message and gives a default `T`.
template <class T>
T read_ok(std::string_view text) {
  auto read = from_json<T>(text);
  EXPECT_TRUE(read.has_value()) << read.error();
  return read ? std::move(*read) : T{};
}

/// A document text and the message reading it gives ("ok" when it reads).
struct MessageCase {
  std::string text;
  std::string message;
};

/// Expects reading each case's text as a `T` to give the case's message; a case is any pair of
/// a text and a message (a MessageCase, a struct of two such fields or a std::pair).
template <class T, class Cases>
void expect_messages(const Cases& cases) {
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome<T>(text), message);
  }
}

}  // namespace korb::json::test
