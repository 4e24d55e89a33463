// SPDX-License-Identifier: MIT
// Helpers of the document tests: the outcome of a read, and a read that must succeed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "json/codec.hpp"

namespace korb::json::test {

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

}  // namespace korb::json::test
