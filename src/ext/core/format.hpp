// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korb {

/// Writes the shortest decimal that reads back to `x` as Python's `repr` lays it out: in exponent
/// form below 1e-4 and from 1e16 in size ("1e-05", "1.5e-320", "1e+16"), else without exponent
/// ("0.0001", "-1.5", "123.456"); a whole number has no point ("2", "1e+16"), and "NaN", "inf",
/// "-inf". For numbers in messages, where a tiny or huge one stays short.
std::string format_plain(double x);

/// Writes the shortest decimal that reads back to `x`, never in exponent form ("2", "-1.5",
/// "0.1", "0.0000001", "NaN", "inf", "-inf"): the text forms (`__repr__`) that show numbers so.
std::string format_positional(double x);

/// Writes `x` in exponent form with `decimals` digits after the point: "1.23e-4", "1.50e2",
/// "1.000000e0"; NaN as "NaN" and infinities as "inf" and "-inf".
std::string format_exp(double x, int decimals);

/// Writes `x` in plain notation with `decimals` digits after the point: "0.000123", "12.50";
/// NaN as "NaN" and infinities as "inf" and "-inf".
std::string format_fixed(double x, int decimals);

/// How `append_quoted` escapes a text.
enum class QuoteStyle {
  /// A JSON string: `\"`, `\\`, `\b`, `\t`, `\n`, `\f`, `\r`, every other byte below 0x20
  /// as `\u00` and two hexadecimal digits; everything else (also DEL) copied.
  Json,
  /// A text as messages and reprs show it: `\"`, `\\`, `\0`, `\t`, `\n`, `\r`, every other
  /// byte below 0x20 and DEL as `\u{` and its hexadecimal digits `}` ("\u{1}", "\u{7f}").
  Display,
};

/// Appends `text` between double quotes, with the escapes of `style`; bytes 0x80 and above
/// (UTF-8) are copied unchanged.
void append_quoted(std::string& out, std::string_view text, QuoteStyle style);

}  // namespace korb
