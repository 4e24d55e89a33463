// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cashflows/periods.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::cashflows {

namespace amortization {
/// The notional stays constant.
struct None {
  bool operator==(const None&) const = default;
};
/// The notional falls by `amount` each period.
struct Constant {
  double amount;
  bool operator==(const Constant&) const = default;
};
/// The notional falls by `percent` percent of its previous value each period.
struct Percentage {
  double percent;
  bool operator==(const Percentage&) const = default;
};
/// One notional per period, as given.
struct Custom {
  std::vector<double> notionals;
  bool operator==(const Custom&) const = default;
};
}  // namespace amortization

/// How the notional of a leg evolves over its periods.
using Amortization = std::variant<amortization::None, amortization::Constant,
                                  amortization::Percentage, amortization::Custom>;

/// How the failures of an amortization text are worded: as the cashflow classes or as the
/// instrument classes word them.
enum class AmortizationMessage { Cashflows, Instruments };

/// Parses an amortization text after lower-casing: "none", "constant_" AMOUNT or "percentage_"
/// PERCENT, the amount a finite float text ("constant_nan" is as invalid as "constant_x").
Result<Amortization> parse_amortization(std::string_view text, AmortizationMessage message);
/// Returns the explicit per-period notionals, or the error "amortization notionals must be
/// finite: item {index} is {value}" for the first that is NaN or infinite.
Result<Amortization> custom_amortization(std::vector<double> notionals);

/// Returns the error "{name} must hold one notional per schedule period: got {k} notionals for
/// {n} periods" when `amortization` is a custom list of k != n notionals; any other amortization
/// fits every schedule.
Result<void> check_amortization_length(const Amortization& amortization, std::size_t n,
                                       std::string_view name);

/// Returns the error "{name} repays {amount} a period, which takes the notional {notional} past
/// zero: period {k} of {n} would have {value}" when a constant or percentage amortization over
/// `n` periods leaves a notional of the other sign than `notional` (beyond rounding); one that
/// grows the notional, repays it exactly, or a custom list passes.
Result<void> check_amortization_reach(const Amortization& amortization, std::size_t n,
                                      double notional, std::string_view name);

/// Returns the notionals of periods 0 to n - 1 starting from `notional`; a custom list is
/// returned as it stands, whatever its length.
std::vector<double> notional_schedule(const Amortization& amortization, std::size_t n,
                                      double notional);

/// Returns the notional exchanges of a leg, as the side that pays its coupons sees them:
/// notionals[0] received on dates[0], each reduction of notional paid on its date, the last
/// notional paid on dates[notionals.size()].
/// Warning: `dates` must hold one more date than `notionals`; an index past it is the internal
/// error.
std::vector<CashflowPeriod> generate_notional_exchanges(std::span<const Date> dates,
                                                        std::span<const double> notionals,
                                                        const std::string& currency);

}  // namespace korb::cashflows
