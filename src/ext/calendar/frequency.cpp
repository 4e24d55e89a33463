// SPDX-License-Identifier: MIT
#include "calendar/frequency.hpp"

#include <array>
#include <string>

#include "calendar/case_fold.hpp"

namespace korb::calendar {
namespace {

struct Name {
  std::string_view text;
  Frequency value;
};

// The canonical code of each frequency comes first.
constexpr Name kNames[] = {
    {"D", Frequency::Daily},         {"M", Frequency::Monthly},
    {"Q", Frequency::Quarterly},     {"S", Frequency::SemiAnnual},
    {"A", Frequency::Annual},        {"Z", Frequency::ZeroCoupon},
    {"DAILY", Frequency::Daily},     {"MONTHLY", Frequency::Monthly},
    {"QUARTERLY", Frequency::Quarterly},
    {"SEMIANNUAL", Frequency::SemiAnnual},
    {"SEMI_ANNUAL", Frequency::SemiAnnual},
    {"SEMI-ANNUAL", Frequency::SemiAnnual},
    {"ANNUAL", Frequency::Annual},   {"ANNUALLY", Frequency::Annual},
    {"ZEROCOUPON", Frequency::ZeroCoupon},
    {"ZERO_COUPON", Frequency::ZeroCoupon},
    {"ZERO-COUPON", Frequency::ZeroCoupon},
};

}  // namespace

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

Result<Frequency> parse_frequency(std::string_view text) {
  const std::string key = upper_for_matching(text);
  for (const Name& n : kNames) {
    if (n.text == key) return n.value;
  }
  return unexpected("Unknown frequency: '" + std::string(text) +
                    "'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'");
}

std::string_view to_string(Frequency frequency) {
  for (const Name& n : kNames) {
    if (n.value == frequency) return n.text;
  }
  return "";
}

}  // namespace korb::calendar
