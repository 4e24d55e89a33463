// SPDX-License-Identifier: MIT
#include "instruments/rates/deposit.hpp"

#include "cashflows/year_fraction.hpp"

namespace korb::instruments::rates {

namespace {
double dcf_of(const DepositInstrument& d) {
  return cashflows::year_fraction(d.convention, d.start, d.end);
}
}  // namespace

Number rate_from_curve(const DepositInstrument& deposit, const CurveQuery& disc) {
  const double dcf = dcf_of(deposit);
  Number d = disc.discount_factor(deposit.end);
  return (1.0 / std::move(d) - 1.0) / dcf;
}

Number npv(const DepositInstrument& deposit, const CurveQuery& disc) {
  const double dcf = dcf_of(deposit);
  Number d = disc.discount_factor(deposit.end);
  const double growth = deposit.rate * dcf + 1.0;
  return (1.0 - std::move(d) * growth) * deposit.notional;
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

}  // namespace korb::instruments::rates
