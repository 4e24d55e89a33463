// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/legs.hpp"
#include "marketcurves/curve_query.hpp"

namespace korb::instruments::rates {

using curves::CurveQuery;

/// An overnight indexed swap: fixed coupons on the notional against compounded overnight
/// coupons on its negation over one schedule.
struct OvernightIndexedSwap {
  cashflows::FixedLeg fixed_leg;
  cashflows::FloatLeg float_leg;
  bool operator==(const OvernightIndexedSwap&) const = default;
};

/// Returns the value of the coupons: the fixed sum plus the overnight sum.
Number npv(const OvernightIndexedSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the par fixed rate in percent.
Number rate(const OvernightIndexedSwap& swap, const CurveQuery& disc, const CurveQuery& forecast);
/// Returns the spread in percent that, added to the overnight rate, brings the value to zero.
Number spread(const OvernightIndexedSwap& swap, const CurveQuery& disc,
              const CurveQuery& forecast);
Number fixed_leg_npv(const OvernightIndexedSwap& swap, const CurveQuery& disc);
Number float_leg_npv(const OvernightIndexedSwap& swap, const CurveQuery& disc,
                     const CurveQuery& forecast);
/// Returns the fixed rows on `disc`, then the overnight rows on `forecast`, stably sorted by
/// payment date; either curve may be null.
std::vector<cashflows::CashflowRow> cashflows(const OvernightIndexedSwap& swap,
                                              const CurveQuery* disc, const CurveQuery* forecast);

}  // namespace korb::instruments::rates
