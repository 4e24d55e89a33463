// SPDX-License-Identifier: MIT
// The amortization texts: "none", "constant_" AMOUNT and "percentage_" PERCENT, with the
// messages of the cashflow and instrument classes.

#include <cmath>
#include <string>

#include "cashflows/amortization.hpp"
#include "core/number_text.hpp"
#include "core/option_table.hpp"

namespace korb::cashflows {
namespace {

// The texts with an amount after a prefix; "none" is the only plain name.
struct AmountForm {
  std::string_view prefix;
  Amortization (*make)(double);
};

const AmountForm kConstant{"constant_",
                           [](double x) -> Amortization { return amortization::Constant{x}; }};
const AmountForm kPercentage{"percentage_",
                             [](double x) -> Amortization { return amortization::Percentage{x}; }};

// The message of an amount that does not parse (before the remainder after the prefix) for each
// form, and of an unknown text (after the text).
struct Messages {
  std::string_view constant;
  std::string_view percentage;
  std::string_view unknown;
};

Messages messages_of(AmortizationMessage message) {
  switch (message) {
    case AmortizationMessage::Cashflows:
      break;
    case AmortizationMessage::Instruments:
      return {"Invalid constant amortization: '", "Invalid percentage amortization: '",
              "'. Use: None, 'constant_AMOUNT', 'percentage_PCT', or list."};
  }
  return {"Invalid constant amortization amount: '", "Invalid percentage amortization: '",
          "'. Use: None, 'constant_AMOUNT', 'percentage_PCT', or list of notionals"};
}

}  // namespace

Result<Amortization> parse_amortization(std::string_view text, AmortizationMessage message) {
  const Messages m = messages_of(message);
  const std::string key = normalise_option(text, Normalise::Lower);
  for (const auto& [form, invalid] :
       {std::pair{kConstant, m.constant}, std::pair{kPercentage, m.percentage}}) {
    if (!key.starts_with(form.prefix)) continue;
    const std::string_view rest = std::string_view(key).substr(form.prefix.size());
    // A non-finite amount would make the notionals non-finite: it is refused as a non-number is.
    const std::optional<double> amount = parse_float(rest);
    if (amount && std::isfinite(*amount)) return form.make(*amount);
    return unexpected(std::string(invalid) + std::string(rest) + "'");
  }
  if (key == "none") return Amortization{amortization::None{}};
  return unexpected("Unknown amortization: '" + std::string(text) + std::string(m.unknown));
}

}  // namespace korb::cashflows
