// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "core/date.hpp"
#include "marketcurves/curve_query.hpp"
#include "marketcurves/fx/pair.hpp"
#include "marketcurves/fx/rates.hpp"

namespace korb::instruments::fx {

using curves::CurveQuery;
using korb::fx::FXPair;
using korb::fx::FXRates;

/// The record of an FX forward (a deliverable exchange of `notional` units of the pair's first
/// currency at `delivery`) and of a non-deliverable forward, which settles the difference
/// between a fixing and `contracted_rate` in `settlement_currency`.
///
/// Rates are in units of the pair's second currency per unit of its first. An FX forward has
/// the last four fields empty; the caller picks the operations of one product or the other.
struct FXForwardInstrument {
  FXPair pair;
  double notional = 0.0;  ///< Units of the pair's first currency.
  Date delivery{};
  std::string currency;  ///< Stored as given; no computation reads it.
  std::optional<std::string> settlement_currency{};
  std::optional<double> contracted_rate{};  ///< K; absent counts as 0.0.
  std::optional<double> fx_fixing{};
  std::optional<double> leg2_fx_fixing{};  ///< Stored and persisted only.
  bool operator==(const FXForwardInstrument&) const = default;
};

/// Refuses an FX fixing that cannot stand for the pair's rate, which the first currency's
/// settlement divides by: it must be finite and above 0 with a finite inverse ("fx_fixing must
/// be finite and above 0 with a finite inverse, got {x}"). The second fixing is read by nothing.
Result<void> check(const FXForwardInstrument& f);

/// The NDF kind of the instrument family: the same record, valued by its settlement rules.
struct NDFKind {
  FXForwardInstrument record;
  bool operator==(const NDFKind&) const = default;
};

// In every operation `disc` discounts the pair's first currency and `forecast` its second; only
// their discount factors at `delivery` are read. Values are as of today, the first date of the
// curve that discounts an amount (curves::valuation_date): an amount delivered before it is
// settled and counts nothing, and its row keeps its amount with no discount factor and an npv
// of 0. The rates read the curves whatever the delivery.

/// Returns the forward FX rate at delivery: (spot x P_disc) / P_forecast.
Number rate(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
            const FXRates& fx_rates);
/// Returns the FX forward's value in the pair's second currency: its two rows with the first
/// currency's converted at spot, P_forecast x (N x F) - P_disc x N x spot, F the real part of
/// `rate` (the forward struck at today's forward). Its real part is zero; its gradient carries
/// the spot delta -N x P_disc and both curves' sensitivities.
Number npv(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
           const FXRates& fx_rates);
/// Returns the contracted rate less the forward rate (never the fixing).
Number ndf_spread(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
                  const FXRates& fx_rates);
/// Returns the NDF's value in its settlement currency, (fixing - K) x N for its holder, who buys
/// N of the first currency at K, the fixing being `fx_fixing` (the pair's rate on its fixing
/// date) when stored, else the forward: an amount settled in the pair's second currency is
/// discounted on `forecast`, one settled in its first currency (divided by the fixing) on
/// `disc`. The settlement currency is matched against the pair's codes with ASCII case folded; a
/// third currency converts the amount in the pair's second currency at the spot rate of that
/// currency against it.
/// Warning: a third currency has no curve of its own here and is discounted on `disc`.
/// A record without settlement currency is the internal error.
Number ndf_npv(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
               const FXRates& fx_rates);
/// Refuses FX rates that cannot give the spot rate of the pair, which `rate`, `npv`,
/// `ndf_spread` and `cashflows` read.
Result<void> check_spot(const FXForwardInstrument& f, const FXRates& fx_rates);
/// Refuses FX rates from which `ndf_npv` cannot value the NDF: the spot rate of the pair where
/// the value reads the forward, and the rate from the pair's second currency into a third
/// settlement currency.
Result<void> check_ndf_npv(const FXForwardInstrument& f, const FXRates& fx_rates);
/// Refuses FX rates from which `ndf_cashflows` cannot project the fixing column.
Result<void> check_ndf_cashflows(const FXForwardInstrument& f, const FXRates& fx_rates);
/// Refuses a settlement currency that is not a currency code (3 characters after
/// lower-casing), naming the argument `settlement_currency`.
Result<void> check_settlement_currency(std::string_view code);
/// Returns the date that a forward fixes in a calibration: its delivery.
Date pillar_date(const FXForwardInstrument& f);
/// Returns the FX forward's rows "FXForward_Domestic" and "FXForward_Foreign", in this order.
std::vector<cashflows::CashflowRow> cashflows(const FXForwardInstrument& f, const CurveQuery& disc,
                                              const CurveQuery& forecast, const FXRates& fx_rates);
/// Returns the NDF's rows "NDF_Domestic" (+N of the first currency, on `disc`) and "NDF_Foreign"
/// (-N x K of the second, on `forecast`), in this order: the holder's exchange, which converted
/// at spot adds up to `ndf_npv` settled in either pair currency when no fixing is stored.
std::vector<cashflows::CashflowRow> ndf_cashflows(const FXForwardInstrument& f,
                                                  const CurveQuery& disc,
                                                  const CurveQuery& forecast,
                                                  const FXRates& fx_rates);

}  // namespace korb::instruments::fx
