// SPDX-License-Identifier: MIT
#include "core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korb {

namespace {

const char* non_finite(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

// The letter after the backslash of the short escape of `c`, or 0 where `c` takes a hexadecimal
// escape.
template <QuoteStyle S>
char short_escape(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\b':
      return S == QuoteStyle::Json ? 'b' : 0;
    case '\f':
      return S == QuoteStyle::Json ? 'f' : 0;
    case '\0':
      return S == QuoteStyle::Display ? '0' : 0;
    default:
      return 0;
  }
}

template <QuoteStyle S>
void append_quoted_as(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && (S == QuoteStyle::Json || c != 0x7F)) continue;
    out.append(text, run, i - run);
    run = i + 1;
    out += '\\';
    if (const char letter = short_escape<S>(c)) {
      out += letter;
    } else if constexpr (S == QuoteStyle::Json) {
      out += "u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += "u{";
      if (c >= 0x10) out += kHex[c >> 4];
      out += kHex[c & 0xF];
      out += '}';
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

}  // namespace

void append_quoted(std::string& out, std::string_view text, QuoteStyle style) {
  if (style == QuoteStyle::Json) {
    append_quoted_as<QuoteStyle::Json>(out, text);
  } else {
    append_quoted_as<QuoteStyle::Display>(out, text);
  }
}

namespace {

// The shortest round-trip digits of a finite `x` (no point, no sign) and the decimal exponent of
// the first: x = +-d0.d1...dn x 10^exponent.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

ShortestDigits shortest_digits(double x) {
  // The scientific form of to_chars holds the shortest round-trip digits ("-1.2345e-05").
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  const char* p = buf;
  ShortestDigits out;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; p != e; ++p)
    if (*p != '.') out.digits += *p;
  std::from_chars(*(e + 1) == '+' ? e + 2 : e + 1, end, out.exponent);
  return out;
}

// Lays the digits out without exponent, padded with zeros. (The fixed form of to_chars would
// write the exact binary expansion of large values: 1e23 as 99999999999999991611392.)
std::string positional(const ShortestDigits& s) {
  std::string out = s.negative ? "-" : "";
  // The point goes after exponent + 1 digits.
  const int point = s.exponent + 1;
  const int n = static_cast<int>(s.digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += s.digits;
  } else if (point >= n) {
    out += s.digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(s.digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(s.digits, static_cast<std::size_t>(point), std::string::npos);
  }
  return out;
}

}  // namespace

std::string format_plain(double x) {
  if (const char* s = non_finite(x)) return s;
  const ShortestDigits s = shortest_digits(x);
  // Python's repr keeps the positional form for decimal exponents from -4 to 15.
  if (s.exponent >= -4 && s.exponent < 16) return positional(s);
  std::string out = s.negative ? "-" : "";
  out += s.digits[0];
  if (s.digits.size() > 1) out.append(".").append(s.digits, 1, std::string::npos);
  out += s.exponent < 0 ? "e-" : "e+";
  const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string format_positional(double x) {
  if (const char* s = non_finite(x)) return s;
  return positional(shortest_digits(x));
}

std::string format_exp(double x, int decimals) {
  if (const char* s = non_finite(x)) return s;
  // to_chars rounds as printf's "%.*e" does (to nearest, ties to even) but never reads the
  // locale, so the point stays a point. It writes "1.23e-04" / "1.50e+02": the plus sign and
  // the leading zeros of the exponent are dropped. A sign, a digit, a point and "e-308" take
  // less than 16 characters besides the decimals.
  std::string buf(static_cast<std::size_t>(std::max(decimals, 0)) + 16, '\0');
  char* const first = buf.data();
  char* const end =
      std::to_chars(first, first + buf.size(), x, std::chars_format::scientific, decimals).ptr;
  char* const e = std::find(first, end, 'e');
  std::string out(first, e);
  if (e == end) return out;
  out += 'e';
  char* digits = e + 1;
  if (*digits == '-') out += '-';
  if (*digits == '-' || *digits == '+') ++digits;
  while (digits + 1 < end && *digits == '0') ++digits;
  out.append(digits, end);
  return out;
}

std::string format_fixed(double x, int decimals) {
  if (const char* s = non_finite(x)) return s;
  // to_chars writes the digits of printf's "%.*f" without reading the locale. The largest
  // finite double has 309 digits before the point.
  std::string buf(static_cast<std::size_t>(std::max(decimals, 0)) + 320, '\0');
  char* const first = buf.data();
  buf.resize(static_cast<std::size_t>(
      std::to_chars(first, first + buf.size(), x, std::chars_format::fixed, decimals).ptr - first));
  return buf;
}

}  // namespace korb
