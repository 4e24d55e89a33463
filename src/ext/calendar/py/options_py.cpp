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

const OptionTable<ScheduleRule> kRules = {
    Normalise::Exact,
    {
        {"standard", ScheduleRule::Standard},
        {"cds", ScheduleRule::Cds},
    },
    "Unknown schedule rule: '",
    "'. Use: 'standard' or 'cds'",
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

Result<Frequency> parse_frequency_option(const std::string& text) { return parse_frequency(text); }

Result<Adjuster> parse_adjuster_option(const std::string& text) { return parse_adjuster(text); }

Result<RollDay> parse_roll_day_option(const std::string& text) {
  Result<RollDay> named = parse_option(kRollDays, text);
  if (named) return named;
  const std::optional<uint32_t> day = read_day_number(text);
  if (!day) return named;
  if (*day < 1 || *day > 31) return unexpected("Roll day must be between 1 and 31");
  return RollDay{roll::Day{*day}};
}

Result<StubInference> parse_stub_inference_option(const std::string& text) {
  return parse_stub_inference(text);
}

Result<ScheduleRule> parse_rule_option(const std::optional<std::string>& text) {
  if (!text) return ScheduleRule::Standard;
  return parse_option(kRules, *text);
}

Result<DayCountConvention> parse_day_count_option(const std::string& text) {
  return parse_day_count(text);
}

}  // namespace korb::calendar::py
