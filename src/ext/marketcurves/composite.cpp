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

// A discount composite's discount factors are its members' (no year fraction) and its rate
// takes the first member's year fraction from start to end; a line composite's discount factor
// counts a failed year fraction as zero, and its rate is the sum of its members' rates.
bool CompositeCurve::may_refuse_queries() const {
  if (const auto* members = std::get_if<std::vector<DiscountCurve>>(&fields_.curves))
    return !members->empty() && members->front().may_refuse_queries();
  for (const LineCurve& m : std::get<std::vector<LineCurve>>(fields_.curves)) {
    if (m.may_refuse_queries()) return true;
  }
  return false;
}

Result<void> CompositeCurve::check_discount_factor(Date, std::string_view) const { return {}; }

Result<void> CompositeCurve::check_rate(Date start, Date end, std::string_view who) const {
  if (const auto* members = std::get_if<std::vector<DiscountCurve>>(&fields_.curves)) {
    if (members->empty()) return {};
    return members->front().check_rate(start, end, who);
  }
  for (const LineCurve& m : std::get<std::vector<LineCurve>>(fields_.curves)) {
    if (Result<void> r = m.check_rate(start, end, who); !r) return r;
  }
  return {};
}

}  // namespace korb::curves
