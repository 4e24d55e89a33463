// SPDX-License-Identifier: MIT
#include "calendar/tenor.hpp"

#include <array>
#include <string>

#include "calendar/date_arithmetic.hpp"
#include "core/case_fold.hpp"
#include "core/number_text.hpp"

namespace korb::calendar {
namespace {

struct Name {
  std::string_view text;
  TenorUnit value;
};

constexpr Name kUnits[] = {{"Y", TenorUnit::Years},
                           {"M", TenorUnit::Months},
                           {"W", TenorUnit::Weeks},
                           {"D", TenorUnit::Days},
                           {"B", TenorUnit::BusinessDays}};

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the last UTF-8 character of a non-empty text.
std::size_t last_char_length(std::string_view s) {
  std::size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) {
    ++n;
  }
  return n;
}

}  // namespace

Result<Tenor> Tenor::parse(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  const std::string upper = upper_for_matching(text);
  if (upper.empty()) return unexpected("Empty tenor string");
  const std::size_t unit_len = last_char_length(upper);
  const std::string_view number_text = std::string_view(upper).substr(0, upper.size() - unit_len);
  const std::string_view unit_text = std::string_view(upper).substr(upper.size() - unit_len);

  const std::optional<int64_t> value =
      parse_integer(number_text, IntegerSigns::PlusOrMinus, INT32_MIN, INT32_MAX);
  if (!value) return unexpected("Invalid number in tenor: " + std::string(number_text));
  const auto number = static_cast<int32_t>(*value);
  for (const Name& n : kUnits) {
    if (n.text == unit_text) return Tenor{number, n.value};
  }
  return unexpected("Unknown tenor suffix: " + std::string(unit_text));
}

Result<Date> Tenor::add_to(Date date, const BusinessCalendar* calendar) const {
  switch (unit) {
    case TenorUnit::Years:
      return add_months(date, int64_t{12} * number);
    case TenorUnit::Months:
      return add_months(date, number);
    case TenorUnit::Weeks:
      return date.add_days(int64_t{7} * number);
    case TenorUnit::Days:
      return date.add_days(number);
    case TenorUnit::BusinessDays:
      if (calendar == nullptr) return unexpected("Business day tenor requires a calendar");
      return add_business_days(date, number, *calendar);
  }
  return date;
}

std::string_view to_string(TenorUnit unit) {
  for (const Name& n : kUnits) {
    if (n.value == unit) return n.text;
  }
  return "";
}

}  // namespace korb::calendar
