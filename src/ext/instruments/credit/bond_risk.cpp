// SPDX-License-Identifier: MIT
// Curve-based risk of a bond: effective duration and convexity, DV01, CS01, analytic delta, and
// the price-yield sensitivity.

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "core/internal_error.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_kinds.hpp"
#include "instruments/credit/bond_rates.hpp"
#include "instruments/credit/bond_yield_flows.hpp"

namespace korb::instruments::credit {

namespace {

/// The dirty price of the flows after `s`, brought forward to `s` (real part).
double dirty_on_curve(const BondInstrument& bond, const CurveQuery& curve, Date s) {
  return real(dirty_price(bond, curve, s));
}

/// The yield of the curve's dirty price `dirty` at `s`, periodic compounding.
double curve_yield(const BondInstrument& bond, Date s, double dirty) {
  return ytm(bond, s, YieldConvention::Periodic, dirty - accrued_interest(bond, s));
}

}  // namespace

double detail::convention_dcf(const BondInstrument& bond, Date start, Date end) {
  const Result<double> f = calendar::dcf(bond.convention, start, end, calendar::DcfOptions{});
  if (!f) internal_error(f.error());
  return *f;
}

double duration(const BondInstrument& bond, const CurveQuery& curve, DurationMetric metric,
                std::optional<Date> settlement) {
  // A floating note's yield price does not move.
  if (is_floating(bond.variant)) return 0.0;
  const Date s = settlement ? *settlement : evaluation_date(bond, curve);
  const double d = dirty_on_curve(bond, curve, s);
  if (std::abs(d) < 1e-12) return 0.0;
  const double y = curve_yield(bond, s, d);
  // A bill's yield is simple, so no one factor turns its modified duration into the Macaulay
  // one: that is its one flow's time, as at its yield.
  if (metric == DurationMetric::Macaulay && std::holds_alternative<BillData>(bond.variant))
    return duration_from_ytm(bond, s, metric, YieldConvention::Periodic, y);
  const double m = (price_from_ytm(bond, s, YieldConvention::Periodic, y + 1e-4) -
                    price_from_ytm(bond, s, YieldConvention::Periodic, y - 1e-4)) /
                   (d * -2e-4);
  if (metric == DurationMetric::Macaulay)
    return m * (1.0 + y / detail::yield_frequency(bond.variant));
  return m;
}

double convexity(const BondInstrument& bond, const CurveQuery& curve,
                 std::optional<Date> settlement) {
  if (is_floating(bond.variant)) return 0.0;
  const Date s = settlement ? *settlement : evaluation_date(bond, curve);
  const double d = dirty_on_curve(bond, curve, s);
  if (std::abs(d) < 1e-12) return 0.0;
  const double y = curve_yield(bond, s, d);
  const double up = price_from_ytm(bond, s, YieldConvention::Periodic, y + 1e-4);
  const double down = price_from_ytm(bond, s, YieldConvention::Periodic, y - 1e-4);
  const double mid = price_from_ytm(bond, s, YieldConvention::Periodic, y);
  return (down + up - 2.0 * mid) / (d * 1e-8);
}

double dv01(const BondInstrument& bond, const CurveQuery& curve) {
  if (is_floating(bond.variant)) return 0.0;
  return duration(bond, curve, DurationMetric::Modified, std::nullopt) *
         dirty_on_curve(bond, curve, evaluation_date(bond, curve)) / 10000.0;
}

double cs01(const BondInstrument& bond, const CurveQuery& curve) {
  if (std::holds_alternative<BillData>(bond.variant) || is_floating(bond.variant)) {
    return 0.0;
  }
  const Date s = evaluation_date(bond, curve);
  const std::vector<BondCashflow> flows = settled_cashflows(bond, s, nullptr);
  double sum = 0.0;
  for (const BondCashflow& f : flows) {
    sum += real(curve.discount_factor(f.date)) * detail::convention_dcf(bond, s, f.date) *
           real(f.amount) / 10000.0;
  }
  return sum;
}

Number analytic_delta(const BondInstrument& bond, const CurveQuery& curve) {
  const double face = bond.face_value;
  const Date s = evaluation_date(bond, curve);
  Number sum = 0.0;
  const bool periods =
      for_each_accrual_period(bond.variant, face, [&](Date payment, double dcf, double notional) {
        if (payment <= s) return;  // paid by the evaluation date
        sum = std::move(sum) + curve.discount_factor(payment) * (dcf * notional / -10000.0);
      });
  if (!periods && s < bond.termination) {
    // A bill or a zero-coupon bond: one period, what is left of it after the evaluation date.
    const double tau = detail::convention_dcf(bond, s, bond.termination);
    sum = std::move(sum) + curve.discount_factor(bond.termination) * tau * face / -10000.0;
  }
  return sum;
}

double price_yield_sensitivity(const BondInstrument& bond, const CurveQuery& curve) {
  const Date s = evaluation_date(bond, curve);
  const double p = real(price(bond, curve, s));
  const double y = ytm(bond, s, YieldConvention::Periodic, p);
  return (price_from_ytm(bond, s, YieldConvention::Periodic, y + 1e-4) -
          price_from_ytm(bond, s, YieldConvention::Periodic, y - 1e-4)) /
         2e-4;
}

}  // namespace korb::instruments::credit
