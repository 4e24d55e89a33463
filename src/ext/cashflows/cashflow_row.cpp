// SPDX-License-Identifier: MIT
#include "cashflows/cashflow_row.hpp"

#include "cashflows/year_fraction.hpp"

namespace korb::cashflows {
namespace {

template <class P>
CashflowRow fixed_row(const P& p, double dcf, double amount, const CurveQuery* curve,
                      const std::string& currency) {
  CashflowRow row{.period_type = "Fixed",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .rate = p.fixed_rate / 100.0,
                  .dcf = dcf,
                  .cashflow = amount};
  if (curve != nullptr) {
    row.df = curve->discount_factor(p.payment);
    row.npv = *row.df * amount;
  }
  return row;
}

template <class P>
CashflowRow float_row(const P& p, const CurveQuery* curve, const Fixings* fixings,
                      const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  const double s = p.spread / 100.0;
  CashflowRow row{.period_type = "Float",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .spread = s,
                  .dcf = dcf};
  if (curve != nullptr) {
    Number r = rate(p, *curve, fixings);
    row.fixing_rate = r - s;
    row.rate = autodiff::real(r);
    row.cashflow = std::move(r) * (-p.notional * dcf);
    row.df = curve->discount_factor(p.payment);
    row.npv = row.cashflow * *row.df;
  }
  return row;
}

}  // namespace

CashflowRow to_cashflow_row(const FixedPeriod& p, const CurveQuery* curve,
                            const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  return fixed_row(p, dcf, ((dcf * p.notional) * p.fixed_rate) / -100.0, curve, currency);
}

CashflowRow to_cashflow_row(const ZeroFixedPeriod& p, const CurveQuery* curve,
                            const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  return fixed_row(p, dcf, cashflow(p), curve, currency);
}

CashflowRow to_cashflow_row(const FloatPeriod& p, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency) {
  return float_row(p, curve, fixings, currency);
}

CashflowRow to_cashflow_row(const ZeroFloatPeriod& p, const CurveQuery* curve,
                            const Fixings* fixings, const std::string& currency) {
  return float_row(p, curve, fixings, currency);
}

CashflowRow to_cashflow_row(const IborPeriod& p, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  const double s = p.spread / 100.0;
  CashflowRow row{.period_type = "Float",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .spread = s,
                  .dcf = dcf};
  if (curve != nullptr) {
    Number f = ibor_rate(p, *curve, fixings);
    Number r = f + s;
    row.fixing_rate = std::move(f);
    row.rate = autodiff::real(r);
    row.cashflow = std::move(r) * (-p.notional * dcf);
    row.df = curve->discount_factor(p.payment);
    row.npv = row.cashflow * *row.df;
  }
  return row;
}

CashflowRow to_cashflow_row(const CashflowPeriod& p, const CurveQuery* curve) {
  const double amount = -p.notional;
  CashflowRow row{.period_type = "Cashflow",
                  .start = p.payment,
                  .end = p.payment,
                  .payment = p.payment,
                  .currency = p.currency,
                  .notional = p.notional,
                  .cashflow = amount};
  if (curve != nullptr) {
    row.df = curve->discount_factor(p.payment);
    row.npv = *row.df * amount;
  }
  return row;
}

}  // namespace korb::cashflows
