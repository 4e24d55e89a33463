// SPDX-License-Identifier: MIT
#include "core/format.hpp"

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
  // The fixed form of the shortest round-trip digits needs up to ~330 characters.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::fixed);
  return std::string(buf, res.ptr);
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

}  // namespace korb
