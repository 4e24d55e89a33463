// SPDX-License-Identifier: MIT
#include "marketcurves/node_curves.hpp"

#include <cmath>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "numerical/compounding.hpp"

namespace korb::curves {

// When the convention has a nonzero actual-days basis, the fraction is the plain day count over
// that basis: 91 days over a basis of 360 gives about 0.2528. Otherwise it goes to the general
// day-count routine with default options, and a failure there stops the program through
// internal_error instead of being returned, so nothing in the result type marks a failed fraction.
double curve_dcf(calendar::DayCountConvention convention, Date start, Date end) {
  // A basis of 0 is the signal that the convention is not a plain actual-days count and needs the
  // general routine below.
  if (const double basis = calendar::actual_days_basis(convention); basis != 0.0)
    return static_cast<double>(days_between(start, end)) / basis;
  auto f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  if (!f) internal_error(f.error());
  return *f;
}

Nodes::Rule logarithm_rule(InterpolationScheme scheme) {
  switch (scheme) {
    case InterpolationScheme::LogLinear:
    case InterpolationScheme::LinearZeroRate:
    case InterpolationScheme::LogCubic:
      return Nodes::Rule::AboveZero;
    // ln(y[k + 1] / y[k]): a ratio at or below zero, or a zero to divide by, has none.
    case InterpolationScheme::ConvexMonotone:
      return Nodes::Rule::OneSign;
    // These schemes interpolate the values themselves, not their logarithms, so finiteness is all
    // they ask; they break out to the shared return after the switch.
    case InterpolationScheme::Linear:
    case InterpolationScheme::FlatForward:
    case InterpolationScheme::FlatBackward:
    case InterpolationScheme::Spline:
    case InterpolationScheme::NaturalCubic:
    case InterpolationScheme::Hermite:
    case InterpolationScheme::MonotoneCubic:
      break;
  }
  // Reached by every scheme that breaks above and by any enum value the switch does not name.
  return Nodes::Rule::Finite;
}

// A Finite rule passes `what` unchanged. Otherwise the message gains a parenthetical naming the
// scheme. The opening " ('" comes from the concatenation here and the closing "')" from `taken`,
// so "nodes" becomes "nodes ('<scheme name>' interpolation takes their logarithms)" before
// check_values appends its own refusal.
Result<void> check_line_values(InterpolationScheme scheme, const Nodes& nodes,
                               std::string_view what) {
  const Nodes::Rule rule = logarithm_rule(scheme);
  if (rule == Nodes::Rule::Finite) return nodes.check_values(what, rule);
  const char* taken = rule == Nodes::Rule::OneSign
                          ? "' interpolation takes the logarithms of their ratios)"
                          : "' interpolation takes their logarithms)";
  return nodes.check_values(std::string(what) + " ('" + std::string(to_string(scheme)) + taken,
                            rule);
}

// Only a spline with its log flag set is judged by the flag, as AboveZero. A spline without the
// flag, and every other interpolator, falls back to the rule of its scheme.
Result<void> check_line_values(const Interpolator& interpolator, const Nodes& nodes,
                               std::string_view what) {
  const Spline* spline = std::get_if<Spline>(&interpolator);
  if (spline == nullptr || !spline->log)
    return check_line_values(scheme_of(interpolator), nodes, what);
  return nodes.check_values(
      std::string(what) + " ('spline' interpolation with log_transform takes their logarithms)",
      Nodes::Rule::AboveZero);
}

// Only linear_zero_rate is relaxed to Finite for forwards. Every other scheme gets exactly the
// line-curve rule and message, with "nodes" as the label.
Result<void> check_forward_values(InterpolationScheme scheme, const Nodes& nodes) {
  if (scheme == InterpolationScheme::LinearZeroRate)
    return nodes.check_values("nodes", Nodes::Rule::Finite);
  return check_line_values(scheme, nodes, "nodes");
}

// A spline goes through the interpolator overload so that its log flag decides the rule; any other
// interpolator reduces to its scheme.
Result<void> check_forward_values(const Interpolator& interpolator, const Nodes& nodes) {
  if (std::holds_alternative<Spline>(interpolator))
    return check_line_values(interpolator, nodes, "nodes");
  return check_forward_values(scheme_of(interpolator), nodes);
}

// Succeeds for every non-spline interpolator and for a spline on logarithms. Only a spline with
// the log flag off is refused.
Result<void> check_discount_spline(const Interpolator& interpolator) {
  const Spline* spline = std::get_if<Spline>(&interpolator);
  if (spline == nullptr || spline->log) return {};
  return unexpected(
      "interpolator: log_transform must be true for a DiscountCurve, whose spline runs through "
      "the logarithms of its discount factors and so keeps them above 0");
}

Interpolator build_interpolator(InterpolationScheme scheme, const Nodes& nodes,
                                const std::optional<std::vector<Date>>& knots,
                                SplineEndpoint endpoint, bool log_flag) {
  if (scheme == InterpolationScheme::Spline) {
    // The fallback follows the log flag: log-linear for a curve on logarithms (discount curves
    // pass true), flat forward for line curves.
    Interpolator fallback = log_flag ? Interpolator{LogLinear{}} : Interpolator{FlatForward{}};
    return build_spline(nodes, knots, endpoint, std::move(fallback), log_flag);
  }
  // The plain scheme, its tables then built from the nodes.
  return rebuild_interpolator(plain_interpolator(scheme), nodes);
}

namespace {

// The tables of the cubic schemes and the spline need 2 nodes; a spline's knot dates must ascend
// and give one basis function per node.
Result<void> check_scheme_input(InterpolationScheme scheme, const Nodes& nodes,
                                const std::optional<std::vector<Date>>& knots) {
  switch (scheme) {
    case InterpolationScheme::Spline:
      return check_spline_input(nodes, knots);
    case InterpolationScheme::NaturalCubic:
    case InterpolationScheme::LogCubic:
    case InterpolationScheme::Hermite:
    case InterpolationScheme::MonotoneCubic:
      // These schemes build tables at construction, so 2 nodes are checked here, before any table
      // is built, rather than left to check_node_count, which runs only after the tables exist.
      if (nodes.size() >= 2) return {};
      return unexpected(too_few_nodes(scheme, 2, nodes.size()));
    case InterpolationScheme::LogLinear:
    case InterpolationScheme::Linear:
    case InterpolationScheme::LinearZeroRate:
    case InterpolationScheme::FlatForward:
    case InterpolationScheme::FlatBackward:
    case InterpolationScheme::ConvexMonotone:
      // These schemes need nothing before their tables are built. Their node count, including
      // convex monotone's 3, is enforced later by check_node_count.
      return {};
  }
  // Reached only by an enum value the switch does not name.
  return {};
}

}  // namespace

// Convex monotone needs 3 nodes, every other scheme 2. For example, one node under log_linear is
// refused as too_few_nodes(scheme, 2, 1). Callers run this after the fields are built, so its
// message reports the scheme the built interpolator actually has.
Result<void> NodeCurve::check_node_count(const NodeCurveFields& fields) {
  const InterpolationScheme scheme = scheme_of(fields.interpolator);
  const std::size_t needed = scheme == InterpolationScheme::ConvexMonotone ? 3 : 2;
  const std::size_t n = fields.nodes.size();
  if (n >= needed) return {};
  return unexpected(too_few_nodes(scheme, needed, n));
}

Result<numerical::Compounding> node_compounding(DiscountNodeType type,
                                                const Result<numerical::Compounding>& given) {
  // A name that is no compounding is refused whatever the nodes are.
  if (!given || type == DiscountNodeType::ZeroRates) return given;
  // Discount factors never read the compounding, so continuous is returned whatever valid name was
  // given.
  return numerical::Compounding::Continuous;
}

Result<Nodes> zero_rates_to_discount_factors(Nodes nodes, calendar::DayCountConvention convention,
                                             numerical::Compounding compounding) {
  // Only float nodes are converted; std::get below then reads the values as a vector of doubles.
  if (nodes.kind() != 0)
    return unexpected("node_type='zero' is only supported for float nodes, not Dual/Dual2");
  if (nodes.empty()) return unexpected("nodes must not be empty");
  const auto& rates = std::get<std::vector<double>>(nodes.values());
  // The nodes are expected sorted, so the first date is the earliest and every fraction below runs
  // forward from it.
  const Date base = nodes.date(0);
  std::vector<double> dfs;
  dfs.reserve(rates.size());
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const Date d = nodes.date(i);
    // A date equal to the base gets exactly 1.0 without a year fraction, so duplicates of the
    // first date are handled here too.
    if (d == base) {
      dfs.push_back(1.0);
      continue;
    }
    // Unlike curve_dcf, a failing fraction here is returned as an error naming the date, not
    // treated as internal.
    auto t = calendar::dcf(convention, base, d, calendar::DcfOptions{});
    if (!t)
      return unexpected("Failed to compute year fraction for " + d.to_string() + ": " + t.error());
    // A zero rate without a discount factor is refused in the words of every conversion.
    const Result<double> df = numerical::checked_discount_factor(rates[i], *t, compounding);
    if (!df) return unexpected("nodes (zero rates) on " + d.to_string() + ": " + df.error());
    dfs.push_back(*df);
  }
  // The discount factors replace the values in place, keeping the dates, and the same Nodes object
  // is returned.
  nodes.set_values_as_f64(dfs);
  return nodes;
}

// The order matters. Dates must ascend and the scheme's input must fit (a spline's own knot dates,
// else none) before the tables are rebuilt from these nodes. Conditioning can be judged only on
// the rebuilt tables.
Result<NodeCurveFields> NodeCurve::checked(NodeCurveFields fields) {
  if (Result<void> ascending = fields.nodes.check_ascending(); !ascending)
    return unexpected(ascending.error());
  const Spline* spline = std::get_if<Spline>(&fields.interpolator);
  if (Result<void> fits = check_scheme_input(scheme_of(fields.interpolator), fields.nodes,
                                             spline ? spline->knot_dates : std::nullopt);
      !fits)
    return unexpected(fits.error());
  fields.interpolator = rebuild_interpolator(fields.interpolator, fields.nodes);
  if (Result<void> conditioned =
          check_spline_conditioning(fields.interpolator, fields.nodes.size());
      !conditioned)
    return unexpected(conditioned.error());
  return fields;
}

// Conditioning is judged on a rebuilt copy, so the stored interpolator is left as it is.
// Non-spline interpolators always pass.
Result<void> NodeCurve::check_rebuilt_spline() const {
  if (!std::holds_alternative<Spline>(fields_.interpolator)) return {};
  return check_spline_conditioning(rebuild_interpolator(fields_.interpolator, fields_.nodes),
                                   fields_.nodes.size());
}

// Nodes and tables change together so the tables keep matching the nodes. No value, date or
// conditioning check runs here; check_node_values and check_rebuilt_spline are the separate
// checks.
void NodeCurve::set_values(const std::vector<double>& values) {
  fields_.nodes.set_values_as_f64(values);
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

void NodeCurve::set_values(Nodes::Values values) {
  fields_.nodes.set_values(std::move(values));
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

void NodeCurve::set_real_parts(std::span<const double> reals) {
  fields_.nodes.set_real_parts(reals);
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

// Nodes are moved into the fields last, because building the interpolator and the conditioning
// check both read them.
Result<NodeCurveFields> NodeCurve::fields_of(Nodes nodes, NodeCurveSetup setup, bool log_values) {
  if (Result<void> fits = check_scheme_input(setup.interpolation, nodes, setup.knots); !fits)
    return unexpected(fits.error());
  NodeCurveFields f;
  f.interpolator =
      build_interpolator(setup.interpolation, nodes, setup.knots, setup.endpoint, log_values);
  if (Result<void> conditioned = check_spline_conditioning(f.interpolator, nodes.size());
      !conditioned)
    return unexpected(conditioned.error());
  f.nodes = std::move(nodes);
  f.convention = setup.convention;
  f.modifier = setup.modifier;
  f.calendar = std::move(setup.calendar);
  f.id = std::move(setup.id);
  return f;
}

namespace {

// -ln(B / A) / f with the year fraction taken first.
template <class Curve>
Number zero_rate_of(const Curve& curve, Date start, Date end) {
  const double f = curve_dcf(curve.convention(), start, end);
  const Number a = curve.discount_factor(start);
  const Number b = curve.discount_factor(end);
  // With a = 1.0, b = 0.95 and f = 0.5 the rate is -ln(0.95) / 0.5 ≈ 0.1026. An f of 0 divides by
  // zero, which check_rate_fraction exists to catch ahead of a query.
  return -log(b / a) / f;
}

}  // namespace

namespace {

// One label, so build and from_fields refuse discount factors in the same words.
constexpr const char* kDiscountFactors = "nodes (discount factors)";

}  // namespace

Result<DiscountCurve> DiscountCurve::build(Nodes nodes, NodeCurveSetup setup, DiscountNodeType type,
                                           numerical::Compounding compounding) {
  // Sorting comes first because the first-discount-factor rule and the zero-rate conversion both
  // take date(0) as the base.
  nodes.sort_keys();
  switch (type) {
    case DiscountNodeType::DiscountFactors:
      nodes.ensure_first_df_one();
      break;
    case DiscountNodeType::ZeroRates: {
      // Zero rates are checked for finiteness before conversion so that a bad rate is named as a
      // rate, not as the discount factor it would produce.
      if (Result<void> finite = nodes.check_values("nodes (zero rates)", false); !finite)
        return unexpected(finite.error());
      Result<Nodes> dfs =
          zero_rates_to_discount_factors(std::move(nodes), setup.convention, compounding);
      if (!dfs) return unexpected(dfs.error());
      nodes = std::move(*dfs);
      break;
    }
  }
  // Zero rates are converted into discount factors that pass (or refused in the conversion).
  if (Result<void> values = nodes.check_values(kDiscountFactors, true); !values)
    return unexpected(values.error());
  // The log flag is true, so a spline built here runs through logarithms with the log-linear
  // fallback.
  Result<NodeCurveFields> f = fields_of(std::move(nodes), std::move(setup), true);
  if (!f) return unexpected(f.error());
  if (Result<void> counted = check_node_count(*f); !counted) return unexpected(counted.error());
  return DiscountCurve(std::move(*f));
}

// Stored fields are neither sorted nor normalised. Values and the spline's log flag are refused
// before `checked`, which then checks dates and rebuilds the tables, and the node count is checked
// last.
Result<DiscountCurve> DiscountCurve::from_fields(NodeCurveFields fields) {
  if (Result<void> values = fields.nodes.check_values(kDiscountFactors, true); !values)
    return unexpected(values.error());
  if (Result<void> logs = check_discount_spline(fields.interpolator); !logs)
    return unexpected(logs.error());
  Result<NodeCurveFields> f = checked(std::move(fields));
  if (!f) return unexpected(f.error());
  if (Result<void> counted = check_node_count(*f); !counted) return unexpected(counted.error());
  return DiscountCurve(std::move(*f));
}

DiscountCurve DiscountCurve::with_values(Nodes::Values values) const {
  // The copy carries its own fields, so setting its values leaves this curve and its tables
  // untouched.
  DiscountCurve out = *this;
  out.set_values(std::move(values));
  return out;
}

Number DiscountCurve::discount_factor(Date date) const {
  return interpolated_value(fields_.interpolator, fields_.nodes, date);
}

Number DiscountCurve::zero_rate(Date start, Date end) const {
  return zero_rate_of(*this, start, end);
}

// The view receives the convention's actual-days basis, which is 0 for conventions that curve_dcf
// sends to the general routine.
std::optional<LogLinearView> DiscountCurve::log_linear_view() const {
  if (!std::holds_alternative<LogLinear>(fields_.interpolator)) return std::nullopt;
  return LogLinearView::of(fields_.nodes, calendar::actual_days_basis(fields_.convention));
}

Result<LineCurve> LineCurve::build(Nodes nodes, NodeCurveSetup setup) {
  nodes.sort_keys();
  // Values are checked after sorting and before any table is built from them, under the scheme of
  // the setup, with no log flag involved.
  if (Result<void> values = check_line_values(setup.interpolation, nodes, "nodes"); !values)
    return unexpected(values.error());
  Result<NodeCurveFields> f = fields_of(std::move(nodes), std::move(setup), false);
  if (!f) return unexpected(f.error());
  if (Result<void> counted = check_node_count(*f); !counted) return unexpected(counted.error());
  return LineCurve(std::move(*f));
}

Result<LineCurve> LineCurve::from_fields(NodeCurveFields fields) {
  // The interpolator overload is used so that a stored spline's log flag decides the rule. No
  // log_transform requirement applies, unlike DiscountCurve::from_fields.
  if (Result<void> values = check_line_values(fields.interpolator, fields.nodes, "nodes"); !values)
    return unexpected(values.error());
  Result<NodeCurveFields> f = checked(std::move(fields));
  if (!f) return unexpected(f.error());
  if (Result<void> counted = check_node_count(*f); !counted) return unexpected(counted.error());
  return LineCurve(std::move(*f));
}

LineCurve LineCurve::with_values(Nodes::Values values) const {
  LineCurve out = *this;
  out.set_values(std::move(values));
  return out;
}

// Needed because set_values and set_real_parts store values without checking them.
Result<void> LineCurve::check_node_values() const {
  return check_line_values(fields_.interpolator, fields_.nodes, "nodes");
}

Number LineCurve::discount_factor(Date date) const {
  Number v = interpolated_value(fields_.interpolator, fields_.nodes, date);
  if (fields_.nodes.empty()) internal_error("line curve has no nodes");
  const double f = curve_dcf(fields_.convention, fields_.nodes.date(0), date);
  // The interpolated value is a continuously compounded zero rate from the first node date: a rate
  // of 0.03 with f = 2 gives exp(-0.06) ≈ 0.9418.
  return exp(std::move(v) * (-f));
}

Number LineCurve::zero_rate(Date start, Date end) const { return zero_rate_of(*this, start, end); }

// A discount curve's discount factors are interpolated without a year fraction; its rates take
// one from start to end, and divide by it.
bool DiscountCurve::may_refuse_queries() const {
  // True when the convention may need options that queries do not pass, or may yield a zero
  // fraction that zero_rate_of would divide by.
  return calendar::dcf_may_need_options(convention()) || calendar::dcf_may_be_zero(convention());
}

// Never refused: the discount factor query takes no year fraction.
Result<void> DiscountCurve::check_discount_factor(Date, std::string_view) const { return {}; }

Result<void> DiscountCurve::check_rate(Date start, Date end, std::string_view who) const {
  // The end date's fraction is checked without options first; the start-to-end fraction is then
  // checked so that it can be divided by.
  if (Result<void> f = calendar::check_dcf_without_options(convention(), end, who); !f) return f;
  return calendar::check_rate_fraction(convention(), start, end, who);
}

// A line curve's discount factor takes the year fraction from the first node date; its rates
// take the one from start to end, then both discount factors.
bool LineCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(convention()) || calendar::dcf_may_be_zero(convention());
}

Result<void> LineCurve::check_discount_factor(Date date, std::string_view who) const {
  // A curve without nodes stops before any year fraction.
  if (nodes().empty()) return {};
  // Checks the fraction from the first node date to `date`, the one discount_factor takes.
  return calendar::check_dcf_without_options(convention(), date, who);
}

Result<void> LineCurve::check_rate(Date start, Date end, std::string_view who) const {
  // The discount factor at `end` asks the check just made.
  if (Result<void> f = calendar::check_dcf_without_options(convention(), end, who); !f) return f;
  // The start date's discount factor takes its own fraction from the first node date, so it is
  // checked as well.
  if (Result<void> a = check_discount_factor(start, who); !a) return a;
  // Last comes the start-to-end fraction that zero_rate_of divides by.
  return calendar::check_rate_fraction(convention(), start, end, who);
}

}  // namespace korb::curves
