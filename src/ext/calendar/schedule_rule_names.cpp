// SPDX-License-Identifier: MIT
// The names of the schedule rules and their message.

#include "calendar/schedule.hpp"
#include "core/option_table.hpp"

namespace korb::calendar {
namespace {

const OptionTable<ScheduleRule> kRules{
    Normalise::Exact,
    {{"standard", ScheduleRule::Standard}, {"cds", ScheduleRule::Cds}},
    "Unknown schedule rule: '",
    "'"};

}  // namespace

Result<ScheduleRule> parse_schedule_rule(std::string_view text) {
  return parse_option(kRules, text);
}

std::string_view to_string(ScheduleRule rule) { return option_name(kRules, rule); }

}  // namespace korb::calendar
