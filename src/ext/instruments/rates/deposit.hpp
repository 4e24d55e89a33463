// SPDX-License-Identifier: MIT
#pragma once

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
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

/// Returns the simple forward rate (decimal) the curve implies over the deposit's own period:
/// (DF(start) / DF(end) - 1) / dcf, with DF(start) = 1 on the curve's first date.
Number rate_from_curve(const DepositInstrument& deposit, const CurveQuery& disc);
/// Returns the present value on the curve's first date: (DF(start) - DF(end) x (rate x dcf +
/// 1)) x notional, the principal paid out at `start` and repaid with interest at `end`.
Number npv(const DepositInstrument& deposit, const CurveQuery& disc);
/// Returns the deposit's spread over its curve: 0.0, since a deposit pays its own rate alone;
/// no curve is read.
double spread(const DepositInstrument& deposit);
/// Returns the one "Deposit" row: the interest alone as the cashflow, paid at `end`, its df
/// DF(end) from the curve's first date like every row's; `curve` may be null.
cashflows::CashflowRow to_cashflow_row(const DepositInstrument& deposit, const CurveQuery* curve);

/// The rule of a stored deposit: it ends on or after its start ("end {date} is before start
/// {date}").
Result<void> check(const DepositInstrument& x);

}  // namespace korb::instruments::rates
