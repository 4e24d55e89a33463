// SPDX-License-Identifier: MIT
#include "marketcurves/fx/forwards.hpp"

#include "core/internal_error.hpp"

namespace korb::fx {

namespace {

const curves::CurveQuery& curve_of(const CurveMap& curves, const std::string& code,
                                   const char* side) {
  const auto it = curves.find(code);
  if (it == curves.end() || !it->second) {
    internal_error(std::string("Missing discount curve for ") + side + " currency '" + code + "'");
  }
  return *it->second;
}

}  // namespace

Number FXForwards::rate(const FXPair& pair, Date delivery, const CurveMap& curves) const {
  Number spot = fx_rates_.rate(pair);
  const curves::CurveQuery& lhs_curve = curve_of(curves, pair.lhs(), "domestic");
  const curves::CurveQuery& rhs_curve = curve_of(curves, pair.rhs(), "foreign");
  Number df_lhs = lhs_curve.discount_factor(delivery);
  Number df_rhs = rhs_curve.discount_factor(delivery);
  return (std::move(spot) * std::move(df_lhs)) / std::move(df_rhs);
}

Number FXForwards::points(const FXPair& pair, Date delivery, const CurveMap& curves) const {
  Number forward = rate(pair, delivery, curves);
  return std::move(forward) - fx_rates_.rate(pair);
}

}  // namespace korb::fx
