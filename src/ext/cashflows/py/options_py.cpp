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

// A "/" is kept by the normalisation, so "act/360" is not an alias.
const OptionTable<DayCountConvention> kDayCounts{
    Normalise::LowerDropSeparators,
    calendar::argument_day_count_forms(),
    "Unknown day count convention: '",
    "'. Use: 'act360', 'act365f', 'actactisda', '30/360', etc.",
};

// The names without a count; the methods that take one observe 2 business days.
const OptionTable<FixingMethod> kFixingMethods{
    Normalise::LowerBlanksToUnderscore,
    {
        {"rfr_payment_delay", fixing::RFRPaymentDelay{}},
        {"rfr_observation_shift", fixing::RFRObservationShift{2}},
        {"rfr_lockout", fixing::RFRLockout{2}},
        {"rfr_lookback", fixing::RFRLookback{2}},
        {"rfr_payment_delay_average", fixing::RFRPaymentDelayAverage{}},
        {"rfr_observation_shift_average", fixing::RFRObservationShiftAverage{2}},
        {"rfr_lockout_average", fixing::RFRLookoutAverage{2}},
        {"rfr_lookback_average", fixing::RFRLookbackAverage{2}},
    },
    "Unknown fixing method: '",
    "'. Use: 'rfr_payment_delay', 'rfr_observation_shift', 'rfr_lockout', 'rfr_lookback' "
    "(with optional _N suffix and _average variant)",
};

// A name followed by a count N of business days; tried in this order, the first prefix whose
// remainder is a count wins ("rfr_lockout_average_3" fails as a count after "rfr_lockout_").
struct CountedMethod {
  std::string_view prefix;
  FixingMethod (*make)(int32_t);
};

const CountedMethod kCountedMethods[] = {
    {"rfr_observation_shift_",
     [](int32_t n) -> FixingMethod { return fixing::RFRObservationShift{n}; }},
    {"rfr_lockout_", [](int32_t n) -> FixingMethod { return fixing::RFRLockout{n}; }},
    {"rfr_lookback_", [](int32_t n) -> FixingMethod { return fixing::RFRLookback{n}; }},
    {"rfr_observation_shift_average_",
     [](int32_t n) -> FixingMethod { return fixing::RFRObservationShiftAverage{n}; }},
    {"rfr_lockout_average_",
     [](int32_t n) -> FixingMethod { return fixing::RFRLookoutAverage{n}; }},
    {"rfr_lookback_average_",
     [](int32_t n) -> FixingMethod { return fixing::RFRLookbackAverage{n}; }},
};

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

// Reads an optional "+" and one or more ASCII digits as a signed 32-bit count.
std::optional<int32_t> read_count(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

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
  return parse_option(kDayCounts, text);
}

Result<FixingMethod> parse_fixing_method(std::string_view text) {
  Result<FixingMethod> named = parse_option(kFixingMethods, text);
  if (named) return named;
  const std::string key = normalise_option(text, kFixingMethods.normalise);
  for (const CountedMethod& m : kCountedMethods) {
    if (!key.starts_with(m.prefix)) continue;
    if (const auto n = read_count(std::string_view(key).substr(m.prefix.size()))) return m.make(*n);
  }
  return named;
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
