// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <variant>

#include "autodiff/number.hpp"
#include "cashflows/cashflow_row.hpp"
#include "cashflows/credit.hpp"
#include "cashflows/periods.hpp"

namespace korb::cashflows {

/// One period of any kind; the tag is the alternative's position.
using Period = std::variant<FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, ZeroFloatPeriod,
                            CashflowPeriod, CreditPremiumPeriod, CreditProtectionPeriod>;

/// Returns the present value of any period; the credit kinds need `credit_curve` (else the
/// internal error) and are valued at their own premium or recovery rate.
Number npv(const Period& period, const CurveQuery& curve, const Fixings* fixings,
           const CurveQuery* credit_curve);
/// Returns the analytic delta of a coupon kind; the plain float 0.0 for cash and credit kinds.
Number analytic_delta(const Period& period, const CurveQuery& curve);
/// Returns the row of any period; a cash amount keeps its own currency, and the credit kinds get
/// no credit curve, so their rows have neither `df` nor `npv`.
CashflowRow to_cashflow_row(const Period& period, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency);

}  // namespace korb::cashflows
