// SPDX-License-Identifier: MIT
#include "cashflows/py/options_py.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "pybind/options.hpp"

namespace korb::cashflows::py {

namespace {

using calendar::DayCountConvention;
using korb::py::Normalise;
using korb::py::OptionTable;
using korb::py::parse_option;

const OptionTable<SpreadMethod> kSpreadMethods{
    Normalise::LowerBlanksToUnderscore,
    {
        {"none_simple", SpreadMethod::NoneSimple},
        {"nonesimple", SpreadMethod::NoneSimple},
        {"simple", SpreadMethod::NoneSimple},
        {"isda_compounding", SpreadMethod::ISDACompounding},
        {"isdacompounding", SpreadMethod::ISDACompounding},
        {"isda", SpreadMethod::ISDACompounding},
    },
    "Unknown spread method: '",
    "'. Use: 'none_simple', 'isda_compounding'",
};

// The amortization texts with an amount after a prefix; "none" is the only plain name.
struct AmountForm {
  std::string_view prefix;
  std::string_view message;  ///< before the remainder of a text whose amount does not parse
  Amortization (*make)(double);
};

const AmountForm kAmountForms[] = {
    {"constant_", "Invalid constant amortization amount: '",
     [](double x) -> Amortization { return amortization::Constant{x}; }},
    {"percentage_", "Invalid percentage amortization: '",
     [](double x) -> Amortization { return amortization::Percentage{x}; }},
};

constexpr std::string_view kUnknownAmortization =
    "'. Use: None, 'constant_AMOUNT', 'percentage_PCT', or list of notionals";

// Reads a whole text as a decimal float: optional sign, digits with an optional fraction and
// exponent, or the names of infinity and not-a-number; nothing else, no blanks.
std::optional<double> read_amount(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // from_chars would also take a second sign and "nan(...)" payloads.
  if (text.empty() || text[0] == '+' || text[0] == '-' || text.find('(') != text.npos)
    return std::nullopt;
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Out-of-range literals round to infinity or zero as a float literal does.
  if (ec == std::errc::result_out_of_range) {
    value = std::strtod(std::string(text).c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

Result<DayCountConvention> parse_day_count(std::string_view text) {
  return calendar::parse_day_count(text, calendar::DayCountAliases::Arguments,
                                   calendar::DayCountMessage::Etc);
}

Result<FixingMethod> parse_fixing_method(std::string_view text) {
  return cashflows::parse_fixing_method(text, FixingMethodCounts::Unsigned,
                                        FixingMethodMessage::Listed);
}

Result<SpreadMethod> parse_spread_method(std::string_view text) {
  return parse_option(kSpreadMethods, text);
}

Result<Amortization> parse_amortization_text(std::string_view text) {
  const std::string key = normalise_option(text, Normalise::Lower);
  for (const AmountForm& form : kAmountForms) {
    if (!key.starts_with(form.prefix)) continue;
    const std::string_view rest = std::string_view(key).substr(form.prefix.size());
    if (const auto amount = read_amount(rest)) return form.make(*amount);
    return unexpected(std::string(form.message) + std::string(rest) + "'");
  }
  if (key == "none") return Amortization{amortization::None{}};
  return unexpected("Unknown amortization: '" + std::string(text) +
                    std::string(kUnknownAmortization));
}

}  // namespace korb::cashflows::py
