// SPDX-License-Identifier: MIT
#include "calendar/business_calendar.hpp"

#include <algorithm>
#include <string>

#include "core/case_fold.hpp"
#include "calendar/holiday_tables.hpp"
#include "core/internal_error.hpp"

namespace korb::calendar {

BusinessCalendar::BusinessCalendar(std::vector<int32_t> ordinals, uint8_t weekmask)
    : weekmask_(weekmask) {
  if (ordinals.empty()) return;
  const auto [lo, hi] = std::minmax_element(ordinals.begin(), ordinals.end());
  first_ = *lo;
  bits_.assign(static_cast<std::size_t>((int64_t{*hi} - *lo) / 64 + 1), 0);
  for (const int32_t o : ordinals) {
    const int64_t i = int64_t{o} - first_;
    bits_[static_cast<std::size_t>(i >> 6)] |= uint64_t{1} << (i & 63);
  }
}

Result<BusinessCalendar> BusinessCalendar::new_named(std::string_view name) {
  const std::string code = upper_for_matching(name);
  for (const HolidayTable& table : holiday_tables()) {
    if (table.code != code) continue;
    std::vector<int32_t> ordinals;
    ordinals.reserve(table.gap_count + 1);
    int64_t ordinal = table.first_ordinal;
    ordinals.push_back(static_cast<int32_t>(ordinal));
    for (std::size_t i = 0; i < table.gap_count; ++i) {
      ordinal += table.gaps[i];
      if (!Date::is_valid_ordinal(ordinal)) internal_error("Invalid holiday date");
      ordinals.push_back(static_cast<int32_t>(ordinal));
    }
    // BJS lists its weekend days itself, so that working weekends can be left out.
    const uint8_t weekmask = code == "BJS" ? 0 : kSaturdaySunday;
    return BusinessCalendar(std::move(ordinals), weekmask);
  }
  return unexpected("Unknown calendar name: " + std::string(name));
}

BusinessCalendar BusinessCalendar::new_custom(const std::vector<Date>& holidays,
                                              const std::vector<uint8_t>& weekend) {
  std::vector<int32_t> ordinals;
  ordinals.reserve(holidays.size());
  for (const Date d : holidays) ordinals.push_back(d.ordinal());
  uint8_t weekmask = 0;
  for (const uint8_t d : weekend) weekmask |= static_cast<uint8_t>(1u << (d % 8));
  return BusinessCalendar(std::move(ordinals), weekmask);
}

BusinessCalendar BusinessCalendar::weekends_only() { return BusinessCalendar({}, kSaturdaySunday); }

int32_t BusinessCalendar::bus_day_count(Date start, Date end) const {
  if (start >= end) return 0;
  int32_t count = 0;
  for (Date d = start; d < end; d = d.next()) count += is_business_day(d) ? 1 : 0;
  return count;
}

BusinessCalendar BusinessCalendar::union_with(const BusinessCalendar& other) const {
  std::vector<int32_t> ordinals;
  for (const Date d : holidays()) ordinals.push_back(d.ordinal());
  for (const Date d : other.holidays()) ordinals.push_back(d.ordinal());
  return BusinessCalendar(std::move(ordinals), static_cast<uint8_t>(weekmask_ | other.weekmask_));
}

std::vector<Date> BusinessCalendar::holidays() const {
  std::vector<Date> out;
  for (std::size_t w = 0; w < bits_.size(); ++w) {
    for (uint64_t word = bits_[w]; word != 0; word &= word - 1) {
      const int64_t i = static_cast<int64_t>(w) * 64 + __builtin_ctzll(word);
      out.push_back(Date::from_ordinal(first_ + i));
    }
  }
  return out;
}

void require_business_weekday(const BusinessCalendar& calendar) {
  if (!calendar.has_business_weekday()) {
    internal_error("calendar has no business days: every weekday is a weekend day");
  }
}

}  // namespace korb::calendar
