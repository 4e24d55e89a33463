// SPDX-License-Identifier: MIT
#pragma once

// The option parsers of the submodule `calendar`: its own accepted forms and messages.

#include <optional>
#include <string>

#include "calendar/adjuster.hpp"
#include "calendar/date_arithmetic.hpp"
#include "calendar/day_count.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "core/result.hpp"

namespace korb::calendar::py {

/// Parses a frequency after upper-casing: "D", "M", "Q", "S", "A", "Z" and their long forms.
Result<Frequency> parse_frequency_option(const std::string& text);
/// Parses an adjuster after lower-casing: "actual", "following", "modified_following", ... and
/// their short forms.
Result<Adjuster> parse_adjuster_option(const std::string& text);
/// Parses a roll day: "eom", "end_of_month" or "imm" after lower-casing, or a day number 1 to 31
/// written as an optional "+" and ASCII digits.
Result<RollDay> parse_roll_day_option(const std::string& text);
/// Parses a stub inference after lower-casing and dropping blanks, "_" and "-".
Result<StubInference> parse_stub_inference_option(const std::string& text);
/// Parses a schedule rule exactly: nothing or "standard", or "cds".
Result<ScheduleRule> parse_rule_option(const std::optional<std::string>& text);
/// Parses a day-count convention after lower-casing and dropping blanks, "_" and "-".
Result<DayCountConvention> parse_day_count_option(const std::string& text);

}  // namespace korb::calendar::py
