// SPDX-License-Identifier: MIT
#include "marketcurves/spread_curve.hpp"

#include "core/internal_error.hpp"
#include "marketcurves/node_curves.hpp"

namespace korb::curves {

namespace {

// The one message for a spread curve without nodes: `from_fields` returns it as an error, and
// `discount_factor` raises it as an internal error.
constexpr const char* kNoSpreadNodes = "spread curve has no spread nodes";

}  // namespace

// Only the spread's node count is checked here; the base curve is taken as it is.
Result<SpreadCurve> SpreadCurve::from_fields(SpreadCurveFields fields) {
  if (fields.spread.nodes().empty()) return unexpected(kNoSpreadNodes);
  return Result<SpreadCurve>(std::in_place, FactoryKey<SpreadCurve>(), std::move(fields));
}

Result<SpreadCurve> SpreadCurve::build(CurveContainer base, Nodes spread_nodes,
                                       InterpolationScheme interpolation, SpreadMode mode,
                                       calendar::DayCountConvention convention, std::string id) {
  // Spread values are checked before the line curve is built, so their errors name "spread_nodes",
  // not the line curve's id.
  if (Result<void> values = check_line_values(interpolation, spread_nodes, "spread_nodes"); !values)
    return unexpected(values.error());
  NodeCurveSetup setup;
  setup.interpolation = interpolation;
  setup.convention = convention;
  setup.id = id + "_spread";
  Result<LineCurve> spread = LineCurve::build(std::move(spread_nodes), std::move(setup));
  if (!spread) return unexpected(spread.error());
  return from_fields({std::move(base), std::move(*spread), mode, convention, std::move(id)});
}

// The base discount factor is multiplied by a spread factor. For example, in Additive mode with s
// = 0.01 and tau = 2 years from the first spread node, the factor is exp(-0.02) ≈ 0.9802.
Number SpreadCurve::discount_factor(Date date) const {
  const LineCurve& spread = fields_.spread;
  Number b = curves::discount_factor(fields_.base, date);
  if (spread.nodes().empty()) internal_error(kNoSpreadNodes);
  switch (fields_.mode) {
    case SpreadMode::Multiplicative:
      return std::move(b) * spread.discount_factor(date);
    case SpreadMode::Additive: {
      Number s = interpolated_value(spread.interpolator(), spread.nodes(), date);
      const double tau = curve_dcf(fields_.convention, spread.nodes().date(0), date);
      return std::move(b) * exp(std::move(s) * (-tau));
    }
  }
  // Reached only if `mode` holds a value outside the enum.
  internal_error("unknown spread mode");
}

// For example, DF(start) = 1.0, DF(end) = 0.95 and tau = 1 give -ln(0.95) ≈ 0.0513.
Number SpreadCurve::zero_rate(Date start, Date end) const {
  const double tau = curve_dcf(fields_.convention, start, end);
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / tau;
}

bool SpreadCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(fields_.convention) ||
         calendar::dcf_may_be_zero(fields_.convention) ||
         curves::may_refuse_queries(fields_.base) || fields_.spread.may_refuse_queries();
}

Result<void> SpreadCurve::check_discount_factor(Date date, std::string_view who) const {
  if (Result<void> b = curves::check_discount_factor(fields_.base, date, who); !b) return b;
  if (fields_.spread.nodes().empty()) return {};
  // Picks the convention that `discount_factor` uses for the spread's year fraction in this mode,
  // so the check and the query agree.
  const calendar::DayCountConvention convention =
      fields_.mode == SpreadMode::Multiplicative ? fields_.spread.convention() : fields_.convention;
  return calendar::check_dcf_without_options(convention, date, who);
}

Result<void> SpreadCurve::check_rate(Date start, Date end, std::string_view who) const {
  // The checks run in this order and stop at the first failure, so that failure's error is the one
  // returned.
  if (Result<void> f = calendar::check_dcf_without_options(fields_.convention, end, who); !f)
    return f;
  if (Result<void> a = check_discount_factor(start, who); !a) return a;
  if (Result<void> b = check_discount_factor(end, who); !b) return b;
  return calendar::check_rate_fraction(fields_.convention, start, end, who);
}

}  // namespace korb::curves
