// SPDX-License-Identifier: MIT
#include "instruments/fx/fx_forward.hpp"

#include <utility>

#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "instruments/fx/currency_code.hpp"

namespace korb::instruments::fx {

namespace {

using cashflows::CashflowRow;

CashflowRow row_at(const FXForwardInstrument& f, const char* type, const std::string& currency) {
  return CashflowRow{.period_type = type,
                     .start = f.delivery,
                     .end = f.delivery,
                     .payment = f.delivery,
                     .currency = currency};
}

// True when the delivery is before today on `curve`, the curve that discounts an amount
// delivered then: the amount is settled and counts nothing.
bool delivered_before_today(const FXForwardInstrument& f, const CurveQuery& curve) {
  return f.delivery < curves::valuation_date(curve);
}

// Fills the discount factor `df` and the present value of a row of `amount` on `curve`; a row
// delivered before today keeps its amount, has no discount factor and is worth 0.0.
void discount_row(CashflowRow& row, const FXForwardInstrument& f, const CurveQuery& curve,
                  const Number& df, double amount) {
  if (delivered_before_today(f, curve)) {
    row.npv = Number(0.0);
    return;
  }
  row.df = df;
  row.npv = df * amount;
}

// The first-currency row: `amount` of the pair's first currency at delivery, discounted on `disc`
// (its discount factor `p_d`).
CashflowRow domestic_row(const FXForwardInstrument& f, const char* type, double notional,
                         double amount, const CurveQuery& disc, const Number& p_d) {
  CashflowRow row = row_at(f, type, f.pair.lhs());
  row.notional = notional;
  row.cashflow = amount;
  discount_row(row, f, disc, p_d, amount);
  return row;
}

// The second-currency row: `amount` of the pair's second currency at delivery at the quoted
// `rate`, discounted on `forecast` (its discount factor `p_f`).
CashflowRow foreign_row(const FXForwardInstrument& f, const char* type, double amount, double rate,
                        std::optional<Number> fixing, const CurveQuery& forecast,
                        const Number& p_f) {
  CashflowRow row = row_at(f, type, f.pair.rhs());
  row.notional = amount;
  row.fixing_rate = std::move(fixing);
  row.rate = rate;
  row.cashflow = amount;
  discount_row(row, f, forecast, p_f, amount);
  return row;
}

// The forward rate spot x P_d / P_f from the discount factors at delivery of the pair's first
// currency (P_d) and its second (P_f).
Number forward_rate(Number spot, Number p_d, Number p_f) {
  return (std::move(spot) * std::move(p_d)) / std::move(p_f);
}

}  // namespace

Number rate(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
            const FXRates& fx_rates) {
  Number spot = fx_rates.rate(f.pair);
  Number p_d = disc.discount_factor(f.delivery);
  Number p_f = forecast.discount_factor(f.delivery);
  return forward_rate(std::move(spot), std::move(p_d), std::move(p_f));
}

Number npv(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
           const FXRates& fx_rates) {
  Number spot = fx_rates.rate(f.pair);
  Number p_d = disc.discount_factor(f.delivery);
  Number p_f = forecast.discount_factor(f.delivery);
  // The real part of `rate`: the forward is struck at today's forward rate.
  const double fbar = (real(spot) * real(p_d)) / real(p_f);
  // The rows of `cashflows`, the first currency's converted at spot; an amount delivered before
  // today on its curve is settled and counts nothing.
  Number received =
      delivered_before_today(f, forecast) ? Number(0.0) : std::move(p_f) * (f.notional * fbar);
  Number paid = delivered_before_today(f, disc) ? Number(0.0) : std::move(p_d) * -f.notional;
  return std::move(received) + std::move(paid) * std::move(spot);
}

Number ndf_spread(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
                  const FXRates& fx_rates) {
  return Number(f.contracted_rate.value_or(0.0)) - rate(f, disc, forecast, fx_rates);
}

Number ndf_npv(const FXForwardInstrument& f, const CurveQuery& disc, const CurveQuery& forecast,
               const FXRates& fx_rates) {
  if (!f.settlement_currency) internal_error("ndf_npv requires settlement_currency");
  // The difference is settled at delivery: delivered before today on the curve that discounts
  // it, it is paid and counts nothing.
  if (delivered_before_today(f,
                             same_currency(*f.settlement_currency, f.pair.rhs()) ? forecast : disc))
    return 0.0;
  const double k = f.contracted_rate.value_or(0.0);
  const double n = f.notional;
  Number p_d = disc.discount_factor(f.delivery);
  Number p_f = forecast.discount_factor(f.delivery);
  const auto forward = [&] { return forward_rate(fx_rates.rate(f.pair), p_d, p_f); };
  Number fixing = f.fx_fixing ? Number(*f.fx_fixing) : forward();
  // Codes are compared with ASCII case folded: the pair's codes are lower case while a
  // settlement currency is usually written in capitals. An amount is discounted on the curve of
  // the currency it is paid in.
  const std::string& settlement = *f.settlement_currency;
  if (same_currency(settlement, f.pair.rhs()))
    return ((std::move(fixing) - k) * n) * std::move(p_f);
  if (same_currency(settlement, f.pair.lhs())) {
    Number diff = (fixing - k) * n;
    return (std::move(diff) / std::move(fixing)) * std::move(p_d);
  }
  // A third currency, which has no curve here: the difference in the second currency, at the
  // pair's fixing or else its forward, converted into the settlement currency at the spot rate
  // of the second currency against it and discounted on `disc`.
  Number conversion = fx_rates.rate(FXPair::from_codes(f.pair.rhs(), settlement));
  return (((std::move(fixing) - k) * n) * std::move(conversion)) * std::move(p_d);
}

std::vector<CashflowRow> cashflows(const FXForwardInstrument& f, const CurveQuery& disc,
                                   const CurveQuery& forecast, const FXRates& fx_rates) {
  Number p_d = disc.discount_factor(f.delivery);
  Number p_f = forecast.discount_factor(f.delivery);
  Number forward = forward_rate(fx_rates.rate(f.pair), p_d, p_f);
  const double fbar = real(forward);
  std::vector<CashflowRow> rows;
  rows.reserve(2);
  rows.push_back(domestic_row(f, "FXForward_Domestic", f.notional, -f.notional, disc, p_d));
  rows.push_back(foreign_row(f, "FXForward_Foreign", f.notional * fbar, fbar, std::move(forward),
                             forecast, p_f));
  return rows;
}

std::vector<CashflowRow> ndf_cashflows(const FXForwardInstrument& f, const CurveQuery& disc,
                                       const CurveQuery& forecast, const FXRates& fx_rates) {
  Number p_d = disc.discount_factor(f.delivery);
  Number p_f = forecast.discount_factor(f.delivery);
  const double k = f.contracted_rate.value_or(0.0);
  Number fixing =
      f.fx_fixing ? Number(*f.fx_fixing) : forward_rate(fx_rates.rate(f.pair), p_d, p_f);
  std::vector<CashflowRow> rows;
  rows.reserve(2);
  // The holder's exchange: N of the first currency received against N x K of the second paid
  // (written as a difference so that no contracted rate gives +0.0, not -0.0).
  const double paid = 0.0 - f.notional * k;
  rows.push_back(domestic_row(f, "NDF_Domestic", f.notional, f.notional, disc, p_d));
  rows.push_back(foreign_row(f, "NDF_Foreign", paid, k, std::move(fixing), forecast, p_f));
  return rows;
}

Result<void> check_spot(const FXForwardInstrument& f, const FXRates& fx_rates) {
  return fx_rates.check_rate(f.pair);
}

Result<void> check_ndf_npv(const FXForwardInstrument& f, const FXRates& fx_rates) {
  // What `ndf_npv` reads, in its order: the pair's spot for the forward where no fixing is
  // stored, then the rate into a third settlement currency.
  if (!f.settlement_currency) return {};
  const std::string& settlement = *f.settlement_currency;
  if (!f.fx_fixing) {
    if (auto spot = check_spot(f, fx_rates); !spot) return spot;
  }
  if (same_currency(settlement, f.pair.rhs()) || same_currency(settlement, f.pair.lhs())) return {};
  return fx_rates.check_convert(f.pair.rhs(), settlement);
}

Result<void> check_ndf_cashflows(const FXForwardInstrument& f, const FXRates& fx_rates) {
  if (f.fx_fixing) return {};
  return check_spot(f, fx_rates);
}

Result<void> check_settlement_currency(std::string_view code) {
  return korb::fx::check_currency_code(code, "settlement_currency");
}

Result<void> check(const FXForwardInstrument& f) {
  if (!f.fx_fixing) return {};
  return check_number(*f.fx_fixing, NumberRule::Invertible, "fx_fixing");
}

Date pillar_date(const FXForwardInstrument& f) { return f.delivery; }

}  // namespace korb::instruments::fx
