// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korb::calendar {

/// One stored holiday list: its first date's ordinal and the day gaps to each following date
/// (a gap of 0 repeats a date on which two holidays fall).
struct HolidayTable {
  std::string_view code;
  int32_t first_ordinal;
  const uint16_t* gaps;
  std::size_t gap_count;
};

/// Returns the twenty stored holiday lists, in the order their codes are tested.
std::span<const HolidayTable> holiday_tables();

}  // namespace korb::calendar
