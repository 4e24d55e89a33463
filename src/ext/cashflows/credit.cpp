// SPDX-License-Identifier: MIT
#include "cashflows/credit.hpp"

#include "cashflows/leg_rules.hpp"
#include "cashflows/year_fraction.hpp"
#include "core/input_rules.hpp"
#include "core/internal_error.hpp"

namespace korb::cashflows {

// Period i runs from adjusted date i to adjusted date i+1, so n periods read n+1 adjusted dates.
std::vector<CreditPremiumPeriod> build_credit_premium_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    bool premium_accrued, double fixed_rate, double recovery_rate) {
  std::vector<CreditPremiumPeriod> periods;
  const std::size_t n = schedule.n_periods();
  periods.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Date end = schedule.adjusted(i + 1);
    // The positional initialiser follows the field order (start, end, payment, notional,
    // convention, premium_accrued, fixed_rate, recovery_rate). Reordering the struct's doubles
    // would silently swap their meanings.
    periods.push_back(CreditPremiumPeriod{schedule.adjusted(i), end, end, notional, convention,
                                          premium_accrued, fixed_rate, recovery_rate});
  }
  return periods;
}

Result<void> check(const CreditPremiumPeriod& p) {
  return check_date_order(p.start, p.end, "start", "end");
}

Result<void> check(const CreditProtectionPeriod& p) {
  return check_date_order(p.start, p.end, "start", "end");
}

Result<void> check(const CreditPremiumLeg& leg) { return check_period_sequence(leg.periods); }

Result<void> check(const CreditProtectionLeg& leg) { return check_period_sequence(leg.periods); }

std::vector<CreditProtectionPeriod> build_credit_protection_periods(
    const ScheduleView& schedule, double notional, calendar::DayCountConvention convention,
    double recovery_rate) {
  std::vector<CreditProtectionPeriod> periods;
  const std::size_t n = schedule.n_periods();
  periods.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Date end = schedule.adjusted(i + 1);
    // Positional as above: start, end, payment, notional, convention, recovery_rate.
    periods.push_back(CreditProtectionPeriod{schedule.adjusted(i), end, end, notional, convention,
                                             recovery_rate});
  }
  return periods;
}

namespace {

// Wraps a curve as the `df(date)`/`q(date)` callable the credit_formulas templates take. It holds
// a reference, so it must not outlive the curve, and here it lives only within one call.
struct CurveFactors {
  const curves::CurveQuery& curve;
  Number operator()(Date d) const { return curve.discount_factor(d); }
};

}  // namespace

Number npv(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double premium_rate) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  // The year fraction is computed here from the period's convention, so the formulas themselves do
  // no day counting.
  return credit_formulas::premium<Number>(p, CurveFactors{disc_curve}, CurveFactors{credit_curve},
                                          premium_rate, dcf);
}

Number annuity(const CreditPremiumPeriod& p, const curves::CurveQuery& disc_curve,
               const curves::CurveQuery& credit_curve) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  return credit_formulas::annuity<Number>(p, CurveFactors{disc_curve}, CurveFactors{credit_curve},
                                          dcf);
}

Number npv(const CreditProtectionPeriod& p, const curves::CurveQuery& disc_curve,
           const curves::CurveQuery& credit_curve, double recovery_rate) {
  // No year fraction is needed, because protection sums survival differences discounted at step
  // midpoints.
  return credit_formulas::protection<Number>(p, CurveFactors{disc_curve},
                                             CurveFactors{credit_curve}, recovery_rate);
}

CashflowRow to_cashflow_row(const CreditPremiumPeriod& p, const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency) {
  const double dcf = year_fraction(p.convention, p.start, p.end);
  // `fixed_rate` is in basis points, so 100 bp gives a rate of 0.01. With a notional of 1,000,000
  // and a dcf of 0.25, the cashflow is -2,500.
  CashflowRow row{.period_type = "CreditPremium",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .rate = p.fixed_rate / 10000.0,
                  .dcf = dcf,
                  .cashflow = ((-p.notional) * dcf) * (p.fixed_rate / 10000.0)};
  // `df` is read on the discount curve at payment. `npv` is the survival-weighted premium, not
  // cashflow times df.
  if (disc_curve != nullptr && credit_curve != nullptr) {
    row.df = disc_curve->discount_factor(p.payment);
    row.npv = npv(p, *disc_curve, *credit_curve, p.fixed_rate);
  }
  return row;
}

CashflowRow to_cashflow_row(const CreditProtectionPeriod& p, const curves::CurveQuery* disc_curve,
                            const curves::CurveQuery* credit_curve, const std::string& currency) {
  // The cashflow is the loss on default. For example, a recovery of 0.4 on 1,000,000 gives
  // -600,000. The rate and dcf stay 0.
  CashflowRow row{.period_type = "CreditProtection",
                  .start = p.start,
                  .end = p.end,
                  .payment = p.payment,
                  .currency = currency,
                  .notional = p.notional,
                  .cashflow = (1.0 - p.recovery_rate) * (-p.notional)};
  if (disc_curve != nullptr && credit_curve != nullptr) {
    row.df = disc_curve->discount_factor(p.payment);
    row.npv = npv(p, *disc_curve, *credit_curve, p.recovery_rate);
  }
  return row;
}

}  // namespace korb::cashflows
