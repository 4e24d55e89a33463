// SPDX-License-Identifier: MIT
// Spreads of a bond over a curve: the i-spread and the z-spread.

#include <optional>
#include <vector>

#include "core/internal_error.hpp"
#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_rates.hpp"
#include "instruments/credit/bond_yield_flows.hpp"
#include "numerical/brent.hpp"
#include "numerical/compounding.hpp"

namespace korb::instruments::credit {

double i_spread(const BondInstrument& bond, Date s, const CurveQuery& curve) {
  const double dirty = real(dirty_price(bond, curve, s));
  const double y = ytm(bond, s, YieldConvention::Periodic, dirty - accrued_interest(bond, s));
  return y - real(curve.zero_rate(s, bond.termination));
}

double z_spread(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement,
                const Result<numerical::Compounding>& compounding, double clean) {
  const Date s = settlement.value_or(bond.eval_date);
  const double target = clean + accrued_interest(bond, s);
  if (is_floating(bond.variant)) return 0.0;
  if (std::holds_alternative<BillData>(bond.variant)) {
    const double dft = real(curve.discount_factor(bond.termination));
    const double t = detail::convention_dcf(bond, s, bond.termination);
    if (!(dft > 0.0 && t > 0.0)) return 0.0;
    if (!compounding) return 0.0;
    return numerical::rate_from_df(target / (bond.face_value * dft), t, *compounding);
  }
  const std::vector<BondCashflow> flows =
      bond_cashflows(bond.variant, s, bond.termination, nullptr, bond.face_value);
  if (flows.empty()) return 0.0;
  if (!compounding) internal_error(compounding.error());
  const numerical::Compounding c = *compounding;
  // The discounted amounts and year fractions do not depend on the trial spread.
  struct Flow {
    double value;
    double tau;
  };
  std::vector<Flow> table;
  table.reserve(flows.size());
  for (const BondCashflow& f : flows) {
    table.push_back({real(curve.discount_factor(f.date)) * real(f.amount),
                     detail::convention_dcf(bond, s, f.date)});
  }
  const auto h = [&](double z) {
    double sum = 0.0;
    for (const Flow& f : table) sum += f.value * numerical::discount_factor(z, f.tau, c);
    return sum - target;
  };
  const Result<double> r = numerical::brent(h, -0.05, 0.5, 1e-12, 200);
  return r ? *r : 0.0;
}

Number spread(const BondInstrument& bond, const CurveQuery& curve) {
  const double p = real(price(bond, curve, std::nullopt));
  return z_spread(bond, curve, std::nullopt, numerical::Compounding::Continuous, p);
}

}  // namespace korb::instruments::credit
