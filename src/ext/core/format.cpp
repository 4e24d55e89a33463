// SPDX-License-Identifier: MIT
#include "core/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korb {

namespace {

const char* non_finite(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

}  // namespace

std::string format_plain(double x) {
  if (const char* s = non_finite(x)) return s;
  // The scientific form holds the shortest round-trip digits ("-1.2345e-05"); they are then
  // laid out without exponent, padded with zeros. (The fixed form of to_chars would write the
  // exact binary expansion of large values: 1e23 as 99999999999999991611392.)
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  const char* p = buf;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::string digits;
  for (; p != e; ++p)
    if (*p != '.') digits += *p;
  int exponent = 0;
  std::from_chars(*(e + 1) == '+' ? e + 2 : e + 1, end, exponent);
  // digits = d0 d1 ... dn, value = d0.d1...dn x 10^exponent; the point goes after
  // exponent + 1 digits.
  const int point = exponent + 1;
  const int n = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
  return out;
}

std::string format_exp(double x, int decimals) {
  if (const char* s = non_finite(x)) return s;
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*e", decimals, x);
  // printf writes "1.23e-04" / "1.50e+02": drop the plus sign and leading exponent zeros.
  char* e = std::strchr(buf, 'e');
  if (e == nullptr) return buf;
  const long exponent = std::strtol(e + 1, nullptr, 10);
  std::string out(buf, e);
  out += 'e';
  out += std::to_string(exponent);
  return out;
}

std::string format_fixed(double x, int decimals) {
  if (const char* s = non_finite(x)) return s;
  // The largest finite double has 309 digits before the point.
  char buf[512];
  std::snprintf(buf, sizeof(buf), "%.*f", decimals, x);
  return buf;
}

}  // namespace korb
