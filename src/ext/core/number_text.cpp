// SPDX-License-Identifier: MIT
#include "core/number_text.hpp"

#include <cstdlib>
#include <limits>
#include <string>

namespace korb {

std::optional<int64_t> parse_integer(std::string_view text, IntegerSigns signs, int64_t min,
                                     int64_t max) {
  bool negative = false;
  switch (signs) {
    case IntegerSigns::Plus:
      if (text.starts_with('+')) text.remove_prefix(1);
      break;
    case IntegerSigns::PlusOrMinus:
      if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
      }
      break;
    case IntegerSigns::PlusThenMinus:
      if (text.starts_with('+')) text.remove_prefix(1);
      if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
      }
      break;
  }
  if (text.empty()) return std::nullopt;
  // Magnitudes past 2^32 are out of every range, so the sum never overflows.
  constexpr int64_t kLimit = int64_t{1} << 32;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kLimit) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<double> parse_float(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (body == "inf" || body == "infinity" || body == "nan") {
    const bool negative = !text.empty() && text.front() == '-';
    const double v = body == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                   : std::numeric_limits<double>::infinity();
    return negative ? -v : v;
  }
  std::size_t i = 0, mantissa_digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++mantissa_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  // The grammar is checked; strtod reads it (overflow gives an infinity, as wanted).
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace korb
