// SPDX-License-Identifier: MIT
#include "instruments/rates/fra.hpp"

#include <string>

#include "core/format.hpp"
#include "core/input_rules.hpp"
#include "instruments/stored_rules.hpp"

namespace korb::instruments::rates {

// The rules are checked in order and the first failure is returned, so a payment-date error hides
// every later error.
Result<void> check(const ForwardRateAgreement& fra) {
  const cashflows::FixedPeriod& fixed = fra.fixed_period;
  const cashflows::FloatPeriod& floating = fra.float_period;
  if (auto r = check_paid_at_end(fixed, "fixed_period"); !r) return r;
  if (auto r = check_same_period_dates(floating, "float_period", fixed, "fixed_period"); !r)
    return r;
  // The floating notional must be the negated fixed notional: a fixed notional of 1,000,000 needs
  // a floating one of -1,000,000.
  if (auto r = check_same_number(floating.notional, "float_period.notional", -fixed.notional,
                                 "-fixed_period.notional");
      !r)
    return r;
  if (floating.convention != fixed.convention) {
    std::string a, b;
    append_quoted(a, calendar::to_string(floating.convention), QuoteStyle::Display);
    append_quoted(b, calendar::to_string(fixed.convention), QuoteStyle::Display);
    return unexpected("float_period.convention is " + a + " but fixed_period.convention is " + b);
  }
  // build_fra always sets a spread of 0.0, so a non-zero spread can only come from a stored
  // agreement.
  if (floating.spread != 0.0)
    return unexpected("float_period.spread is " + format_plain(floating.spread) +
                      " but an agreement's overnight period pays no spread");
  return cashflows::check(floating, "PyForwardRateAgreement");
}

Result<ForwardRateAgreement> build_fra(const FraTerms& t) {
  // The dates are ordered before anything is built, so no period is made from effective >
  // termination.
  if (auto ordered = check_date_order(t.effective, t.termination, "effective", "termination");
      !ordered)
    return unexpected(ordered.error());
  // Both periods start at effective and end and pay at termination. The floating period takes the
  // negated notional, a spread of 0.0 and SpreadMethod::NoneSimple, which is what check demands.
  return ForwardRateAgreement{
      cashflows::FixedPeriod{t.effective, t.termination, t.termination, t.notional, t.fixed_rate,
                             t.convention},
      cashflows::FloatPeriod{t.effective, t.termination, t.termination, -t.notional, 0.0,
                             t.convention, t.fixing_method, cashflows::SpreadMethod::NoneSimple,
                             t.calendar}};
}

Number npv(const ForwardRateAgreement& fra, const CurveQuery& disc, const CurveQuery& forecast) {
  Number fixed = cashflows::npv(fra.fixed_period, disc);
  // The floating period takes its rate from forecast and is discounted on disc, while the fixed
  // period reads disc alone.
  return std::move(fixed) + cashflows::npv_dual_curve(fra.float_period, forecast, disc, nullptr);
}

Number rate(const ForwardRateAgreement& fra, const CurveQuery& forecast) {
  return forecast.forward_rate(fra.float_period.start, fra.float_period.end);
}

std::vector<cashflows::CashflowRow> cashflows(const ForwardRateAgreement& fra,
                                              const CurveQuery* disc, const CurveQuery* forecast) {
  // The same empty currency string is passed to both rows.
  const std::string no_currency;
  std::vector<cashflows::CashflowRow> rows;
  rows.reserve(2);
  rows.push_back(cashflows::to_cashflow_row(fra.fixed_period, disc, no_currency));
  rows.push_back(
      cashflows::to_cashflow_row(fra.float_period, forecast, disc, nullptr, no_currency));
  return rows;
}

double spread(const ForwardRateAgreement& fra) { return fra.float_period.spread; }

}  // namespace korb::instruments::rates
