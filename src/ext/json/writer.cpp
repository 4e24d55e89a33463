// SPDX-License-Identifier: MIT
#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/format.hpp"

namespace korb::json {

void append_float(std::string& out, double x) {
  if (x == 0.0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // The scientific form of to_chars holds the shortest round-trip digits: "-1.2345e-05".
  char buf[32];
  // The scientific form of to_chars never has more than one digit before the point, so the digits
  // before 'e' give the whole mantissa once the sign and point are dropped.
  const char* end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  // Holds the mantissa digits with no sign and no point; a double's shortest round-trip form has
  // at most 17 of them.
  char digits[20];
  int n = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;
  // The exponent is parsed after the 'e' and any '+', since from_chars accepts no leading '+': in
  // "-1.2345e-05" it reads "-05", giving -5.
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);

  if (exponent >= -5 && exponent <= 15) {
    // With digits "12345" and exponent -5: "0.", four zeros, then the digits, giving
    // "0.000012345".
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(n));
    } else if (exponent >= n - 1) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(exponent - n + 1), '0');
      out += ".0";
    } else {
      out.append(digits, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
    }
    return;
  }
  // The exponent is written without leading zeros, so "1.5e-06" becomes "1.5e-6".
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out += exponent > 0 ? "e+" : "e-";
  char exp_digits[8];
  out.append(exp_digits,
             std::to_chars(exp_digits, exp_digits + sizeof(exp_digits), std::abs(exponent)).ptr);
}

std::string format_float(double x) {
  std::string out;
  append_float(out, x);
  return out;
}

void Writer::null() {
  separate();
  out_ += "null";
}

void Writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
}

void Writer::float64(double value) {
  separate();
  // JSON has no literal for NaN or infinity, so these are written as null.
  if (std::isfinite(value)) {
    append_float(out_, value);
  } else {
    out_ += "null";
  }
}

void Writer::integer(int64_t value) {
  separate();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof(buf), value).ptr);
}

void Writer::unsigned_integer(uint64_t value) {
  separate();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof(buf), value).ptr);
}

void Writer::string(std::string_view text) {
  separate();
  append_quoted(out_, text, QuoteStyle::Json);
}

void Writer::date(CivilDate date) {
  separate();
  out_ += '"';
  append_date_text(out_, date);
  out_ += '"';
}

void Writer::begin_object() {
  separate();
  out_ += '{';
  // The first member after '{' gets no comma.
  need_comma_ = false;
}

void Writer::key(std::string_view name) {
  separate();
  append_quoted(out_, name, QuoteStyle::Json);
  out_ += ':';
  // Clearing the flag keeps separate() from putting a comma between the colon and the member's
  // value.
  need_comma_ = false;
}

void Writer::date_key(CivilDate date) {
  // date() calls separate(), which sets the flag; it is cleared again after the colon.
  this->date(date);
  out_ += ':';
  need_comma_ = false;
}

void Writer::end_object() {
  // A closing bracket calls no separate(), so it never has a comma before it; setting the flag
  // gives the next sibling one.
  out_ += '}';
  need_comma_ = true;
}

void Writer::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
}

void Writer::end_array() {
  out_ += ']';
  need_comma_ = true;
}

}  // namespace korb::json
