// SPDX-License-Identifier: MIT
#include "cashflows/py/options_py.hpp"

#include <string>

#include "pybind/options.hpp"

namespace korb::cashflows::py {

namespace {

using calendar::DayCountConvention;
using korb::py::Normalise;
using korb::py::OptionTable;
using korb::py::parse_option;

}  // namespace

// DayCountAliases::Arguments picks which alternative spellings are accepted.
Result<DayCountConvention> parse_day_count(std::string_view text) {
  return calendar::parse_day_count(text, calendar::DayCountAliases::Arguments);
}

// FixingMethodCounts::Unsigned picks the form in which a trailing count is read.
Result<FixingMethod> parse_fixing_method(std::string_view text) {
  return cashflows::parse_fixing_method(text, FixingMethodCounts::Unsigned);
}

Result<SpreadMethod> parse_spread_method(std::string_view text) {
  return cashflows::parse_spread_method(text);
}

// AmortizationMessage::Cashflows picks this submodule's wording for error messages.
Result<Amortization> parse_amortization_text(std::string_view text) {
  return parse_amortization(text, AmortizationMessage::Cashflows);
}

}  // namespace korb::cashflows::py
