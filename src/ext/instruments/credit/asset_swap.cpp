// SPDX-License-Identifier: MIT
// Annuity, value and spread of an asset swap.

#include "instruments/credit/asset_swap.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "cashflows/year_fraction.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"
#include "instruments/credit/bond_kinds.hpp"

namespace korb::instruments::credit {

namespace {

/// The bond's curve value on `s` less the reference value.
Number excess_value(const AssetSwapInstrument& asw, const CurveQuery& curve, Date s) {
  const BondInstrument& b = asw.bond;
  Number v = dirty_price(b, curve, s);
  if (asw.asw_type == AssetSwapType::Par) return std::move(v) - b.face_value;
  // A swap read from a document may lack the price its building requires.
  if (!asw.dirty_price)
    internal_error("dirty_price is required for MarketValue (non-par) asset swap");
  return std::move(v) - *asw.dirty_price;
}

// The curve's discount factor on the swap's valuation date `s`, which takes its values there to
// values today; nothing when that date is the curve's first date, where the factor is one by
// definition (so the figures there are those of the undivided arithmetic to the last bit).
std::optional<Number> discount_to(const CurveQuery& curve, Date s) {
  if (curve.first_date() == s) return std::nullopt;
  return curve.discount_factor(s);
}

// The year fraction of a coupon period over which the swap runs from `s` on: the whole period
// when it starts on or after `s`, else the part of it from `s` to its end, in the bond's
// `convention` (as the period's own fraction).
template <class Period>
double fraction_from(const BondInstrument& b, const Period& p, Date s) {
  if (!(p.start < s)) return accrual_fraction(p);
  return cashflows::year_fraction(b.convention, s, p.end);
}

// A compounding note's running period: its sub-periods from `s` on, the one running on `s` from
// `s` to its end.
double fraction_from(const BondInstrument& b, const SubPeriodCouponPeriod& p, Date s) {
  if (!(p.start < s)) return accrual_fraction(p);
  double dcf = 0.0;
  for (const SubPeriod& q : p.sub_periods) {
    if (q.end <= s) continue;
    dcf += q.start < s ? cashflows::year_fraction(b.convention, s, q.end) : q.dcf;
  }
  return dcf;
}

// The annuity of the swap valued on `s`: the periods paid after it, from `s` on.
Number annuity(const BondInstrument& b, const CurveQuery& curve, Date s) {
  Number sum = 0.0;
  const bool periods = with_periods(b.variant, false, [&](const auto& kind) {
    for (const auto& p : kind.periods) {
      if (p.payment <= s) continue;  // paid by the valuation date
      sum = std::move(sum) + curve.discount_factor(p.payment) * fraction_from(b, p, s);
    }
    return true;
  });
  if (!periods && s < b.termination) {
    // A bill or a zero-coupon bond: one period, what is left of it after the valuation date.
    const Result<double> f = calendar::dcf(b.convention, s, b.termination, calendar::DcfOptions{});
    const double tau = f ? *f : 1.0;
    sum = std::move(sum) + curve.discount_factor(b.termination) * tau;
  }
  return sum;
}

// The asset-swap spread of the swap valued on `s`.
Number rate_on(const AssetSwapInstrument& asw, const CurveQuery& curve, Date s) {
  Number a = annuity(asw.bond, curve, s);
  if (std::abs(real(a)) < 1e-12) return 0.0;
  // The excess value is one on the valuation date: so is the annuity it is spread over.
  if (std::optional<Number> df = discount_to(curve, s)) a = std::move(a) / std::move(*df);
  return excess_value(asw, curve, s) / (a * asw.bond.face_value);
}

}  // namespace

Result<void> check_swappable(const BondInstrument& bond) {
  // The spread is paid on the face value: a swap of none has no spread to find.
  return check_face_value(bond, "an asset swap needs a face value to swap");
}

Result<void> check(const AssetSwapInstrument& asw) {
  if (asw.asw_type == AssetSwapType::MarketValue && !asw.dirty_price)
    return unexpected("dirty_price is required for non_par (market_value) asset swap");
  if (Result<void> swappable = check_swappable(asw.bond); !swappable) return swappable;
  if (asw.dirty_price) return check_number(*asw.dirty_price, NumberRule::Positive, "dirty_price");
  return {};
}

Result<AssetSwapInstrument> build_asset_swap(BondInstrument bond, const AssetSwapTerms& t) {
  AssetSwapInstrument asw{std::move(bond), t.asw_type, t.dirty_price, t.fixed_spread};
  if (auto checked = check(asw); !checked) return unexpected(checked.error());
  return asw;
}

Number compute_annuity(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  return annuity(asw.bond, curve, evaluation_date(asw.bond, curve));
}

Number npv(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  if (!asw.fixed_spread) return 0.0;
  const Date s = evaluation_date(asw.bond, curve);
  const Number a = annuity(asw.bond, curve, s);
  // The excess value is one on the valuation date: discounted to today as the annuity is.
  Number excess = excess_value(asw, curve, s);
  if (std::optional<Number> df = discount_to(curve, s)) excess = std::move(excess) * std::move(*df);
  return std::move(excess) - a * asw.bond.face_value * *asw.fixed_spread;
}

Number rate(const AssetSwapInstrument& asw, const CurveQuery& curve) {
  return rate_on(asw, curve, evaluation_date(asw.bond, curve));
}

Number spread(const AssetSwapInstrument& asw, const CurveQuery& curve) { return rate(asw, curve); }

double asw_spread(const BondInstrument& bond, const CurveQuery& curve, AswSpreadMethod method,
                  std::optional<Date> settlement, double clean) {
  // The package is valued on the settlement.
  AssetSwapInstrument asw{bond, AssetSwapType::Par, std::nullopt, std::nullopt};
  const Date s = settlement ? *settlement : evaluation_date(bond, curve);
  if (method == AswSpreadMethod::MarketValue) {
    asw.asw_type = AssetSwapType::MarketValue;
    asw.dirty_price = clean + accrued_interest(bond, s);
  }
  return real(rate_on(asw, curve, s));
}

}  // namespace korb::instruments::credit
