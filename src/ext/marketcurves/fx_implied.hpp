// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "marketcurves/fx/rates.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// The stored fields of an FX-implied curve, in document order.
struct FXImpliedCurveFields {
  std::string cashflow_ccy;    ///< currency of the cash flows, as given
  std::string collateral_ccy;  ///< currency of the collateral, as given
  fx::FXRates fx_rates = fx::FXRates::from_parts({}, {}, Date());
  std::map<std::string, Date> fx_settlements;  ///< stored only; no query reads it
  DiscountCurve collateral_curve;
  DiscountCurve cashflow_curve;
  std::string id;
};

/// The discount curve of cash flows in one currency collateralised in another, from the
/// discount curves of both currencies and the FX spot rates between them.
class FXImpliedCurve final : public CurveQuery {
 public:
  FXImpliedCurve() = default;

  /// Makes a curve of its fields as they stand, refusing FX rates that cannot give the rate
  /// between two different currencies (every discount factor reads it).
  static Result<FXImpliedCurve> from_fields(FXImpliedCurveFields fields);
  /// Makes a curve of `fields` whose id is `id` when given, else "proxy_", the cash-flow
  /// currency, "_" and the collateral currency (the id in `fields` is not read).
  static Result<FXImpliedCurve> build(FXImpliedCurveFields&& fields, std::optional<std::string> id);

  const std::string& cashflow_ccy() const { return fields_.cashflow_ccy; }
  const std::string& collateral_ccy() const { return fields_.collateral_ccy; }
  const fx::FXRates& fx_rates() const { return fields_.fx_rates; }
  const std::map<std::string, Date>& fx_settlements() const { return fields_.fx_settlements; }
  const DiscountCurve& collateral_curve() const { return fields_.collateral_curve; }
  const DiscountCurve& cashflow_curve() const { return fields_.cashflow_curve; }
  const std::string& id() const { return fields_.id; }
  /// Returns all stored fields (for documents and transforms).
  const FXImpliedCurveFields& fields() const { return fields_; }

  /// Returns the cash-flow curve's discount factor when the two codes are equal byte for byte;
  /// otherwise DF_col x ((S x DF_cf / DF_col) / S) with S the spot rate of the pair, equal in
  /// value to DF_cf and carrying the FX variables with (near) zero derivatives. Bad codes or
  /// no FX path are the internal error.
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end) under the collateral curve's
  /// convention; equal dates give NaN.
  Number zero_rate(Date start, Date end) const override;
  bool may_refuse_queries() const override;
  Result<void> check_discount_factor(Date date, std::string_view who) const override;
  Result<void> check_rate(Date start, Date end, std::string_view who) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  /// Returns the cash-flow curve's first node date.
  std::optional<Date> first_date() const override { return fields_.cashflow_curve.first_date(); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<FXImpliedCurve>(*this);
  }

  /// Made by the factories alone, in place in their result.
  FXImpliedCurve(FactoryKey<FXImpliedCurve>, FXImpliedCurveFields&& fields)
      : fields_(std::move(fields)) {}

 private:
  FXImpliedCurveFields fields_;
};

}  // namespace korb::curves
