// SPDX-License-Identifier: MIT
#pragma once

// The library's one grammar of integer texts and its one grammar of float texts, for option
// texts that carry a number ("rfr_lookback_3", "constant_1000", "5Y", a roll day "15").

#include <cstdint>
#include <optional>
#include <string_view>

namespace korb {

/// The signs an integer text may begin with.
enum class IntegerSigns {
  Plus,           ///< an optional '+'
  PlusOrMinus,    ///< an optional '+' or '-'
  PlusThenMinus,  ///< an optional '+', then an optional '-'
};

/// Reads a whole text as a decimal integer in [`min`, `max`]: the signs allowed, then one or
/// more ASCII digits and nothing else; nothing for any other text or a value out of range.
/// The bounds must lie within +-2^32.
std::optional<int64_t> parse_integer(std::string_view text, IntegerSigns signs, int64_t min,
                                     int64_t max);

/// Reads a whole text as a float: an optional sign, then "inf", "infinity", "nan", or digits
/// with an optional point and an optional exponent (at least one digit in the mantissa and in
/// a given exponent); nothing around it. A value beyond the float range is an infinity.
std::optional<double> parse_float(std::string_view text);

}  // namespace korb
