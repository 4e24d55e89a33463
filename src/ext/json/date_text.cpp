// SPDX-License-Identifier: MIT
#include "json/date_text.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "core/date_messages.hpp"

namespace korb::json {

namespace {

using date_message::kInvalid;
using date_message::kOutOfRange;
using date_message::kTooLong;
using date_message::kTooShort;

/// Returns the length of the Unicode white space character at the start of `s`, or 0.
std::size_t space_length(std::string_view s) {
  // The bytes are compared as unsigned char, so tests such as 0xC2 or 0xE2 hold whether plain char
  // is signed or not.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // An empty view gives 0, which is what ends the loop in skip_space at the end of the text.
  if (s.empty()) return 0;
  // This accepts a space and the controls 0x09 to 0x0D: tab, line feed, vertical tab, form feed
  // and carriage return.
  if (b(0) == 0x20 || (b(0) >= 0x09 && b(0) <= 0x0D)) return 1;
  // U+0085 and U+00A0.
  if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  // Every remaining match is a three-byte sequence, so fewer than three bytes cannot match, and
  // this guard keeps b(2) inside the view.
  if (s.size() < 3) return 0;
  // U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
  if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
  // The third byte 0x80 to 0x8A gives U+2000 to U+200A, 0xA8 and 0xA9 give U+2028 and U+2029, and
  // 0xAF gives U+202F.
  if (b(0) == 0xE2 && b(1) == 0x80 &&
      ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;
  }
  if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
  if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  // Any other byte, including the start of a multibyte character that is not white space, counts
  // as no space.
  return 0;
}

// Whole characters are removed one at a time until space_length finds none, which also happens on
// an empty view.
void skip_space(std::string_view& s) {
  while (const std::size_t n = space_length(s)) s.remove_prefix(n);
}

/// Reads `min` to `max` ASCII digits from the start of `s`.
Result<int64_t> scan_digits(std::string_view& s, std::size_t min, std::size_t max) {
  // With fewer than `min` bytes left the text is too short. For example, "2023-01-" ends before
  // any day digit.
  if (s.size() < min) return unexpected(std::string(kTooShort));
  int64_t value = 0;
  std::size_t i = 0;
  // Reading stops after `max` digits and leaves any further digits in `s`. For example,
  // "12345-01-01" with max 4 reads 1234, and expect_dash then meets '5' and reports kInvalid.
  for (; i < s.size() && i < max; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') {
      // A non-digit before `min` digits is invalid; after that, it simply ends the number.
      if (i < min) return unexpected(std::string(kInvalid));
      break;
    }
    // value * 10 + d stays within int64 exactly when value <= (max - d) / 10. This bounds the
    // unlimited digit count of signed years.
    if (value > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) {
      return unexpected(std::string(kOutOfRange));
    }
    value = value * 10 + (c - '0');
  }
  // Only on success are the digits taken from `s`.
  s.remove_prefix(i);
  return value;
}

// White space is allowed before the dash. An end of text is reported as too short, and any other
// character as invalid.
Result<void> expect_dash(std::string_view& s) {
  skip_space(s);
  if (s.empty()) return unexpected(std::string(kTooShort));
  if (s.front() != '-') return unexpected(std::string(kInvalid));
  s.remove_prefix(1);
  return {};
}

}  // namespace

// The year must fit the int32_t year of CivilDate.
bool is_valid_civil_date(int64_t year, int64_t month, int64_t day) {
  if (year < std::numeric_limits<int32_t>::min() || year > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // For example, 1900 is not a leap year (divisible by 100 but not 400), while 2000 and 2024 are.
  // Because -4 % 4 == 0, negative years follow the same rule.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // For example, 2023-02-29 meets a limit of 28 and is refused.
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

Result<CivilDate> parse_date_text(std::string_view s) {
  // The written form "YYYY-MM-DD" is read directly; it reads as the general path below would.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    // The subtraction is made unsigned, so a character below '0' wraps to a large value and fails
    // the <= 9 test.
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(s[i] - '0'); };
    bool digits = true;
    // If any of the eight positions is not a digit, the text falls through to the general path,
    // which also handles white space and signs.
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && digit(i) <= 9;
    if (digits) {
      const int64_t year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
      const int64_t month = digit(5) * 10 + digit(6);
      const int64_t day = digit(8) * 10 + digit(9);
      // Both paths give kOutOfRange for "2023-02-30" and "2023-13-01", so the fast path changes no
      // result.
      if (!is_valid_civil_date(year, month, day)) return unexpected(std::string(kOutOfRange));
      return CivilDate{static_cast<int32_t>(year), static_cast<uint8_t>(month),
                       static_cast<uint8_t>(day)};
    }
  }
  skip_space(s);
  int64_t year = 0;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    // A signed year has no digit limit. Its size is bounded only by the int64 overflow check and
    // then the int32 range check.
    auto digits = scan_digits(s, 1, std::numeric_limits<std::size_t>::max());
    if (!digits) return unexpected(digits.error());
    // The negation cannot overflow, since the scanned value is at most INT64_MAX.
    year = negative ? -*digits : *digits;
  } else {
    // An unsigned year takes one to four digits, so "12-1-1" reads as year 12.
    auto digits = scan_digits(s, 1, 4);
    if (!digits) return unexpected(digits.error());
    year = *digits;
  }
  // For example, "+3000000000-01-01" is refused here, before the dash is read.
  if (year < std::numeric_limits<int32_t>::min() || year > std::numeric_limits<int32_t>::max()) {
    return unexpected(std::string(kOutOfRange));
  }
  if (auto dash = expect_dash(s); !dash) return unexpected(dash.error());
  skip_space(s);
  auto month = scan_digits(s, 1, 2);
  if (!month) return unexpected(month.error());
  // The month range is checked before the day is read, so "2023-13-xx" reports out of range, not
  // invalid.
  if (*month < 1 || *month > 12) return unexpected(std::string(kOutOfRange));
  if (auto dash = expect_dash(s); !dash) return unexpected(dash.error());
  skip_space(s);
  auto day = scan_digits(s, 1, 2);
  if (!day) return unexpected(day.error());
  // Only the 1 to 31 bound is checked here. The month's own limit comes after the trailing-input
  // check, so "2023-02-30 x" reports too long.
  if (*day < 1 || *day > 31) return unexpected(std::string(kOutOfRange));
  skip_space(s);
  if (!s.empty()) return unexpected(std::string(kTooLong));
  if (!is_valid_civil_date(year, *month, *day)) return unexpected(std::string(kOutOfRange));
  return CivilDate{static_cast<int32_t>(year), static_cast<uint8_t>(*month),
                   static_cast<uint8_t>(*day)};
}

void append_date_text(std::string& out, CivilDate date) {
  const int64_t year = date.year;
  char digits[16];
  // The year is widened to int64 first, so negating INT32_MIN does not overflow; ten digits fit in
  // 16 bytes.
  const auto end = std::to_chars(digits, digits + sizeof(digits), year < 0 ? -year : year).ptr;
  const std::size_t n = static_cast<std::size_t>(end - digits);
  if (year < 0) {
    out += '-';
  } else if (year > 9999) {
    out += '+';
  }
  // This pads to four digits: year 5 is written "0005", and year -1 is written "-0001".
  if (n < 4) out.append(4 - n, '0');
  out.append(digits, n);
  out += '-';
  // Month and day each take two digits, as a valid date has a month up to 12 and a day up to 31.
  out += static_cast<char>('0' + date.month / 10);
  out += static_cast<char>('0' + date.month % 10);
  out += '-';
  out += static_cast<char>('0' + date.day / 10);
  out += static_cast<char>('0' + date.day % 10);
}

}  // namespace korb::json
