// SPDX-License-Identifier: MIT
#include "core/input_rules.hpp"

#include <algorithm>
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
    case NumberRule::Invertible:
      return {[](double x) { return std::isfinite(x) && x > 0.0 && std::isfinite(1.0 / x); },
              "finite and above 0 with a finite inverse"};
    case NumberRule::ShiftBp:
      return {[](double x) { return x >= -10000.0 && x <= 10000.0; }, "between -10000 and 10000"};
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

Result<void> check_fit_weights(std::span<const double> weights, std::string_view item) {
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // A weight scales its squared miss: a negative one would reward missing the target and a
    // non-finite one makes every objective non-finite.
    if (std::isfinite(weights[i]) && weights[i] >= 0.0) continue;
    return unexpected("weights[" + std::to_string(i) + "] is " + format_plain(weights[i]) +
                      "; a weight must be finite and at least 0 (0 leaves its " +
                      std::string(item) + " out)");
  }
  // Weights that leave every item out leave nothing to fit: the first pass would report
  // convergence at the start.
  if (!weights.empty() &&
      std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0.0; })) {
    return unexpected("weights are all 0: at least one " + std::string(item) +
                      " must have a weight above 0");
  }
  return {};
}

Result<void> check_date_order(Date start, Date end, std::string_view start_name,
                              std::string_view end_name) {
  if (!(end < start)) return {};
  return unexpected(std::string(end_name) + " " + end.to_string() + " is before " +
                    std::string(start_name) + " " + start.to_string());
}

}  // namespace korb
