// SPDX-License-Identifier: MIT
#include "calendar/py/options_py.hpp"

#include <cstdint>
#include <limits>

#include "pybind/options.hpp"

namespace korb::calendar::py {

namespace {

using korb::py::Normalise;
using korb::py::OptionTable;
using korb::py::parse_option;

const OptionTable<Frequency> kFrequencies = {
    Normalise::Upper,
    {
        {"D", Frequency::Daily},
        {"DAILY", Frequency::Daily},
        {"M", Frequency::Monthly},
        {"MONTHLY", Frequency::Monthly},
        {"Q", Frequency::Quarterly},
        {"QUARTERLY", Frequency::Quarterly},
        {"S", Frequency::SemiAnnual},
        {"SEMIANNUAL", Frequency::SemiAnnual},
        {"SEMI_ANNUAL", Frequency::SemiAnnual},
        {"SEMI-ANNUAL", Frequency::SemiAnnual},
        {"A", Frequency::Annual},
        {"ANNUAL", Frequency::Annual},
        {"ANNUALLY", Frequency::Annual},
        {"Z", Frequency::ZeroCoupon},
        {"ZEROCOUPON", Frequency::ZeroCoupon},
        {"ZERO_COUPON", Frequency::ZeroCoupon},
        {"ZERO-COUPON", Frequency::ZeroCoupon},
    },
    "Unknown frequency: '",
    "'. Use: 'D', 'M', 'Q', 'S', 'A', 'Z'",
};

const OptionTable<Adjuster> kAdjusters = {
    Normalise::Lower,
    {
        {"none", Adjuster::Actual},
        {"actual", Adjuster::Actual},
        {"fol", Adjuster::Following},
        {"following", Adjuster::Following},
        {"mf", Adjuster::ModifiedFollowing},
        {"modfollowing", Adjuster::ModifiedFollowing},
        {"mod_following", Adjuster::ModifiedFollowing},
        {"modified_following", Adjuster::ModifiedFollowing},
        {"pre", Adjuster::Preceding},
        {"preceding", Adjuster::Preceding},
        {"mp", Adjuster::ModifiedPreceding},
        {"modpreceding", Adjuster::ModifiedPreceding},
        {"mod_preceding", Adjuster::ModifiedPreceding},
        {"modified_preceding", Adjuster::ModifiedPreceding},
    },
    "Unknown adjuster: '",
    "'. Use: 'actual', 'following', 'modified_following', 'preceding', 'modified_preceding'",
};

// The named roll days; any other text is read as a day number.
const OptionTable<RollDay> kRollDays = {
    Normalise::Lower,
    {
        {"eom", roll::EOM{}},
        {"end_of_month", roll::EOM{}},
        {"imm", roll::IMM{}},
    },
    "Unknown roll day: '",
    "'. Use: 'eom', 'imm', or a day number 1-31",
};

const OptionTable<StubInference> kStubInferences = {
    Normalise::LowerDropSeparators,
    {
        {"shortfront", StubInference::ShortFront},
        {"longfront", StubInference::LongFront},
        {"shortback", StubInference::ShortBack},
        {"longback", StubInference::LongBack},
    },
    "Unknown stub inference: '",
    "'. Use: 'short_front', 'long_front', 'short_back', 'long_back'",
};

const OptionTable<ScheduleRule> kRules = {
    Normalise::Exact,
    {
        {"standard", ScheduleRule::Standard},
        {"cds", ScheduleRule::Cds},
    },
    "Unknown schedule rule: '",
    "'. Use: 'standard' or 'cds'",
};

// A "/" is kept by the normalisation, so "act/360" is not an alias.
const OptionTable<DayCountConvention> kDayCounts = {
    Normalise::LowerDropSeparators,
    {
        {"act360", DayCountConvention::Act360},
        {"actual360", DayCountConvention::Act360},
        {"act365f", DayCountConvention::Act365F},
        {"act365fixed", DayCountConvention::Act365F},
        {"actual365fixed", DayCountConvention::Act365F},
        {"act365.25", DayCountConvention::Act365_25},
        {"act36525", DayCountConvention::Act365_25},
        {"act364", DayCountConvention::Act364},
        {"actual364", DayCountConvention::Act364},
        {"actact", DayCountConvention::ActActISDA},
        {"actactisda", DayCountConvention::ActActISDA},
        {"actualactual", DayCountConvention::ActActISDA},
        {"actualactualactual", DayCountConvention::ActActISDA},
        {"30/360", DayCountConvention::Thirty360},
        {"30360", DayCountConvention::Thirty360},
        {"thirty360", DayCountConvention::Thirty360},
        {"30e360", DayCountConvention::ThirtyE360},
        {"30e/360", DayCountConvention::ThirtyE360},
        {"thirtye360", DayCountConvention::ThirtyE360},
        {"30e/360isda", DayCountConvention::ThirtyE360ISDA},
        {"30e360isda", DayCountConvention::ThirtyE360ISDA},
        {"thirtye360isda", DayCountConvention::ThirtyE360ISDA},
        {"bus252", DayCountConvention::Bus252},
        {"bus/252", DayCountConvention::Bus252},
        {"business252", DayCountConvention::Bus252},
        {"one", DayCountConvention::One},
        {"1", DayCountConvention::One},
        {"1/1", DayCountConvention::One},
    },
    "Unknown day count convention: '",
    "'. Use: 'act360', 'act365f', 'actactisda', '30/360', '30e/360', '30e/360isda', 'bus252', "
    "'one'",
};

// Reads an optional "+" and one or more ASCII digits as an unsigned 32-bit number.
std::optional<uint32_t> read_day_number(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

Result<Frequency> parse_frequency_option(const std::string& text) {
  return parse_option(kFrequencies, text);
}

Result<Adjuster> parse_adjuster_option(const std::string& text) {
  return parse_option(kAdjusters, text);
}

Result<RollDay> parse_roll_day_option(const std::string& text) {
  Result<RollDay> named = parse_option(kRollDays, text);
  if (named) return named;
  const std::optional<uint32_t> day = read_day_number(text);
  if (!day) return named;
  if (*day < 1 || *day > 31) return unexpected("Roll day must be between 1 and 31");
  return RollDay{roll::Day{*day}};
}

Result<StubInference> parse_stub_inference_option(const std::string& text) {
  return parse_option(kStubInferences, text);
}

Result<ScheduleRule> parse_rule_option(const std::optional<std::string>& text) {
  if (!text) return ScheduleRule::Standard;
  return parse_option(kRules, *text);
}

Result<DayCountConvention> parse_day_count_option(const std::string& text) {
  return parse_option(kDayCounts, text);
}

}  // namespace korb::calendar::py
