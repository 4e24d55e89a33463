// SPDX-License-Identifier: MIT
#include "calendar/py/options_py.hpp"

namespace korb::calendar::py {

// Each parser forwards the text unchanged to the calendar library's parser, so the accepted forms
// and error messages are that parser's.
Result<Frequency> parse_frequency_option(const std::string& text) { return parse_frequency(text); }

Result<Adjuster> parse_adjuster_option(const std::string& text) { return parse_adjuster(text); }

Result<RollDay> parse_roll_day_option(const std::string& text) { return parse_roll_day(text); }

Result<StubInference> parse_stub_inference_option(const std::string& text) {
  return parse_stub_inference(text);
}

Result<ScheduleRule> parse_rule_option(const std::optional<std::string>& text) {
  // An absent rule (None in Python) is the standard rule, and only given text is parsed.
  if (!text) return ScheduleRule::Standard;
  return parse_schedule_rule(*text);
}

Result<DayCountConvention> parse_day_count_option(const std::string& text) {
  return parse_day_count(text);
}

}  // namespace korb::calendar::py
