// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "autodiff/number.hpp"
#include "calendar/day_count.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "core/result.hpp"
#include "instruments/rates/quote_convention.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// An interest-rate future on the forward rate from `start` to `end`; a positive notional gains
/// when the forecast forward rate rises above the rate implied by the quote. Nothing is
/// discounted.
/// Warning: `price` is a price (95.25) under the Price quote but a decimal rate (0.0475) under
/// the Rate quote.
struct IRFutureInstrument {
  Date start;
  Date end;
  double notional = 1'000'000.0;
  double price = 100.0;
  double convexity_adjustment = 0.0;  ///< Decimal, added to the implied rate.
  calendar::DayCountConvention convention = calendar::DayCountConvention::Act360;
  QuoteConvention quote_convention = QuoteConvention::Price;
  // Stored and copied only: no computation reads them.
  std::optional<double> sigma;  ///< A volatility, finite and at least 0.
  std::optional<double> tick_size;
  std::optional<double> notional_multiplier;
  std::optional<double> contract_size;
  bool operator==(const IRFutureInstrument&) const = default;
};

/// Returns the rate implied by the quote plus the convexity adjustment, a decimal.
double implied_rate(const IRFutureInstrument& future);
/// Returns (F - R) x (notional x dcf), F the forecast forward rate over the period and R the
/// implied rate.
Number npv(const IRFutureInstrument& future, const CurveQuery& forecast);
/// Returns the forecast curve's forward rate over the period, a decimal: no quote or convexity
/// adjustment is applied.
Number rate(const IRFutureInstrument& future, const CurveQuery& forecast);
/// Returns the future's spread over its curve: 0.0, since the quote sets the rate that settles
/// against the forward rate (the convexity adjustment shows only in the cashflow row); no
/// curve is read.
double spread(const IRFutureInstrument& future);
/// Returns the one "IRFuture" row: undiscounted (df 1.0, no npv), its cashflow the value, NaN
/// without a curve; `forecast` may be null.
cashflows::CashflowRow to_cashflow_row(const IRFutureInstrument& future,
                                       const CurveQuery* forecast);

/// The rules of a stored future: it ends on or after its start ("end {date} is before start
/// {date}"), and its volatility, when it has one, is finite and at least 0 ("sigma must be
/// finite and at least 0, got {value}").
Result<void> check(const IRFutureInstrument& x);

}  // namespace korb::instruments::rates
