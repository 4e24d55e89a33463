// SPDX-License-Identifier: MIT
#include "core/input_rules.hpp"

#include <cmath>
#include <string>

#include "core/format.hpp"

namespace korb {
namespace {

// Whether `x` meets `rule`, and the words that say what the rule needs.
struct RuleText {
  bool (*holds)(double);
  std::string_view words;
};

RuleText rule_text(NumberRule rule) {
  switch (rule) {
    case NumberRule::Finite:
      return {[](double x) { return std::isfinite(x); }, "finite"};
    case NumberRule::Positive:
      return {[](double x) { return std::isfinite(x) && x > 0.0; }, "finite and above 0"};
    case NumberRule::NonNegative:
      return {[](double x) { return std::isfinite(x) && x >= 0.0; }, "finite and at least 0"};
    case NumberRule::NotNaN:
      return {[](double x) { return !std::isnan(x); }, "a number"};
    case NumberRule::Recovery:
      return {[](double x) { return x >= 0.0 && x < 1.0; }, "at least 0 and below 1"};
  }
  return {[](double) { return false; }, "valid"};
}

}  // namespace

Result<void> check_number(double x, NumberRule rule, std::string_view name) {
  const RuleText r = rule_text(rule);
  if (r.holds(x)) return {};
  return unexpected(std::string(name) + " must be " + std::string(r.words) + ", got " +
                    format_plain(x));
}

Result<void> check_number_item(double x, NumberRule rule, std::string_view name,
                               std::string_view item) {
  const RuleText r = rule_text(rule);
  if (r.holds(x)) return {};
  return unexpected(std::string(name) + " must be " + std::string(r.words) + ": " +
                    std::string(item) + " is " + format_plain(x));
}

Result<void> check_date_order(Date start, Date end, std::string_view start_name,
                              std::string_view end_name) {
  if (!(end < start)) return {};
  return unexpected(std::string(end_name) + " " + end.to_string() + " is before " +
                    std::string(start_name) + " " + start.to_string());
}

}  // namespace korb
