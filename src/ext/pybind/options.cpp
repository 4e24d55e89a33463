// SPDX-License-Identifier: MIT
#include "pybind/options.hpp"

#include <nanobind/stl/string.h>

namespace korb::py {

namespace {

bool is_ascii(const std::string& s) {
  // Any byte of 0x80 or above belongs to a multi-byte UTF-8 sequence, so the text needs the
  // Unicode path.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string change_case(const std::string& text, bool lower) {
  // The ASCII path changes only A-Z or a-z. Other text goes through Python's str.lower or
  // str.upper, whose result may differ in length, as "ß".upper() gives "SS".
  if (is_ascii(text)) {
    std::string out = text;
    for (char& c : out) {
      if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  // Full Unicode case mapping, as Python does it.
  nb::str s(text.c_str(), text.size());
  return nb::cast<std::string>(s.attr(lower ? "lower" : "upper")());
}

}  // namespace

std::string normalise_option(const std::string& text, Normalise rule) {
  switch (rule) {
    case Normalise::Exact:
      return text;
    case Normalise::Lower:
      return change_case(text, true);
    case Normalise::Upper:
      return change_case(text, false);
    case Normalise::LowerBlanksToUnderscore: {
      // Lowercases first, then maps blanks and hyphens: "Modified Following" gives
      // "modified_following".
      std::string out = change_case(text, true);
      for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
      return out;
    }
    case Normalise::LowerDropSeparators: {
      // Lowercases and drops blanks, hyphens and underscores: "Act-360" and "act_360" both give
      // "act360".
      std::string out;
      for (char c : change_case(text, true))
        if (c != ' ' && c != '-' && c != '_') out += c;
      return out;
    }
  }
  // Reached only for a value outside the enumeration, which is returned unchanged.
  return text;
}

}  // namespace korb::py
