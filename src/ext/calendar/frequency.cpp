// SPDX-License-Identifier: MIT
#include "calendar/frequency.hpp"

#include <array>
#include <string>

#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// The canonical code of each frequency comes first.
const OptionTable<Frequency> kNames{
    Normalise::Upper,
    {{"D", Frequency::Daily},         {"M", Frequency::Monthly},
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
    {"ZERO-COUPON", Frequency::ZeroCoupon}},
    "Unknown frequency: '",
    "'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'"};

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
  return parse_option(kNames, text);
}

std::string_view to_string(Frequency frequency) {
  return option_name(kNames, frequency);
}

}  // namespace korb::calendar
