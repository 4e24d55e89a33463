// SPDX-License-Identifier: MIT
#include "marketcurves/node_curves.hpp"

#include <cmath>

#include "autodiff/chain_rules.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/interpolation/simple.hpp"
#include "numerical/compounding.hpp"

namespace korb::curves {

double curve_dcf(calendar::DayCountConvention convention, Date start, Date end) {
  if (const double basis = calendar::actual_days_basis(convention); basis != 0.0)
    return static_cast<double>(days_between(start, end)) / basis;
  auto f = calendar::dcf(convention, start, end, calendar::DcfOptions{});
  if (!f) internal_error(f.error());
  return *f;
}

Interpolator build_interpolator(InterpolationScheme scheme, const Nodes& nodes,
                                const std::optional<std::vector<Date>>& knots,
                                SplineEndpoint endpoint, bool log_flag) {
  if (scheme == InterpolationScheme::Spline) {
    Interpolator fallback = log_flag ? Interpolator{LogLinear{}} : Interpolator{FlatForward{}};
    return build_spline(nodes, knots, endpoint, std::move(fallback), log_flag);
  }
  // The plain scheme, its tables then built from the nodes.
  return rebuild_interpolator(plain_interpolator(scheme), nodes);
}

Result<Nodes> zero_rates_to_discount_factors(Nodes nodes, calendar::DayCountConvention convention,
                                             numerical::Compounding compounding) {
  if (nodes.kind() != 0)
    return unexpected("node_type='zero' is only supported for float nodes, not Dual/Dual2");
  if (nodes.empty()) return unexpected("nodes must not be empty");
  const auto& rates = std::get<std::vector<double>>(nodes.values());
  const Date base = nodes.date(0);
  std::vector<double> dfs;
  dfs.reserve(rates.size());
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const Date d = nodes.date(i);
    if (d == base) {
      dfs.push_back(1.0);
      continue;
    }
    auto t = calendar::dcf(convention, base, d, calendar::DcfOptions{});
    if (!t)
      return unexpected("Failed to compute year fraction for " + d.to_string() + ": " + t.error());
    dfs.push_back(numerical::discount_factor(rates[i], *t, compounding));
  }
  nodes.set_values_as_f64(dfs);
  return nodes;
}

std::optional<ConstantRate> log_linear_constant_rate(const Nodes& nodes,
                                                     calendar::DayCountConvention convention,
                                                     Date date) {
  const double basis = calendar::actual_days_basis(convention);
  const std::size_t n = nodes.size();
  if (basis == 0.0 || n < 2) return std::nullopt;
  if (!nodes.strictly_increasing()) return std::nullopt;
  const std::vector<double>& x = nodes.day_numbers();
  const double d = static_cast<double>(date.ordinal());
  const auto* duals = std::get_if<std::vector<Dual>>(&nodes.values());
  const auto* duals2 = std::get_if<std::vector<Dual2>>(&nodes.values());
  if (d >= x[n - 1]) {
    // The discount factor is flat after the last node.
    if (duals != nullptr) return ConstantRate{Date::max(), Dual::constant(duals->back().vars, 0.0)};
    if (duals2 != nullptr)
      return ConstantRate{Date::max(), Dual2::new_from(duals2->back().vars, 0.0)};
    return ConstantRate{Date::max(), 0.0};
  }
  // The interval of the days from `date` on: x[lo] <= d < x[lo + 1], or the first one.
  const std::size_t lo = index_left(x, d + 0.5);
  const Date end = nodes.date(lo + 1);
  // -d ln DF / d day, in the convention's years.
  const double k = basis / (x[lo + 1] - x[lo]);
  if (duals2 != nullptr)
    return ConstantRate{end, autodiff::log_ratio_rate((*duals2)[lo], (*duals2)[lo + 1], k)};
  if (duals == nullptr) {
    const std::vector<double>& ln = nodes.log_values();
    return ConstantRate{end, (ln[lo] - ln[lo + 1]) * k};
  }
  const Dual& a = (*duals)[lo];
  const Dual& b = (*duals)[lo + 1];
  const bool same_set =
      a.vars == b.vars || autodiff::vars_cmp(a.vars, b.vars) == autodiff::VarsRelation::Equal;
  if (!same_set || a.dual.size() != b.dual.size())
    return ConstantRate{end, (log(Number(a)) - log(Number(b))) * k};
  const std::vector<double>& ln = nodes.log_values();
  const double rate =
      ln.size() == n ? (ln[lo] - ln[lo + 1]) * k : (std::log(a.real) - std::log(b.real)) * k;
  return ConstantRate{end, autodiff::log_ratio_rate(a, b, k, rate)};
}

namespace {

// The interval of `d` among strictly increasing day numbers with x[0] < d < x[n - 1]: the last
// i with x[i] < d, which is index_left's answer on such nodes, by a search without branches.
std::size_t interval_of(const std::vector<double>& x, double d) {
  const double* base = x.data();
  for (std::size_t len = x.size(); len > 1;) {
    const std::size_t half = len / 2;
    base = base[half] < d ? base + half : base;
    len -= half;
  }
  return static_cast<std::size_t>(base - x.data());
}

// The dual values of nodes whose terms can be formed: at least two first-order duals on one
// variable set, on strictly increasing dates (the tables then hold one entry per node).
const std::vector<Dual>* term_values(const Nodes& nodes) {
  if (nodes.size() < 2 || !nodes.duals_on_one_set() || !nodes.strictly_increasing()) return nullptr;
  const auto* y = std::get_if<std::vector<Dual>>(&nodes.values());
  const std::size_t n = nodes.size();
  if (y == nullptr || y->size() != n || nodes.day_numbers().size() != n ||
      nodes.log_values().size() != n)
    internal_error("node tables differ in length");
  return y;
}

}  // namespace

std::optional<ConstantRateTerms> log_linear_constant_rate_terms(
    const Nodes& nodes, calendar::DayCountConvention convention, Date date) {
  const double basis = calendar::actual_days_basis(convention);
  const std::vector<Dual>* values = basis != 0.0 ? term_values(nodes) : nullptr;
  if (values == nullptr) return std::nullopt;
  const std::vector<Dual>& y = *values;
  const std::vector<double>& x = nodes.day_numbers();
  const std::vector<double>& ln = nodes.log_values();
  const std::size_t n = x.size();
  const double d = static_cast<double>(date.ordinal());
  NodeTerms terms;
  terms.nodes = &nodes;
  if (d >= x[n - 1]) return ConstantRateTerms{Date::max(), 0.0, terms};
  // The interval of the days from `date` on, as in log_linear_constant_rate.
  const std::size_t lo = d + 0.5 <= x[0] ? 0 : interval_of(x, d + 0.5);
  const double k = basis / (x[lo + 1] - x[lo]);
  // d ln y = dy / y, as in log_linear_constant_rate.
  terms.index = {lo, lo + 1};
  terms.weight = {k / y[lo].real, -(k / y[lo + 1].real)};
  terms.count = 2;
  return ConstantRateTerms{nodes.dates()[lo + 1], (ln[lo] - ln[lo + 1]) * k, terms};
}

std::optional<TermsValue> log_linear_discount_factor_terms(const Nodes& nodes, Date date) {
  const std::vector<Dual>* values = term_values(nodes);
  if (values == nullptr) return std::nullopt;
  const std::vector<Dual>& y = *values;
  const std::vector<double>& x = nodes.day_numbers();
  const std::vector<double>& ln = nodes.log_values();
  const std::size_t n = x.size();
  const double d = static_cast<double>(date.ordinal());
  TermsValue out;
  out.terms.nodes = &nodes;
  if (d >= x[n - 1]) {
    // Flat after the last node: the last node's value itself.
    out.value = y[n - 1].real;
    out.terms.index = {n - 1, 0};
    out.terms.weight = {1.0, 0.0};
    out.terms.count = 1;
    return out;
  }
  // exp((ln y_hi - ln y_lo) w + ln y_lo), whose derivative to y_lo is e (1 - w) / y_lo and to
  // y_hi is e w / y_hi; the interval is index_left's.
  const std::size_t lo = d <= x[0] ? 0 : interval_of(x, d);
  const double w = (d - x[lo]) / (x[lo + 1] - x[lo]);
  const double e = log_linear_from_logs(ln[lo], ln[lo + 1], w);
  out.value = e;
  out.terms.index = {lo, lo + 1};
  out.terms.weight = {(1.0 - w) * (e / y[lo].real), w * (e / y[lo + 1].real)};
  out.terms.count = 2;
  return out;
}

Result<NodeCurveFields> NodeCurve::checked(NodeCurveFields fields) {
  if (Result<void> ascending = fields.nodes.check_ascending(); !ascending)
    return unexpected(ascending.error());
  fields.interpolator = rebuild_interpolator(fields.interpolator, fields.nodes);
  return fields;
}

void NodeCurve::replace_values(const std::vector<double>& values) {
  fields_.nodes.set_values_as_f64(values);
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

void NodeCurve::replace_values(Nodes::Values values) {
  fields_.nodes.set_values(std::move(values));
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

void NodeCurve::replace_real_parts(std::span<const double> reals) {
  fields_.nodes.set_real_parts(reals);
  fields_.interpolator = rebuild_interpolator(fields_.interpolator, fields_.nodes);
}

NodeCurveFields NodeCurve::fields_of(Nodes nodes, NodeCurveSetup setup, bool log_values) {
  NodeCurveFields f;
  f.interpolator =
      build_interpolator(setup.interpolation, nodes, setup.knots, setup.endpoint, log_values);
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
  return -log(b / a) / f;
}

}  // namespace

Result<DiscountCurve> DiscountCurve::build(Nodes nodes, NodeCurveSetup setup, DiscountNodeType type,
                                           numerical::Compounding compounding) {
  nodes.sort_keys();
  switch (type) {
    case DiscountNodeType::DiscountFactors:
      nodes.ensure_first_df_one();
      break;
    case DiscountNodeType::ZeroRates: {
      Result<Nodes> dfs =
          zero_rates_to_discount_factors(std::move(nodes), setup.convention, compounding);
      if (!dfs) return unexpected(dfs.error());
      nodes = std::move(*dfs);
      break;
    }
  }
  return DiscountCurve(fields_of(std::move(nodes), std::move(setup), true));
}

Result<DiscountCurve> DiscountCurve::from_fields(NodeCurveFields fields) {
  Result<NodeCurveFields> f = checked(std::move(fields));
  if (!f) return unexpected(f.error());
  return DiscountCurve(std::move(*f));
}

DiscountCurve DiscountCurve::with_values(Nodes::Values values) const {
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

std::optional<ConstantRate> DiscountCurve::constant_rate_from(Date date) const {
  if (!std::holds_alternative<LogLinear>(fields_.interpolator)) return std::nullopt;
  return log_linear_constant_rate(fields_.nodes, fields_.convention, date);
}

Result<LineCurve> LineCurve::build(Nodes nodes, NodeCurveSetup setup) {
  nodes.sort_keys();
  return LineCurve(fields_of(std::move(nodes), std::move(setup), false));
}

Result<LineCurve> LineCurve::from_fields(NodeCurveFields fields) {
  Result<NodeCurveFields> f = checked(std::move(fields));
  if (!f) return unexpected(f.error());
  return LineCurve(std::move(*f));
}

LineCurve LineCurve::with_values(Nodes::Values values) const {
  LineCurve out = *this;
  out.set_values(std::move(values));
  return out;
}

std::optional<TermsValue> DiscountCurve::discount_factor_terms(Date date) const {
  if (!std::holds_alternative<LogLinear>(fields_.interpolator)) return std::nullopt;
  return log_linear_discount_factor_terms(fields_.nodes, date);
}

std::optional<ConstantRateTerms> DiscountCurve::constant_rate_terms(Date date) const {
  if (!std::holds_alternative<LogLinear>(fields_.interpolator)) return std::nullopt;
  return log_linear_constant_rate_terms(fields_.nodes, fields_.convention, date);
}

Number LineCurve::discount_factor(Date date) const {
  Number v = interpolated_value(fields_.interpolator, fields_.nodes, date);
  if (fields_.nodes.empty()) internal_error("line curve has no nodes");
  const double f = curve_dcf(fields_.convention, fields_.nodes.date(0), date);
  return exp(std::move(v) * (-f));
}

Number LineCurve::zero_rate(Date start, Date end) const { return zero_rate_of(*this, start, end); }

}  // namespace korb::curves
