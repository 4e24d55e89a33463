// SPDX-License-Identifier: MIT
#include "core/date_format.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/date_messages.hpp"

namespace korb {
namespace {

using date_message::kInvalid;
using date_message::kOutOfRange;
using date_message::kTooLong;
using date_message::kTooShort;
// Returned when two readings of one field differ, or when the year, century, day of year or
// weekday contradict the date built from the other fields.
constexpr const char* kImpossible = "no possible date and time matching input";
constexpr const char* kNotEnough = "input is not enough for unique date and time";
constexpr const char* kBadFormat = "bad or unsupported format string";

// Indexes into `field_`, with `kFieldCount` sizing that array. Hour, minute and second are stored
// and range-checked, but `resolve` never reads them.
enum Field : std::size_t {
  kYear,
  kCentury,
  kYearOfCentury,
  kMonth,
  kDay,
  kDayOfYear,
  kWeekday,  // 0 = Monday
  kHour,
  kMinute,
  kSecond,
  kFieldCount,
};

// Index i is month i + 1, because `name` is called with base 1 for months.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
// Index 0 is Monday, matching `kWeekday`; `weekday_digit` maps the %u and %w digits onto the same
// numbering.
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters are folded, and only in the text: the name tables are already lower case.
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns true when `text` starts with `word`, ignoring the case of ASCII letters.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (to_lower(text[i]) != word[i]) return false;
  return true;
}

// The scan of one text against one pattern; every step returns nullptr or an error description.
class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}

  // A white-space character in the pattern matches any run of white space, including none. A lone
  // '%' at the end of the pattern is a bad format. Errors are returned as they are met, so the
  // leftmost fault wins.
  const char* run(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (is_space(c)) {
        skip_spaces();
      } else if (c != '%') {
        if (const char* e = literal(c)) return e;
      } else {
        if (++i == pattern.size()) return kBadFormat;
        if (const char* e = specifier(pattern[i])) return e;
      }
    }
    // Text left over after the pattern ends is an error: "%Y" against "2024x" fails with kTooLong.
    return pos_ == text_.size() ? nullptr : kTooLong;
  }

  // Turns the scanned fields into a date.
  Result<Date> resolve() const {
    std::optional<int64_t> year = field_[kYear];
    if (field_[kYearOfCentury]) {
      const int64_t yy = *field_[kYearOfCentury];
      const int64_t y =
          field_[kCentury] ? *field_[kCentury] * 100 + yy : (yy < 69 ? 2000 + yy : 1900 + yy);
      if (year && *year != y) return unexpected(kImpossible);
      year = y;
    } else if (field_[kCentury] && year) {
      // Floor division, so that the century of a negative year is consistent.
      const int64_t century = (*year >= 0 ? *year : *year - 99) / 100;
      if (century != *field_[kCentury]) return unexpected(kImpossible);
    }
    const bool has_month_day = field_[kMonth] && field_[kDay];
    // A date needs a year plus either a month and day or a day of the year. The weekday only
    // cross-checks the date.
    if (!year || (!has_month_day && !field_[kDayOfYear])) return unexpected(kNotEnough);
    if (*year < Date::kMinYear || *year > Date::kMaxYear) return unexpected(kOutOfRange);

    const Date jan1 = Date::from_ymd(*year, 1, 1);
    Date date;
    if (has_month_day) {
      // Fields that are each in range can still name no date, such as 02/30; that error is passed
      // through unchanged.
      auto d = Date::try_from_ymd(*year, *field_[kMonth], *field_[kDay]);
      if (!d) return d;
      date = *d;
      // Day of year 1 is January 1, hence the + 1 on the day count.
      if (field_[kDayOfYear] && days_between(jan1, date) + 1 != *field_[kDayOfYear]) {
        return unexpected(kImpossible);
      }
    } else {
      const int64_t doy = *field_[kDayOfYear];
      // `number` has already enforced doy >= 1, so only the upper end depends on leap years: 366
      // in a common year is out of range.
      if (doy > (is_leap_year(static_cast<int32_t>(*year)) ? 366 : 365)) {
        return unexpected(kOutOfRange);
      }
      date = jan1.add_days(doy - 1);
    }
    if (field_[kWeekday] && *field_[kWeekday] != date.weekday()) return unexpected(kImpossible);
    return date;
  }

 private:
  const char* specifier(char c) {
    switch (c) {
      case 'Y':
        return year();
      case 'C':
        return number(kCentury, 2, 0, 99);
      case 'y':
        return number(kYearOfCentury, 2, 0, 99);
      case 'm':
        return number(kMonth, 2, 1, 12);
      case 'd':
        return number(kDay, 2, 1, 31);
      case 'e':
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return number(kDay, 2, 1, 31);
      case 'j':
        return number(kDayOfYear, 3, 1, 366);
      case 'b':
      case 'h':
      case 'B':
        return name(kMonthNames, kMonth, 1);
      case 'a':
      case 'A':
        return name(kWeekdayNames, kWeekday, 0);
      case 'u':
        return weekday_digit(1, 7);
      case 'w':
        return weekday_digit(0, 6);
      case 'H':
        return number(kHour, 2, 0, 23);
      case 'M':
        return number(kMinute, 2, 0, 59);
      case 'S':
        // 60 is accepted so that a leap second can be read.
        return number(kSecond, 2, 0, 60);
      case 'F':
        return run_part("%Y-%m-%d");
      case 'D':
        return run_part("%m/%d/%y");
      case 'T':
        return run_part("%H:%M:%S");
      case '%':
        return literal('%');
      case 'n':
      case 't':
        skip_spaces();
        return nullptr;
      default:
        return kBadFormat;
    }
  }

  // Runs a composite specifier's expansion without the end-of-input test of `run`.
  const char* run_part(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      // The expansions are fixed, well-formed strings, so `++i` never runs past the end, and they
      // contain no white space needing special handling.
      const char* e = pattern[i] == '%' ? specifier(pattern[++i]) : literal(pattern[i]);
      if (e) return e;
    }
    return nullptr;
  }

  void skip_spaces() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  const char* literal(char c) {
    // Running out of text and reading the wrong character are reported as different errors.
    if (pos_ == text_.size()) return kTooShort;
    if (text_[pos_] != c) return kInvalid;
    ++pos_;
    return nullptr;
  }

  // Reads 1 to `max_digits` ASCII digits.
  const char* digits(std::size_t max_digits, int64_t& out) {
    std::size_t n = 0;
    out = 0;
    // Reading is greedy up to the width, so "%m%d" against "0315" reads 03 and then 15.
    while (pos_ < text_.size() && n < max_digits && is_digit(text_[pos_])) {
      out = out * 10 + (text_[pos_++] - '0');
      ++n;
    }
    if (n > 0) return nullptr;
    return pos_ == text_.size() ? kTooShort : kInvalid;
  }

  const char* number(Field f, std::size_t width, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (const char* e = digits(width, v)) return e;
    if (v < lo || v > hi) return kOutOfRange;
    return set(f, v);
  }

  // One digit of a weekday counted from Monday = 1, Sunday being 7 (lo 1, hi 7) or 0 (lo 0, hi 6).
  const char* weekday_digit(int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (const char* e = digits(1, v)) return e;
    if (v < lo || v > hi) return kOutOfRange;
    // The result is Monday = 0. %u 1 gives 0 and 7 gives 6; %w 0 (Sunday) gives 6.
    return set(kWeekday, (v + 6) % 7);
  }

  // Four digits, or a sign and up to nine; the range is tested when the date is built.
  const char* year() {
    // The magnitude is at most nine digits, so it cannot overflow an int64_t.
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      const bool negative = text_[pos_++] == '-';
      int64_t v = 0;
      if (const char* e = digits(9, v)) return e;
      return set(kYear, negative ? -v : v);
    }
    return number(kYear, 4, 0, 9999);
  }

  // Reads an English name, full or its first three letters, in any case; `base` is the number
  // of the first name.
  template <std::size_t N>
  const char* name(const std::array<std::string_view, N>& names, Field f, int64_t base) {
    const std::string_view rest = text_.substr(pos_);
    for (std::size_t i = 0; i < N; ++i) {
      // The full name is tried before its abbreviation, so "March" consumes all five letters
      // rather than stopping after "Mar".
      for (const std::string_view word : {names[i], names[i].substr(0, 3)}) {
        if (starts_with_word(rest, word)) {
          pos_ += word.size();
          return set(f, static_cast<int64_t>(i) + base);
        }
      }
    }
    // A text that ends inside an abbreviation is too short rather than wrong.
    if (rest.size() < 3) {
      for (const std::string_view word : names) {
        if (starts_with_word(rest, word.substr(0, rest.size()))) return kTooShort;
      }
    }
    return kInvalid;
  }

  const char* set(Field f, int64_t v) {
    // Repeating a field with the same value is allowed; "%d %e" against "5 5" passes.
    if (field_[f] && *field_[f] != v) return kImpossible;
    field_[f] = v;
    return nullptr;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::array<std::optional<int64_t>, kFieldCount> field_{};
};

}  // namespace

Result<Date> parse_date(std::string_view text, std::string_view pattern) {
  Scan scan(text);
  // `resolve` only runs once the whole text has matched the pattern.
  if (const char* e = scan.run(pattern)) return unexpected(e);
  return scan.resolve();
}

}  // namespace korb
