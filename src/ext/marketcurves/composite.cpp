// SPDX-License-Identifier: MIT
#include "marketcurves/composite.hpp"

#include <cmath>

namespace korb::curves {

namespace {

// The year fraction of a line composite's discount factor: a failure counts as zero.
double lenient_dcf(calendar::DayCountConvention convention, Date start, Date end) {
  auto f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  return f ? *f : 0.0;
}

}  // namespace

Result<CompositeCurve> CompositeCurve::from_fields(CompositeCurveFields fields) {
  return Result<CompositeCurve>(std::in_place, FactoryKey<CompositeCurve>(), std::move(fields));
}

Number CompositeCurve::discount_factor(Date date) const {
  const CompositeCurveType& curves = fields_.curves;
  if (const auto* members = std::get_if<std::vector<DiscountCurve>>(&curves)) {
    Number df = 1.0;
    for (const DiscountCurve& m : *members) df = df * m.discount_factor(date);
    return df;
  }
  const auto& members = std::get<std::vector<LineCurve>>(curves);
  if (members.empty()) return 1.0;
  const LineCurve& first = members.front();
  const double tau = lenient_dcf(first.convention(), first.nodes().date(0), date);
  if (std::abs(tau) < 1e-14) return 1.0;
  Number s = 0.0;
  for (const LineCurve& m : members) s = s + interpolated_value(m.interpolator(), m.nodes(), date);
  return exp(std::move(s) * (-tau));
}

std::optional<Date> CompositeCurve::first_date() const {
  return std::visit(
      [](const auto& members) -> std::optional<Date> {
        if (members.empty()) return std::nullopt;
        return members.front().first_date();
      },
      fields_.curves);
}

Number CompositeCurve::zero_rate(Date start, Date end) const {
  const CompositeCurveType& curves = fields_.curves;
  if (const auto* members = std::get_if<std::vector<LineCurve>>(&curves)) {
    Number z = 0.0;
    for (const LineCurve& m : *members) z = z + m.zero_rate(start, end);
    return z;
  }
  const auto& members = std::get<std::vector<DiscountCurve>>(curves);
  if (members.empty()) return 0.0;
  const double tau = curve_dcf(members.front().convention(), start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / tau;
}

}  // namespace korb::curves
