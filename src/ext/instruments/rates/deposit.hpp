// SPDX-License-Identifier: MIT
#pragma once

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A simple-interest loan from `start` to `end`; a positive notional receives the principal at
/// `start` and repays it with interest at `end`.
/// Warning: `rate` is a decimal (0.05 is five percent), unlike the percent rates of swaps.
struct DepositInstrument {
  Date start;
  Date end;
  double notional = 1'000'000.0;
  double rate = 0.0;  ///< Decimal.
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  bool operator==(const DepositInstrument&) const = default;
};

/// Returns the simple rate (decimal) implied by the discount factor D at `end`:
/// (1 / D - 1) / dcf. The discount factor at `start` plays no part.
Number rate_from_curve(const DepositInstrument& deposit, const CurveQuery& disc);
/// Returns (1 - D x (rate x dcf + 1)) x notional.
Number npv(const DepositInstrument& deposit, const CurveQuery& disc);
/// Returns the deposit's spread over its curve: 0.0, since a deposit pays its own rate alone;
/// no curve is read.
double spread(const DepositInstrument& deposit);
/// Returns the one "Deposit" row: the interest alone as the cashflow, paid at `end`; `curve`
/// may be null.
cashflows::CashflowRow to_cashflow_row(const DepositInstrument& deposit, const CurveQuery* curve);

}  // namespace korb::instruments::rates
