// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autodiff/number.hpp"
#include "cashflows/periods.hpp"
#include "core/date.hpp"

namespace korb::cashflows {

/// One line of a cashflow table: dates, amounts and rates of a period or an exchange, with the
/// discount factor and present value when a curve was given; a row paid before that curve's
/// first date (today) keeps its amounts, has no discount factor and a present value of 0.0.
/// Rates and spreads are decimals.
struct CashflowRow {
  std::string period_type{};  ///< "Fixed", "Float", "Cashflow", "CreditPremium", ...
  Date start{};
  Date end{};
  Date payment{};
  std::string currency{};
  double notional = 0.0;
  std::optional<Number> fixing_rate{};  ///< The observed rate without spread.
  double rate = 0.0;                    ///< The coupon rate, spread included (real part).
  double spread = 0.0;
  double dcf = 0.0;
  Number cashflow = 0.0;  ///< The undiscounted signed amount.
  std::optional<Number> df{};
  std::optional<Number> npv{};
  std::optional<Number> settlement_amount{};
  std::optional<double> fx_rate{};
  std::optional<std::string> settlement_currency_label{};
};

/// Returns the row of a fixed coupon; `curve` may be null (no df and npv).
CashflowRow to_cashflow_row(const FixedPeriod& p, const CurveQuery* curve,
                            const std::string& currency);
/// Returns the row of a zero-coupon fixed period, typed "Fixed".
CashflowRow to_cashflow_row(const ZeroFixedPeriod& p, const CurveQuery* curve,
                            const std::string& currency);
/// Returns the row of an overnight-rate coupon; without a curve no rate is computed.
CashflowRow to_cashflow_row(const FloatPeriod& p, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency);
/// Returns the row of an overnight-rate coupon as a two-curve value prices it: the rate forecast
/// on `forecast`, the amount discounted on `disc` (on `forecast` when `disc` is null); without
/// `forecast` no rate is computed.
CashflowRow to_cashflow_row(const FloatPeriod& p, const CurveQuery* forecast,
                            const CurveQuery* disc, const Fixings* fixings,
                            const std::string& currency);
/// Returns the row of a zero-coupon overnight-rate period, typed "Float".
CashflowRow to_cashflow_row(const ZeroFloatPeriod& p, const CurveQuery* curve,
                            const Fixings* fixings, const std::string& currency);
/// Returns the row of a zero-coupon overnight-rate period with its rate forecast on `forecast`
/// and its amount discounted on `disc` (on `forecast` when `disc` is null).
CashflowRow to_cashflow_row(const ZeroFloatPeriod& p, const CurveQuery* forecast,
                            const CurveQuery* disc, const Fixings* fixings,
                            const std::string& currency);
/// Returns the row of a term-rate coupon, typed "Float".
CashflowRow to_cashflow_row(const IborPeriod& p, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency);
/// Returns the row of a single amount, in the period's own currency.
CashflowRow to_cashflow_row(const CashflowPeriod& p, const CurveQuery* curve);

/// Fills the settlement columns of a row paid in another currency: `settlement_amount` (the
/// amount there), the real part of the FX rate `fx` that converts it and the currency `label`.
/// The row's `npv` becomes the settlement amount times its discount factor, its value in the
/// settlement currency, so a settled table adds up in one currency.
void settle(CashflowRow& row, Number settlement_amount, const Number& fx, const std::string& label);

/// Returns the rows in payment order; rows of one payment date keep their order.
std::vector<CashflowRow> sorted_by_payment(std::vector<CashflowRow> rows);
/// Returns the rows of `first` followed by those of `second`, in payment order; rows of one
/// payment date keep that order.
std::vector<CashflowRow> merged_by_payment(std::vector<CashflowRow> first,
                                           std::vector<CashflowRow> second);

}  // namespace korb::cashflows
