// SPDX-License-Identifier: MIT
// The names of the frequencies: the calendar's codes and the instrument classes' aliases, with
// their messages.

#include "calendar/frequency.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

// Upper case; the canonical code of each frequency comes first.
const OptionTable<Frequency> kCalendar{Normalise::Upper,
                                       {{"D", Frequency::Daily},
                                        {"M", Frequency::Monthly},
                                        {"Q", Frequency::Quarterly},
                                        {"S", Frequency::SemiAnnual},
                                        {"A", Frequency::Annual},
                                        {"Z", Frequency::ZeroCoupon},
                                        {"DAILY", Frequency::Daily},
                                        {"MONTHLY", Frequency::Monthly},
                                        {"QUARTERLY", Frequency::Quarterly},
                                        {"SEMIANNUAL", Frequency::SemiAnnual},
                                        {"SEMI_ANNUAL", Frequency::SemiAnnual},
                                        {"SEMI-ANNUAL", Frequency::SemiAnnual},
                                        {"ANNUAL", Frequency::Annual},
                                        {"ANNUALLY", Frequency::Annual},
                                        {"ZEROCOUPON", Frequency::ZeroCoupon},
                                        {"ZERO_COUPON", Frequency::ZeroCoupon},
                                        {"ZERO-COUPON", Frequency::ZeroCoupon}},
                                       "Unknown frequency: '",
                                       "'"};

// Lower case, with tenors for the regular frequencies; a miss lists the one-letter codes.
const OptionTable<Frequency> kInstruments{Normalise::Lower,
                                          {{"d", Frequency::Daily},
                                           {"daily", Frequency::Daily},
                                           {"m", Frequency::Monthly},
                                           {"1m", Frequency::Monthly},
                                           {"monthly", Frequency::Monthly},
                                           {"q", Frequency::Quarterly},
                                           {"3m", Frequency::Quarterly},
                                           {"quarterly", Frequency::Quarterly},
                                           {"s", Frequency::SemiAnnual},
                                           {"6m", Frequency::SemiAnnual},
                                           {"semiannual", Frequency::SemiAnnual},
                                           {"semi_annual", Frequency::SemiAnnual},
                                           {"a", Frequency::Annual},
                                           {"1y", Frequency::Annual},
                                           {"12m", Frequency::Annual},
                                           {"annual", Frequency::Annual},
                                           {"z", Frequency::ZeroCoupon},
                                           {"zero", Frequency::ZeroCoupon},
                                           {"zerocoupon", Frequency::ZeroCoupon},
                                           {"zero_coupon", Frequency::ZeroCoupon}},
                                          "Unknown frequency: '",
                                          "'"};

}  // namespace

// Calendar input is upper-cased, so "semi-annual" finds "SEMI-ANNUAL", and "ANNUALLY" exists only
// there. Instruments input is lower-cased; that table adds tenors such as "3m" or "1y", has
// "zero", and lists no hyphenated form.
Result<Frequency> parse_frequency(std::string_view text, FrequencyAliases aliases) {
  return parse_option(aliases == FrequencyAliases::Calendar ? kCalendar : kInstruments, text);
}

// Always named through the calendar table, whose first entry per frequency is its one-letter code.
// For example, "quarterly" parsed as Instruments prints as "Q".
std::string_view to_string(Frequency frequency) { return option_name(kCalendar, frequency); }

// The one-letter codes, since they come first in the calendar table.
std::vector<std::string_view> frequency_names() { return listed_names(kCalendar); }

// The JSON tags, in document order.
constexpr JsonTag<Frequency> kFrequencyTags[] = {
    {Frequency::Daily, "Daily"},         {Frequency::Monthly, "Monthly"},
    {Frequency::Quarterly, "Quarterly"}, {Frequency::SemiAnnual, "SemiAnnual"},
    {Frequency::Annual, "Annual"},       {Frequency::ZeroCoupon, "ZeroCoupon"},
};

// The array has static storage, so the span stays valid; its order follows the enum declaration.
std::span<const JsonTag<Frequency>> json_tags(EnumTags<Frequency>) { return kFrequencyTags; }

}  // namespace korb::calendar
