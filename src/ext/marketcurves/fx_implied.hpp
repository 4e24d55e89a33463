// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>

#include "marketcurves/fx/rates.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

/// The discount curve of cash flows in one currency collateralised in another, from the
/// discount curves of both currencies and the FX spot rates between them.
class FXImpliedCurve final : public CurveQuery {
 public:
  /// Returns the cash-flow curve's discount factor when the two codes are equal byte for byte;
  /// otherwise DF_col x ((S x DF_cf / DF_col) / S) with S the spot rate of the pair, equal in
  /// value to DF_cf and carrying the FX variables with (near) zero derivatives. Bad codes or
  /// no FX path are the internal error.
  Number discount_factor(Date date) const override;
  /// Returns -ln(DF(end) / DF(start)) / dcf(start, end) under the collateral curve's
  /// convention; equal dates give NaN.
  Number zero_rate(Date start, Date end) const override;
  Number forward_rate(Date start, Date end) const override { return zero_rate(start, end); }
  std::unique_ptr<CurveQuery> clone() const override {
    return std::make_unique<FXImpliedCurve>(*this);
  }

  std::string cashflow_ccy;    ///< currency of the cash flows, as given
  std::string collateral_ccy;  ///< currency of the collateral, as given
  fx::FXRates fx_rates = fx::FXRates::from_parts({}, {}, Date());
  std::map<std::string, Date> fx_settlements;  ///< stored only; no query reads it
  DiscountCurve collateral_curve;
  DiscountCurve cashflow_curve;
  std::string id;
};

}  // namespace korb::curves
