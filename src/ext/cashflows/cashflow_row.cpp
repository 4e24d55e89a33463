// SPDX-License-Identifier: MIT
#include "cashflows/cashflow_row.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cashflows/year_fraction.hpp"

namespace korb::cashflows {
namespace {

// Sets the discount factor of a row discounted on `disc` and returns true; a row paid before
// today (the curve's first date) keeps its amount, has no discount factor and is worth the
// plain 0.0 (false), so that a table adds up to the value that leaves the flow out.
bool discounted(CashflowRow& row, const CurveQuery& disc) {
  if (row.payment < curves::valuation_date(disc)) {
    row.npv = Number(0.0);
    return false;
  }
  row.df = disc.discount_factor(row.payment);
  return true;
}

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
  if (curve != nullptr && discounted(row, *curve)) row.npv = *row.df * amount;
  return row;
}

// The row of a floating period; `price` gives the fixing rate (without spread) and the coupon
// rate (spread included), both decimals, from the forecast curve and the spread. The amount is
// discounted on `disc`, or on the forecast curve when `disc` is null.
template <class P, class Price>
CashflowRow float_row(const P& p, const CurveQuery* forecast, const CurveQuery* disc,
                      const std::string& currency, Price&& price) {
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
  if (forecast != nullptr) {
    auto [fixing, r] = price(*forecast, s);
    row.fixing_rate = std::move(fixing);
    row.rate = autodiff::real(r);
    row.cashflow = std::move(r) * (-p.notional * dcf);
    if (discounted(row, disc != nullptr ? *disc : *forecast)) row.npv = row.cashflow * *row.df;
  }
  return row;
}

// The fixing and coupon rates of an overnight period, whose rate includes the spread.
template <class P>
CashflowRow overnight_row(const P& p, const CurveQuery* forecast, const CurveQuery* disc,
                          const Fixings* fixings, const std::string& currency) {
  return float_row(p, forecast, disc, currency, [&](const CurveQuery& c, double s) {
    Number r = rate(p, c, fixings);
    Number fixing = r - s;
    return std::pair{std::move(fixing), std::move(r)};
  });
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
  return overnight_row(p, curve, curve, fixings, currency);
}

CashflowRow to_cashflow_row(const FloatPeriod& p, const CurveQuery* forecast,
                            const CurveQuery* disc, const Fixings* fixings,
                            const std::string& currency) {
  return overnight_row(p, forecast, disc, fixings, currency);
}

CashflowRow to_cashflow_row(const ZeroFloatPeriod& p, const CurveQuery* curve,
                            const Fixings* fixings, const std::string& currency) {
  return overnight_row(p, curve, curve, fixings, currency);
}

CashflowRow to_cashflow_row(const ZeroFloatPeriod& p, const CurveQuery* forecast,
                            const CurveQuery* disc, const Fixings* fixings,
                            const std::string& currency) {
  return overnight_row(p, forecast, disc, fixings, currency);
}

CashflowRow to_cashflow_row(const IborPeriod& p, const CurveQuery* curve, const Fixings* fixings,
                            const std::string& currency) {
  return float_row(p, curve, curve, currency, [&](const CurveQuery& c, double s) {
    Number f = ibor_rate(p, c, fixings);
    Number r = f + s;
    return std::pair{std::move(f), std::move(r)};
  });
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
  if (curve != nullptr && discounted(row, *curve)) row.npv = *row.df * amount;
  return row;
}

void settle(CashflowRow& row, Number settlement_amount, const Number& fx,
            const std::string& label) {
  row.fx_rate = autodiff::real(fx);
  if (row.df) row.npv = settlement_amount * *row.df;
  row.settlement_amount = std::move(settlement_amount);
  row.settlement_currency_label = label;
}

std::vector<CashflowRow> sorted_by_payment(std::vector<CashflowRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const CashflowRow& a, const CashflowRow& b) {
    return a.payment < b.payment;
  });
  return rows;
}

std::vector<CashflowRow> merged_by_payment(std::vector<CashflowRow> first,
                                           std::vector<CashflowRow> second) {
  first.insert(first.end(), std::make_move_iterator(second.begin()),
               std::make_move_iterator(second.end()));
  return sorted_by_payment(std::move(first));
}

}  // namespace korb::cashflows
