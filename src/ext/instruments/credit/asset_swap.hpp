// SPDX-License-Identifier: MIT
#pragma once

// The asset swap in reduced form: a bond packaged with a swap that pays a floating rate plus a
// spread for the bond's coupons. Spreads are decimals per year; values are currency amounts.

#include <optional>
#include <span>

#include "autodiff/number.hpp"
#include "instruments/credit/bond.hpp"
#include "instruments/credit/bond_options.hpp"

namespace korb::instruments::credit {

/// The reference value of an asset swap: the face value (Par) or the dirty price (MarketValue).
enum class AssetSwapType { Par, MarketValue };

/// Parses an asset-swap type matched exactly: "par", or "non_par" and "market_value" for the
/// market-value swap; any other text fails with "asw_type must be 'par' or 'non_par', got
/// '{text}'".
Result<AssetSwapType> parse_asset_swap_type(std::string_view text);
/// Returns the canonical name of an asset-swap type ("par", "non_par").
std::string_view to_string(AssetSwapType type);
/// Returns the JSON tags of the AssetSwapType values, in document order.
std::span<const JsonTag<AssetSwapType>> json_tags(EnumTags<AssetSwapType>);

/// A bond (its own copy) with the asset swap's type, market dirty price and fixed spread.
struct AssetSwapInstrument {
  BondInstrument bond;
  AssetSwapType asw_type = AssetSwapType::Par;
  std::optional<double> dirty_price;   ///< Currency units for the whole face value.
  std::optional<double> fixed_spread;  ///< Decimal per year.
  bool operator==(const AssetSwapInstrument&) const = default;
};

/// The terms of an asset swap besides its bond.
struct AssetSwapTerms {
  AssetSwapType asw_type = AssetSwapType::Par;
  std::optional<double> dirty_price;   ///< Currency units for the whole face value.
  std::optional<double> fixed_spread;  ///< Decimal per year.
};

/// The one check of an asset swap: refuses a MarketValue swap without a dirty price
/// ("dirty_price is required for non_par (market_value) asset swap") and a dirty price given
/// that is not finite and above 0, as the spreads refuse a price ("dirty_price must be finite
/// and above 0, got {value}"); its bond has its own check.
Result<void> check(const AssetSwapInstrument& asw);

/// Refuses a bond of face value 0, on which an asset swap pays no spread (its spread would be
/// 0 / 0): the rule of every asset swap and of the bond's asset-swap spread.
Result<void> check_swappable(const BondInstrument& bond);

/// Builds an asset swap on its own copy of `bond`; refused as `check` refuses it.
Result<AssetSwapInstrument> build_asset_swap(BondInstrument bond, const AssetSwapTerms& terms);

/// Returns the bond's annuity per unit of face value and of rate from the swap's valuation
/// date, the bond's `evaluation_date` on `curve` (its `eval_date`, today when that is earlier):
/// the periods paid after it, the one running on it counted from it on (the swap exists from
/// that date), discounted to the curve's first date (today).
Number compute_annuity(const AssetSwapInstrument& asw, const CurveQuery& curve);
/// Returns the package's value today (on the curve's first date) at the fixed spread, or 0.0
/// without one: the excess value on the valuation date times DF(valuation date), less the
/// annuity times the face value and the spread.
Number npv(const AssetSwapInstrument& asw, const CurveQuery& curve);
/// Returns the asset-swap spread (decimal): the bond's dirty curve value on the valuation date
/// less the reference value (a price on that date), over the annuity on that date (the
/// annuity divided by DF(valuation date)) times the face value; 0.0 for a degenerate annuity.
/// Both sides on one date, the spread is the same on any curve restated from that date.
Number rate(const AssetSwapInstrument& asw, const CurveQuery& curve);
/// Returns the spread of an asset swap: its asset-swap spread, as `rate`.
Number spread(const AssetSwapInstrument& asw, const CurveQuery& curve);

/// Returns the par/par or market-value asset-swap spread of a bond valued on `settlement` (else
/// its `evaluation_date`), as `rate` of a swap valued there; only the market-value spread reads
/// the clean price `clean`.
double asw_spread(const BondInstrument& bond, const CurveQuery& curve, AswSpreadMethod method,
                  std::optional<Date> settlement, double clean);

}  // namespace korb::instruments::credit
