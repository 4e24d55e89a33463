// SPDX-License-Identifier: MIT
// Spreads of a bond over a curve: the i-spread and the z-spread.

#include <cmath>
#include <optional>

#include "instruments/credit/bond_analytics.hpp"
#include "instruments/credit/bond_rates.hpp"
#include "instruments/credit/bond_yield_flows.hpp"
#include "numerical/brent.hpp"
#include "numerical/compounding.hpp"

namespace korb::instruments::credit {

double i_spread(const BondInstrument& bond, Date s, const CurveQuery& curve) {
  // Settled at maturity or later there is no time to maturity to take a zero rate over: the bond
  // has no yield over the curve, as it has no z-spread.
  if (!(s < bond.termination)) return 0.0;
  const double dirty = real(dirty_price(bond, curve, s));
  const double y = ytm(bond, s, YieldConvention::Periodic, dirty - accrued_interest(bond, s));
  return y - real(curve.zero_rate(s, bond.termination));
}

double z_spread(const BondInstrument& bond, const CurveQuery& curve, std::optional<Date> settlement,
                numerical::Compounding compounding, double clean) {
  const Date s = settlement ? *settlement : evaluation_date(bond, curve);
  const double target = clean + accrued_interest(bond, s);
  if (is_floating(bond.variant)) return 0.0;
  const SettledBond settled(bond, s);
  if (std::holds_alternative<BillData>(bond.variant)) {
    // One flow: the rate over its year fraction whose discount factor takes the curve's dirty
    // price to the target.
    const double dft = real(curve.discount_factor(bond.termination));
    const double t = detail::convention_dcf(bond, s, bond.termination);
    if (!(dft > 0.0 && t > 0.0)) return 0.0;
    // A price so far below the curve's that no finite rate gives its factor over the time left,
    // or one of the other sign than the face value's, has no spread.
    const double z =
        numerical::rate_from_df(target / settled.real_dirty_price(curve), t, compounding);
    return std::isfinite(z) ? z : 0.0;
  }
  const SpreadedBond spreaded(settled, curve);
  if (!spreaded.has_flows()) return 0.0;
  const auto h = [&](double z) { return spreaded.dirty_price(z, compounding) - target; };
  const Result<double> r = numerical::brent(h, -0.05, 0.5, 1e-12, 200);
  return r ? *r : 0.0;
}

Number spread(const BondInstrument& bond, const CurveQuery& curve) {
  // The price and its spread settle on one date, so a bond on its own curve has none.
  const Date s = evaluation_date(bond, curve);
  const double p = real(price(bond, curve, s));
  return z_spread(bond, curve, s, numerical::Compounding::Continuous, p);
}

}  // namespace korb::instruments::credit
