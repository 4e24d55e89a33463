// SPDX-License-Identifier: MIT
#include "marketcurves/fx_implied.hpp"

namespace korb::curves {

Number FXImpliedCurve::discount_factor(Date date) const {
  if (cashflow_ccy == collateral_ccy) return cashflow_curve.discount_factor(date);
  const fx::FXPair pair = fx::FXPair::from_codes(cashflow_ccy, collateral_ccy);
  const Number spot = fx_rates.rate(pair);
  const Number df_cf = cashflow_curve.discount_factor(date);
  const Number df_col = collateral_curve.discount_factor(date);
  const Number forward = (spot * df_cf) / df_col;
  return df_col * (forward / spot);
}

Number FXImpliedCurve::zero_rate(Date start, Date end) const {
  const double f = curve_dcf(collateral_curve.convention(), start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / f;
}

}  // namespace korb::curves
