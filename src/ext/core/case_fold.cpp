// SPDX-License-Identifier: MIT
#include "core/case_fold.hpp"

#include <array>
#include <cstdint>

namespace korb {
namespace {

// Pairs the UTF-8 bytes of one character with the ASCII text it upper-cases to.
struct Mapping {
  std::string_view utf8;
  std::string_view ascii;
};

// The only non-ASCII characters whose full Unicode case mapping is pure ASCII.
constexpr std::array<Mapping, 10> kUpper = {{{"\u00DF", "SS"},
                                             {"\u0131", "I"},
                                             {"\u017F", "S"},
                                             {"\uFB00", "FF"},
                                             {"\uFB01", "FI"},
                                             {"\uFB02", "FL"},
                                             {"\uFB03", "FFI"},
                                             {"\uFB04", "FFL"},
                                             {"\uFB05", "ST"},
                                             {"\uFB06", "ST"}}};

// Walks the text a byte at a time: ASCII bytes are copied with a to z upper-cased, and at a byte
// of 0x80 or above the table entries are tried in order as a prefix there; e.g. "straße" becomes
// "STRASSE", so the result can be longer than the input.
template <std::size_t N>
std::string fold(std::string_view text, const std::array<Mapping, N>& table) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      ++i;
      continue;
    }
    bool mapped = false;
    for (const Mapping& m : table) {
      if (text.substr(i, m.utf8.size()) == m.utf8) {
        out += m.ascii;
        i += m.utf8.size();
        mapped = true;
        break;
      }
    }
    // A byte that starts no entry is copied alone, so an unlisted character passes through
    // unchanged one byte at a time.
    if (!mapped) out += text[i++];
  }
  return out;
}

}  // namespace

std::string upper_for_matching(std::string_view text) { return fold(text, kUpper); }

}  // namespace korb
