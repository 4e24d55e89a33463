// SPDX-License-Identifier: MIT
#include "marketcurves/fx/pair.hpp"

#include "core/internal_error.hpp"
#include "core/unicode_lower.hpp"

namespace korb::fx {

namespace {

// Lengths are counted in bytes of the lower-cased UTF-8 text, so a code made of one 2-byte
// character and one ASCII letter passes, while three 2-byte characters (6 bytes) fail.
constexpr std::size_t kCodeBytes = 3;

// A UTF-8 continuation byte has 10 as its top two bits; any other byte starts a character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// Lower-casing comes before the tests, so "EUR" and "eur" are refused as equal. The length errors
// quote the input as given, while the equal-codes error quotes the lower-cased code.
Result<FXPair> FXPair::try_from_codes(std::string_view lhs, std::string_view rhs) {
  std::string l = to_lower_utf8(lhs);
  std::string r = to_lower_utf8(rhs);
  if (l.size() != kCodeBytes)
    return unexpected("Currency code must be 3 characters, got '" + std::string(lhs) + "'");
  if (r.size() != kCodeBytes)
    return unexpected("Currency code must be 3 characters, got '" + std::string(rhs) + "'");
  if (l == r) return unexpected("FXPair must have two distinct currencies, got '" + l + "'");
  return FXPair(std::move(l), std::move(r));
}

FXPair FXPair::from_codes(std::string_view lhs, std::string_view rhs) {
  return value_or_internal(try_from_codes(lhs, rhs));
}

// Applies the same per-code length rule as try_from_codes, without the test that the two codes
// differ.
Result<void> check_currency_code(std::string_view code, std::string_view argument) {
  if (to_lower_utf8(code).size() == kCodeBytes) return {};
  return unexpected(std::string(argument) + " must be a 3-character currency code, got '" +
                    std::string(code) + "'");
}

// Example: "EURUSD" lowers to "eurusd"; byte 3 is 'u', which starts a character, so the text
// splits into eur and usd.
Result<FXPair> FXPair::from_str(std::string_view text) {
  const std::string lower = to_lower_utf8(text);
  if (lower.size() != 2 * kCodeBytes) {
    return unexpected("FXPair string must be 6 characters, got '" + std::string(text) + "' (" +
                      std::to_string(text.size()) + ")");
  }
  // The codes are cut by bytes; a cut inside a character would make two invalid UTF-8 texts.
  if (is_continuation_byte(lower[kCodeBytes])) {
    return unexpected("FXPair string '" + std::string(text) +
                      "' cannot be split into two currency codes: byte 3 lies inside a character");
  }
  std::string lhs = lower.substr(0, kCodeBytes);
  std::string rhs = lower.substr(kCodeBytes);
  // Equal halves such as "EUREUR" are refused, and the message quotes the text as given.
  if (lhs == rhs) {
    return unexpected("FXPair must have two distinct currencies, got '" + std::string(text) + "'");
  }
  return FXPair(std::move(lhs), std::move(rhs));
}

// Example: the pairs eurusd and gbpjpy give "fx_eurusd" and "fx_gbpjpy".
std::vector<std::string> fx_variable_names(const std::vector<FXPair>& pairs) {
  std::vector<std::string> names;
  names.reserve(pairs.size());
  for (const FXPair& p : pairs) names.push_back("fx_" + p.to_string());
  return names;
}

}  // namespace korb::fx
