// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/legs.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/pair.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// A fixed-for-overnight interest-rate swap: fixed coupons on the notional N against overnight
/// coupons on -N over one schedule, so a positive N pays fixed. The last three fields make it
/// non-deliverable and stay empty for a plain swap.
struct InterestRateSwap {
  cashflows::FixedLeg fixed_leg;
  cashflows::FloatLeg float_leg;
  std::optional<std::string> settlement_currency;
  std::optional<fx::FXPair> pair;
  std::optional<std::map<Date, double>> fx_fixings;  ///< FX rates fixed for payment dates.
  bool operator==(const InterestRateSwap&) const = default;
};

/// Returns the value of the coupons: the fixed sum plus the overnight sum.
Number npv(const InterestRateSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the par fixed rate in percent.
Number rate(const InterestRateSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the spread in percent that, added to the overnight rate, brings the value to zero.
Number spread(const InterestRateSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the value of the fixed coupons on `disc`.
Number fixed_leg_npv(const InterestRateSwap& swap, const CurveQuery& disc);
/// Returns the value of the overnight coupons.
Number float_leg_npv(const InterestRateSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast);
/// Returns both legs' rows, exchanges included, stably sorted by payment date; either curve may
/// be null.
std::vector<cashflows::CashflowRow> cashflows(const InterestRateSwap& swap, const CurveQuery* disc,
                                              const CurveQuery* forecast);

}  // namespace korb::instruments::rates
