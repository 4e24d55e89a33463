// SPDX-License-Identifier: MIT
#include "calendar/frequency.hpp"

#include <array>
#include <string>

namespace korb::calendar {

// Daily has no whole-month period and ZeroCoupon a single one, so both give none; the final return
// covers values outside the enum.
std::optional<int32_t> months_per_period(Frequency frequency) {
  switch (frequency) {
    case Frequency::Daily:
    case Frequency::ZeroCoupon:
      return std::nullopt;
    case Frequency::Monthly:
      return 1;
    case Frequency::Quarterly:
      return 3;
    case Frequency::SemiAnnual:
      return 6;
    case Frequency::Annual:
      return 12;
  }
  return std::nullopt;
}

}  // namespace korb::calendar
