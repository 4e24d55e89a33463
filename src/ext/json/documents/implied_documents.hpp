// SPDX-License-Identifier: MIT
// Documents of the implied curves that are stored: the credit curve and the FX-implied curve.
#pragma once

#include "json/codec.hpp"
#include "json/documents/calendar_documents.hpp"
#include "json/documents/curve_documents.hpp"
#include "json/documents/fx_documents.hpp"
#include "json/record.hpp"
#include "marketcurves/credit.hpp"
#include "marketcurves/fx_implied.hpp"

namespace korb::json {

/// The hazard-rate nodes as their real parts, the day count, the recovery rate and the id. The
/// nodes read back as floats and, as for every node curve, must be at least one with ascending
/// dates; the curve's `check` refuses hazard rates below zero and numbers that are not finite.
constexpr auto json_record(Tag<curves::CreditCurveFields>) {
  using curves::CreditCurveFields;
  return record("CreditImpliedCurve", required<CurveNodesOf>("nodes", &CreditCurveFields::nodes),
                required("convention", &CreditCurveFields::convention),
                required("recovery_rate", &CreditCurveFields::recovery_rate),
                required("id", &CreditCurveFields::id));
}

/// The credit curve of the document above.
template <>
struct Codec<curves::CreditImpliedCurve>
    : FieldsCodec<curves::CreditImpliedCurve, curves::CreditCurveFields> {};

/// The two currency texts as stored, the FX rates, the settlement dates by currency text, the
/// collateral and cash-flow discount curves and the id. Reading rebuilds the tables of both
/// curves (as every discount curve read does) and refuses FX rates that cannot give the rate
/// between two different currency texts.
constexpr auto json_record(Tag<curves::FXImpliedCurveFields>) {
  using F = curves::FXImpliedCurveFields;
  return record("FXImpliedCurve", required("cashflow_ccy", &F::cashflow_ccy),
                required("collateral_ccy", &F::collateral_ccy), required("fx_rates", &F::fx_rates),
                required("fx_settlements", &F::fx_settlements),
                required("collateral_curve", &F::collateral_curve),
                required("cashflow_curve", &F::cashflow_curve), required("id", &F::id));
}

template <>
struct Codec<curves::FXImpliedCurve>
    : FieldsCodec<curves::FXImpliedCurve, curves::FXImpliedCurveFields> {};

}  // namespace korb::json
