// SPDX-License-Identifier: MIT
#include "marketcurves/fx_implied.hpp"

namespace korb::curves {

namespace {

// Every query between two currencies needs the rate between them: a set that cannot give it is
// refused when the curve is made rather than at the first query.
Result<void> check_linked(const FXImpliedCurveFields& fields) {
  if (fields.cashflow_ccy == fields.collateral_ccy) return {};
  return fields.fx_rates.check_convert(fields.cashflow_ccy, fields.collateral_ccy);
}

}  // namespace

Result<FXImpliedCurve> FXImpliedCurve::from_fields(FXImpliedCurveFields fields) {
  if (Result<void> linked = check_linked(fields); !linked) return Error{linked.error()};
  return Result<FXImpliedCurve>(std::in_place, FactoryKey<FXImpliedCurve>(), std::move(fields));
}

Result<FXImpliedCurve> FXImpliedCurve::build(FXImpliedCurveFields&& fields,
                                             std::optional<std::string> id) {
  if (Result<void> linked = check_linked(fields); !linked) return Error{linked.error()};
  fields.id = id ? std::move(*id) : "proxy_" + fields.cashflow_ccy + "_" + fields.collateral_ccy;
  // As `from_fields`, without moving the fields into its parameter.
  return Result<FXImpliedCurve>(std::in_place, FactoryKey<FXImpliedCurve>(), std::move(fields));
}

Number FXImpliedCurve::discount_factor(Date date) const {
  const FXImpliedCurveFields& f = fields_;
  const DiscountCurve& cashflow_curve = f.cashflow_curve;
  const DiscountCurve& collateral_curve = f.collateral_curve;
  if (f.cashflow_ccy == f.collateral_ccy) return cashflow_curve.discount_factor(date);
  const fx::FXPair pair = fx::FXPair::from_codes(f.cashflow_ccy, f.collateral_ccy);
  const Number spot = f.fx_rates.rate(pair);
  const Number df_cf = cashflow_curve.discount_factor(date);
  const Number df_col = collateral_curve.discount_factor(date);
  const Number forward = (spot * df_cf) / df_col;
  return df_col * (forward / spot);
}

Number FXImpliedCurve::zero_rate(Date start, Date end) const {
  const double f = curve_dcf(fields_.collateral_curve.convention(), start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / f;
}

// The discount factors are the discount curves' (no year fraction); a rate takes one from start
// to end in the collateral curve's day count.
bool FXImpliedCurve::may_refuse_queries() const {
  const calendar::DayCountConvention convention = fields_.collateral_curve.convention();
  return calendar::dcf_may_need_options(convention) || calendar::dcf_may_be_zero(convention);
}

Result<void> FXImpliedCurve::check_discount_factor(Date, std::string_view) const { return {}; }

Result<void> FXImpliedCurve::check_rate(Date start, Date end, std::string_view who) const {
  const calendar::DayCountConvention convention = fields_.collateral_curve.convention();
  if (Result<void> f = calendar::check_dcf_without_options(convention, end, who); !f) return f;
  return calendar::check_rate_fraction(convention, start, end, who);
}

}  // namespace korb::curves
