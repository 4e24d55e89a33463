// SPDX-License-Identifier: MIT
#pragma once

// Non-deliverable pricing of an interest-rate swap: each coupon accrues in the swap's currency,
// is converted at the FX rate of its payment date (a fixing, else the forward) and is discounted
// in the settlement currency. The legs' notional exchanges take no part in any value.

#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "instruments/rates/irs.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::instruments::fx {

using curves::CurveQuery;
using korb::fx::FXPair;
using korb::fx::FXRates;
using rates::InterestRateSwap;

/// The NDIRS kind of the instrument family: an interest-rate swap whose pair is set, valued by
/// the non-deliverable rules.
struct NDIRSKind {
  InterestRateSwap record;
  bool operator==(const NDIRSKind&) const = default;
};

// Curves: `disc` discounts in the settlement currency and is the numerator of the forward FX
// rate, `forecast` projects the overnight rates, `leg2_disc` is the forward's denominator.
// Values, rates and spreads are as of the first date of `disc`, today: a coupon paid before it
// counts nothing, and its row keeps its amounts with no discount factor and an npv of 0.
// The pair names the settlement currency first and the swap's currency second, so its rate is
// in units of the swap's currency per settlement unit and every coupon is divided by it. A swap
// without pair is the internal error "NDIRS requires pair".

/// Refuses FX rates that cannot give the spot rate of the swap's pair, which every operation
/// reads.
Result<void> check_ndirs_fx_rates(const InterestRateSwap& s, const FXRates& fx_rates);
/// Returns the FX rate for a payment date: the stored fixing, else (spot x P_disc) / P_leg2.
Number ndirs_fx_for_date(const InterestRateSwap& s, Date date, const Number& spot,
                         const CurveQuery& disc, const CurveQuery& leg2_disc);
/// Returns the value in the settlement currency: fixed then overnight coupons, each divided by
/// its FX rate and discounted on `disc`.
/// Warning: year fractions are taken without a calendar, so a Bus252 leg is the internal error.
Number ndirs_npv(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                 const CurveQuery& leg2_disc, const FXRates& fx_rates);
/// Returns the par fixed rate in percent.
Number ndirs_rate(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                  const CurveQuery& leg2_disc, const FXRates& fx_rates);
/// Returns the change of the overnight spread, in percent, that brings the value to zero.
Number ndirs_spread(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                    const CurveQuery& leg2_disc, const FXRates& fx_rates);
/// Returns the swap's rows, every amount discounted on `disc` as in the value; when `disc`,
/// `leg2_disc` and the FX rates are all given, every row carries its amount divided by its FX
/// rate, the rate, and the settlement label ("???" without a settlement currency), and its
/// `npv` becomes `settlement_amount` times `df`, its value in the settlement currency.
std::vector<cashflows::CashflowRow> ndirs_cashflows(const InterestRateSwap& s,
                                                    const CurveQuery* disc,
                                                    const CurveQuery* forecast,
                                                    const CurveQuery* leg2_disc,
                                                    const FXRates* fx_rates);

}  // namespace korb::instruments::fx
