// SPDX-License-Identifier: MIT
#include "instruments/fx/ndirs.hpp"

#include <string>
#include <utility>

#include "cashflows/rfr_rate.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/internal_error.hpp"
#include "instruments/rates/swap_legs.hpp"

namespace korb::instruments::fx {

namespace {

using cashflows::FixedPeriod;
using cashflows::FloatPeriod;

// The pair is checked here, before any curve is read, so a swap without one fails at once. The
// spot is the pair's rate from `fx_rates`, in units of the swap's currency per settlement unit,
// and every coupon below is divided by it or by its forward.
Number spot_of(const InterestRateSwap& s, const FXRates& fx_rates) {
  if (!s.pair) internal_error("NDIRS requires pair");
  return fx_rates.rate(*s.pair);
}

// Generic over fixed and overnight periods, since both carry `convention`, `start` and `end`. No
// calendar is passed to the year fraction.
double dcf_of(const auto& p) { return cashflows::year_fraction(p.convention, p.start, p.end); }

// The converted, discounted overnight coupons paid on or after `today`.
Number float_sum(const InterestRateSwap& s, const Number& spot, const CurveQuery& disc,
                 const CurveQuery& forecast, const CurveQuery& leg2_disc, Date today, Number sum) {
  // One walk over `forecast` is built here and shared by every period's `rfr_rate` call in this
  // loop.
  cashflows::ForecastWalk walk(forecast);
  for (const FloatPeriod& p : s.float_leg.periods) {
    if (p.payment < today) continue;
    Number r = cashflows::rfr_rate(p.fixing_method, p.start, p.end, p.convention, walk, nullptr,
                                   p.spread, p.spread_method, p.calendar);
    const double dcf = dcf_of(p);
    // The coupon is the overnight rate times -notional times the year fraction, still in the
    // swap's currency.
    Number coupon = std::move(r) * (-p.notional * dcf);
    Number f = ndirs_fx_for_date(s, p.payment, spot, disc, leg2_disc);
    // Adds onto the `sum` passed in, so `ndirs_npv` can hand over its fixed-leg total and get back
    // fixed plus overnight coupons.
    sum = std::move(sum) + (std::move(coupon) / std::move(f)) * disc.discount_factor(p.payment);
  }
  return sum;
}

}  // namespace

Result<void> check_ndirs_fx_rates(const InterestRateSwap& s, const FXRates& fx_rates) {
  // A swap without pair has nothing to check here; pricing it later stops at the internal error in
  // `spot_of`.
  if (!s.pair) return {};
  return fx_rates.check_rate(*s.pair);
}

Number ndirs_fx_for_date(const InterestRateSwap& s, Date date, const Number& spot,
                         const CurveQuery& disc, const CurveQuery& leg2_disc) {
  // A fixing is found only by the exact payment date; a date with no entry falls through to the
  // projected rate.
  if (s.fx_fixings && !s.fx_fixings->empty()) {
    const auto it = s.fx_fixings->find(date);
    if (it != s.fx_fixings->end()) return it->second;
  }
  // Projected forward, for example spot 5, P_disc 0.98 and P_leg2 0.95: 5 x 0.98 / 0.95 ≈ 5.158.
  return (spot * disc.discount_factor(date)) / leg2_disc.discount_factor(date);
}

Number ndirs_npv(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                 const CurveQuery& leg2_disc, const FXRates& fx_rates) {
  const Number spot = spot_of(s, fx_rates);
  const Date today = curves::valuation_date(disc);
  Number sum = 0.0;
  for (const FixedPeriod& p : s.fixed_leg.periods) {
    if (p.payment < today) continue;
    // Fixed rate in percent, signed so that a positive notional pays: dcf 0.5, notional 1e6 and
    // rate 3 give c = -15000.
    const double c = ((dcf_of(p) * p.notional) * p.fixed_rate) / -100.0;
    Number f = ndirs_fx_for_date(s, p.payment, spot, disc, leg2_disc);
    sum = std::move(sum) + (Number(c) / std::move(f)) * disc.discount_factor(p.payment);
  }
  // The fixed coupons are summed first, then the overnight ones are added by `float_sum`.
  return float_sum(s, spot, disc, forecast, leg2_disc, today, std::move(sum));
}

Number ndirs_rate(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                  const CurveQuery& leg2_disc, const FXRates& fx_rates) {
  const Number spot = spot_of(s, fx_rates);
  const Date today = curves::valuation_date(disc);
  Number floating = float_sum(s, spot, disc, forecast, leg2_disc, today, 0.0);
  Number annuity = 0.0;
  for (const FixedPeriod& p : s.fixed_leg.periods) {
    if (p.payment < today) continue;
    // Each term k/f x df times -100 below gives A = Σ dcf x N x df / (100 x f). The value at fixed
    // rate R is then floating - R x A, so the par rate is floating / A. For example, dcf 1, N 1e6
    // and f = df = 1 give A = 10000, and a floating value of 30000 gives R = 3.
    const double k = (dcf_of(p) * p.notional) / -10000.0;
    Number f = ndirs_fx_for_date(s, p.payment, spot, disc, leg2_disc);
    annuity = std::move(annuity) + (Number(k) / std::move(f)) * disc.discount_factor(p.payment);
  }
  return std::move(floating) / (std::move(annuity) * -100.0);
}

Number ndirs_spread(const InterestRateSwap& s, const CurveQuery& disc, const CurveQuery& forecast,
                    const CurveQuery& leg2_disc, const FXRates& fx_rates) {
  Number v = ndirs_npv(s, disc, forecast, leg2_disc, fx_rates);
  const Number spot = spot_of(s, fx_rates);
  const Date today = curves::valuation_date(disc);
  Number b = 0.0;
  for (const FloatPeriod& p : s.float_leg.periods) {
    if (p.payment < today) continue;
    Number f = ndirs_fx_for_date(s, p.payment, spot, disc, leg2_disc);
    // Each overnight period's analytic delta at its discount factor is converted like its coupon,
    // by its FX rate.
    b = std::move(b) + analytic_delta_at(p, disc.discount_factor(p.payment)) / std::move(f);
  }
  // The value is divided by the converted deltas times -100 to give the spread in percent.
  return std::move(v) / (std::move(b) * -100.0);
}

std::vector<cashflows::CashflowRow> ndirs_cashflows(const InterestRateSwap& s,
                                                    const CurveQuery* disc,
                                                    const CurveQuery* forecast,
                                                    const CurveQuery* leg2_disc,
                                                    const FXRates* fx_rates) {
  // The base rows come from the single-currency swap with the same possibly-null curves.
  std::vector<cashflows::CashflowRow> rows = rates::cashflows(s, disc, forecast);
  // `forecast` is not needed to convert; without a discount curve, the leg-2 curve or FX rates,
  // the rows stay in the swap's currency.
  if (disc == nullptr || leg2_disc == nullptr || fx_rates == nullptr) return rows;
  const Number spot = spot_of(s, *fx_rates);
  const std::string label = s.settlement_currency.value_or("???");
  for (cashflows::CashflowRow& row : rows) {
    Number f = ndirs_fx_for_date(s, row.payment, spot, *disc, *leg2_disc);
    // Each row is passed its own amount divided by its FX rate, with the rate itself and the
    // settlement label.
    cashflows::settle(row, row.cashflow / f, f, label);
  }
  return rows;
}

}  // namespace korb::instruments::fx
