// SPDX-License-Identifier: MIT
// Present value and clean price of a bond on a curve.

#include "instruments/credit/bond.hpp"

namespace korb::instruments::credit {

Number raw_pv(const BondInstrument& bond, const CurveQuery& curve, Date after,
              std::optional<Date> earliest) {
  const std::vector<BondCashflow> flows =
      bond_cashflows(bond.variant, after, bond.termination, &curve, bond.face_value);
  Number sum = 0.0;
  for (const BondCashflow& f : flows) {
    if (earliest && f.date < *earliest) continue;
    sum = std::move(sum) + curve.discount_factor(f.date) * f.amount;
  }
  return sum;
}

Number price(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement) {
  const Date s = settlement.value_or(bond.effective);
  return raw_pv(bond, curve, s, std::nullopt) / curve.discount_factor(s) -
         accrued_interest(bond, s);
}

}  // namespace korb::instruments::credit
