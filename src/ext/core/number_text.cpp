// SPDX-License-Identifier: MIT
#include "core/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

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

namespace {

// Checks that `body` is digits with an optional point and an optional exponent (at least one
// digit in the mantissa and in a given exponent) and nothing else; returns the decimal exponent
// of its leading non-zero digit (-1 where there is none), which tells an overflow from an
// underflow.
std::optional<int64_t> scan_unsigned_decimal(std::string_view body) {
  std::size_t i = 0, mantissa_digits = 0;
  int64_t leading_exponent = -1;
  bool nonzero = false;
  for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++mantissa_digits) {
    nonzero = nonzero || body[i] != '0';
    if (nonzero) ++leading_exponent;
  }
  if (i < body.size() && body[i] == '.') {
    for (++i; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++mantissa_digits) {
      if (!nonzero && body[i] == '0') --leading_exponent;
      nonzero = nonzero || body[i] != '0';
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    std::size_t exponent_digits = 0;
    int64_t exponent = 0;
    for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++exponent_digits) {
      // Capped far beyond the float range and any text's length, so no sum overflows.
      exponent = std::min<int64_t>(exponent * 10 + (body[i] - '0'), int64_t{1} << 50);
    }
    if (exponent_digits == 0) return std::nullopt;
    leading_exponent += negative ? -exponent : exponent;
  }
  if (i != body.size()) return std::nullopt;
  return leading_exponent;
}

}  // namespace

std::optional<double> parse_float(std::string_view text) {
  std::string_view body = text;
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) body.remove_prefix(1);
  if (body == "inf" || body == "infinity" || body == "nan") {
    const double v = body == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                   : std::numeric_limits<double>::infinity();
    return negative ? -v : v;
  }
  const std::optional<int64_t> leading_exponent = scan_unsigned_decimal(body);
  if (!leading_exponent) return std::nullopt;
  // from_chars reads the checked grammar the same in every locale: the point is always a
  // point. It takes a '-' but no '+'.
  const char* const first = negative ? text.data() : body.data();
  const char* const last = text.data() + text.size();
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ptr != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range is an infinity, below its smallest step a zero, with the sign.
    value = *leading_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace korb
