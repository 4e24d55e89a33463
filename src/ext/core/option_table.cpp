// SPDX-License-Identifier: MIT
#include "core/option_table.hpp"

#include <string>

#include "core/case_fold.hpp"
#include "core/unicode_lower.hpp"

namespace korb {

// Each rule rewrites the text into the form its table's keys are written in; Lower and Upper apply
// Unicode case mapping, so non-ASCII letters change too.
std::string normalise_option(std::string_view text, Normalise rule) {
  switch (rule) {
    case Normalise::Exact:
      return std::string(text);
    case Normalise::Lower:
      return to_lower_utf8(text);
    case Normalise::Upper:
      return upper_for_matching(text);
    // Only the bytes a to z change; every byte of a multi-byte UTF-8 sequence is 0x80 or above, so
    // non-ASCII text passes through as it is.
    case Normalise::UpperAscii: {
      std::string out(text);
      for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return out;
    }
    // Lowering comes first, then the byte swap: "Short Front" becomes "short_front".
    case Normalise::LowerBlanksToUnderscore: {
      std::string out = to_lower_utf8(text);
      for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
      return out;
    }
    case Normalise::LowerDropSeparators: {
      std::string out = to_lower_utf8(text);
      std::erase_if(out, [](char c) { return c == ' ' || c == '-' || c == '_'; });
      return out;
    }
  }
  return std::string(text);
}

// The check goes byte by byte; any byte from 0x80 up fails every rule but Exact and UpperAscii, so
// non-ASCII text always goes through normalise_option.
bool is_normalised(std::string_view text, Normalise rule) {
  if (rule == Normalise::Exact) return true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool blank = c == ' ' || c == '-';
    bool kept = true;
    switch (rule) {
      case Normalise::Exact:
        break;
      case Normalise::Lower:
        kept = c < 0x80 && !upper;
        break;
      case Normalise::Upper:
        kept = c < 0x80 && !lower;
        break;
      case Normalise::UpperAscii:
        kept = !lower;
        break;
      case Normalise::LowerBlanksToUnderscore:
        kept = c < 0x80 && !upper && !blank;
        break;
      case Normalise::LowerDropSeparators:
        kept = c < 0x80 && !upper && !blank && c != '_';
        break;
    }
    if (!kept) return false;
  }
  return true;
}

// A separator goes before every name but the first, and before the last name it is `last`: {a, b,
// c} with quote ' and last " or " gives 'a', 'b' or 'c'; an empty span gives an empty string.
std::string join_names(std::span<const std::string_view> names, std::string_view quote,
                       std::string_view last) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? last : std::string_view(", ");
    out += quote;
    out += names[i];
    out += quote;
  }
  return out;
}

std::string unknown_option_message(std::string_view prefix, std::string_view text,
                                   std::string_view suffix, std::span<const std::string_view> names,
                                   std::string_view note) {
  // The note follows the names with no separator, so it must carry its own leading punctuation.
  return std::string(prefix) + std::string(text) + std::string(suffix) +
         ". Use: " + join_names(names, "'") + std::string(note);
}

}  // namespace korb
