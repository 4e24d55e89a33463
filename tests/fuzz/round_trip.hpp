// SPDX-License-Identifier: MIT
// The checks of the fuzz targets: a text either reads, and what was read writes a text that
// reads back to the same text, or fails with a message positioned inside the text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/codec.hpp"

namespace korb::json::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

/// Checks that a message ends in " at line L column C" naming a place within `text`.
inline void check_position(std::string_view text, const std::string& message) {
  unsigned long line = 0;
  unsigned long column = 0;
  const std::size_t at = message.rfind(" at line ");
  if (at == std::string::npos ||
      std::sscanf(message.c_str() + at, " at line %lu column %lu", &line, &column) != 2) {
    fail("message without a position", message);
  }
  std::size_t line_start = 0;
  for (unsigned long l = 1; l < line; ++l) {
    line_start = text.find('\n', line_start);
    if (line_start == std::string_view::npos) fail("line past the end", message);
    ++line_start;
  }
  if (line_start + column > text.size()) fail("column past the end", message);
}

/// Reads `text` as a `T`; what was read must write a text that reads back to the same text
/// (and, when `kCompare`, to an equal value).
template <class T, bool kCompare = true>
void round_trip(std::string_view text) {
  const auto read = from_json<T>(text);
  if (!read) return check_position(text, read.error());
  const std::string written = to_json(*read);
  const auto again = from_json<T>(written);
  if (!again) fail("written text does not read back", again.error() + " in " + written);
  if constexpr (kCompare) {
    if (!(*again == *read)) fail("value changed on the round trip", written);
  }
  if (to_json(*again) != written) fail("text changed on the round trip", written);
}

}  // namespace korb::json::fuzz
