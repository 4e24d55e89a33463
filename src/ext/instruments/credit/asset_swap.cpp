// SPDX-License-Identifier: MIT
// Annuity, value and spread of an asset swap.

#include "instruments/credit/asset_swap.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "core/internal_error.hpp"
#include "instruments/credit/bond_kinds.hpp"

namespace korb::instruments::credit {

namespace {

/// The bond's curve value at its evaluation date less the reference value.
Number excess_value(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  const BondInstrument& b = asw.bond;
  Number v = dirty_price(b, curve, b.eval_date);
  if (asw.asw_type == AssetSwapType::Par) return std::move(v) - b.face_value;
  // A swap read from a document may lack the price its building requires.
  if (!asw.dirty_price)
    internal_error("dirty_price is required for MarketValue (non-par) asset swap");
  return std::move(v) - *asw.dirty_price;
}

// The curve's discount factor on the swap's evaluation date, which takes its values there to
// values today; nothing when that date is the curve's first date, where the factor is one by
// definition (so the figures there are those of the undivided arithmetic to the last bit).
std::optional<Number> discount_to_evaluation(const AssetSwapInstrument& asw,
                                             const CurveQuery& curve) {
  if (curve.first_date() == asw.bond.eval_date) return std::nullopt;
  return curve.discount_factor(asw.bond.eval_date);
}

}  // namespace

Result<void> check_asset_swap(const AssetSwapInstrument& asw) {
  if (asw.asw_type == AssetSwapType::MarketValue && !asw.dirty_price)
    return unexpected("dirty_price is required for non_par (market_value) asset swap");
  return {};
}

Result<AssetSwapInstrument> build_asset_swap(BondInstrument bond, const AssetSwapTerms& t) {
  AssetSwapInstrument asw{std::move(bond), t.asw_type, t.dirty_price, t.fixed_spread};
  if (auto checked = check_asset_swap(asw); !checked) return unexpected(checked.error());
  return asw;
}

Number compute_annuity(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  const BondInstrument& b = asw.bond;
  const Date s = b.eval_date;
  Number sum = 0.0;
  const bool periods =
      for_each_accrual_period(b.variant, b.face_value, [&](Date payment, double dcf, double) {
        if (payment <= s) return;  // paid by the evaluation date
        sum = std::move(sum) + curve.discount_factor(payment) * dcf;
      });
  if (!periods && s < b.termination) {
    // A bill or a zero-coupon bond: one period, what is left of it after the evaluation date.
    const Result<double> f = calendar::dcf(b.convention, s, b.termination, calendar::DcfOptions{});
    const double tau = f ? *f : 1.0;
    sum = std::move(sum) + curve.discount_factor(b.termination) * tau;
  }
  return sum;
}

Number npv(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  if (!asw.fixed_spread) return 0.0;
  const Number a = compute_annuity(asw, curve);
  // The excess value is one on the evaluation date: discounted to today as the annuity is.
  Number excess = excess_value(asw, curve);
  if (std::optional<Number> df = discount_to_evaluation(asw, curve))
    excess = std::move(excess) * std::move(*df);
  return std::move(excess) - a * asw.bond.face_value * *asw.fixed_spread;
}

Number rate(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  Number a = compute_annuity(asw, curve);
  if (std::abs(real(a)) < 1e-12) return 0.0;
  // The excess value is one on the evaluation date: so is the annuity it is spread over.
  if (std::optional<Number> df = discount_to_evaluation(asw, curve))
    a = std::move(a) / std::move(*df);
  return excess_value(asw, curve) / (a * asw.bond.face_value);
}

Number spread(const AssetSwapInstrument& asw, const CurveQuery& curve) { return rate(asw, curve); }

double asw_spread(const BondInstrument& bond, const CurveQuery& curve, AswSpreadMethod method,
                  std::optional<Date> settlement, double clean) {
  // The package is valued on the settlement: the bond's copy takes it as its evaluation date.
  AssetSwapInstrument asw{bond, AssetSwapType::Par, std::nullopt, std::nullopt};
  const Date s = settlement.value_or(bond.eval_date);
  asw.bond.eval_date = s;
  if (method == AswSpreadMethod::MarketValue) {
    asw.asw_type = AssetSwapType::MarketValue;
    asw.dirty_price = clean + accrued_interest(bond, s);
  }
  return real(rate(asw, curve));
}

}  // namespace korb::instruments::credit
