// SPDX-License-Identifier: MIT
#include "instruments/rates/deposit.hpp"

#include <optional>
#include <utility>

#include "cashflows/year_fraction.hpp"
#include "core/input_rules.hpp"

namespace korb::instruments::rates {

namespace {
double dcf_of(const DepositInstrument& d) {
  return cashflows::year_fraction(d.convention, d.start, d.end);
}

// The discount factors a deposit is valued with, both from the curve's first date: `end`'s, and
// `start`'s unless the deposit starts on that date.
struct Discounts {
  Number end;
  std::optional<Number> start;
};

// Every figure of a deposit reads its discount factors here. A deposit starting on the curve's
// first date, where the discount factor is one by definition, reads the end's alone, so its
// figures and gradients are those of the one-factor arithmetic to the last bit.
Discounts discounts(const DepositInstrument& deposit, const CurveQuery& disc) {
  Discounts out{disc.discount_factor(deposit.end), std::nullopt};
  if (disc.first_date() != deposit.start) out.start = disc.discount_factor(deposit.start);
  return out;
}
}  // namespace

Number rate_from_curve(const DepositInstrument& deposit, const CurveQuery& disc) {
  const double dcf = dcf_of(deposit);
  Discounts d = discounts(deposit, disc);
  Number growth = d.start ? std::move(*d.start) / std::move(d.end) : 1.0 / std::move(d.end);
  return (std::move(growth) - 1.0) / dcf;
}

Number npv(const DepositInstrument& deposit, const CurveQuery& disc) {
  const double dcf = dcf_of(deposit);
  Discounts d = discounts(deposit, disc);
  const double growth = deposit.rate * dcf + 1.0;
  Number repaid = std::move(d.end) * growth;
  Number value = d.start ? std::move(*d.start) - std::move(repaid) : 1.0 - std::move(repaid);
  return std::move(value) * deposit.notional;
}

cashflows::CashflowRow to_cashflow_row(const DepositInstrument& deposit, const CurveQuery* curve) {
  const double dcf = dcf_of(deposit);
  cashflows::CashflowRow row;
  row.period_type = "Deposit";
  row.start = deposit.start;
  row.end = deposit.end;
  row.payment = deposit.end;
  row.notional = deposit.notional;
  row.rate = deposit.rate;
  row.spread = 0.0;
  row.dcf = dcf;
  const double amount = deposit.rate * deposit.notional * dcf;
  row.cashflow = amount;
  if (curve != nullptr) {
    Number d = curve->discount_factor(deposit.end);
    row.npv = d * amount;
    row.df = std::move(d);
  }
  return row;
}

double spread(const DepositInstrument&) { return 0.0; }

Result<void> check(const DepositInstrument& x) {
  return check_date_order(x.start, x.end, "start", "end");
}

}  // namespace korb::instruments::rates
