// SPDX-License-Identifier: MIT
#include "calendar/tenor.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "calendar/date_arithmetic.hpp"
#include "core/case_fold.hpp"
#include "core/number_text.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// Pairs each unit letter with its unit; `parse` matches against this table, `to_string` reads
// names from it, and an unknown suffix lists its letters in this order.
struct Name {
  std::string_view text;
  TenorUnit value;
};

constexpr Name kUnits[] = {{"Y", TenorUnit::Years},
                           {"M", TenorUnit::Months},
                           {"W", TenorUnit::Weeks},
                           {"D", TenorUnit::Days},
                           {"B", TenorUnit::BusinessDays}};

// The units of a CDS tenor, after ASCII upper-casing.
struct CdsUnit {
  // The unit letter as it stands after upper-casing.
  std::string_view text;
  // The number of months one of this unit adds.
  int64_t months;
};

// Only months and years are CDS units, so "1Y" and "12M" both give 12 months.
constexpr CdsUnit kCdsUnits[] = {{"M", 1}, {"Y", 12}};

// A blank is a space or one of the ASCII control characters from tab to carriage return.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the last UTF-8 character of a non-empty text.
std::size_t last_char_length(std::string_view s) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx), up to three, so a multi-byte letter is
  // taken whole: for "5é" the last byte 0xA9 continues and 0xC3 does not, so the result is 2.
  std::size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) {
    ++n;
  }
  return n;
}

}  // namespace

// Trims blanks, upper-cases, and splits off the last character as the unit: " -6m " becomes "-6M",
// number "-6" and unit "M", so the result is Tenor{-6, Months}.
Result<Tenor> Tenor::parse(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  const std::string upper = upper_for_matching(text);
  if (upper.empty()) return unexpected("Empty tenor string");
  const std::size_t unit_len = last_char_length(upper);
  const std::string_view number_text = std::string_view(upper).substr(0, upper.size() - unit_len);
  const std::string_view unit_text = std::string_view(upper).substr(upper.size() - unit_len);

  // The bounds keep the value inside `int32_t`, so the cast below does not change it.
  const std::optional<int64_t> value =
      parse_integer(number_text, IntegerSigns::PlusOrMinus, INT32_MIN, INT32_MAX);
  if (!value) return unexpected("Invalid number in tenor: " + std::string(number_text));
  const auto number = static_cast<int32_t>(*value);
  for (const Name& n : kUnits) {
    if (n.text == unit_text) return Tenor{number, n.value};
  }
  // The message lists every known unit letter, in table order.
  std::vector<std::string_view> units;
  for (const Name& n : kUnits) units.push_back(n.text);
  return unexpected(unknown_option_message("Unknown tenor suffix: ", unit_text, "", units, ""));
}

Result<Date> Tenor::add_to(Date date, const BusinessCalendar* calendar) const {
  switch (unit) {
    case TenorUnit::Years:
      // The months are formed in 64 bits, so 12 times a large `number` cannot overflow before
      // `checked_add_months` checks the range.
      return checked_add_months(date, int64_t{12} * number, "tenor");
    case TenorUnit::Months:
      return checked_add_months(date, number, "tenor");
    case TenorUnit::Weeks:
      // Days are formed in 64 bits for the same reason.
      return checked_add_days(date, int64_t{7} * number, "tenor");
    case TenorUnit::Days:
      return checked_add_days(date, number, "tenor");
    case TenorUnit::BusinessDays:
      // The calendar is checked before any move: it must be given, have a business weekday, and
      // the move must stay in range.
      if (calendar == nullptr) return unexpected("Business day tenor requires a calendar");
      if (auto usable = check_business_weekday(*calendar, "calendar"); !usable)
        return Error{usable.error()};
      if (auto fits = check_business_days(date, number, *calendar, "tenor"); !fits)
        return Error{fits.error()};
      return add_business_days(date, number, *calendar);
  }
  // Reached only for a unit outside the enumerators; the date comes back unmoved.
  return date;
}

Result<Date> Tenor::add_adjusted(Date date, const BusinessCalendar* calendar,
                                 Adjuster modifier) const {
  // An error from `add_to` passes through unadjusted, and without a calendar the moved date is
  // returned as it is.
  Result<Date> moved = add_to(date, calendar);
  if (moved && calendar != nullptr) return adjust(modifier, *moved, *calendar);
  return moved;
}

std::string_view to_string(TenorUnit unit) {
  for (const Name& n : kUnits) {
    if (n.value == unit) return n.text;
  }
  // An unlisted unit gives the empty text.
  return "";
}

// Trims blanks, reads a signed number and an M or Y unit: " 5y " gives 5 times 12, which is 60
// months.
Result<int32_t> cds_tenor_months(std::string_view tenor) {
  std::string_view body = tenor;
  while (!body.empty() && is_space(body.front())) body.remove_prefix(1);
  while (!body.empty() && is_space(body.back())) body.remove_suffix(1);
  if (body.empty()) return unexpected("Tenor string is empty");
  // The message quotes the text as given, untrimmed.
  const std::string invalid =
      "Invalid tenor: '" + std::string(tenor) + "'. Expected format like '5Y', '3M'.";
  // The unit is the last character: one byte, or a whole UTF-8 sequence.
  std::size_t unit_at = body.size() - 1;
  while (unit_at > 0 && (static_cast<unsigned char>(body[unit_at]) & 0xC0) == 0x80) --unit_at;
  // The number is everything before the last character, which is one byte or a whole UTF-8
  // sequence.
  const std::optional<int64_t> n =
      parse_integer(body.substr(0, unit_at), IntegerSigns::PlusOrMinus,
                    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (!n) return unexpected(invalid);
  std::string unit(body.substr(unit_at));
  // Only a single ASCII lower-case letter is upper-cased; a multi-byte unit stays as it is and
  // finds no match.
  if (unit.size() == 1 && unit[0] >= 'a' && unit[0] <= 'z') unit[0] = char(unit[0] - 'a' + 'A');
  const auto cds_unit = std::find_if(std::begin(kCdsUnits), std::end(kCdsUnits),
                                     [&](const CdsUnit& u) { return u.text == unit; });
  if (cds_unit == std::end(kCdsUnits))
    return unexpected("Unknown tenor unit: '" + unit + "'. Use 'Y' (years) or 'M' (months).");
  // The 64-bit product cannot overflow, but it may leave the 32-bit range: 200000000Y gives
  // 2400000000 months, which is refused as invalid.
  const int64_t months = *n * cds_unit->months;
  if (months < std::numeric_limits<int32_t>::min() || months > std::numeric_limits<int32_t>::max())
    return unexpected(invalid);
  return static_cast<int32_t>(months);
}

}  // namespace korb::calendar
