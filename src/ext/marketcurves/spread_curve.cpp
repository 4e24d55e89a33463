// SPDX-License-Identifier: MIT
#include "marketcurves/spread_curve.hpp"

#include "core/internal_error.hpp"

namespace korb::curves {

Number SpreadCurve::discount_factor(Date date) const {
  Number b = curves::discount_factor(base, date);
  if (spread.nodes().empty()) internal_error("spread curve has no spread nodes");
  switch (mode) {
    case SpreadMode::Multiplicative:
      return std::move(b) * spread.discount_factor(date);
    case SpreadMode::Additive: {
      Number s = interpolated_value(spread.interpolator(), spread.nodes(), date);
      const double tau = curve_dcf(convention, spread.nodes().date(0), date);
      return std::move(b) * exp(std::move(s) * (-tau));
    }
  }
  internal_error("unknown spread mode");
}

Number SpreadCurve::zero_rate(Date start, Date end) const {
  const double tau = curve_dcf(convention, start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / tau;
}

}  // namespace korb::curves
