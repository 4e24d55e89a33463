// SPDX-License-Identifier: MIT
// The names of the roll days, the day numbers and their messages.

#include <cstdint>
#include <limits>

#include "calendar/date_arithmetic.hpp"
#include "core/number_text.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// The named roll days, lower case; any other text is read as a day number.
const OptionTable<RollDay> kRollDays{
    Normalise::Lower,
    {{"eom", roll::EOM{}}, {"end_of_month", roll::EOM{}}, {"imm", roll::IMM{}}},
    "Unknown roll day: '",
    "'",
    {},
    ", or a day number 1-31"};

}  // namespace

Result<RollDay> parse_roll_day(std::string_view text) {
  Result<RollDay> named = parse_option(kRollDays, text);
  if (named) return named;
  const std::optional<int64_t> day =
      parse_integer(text, IntegerSigns::Plus, 0, std::numeric_limits<uint32_t>::max());
  if (!day) return named;
  if (*day < 1 || *day > 31) return unexpected("Roll day must be between 1 and 31");
  return RollDay{roll::Day{static_cast<uint32_t>(*day)}};
}

}  // namespace korb::calendar
