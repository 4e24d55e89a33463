// SPDX-License-Identifier: MIT
#include "marketcurves/node_curves.hpp"

#include "core/internal_error.hpp"

namespace korb::curves {

double curve_dcf(calendar::DayCountConvention convention, Date start, Date end) {
  if (const double basis = calendar::actual_days_basis(convention); basis != 0.0)
    return static_cast<double>(days_between(start, end)) / basis;
  auto f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  if (!f) internal_error(f.error());
  return *f;
}

void rebuild_spline(NodeCurveFields& curve) {
  curve.interpolator = rebuild_interpolator(curve.interpolator, curve.nodes);
}

void build_daily_table(DiscountCurve& curve) {
  curve.daily_table = std::holds_alternative<LogLinear>(curve.interpolator)
                          ? DailyTable::build(curve.nodes, curve.convention)
                          : nullptr;
}

const DailyTable* float_daily_table(const CurveQuery& curve) {
  const auto* dc = dynamic_cast<const DiscountCurve*>(&curve);
  if (dc == nullptr || dc->daily_table == nullptr || dc->nodes.kind() != 0 ||
      !std::holds_alternative<LogLinear>(dc->interpolator) ||
      !dc->daily_table->matches(dc->nodes, dc->convention))
    return nullptr;
  return dc->daily_table.get();
}

namespace {

// -ln(B / A) / f with the year fraction taken first.
template <class Curve>
Number zero_rate_of(const Curve& curve, Date start, Date end) {
  const double f = curve_dcf(curve.convention, start, end);
  const Number a = curve.discount_factor(start);
  const Number b = curve.discount_factor(end);
  return -log(b / a) / f;
}

}  // namespace

Number DiscountCurve::discount_factor(Date date) const {
  return interpolated_value(interpolator, nodes, date);
}

Number DiscountCurve::zero_rate(Date start, Date end) const {
  return zero_rate_of(*this, start, end);
}

Number LineCurve::discount_factor(Date date) const {
  Number v = interpolated_value(interpolator, nodes, date);
  if (nodes.empty()) internal_error("line curve has no nodes");
  const double f = curve_dcf(convention, nodes.date(0), date);
  return exp(std::move(v) * (-f));
}

Number LineCurve::zero_rate(Date start, Date end) const { return zero_rate_of(*this, start, end); }

}  // namespace korb::curves
