// SPDX-License-Identifier: MIT
#include "marketcurves/forward_curve.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/convex_monotone.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

// Five-point Gauss-Legendre points and weights on [-1, 1], summed in this order.
constexpr double kGaussPoints[5] = {-0.906179845938664, -0.5384693101056831, 0.0,
                                    0.5384693101056831, 0.906179845938664};
constexpr double kGaussWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                     0.4786286704993665, 0.2369268850561891};

const Interpolator kLinear{Linear{}};

enum class Method { Linear, FlatForward, FlatBackward, LogLinear, LinearInValues, Interpolator };

// How each scheme integrates over an interval on the cached path.
Method method_of(const LogLinear&) { return Method::LogLinear; }
Method method_of(const Linear&) { return Method::Linear; }
Method method_of(const LinearZeroRate&) { return Method::LinearInValues; }
Method method_of(const FlatForward&) { return Method::FlatForward; }
Method method_of(const FlatBackward&) { return Method::FlatBackward; }
Method method_of(const Spline&) { return Method::Interpolator; }
Method method_of(const NaturalCubic&) { return Method::Interpolator; }
Method method_of(const LogCubic&) { return Method::Interpolator; }
Method method_of(const Hermite&) { return Method::Interpolator; }
Method method_of(const MonotoneCubic&) { return Method::Interpolator; }
Method method_of(const ConvexMonotone&) { return Method::Interpolator; }

Method method_of(const Interpolator& interpolator) {
  return std::visit([](const auto& scheme) { return method_of(scheme); }, interpolator);
}

// The real parts of the node values (the float values themselves for float nodes).
std::vector<double> real_values(const Nodes& nodes) {
  return std::visit(
      [](const auto& values) {
        std::vector<double> out;
        out.reserve(values.size());
        for (const auto& v : values) out.push_back(autodiff::real(Number(v)));
        return out;
      },
      nodes.values());
}

// The date of day number d when it names one.
std::optional<Date> date_at(double d) {
  if (!(d >= Date::kMinOrdinal && d <= Date::kMaxOrdinal)) return std::nullopt;
  return Date::from_ordinal(static_cast<int64_t>(d));
}

// The date of a quadrature point: its day number truncated, else rounded half away from zero.
Date date_of_point(double p) {
  if (auto d = date_at(std::trunc(p))) return *d;
  if (auto d = date_at(std::round(p))) return *d;
  internal_error("forward curve quadrature point gives no valid date");
}

// The integrals evaluate the scheme inside every interval between nodes: fields whose scheme
// cannot be evaluated on their nodes (convex monotone on two) make no curve.
Result<NodeCurveFields> integrable(NodeCurveFields fields) {
  const std::size_t n = fields.nodes.size();
  if (std::holds_alternative<ConvexMonotone>(fields.interpolator) && n >= 2 &&
      n < kConvexMonotoneMinNodes) {
    return unexpected(convex_monotone_too_few_nodes());
  }
  return fields;
}

}  // namespace

ForwardCurve::ForwardCurve(NodeCurveFields fields) : NodeCurve(std::move(fields)) {
  rebuild_integrals();
}

Result<ForwardCurve> ForwardCurve::build(Nodes nodes, NodeCurveSetup setup) {
  nodes.sort_keys();
  if (Result<void> values = nodes.check_values("nodes", false); !values)
    return unexpected(values.error());
  Result<NodeCurveFields> f = fields_of(std::move(nodes), std::move(setup), false);
  if (f) f = integrable(std::move(*f));
  if (!f) return unexpected(f.error());
  return ForwardCurve(std::move(*f));
}

Result<ForwardCurve> ForwardCurve::from_fields(NodeCurveFields fields) {
  if (Result<void> values = fields.nodes.check_values("nodes", false); !values)
    return unexpected(values.error());
  Result<NodeCurveFields> f = checked(std::move(fields));
  if (f) f = integrable(std::move(*f));
  if (!f) return unexpected(f.error());
  return ForwardCurve(std::move(*f));
}

void ForwardCurve::set_values(const std::vector<double>& values) {
  NodeCurve::set_values(values);
  rebuild_integrals();
}

void ForwardCurve::set_values(Nodes::Values values) {
  NodeCurve::set_values(std::move(values));
  rebuild_integrals();
}

void ForwardCurve::set_real_parts(std::span<const double> reals) {
  NodeCurve::set_real_parts(reals);
  rebuild_integrals();
}

ForwardCurve ForwardCurve::with_values(Nodes::Values values) const {
  ForwardCurve out = *this;
  out.set_values(std::move(values));
  return out;
}

void ForwardCurve::rebuild_integrals() {
  const Nodes& nodes = fields_.nodes;
  const std::size_t n = nodes.size();
  if (n < 2) {
    integrals_.assign(n, 0.0);
    return;
  }
  const std::vector<double>& x = nodes.day_numbers();
  const std::vector<double> v = real_values(nodes);
  std::vector<double> out(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    out[i] = out[i - 1] + integrate_interval_f64(x, v, x[i - 1], x[i]);
  }
  integrals_ = std::move(out);
}

double ForwardCurve::forward_at(std::span<const double> x, std::span<const double> v,
                                double p) const {
  const std::size_t n = x.size();
  if (p <= x[0]) return v[0];
  if (p >= x[n - 1]) return v[n - 1];
  const Method method = method_of(fields_.interpolator);
  if (method == Method::Interpolator) {
    return autodiff::real(
        interpolated_value(fields_.interpolator, fields_.nodes, date_of_point(p)));
  }
  const std::size_t i = index_left(x, p);
  const double t = (p - x[i]) / (x[i + 1] - x[i]);
  if (method == Method::LogLinear) {
    return std::exp((1 - t) * std::log(v[i]) + t * std::log(v[i + 1]));
  }
  return (1 - t) * v[i] + t * v[i + 1];
}

double ForwardCurve::integrate_interval_f64(std::span<const double> x, std::span<const double> v,
                                            double a, double b) const {
  if (std::abs(b - a) < 1e-15) return 0.0;
  const double mid = (a + b) / 2;
  const double half = (b - a) / 2;
  switch (method_of(fields_.interpolator)) {
    case Method::Linear: {
      // The line through the interval's nodes, at both ends: exact for the linear forward.
      const std::size_t i = index_left(x, mid);
      const double span = x[i + 1] - x[i];
      const double ta = (a - x[i]) / span;
      const double tb = (b - x[i]) / span;
      const double fa = (1 - ta) * v[i] + ta * v[i + 1];
      const double fb = (1 - tb) * v[i] + tb * v[i + 1];
      return (b - a) * (fa + fb) / 2;
    }
    case Method::FlatForward:
      return (b - a) * v[index_left(x, mid)];
    case Method::FlatBackward: {
      const std::size_t i = index_left(x, mid);
      return (b - a) * v[std::min(i + 1, x.size() - 1)];
    }
    case Method::LogLinear:
    case Method::LinearInValues:
    case Method::Interpolator:
      break;
  }
  double sum = 0.0;
  for (int k = 0; k < 5; ++k)
    sum += kGaussWeights[k] * forward_at(x, v, mid + kGaussPoints[k] * half);
  return half * sum;
}

Number ForwardCurve::discount_factor(Date date) const {
  const std::size_t n = fields_.nodes.size();
  const double g = static_cast<double>(date.ordinal());
  const std::vector<double>& x = fields_.nodes.day_numbers();
  if (n == 0 || x[0] >= g) return 1.0;
  const auto* v = std::get_if<std::vector<double>>(&fields_.nodes.values());
  if (v == nullptr || integrals_.empty()) return quadrature_discount_factor(g);
  if (integrals_.size() != n) internal_error("forward curve integrals do not match its nodes");
  double integral;
  if (g >= x[n - 1]) {
    integral = integrals_[n - 1] + (g - x[n - 1]) * (*v)[n - 1];
  } else {
    const std::size_t lo = index_left(x, g);
    integral = integrals_[lo] + integrate_interval_f64(x, *v, x[lo], g);
  }
  return std::exp(-integral);
}

Number ForwardCurve::quadrature_discount_factor(double g) const {
  const std::vector<double>& x = fields_.nodes.day_numbers();
  const std::size_t n = x.size();
  // The linear-zero-rate scheme reads node values as discount factors; a forward curve's
  // values are forwards, which both paths interpolate linearly under that name.
  const Interpolator& scheme =
      std::holds_alternative<LinearZeroRate>(fields_.interpolator) ? kLinear : fields_.interpolator;
  Number integral = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    if (x[i - 1] >= g) break;
    const double a = x[i - 1];
    const double b = std::min(g, x[i]);
    const double mid = (a + b) / 2;
    const double half = (b - a) / 2;
    Number sum = 0.0;
    for (int k = 0; k < 5; ++k) {
      Number f =
          interpolated_value(scheme, fields_.nodes, date_of_point(mid + kGaussPoints[k] * half));
      sum = std::move(sum) + std::move(f) * kGaussWeights[k];
    }
    integral = std::move(integral) + std::move(sum) * half;
    if (x[i] >= g) break;
  }
  if (g > x[n - 1]) {
    integral = std::move(integral) + fields_.nodes.get_value_at_index(n - 1) * (g - x[n - 1]);
  }
  return exp(-1.0 * std::move(integral));
}

Number ForwardCurve::zero_rate(Date start, Date end) const {
  const double tau = curve_dcf(fields_.convention, start, end);
  if (std::abs(tau) < 1e-15) return 0.0;
  const Number a = discount_factor(start);
  const Number b = discount_factor(end);
  return -log(b / a) / tau;
}

std::optional<LogLinearView> ForwardCurve::log_linear_view() const {
  if (!std::holds_alternative<FlatForward>(fields_.interpolator)) return std::nullopt;
  return LogLinearView::of_flat_forwards(fields_.nodes, integrals_,
                                         calendar::actual_days_basis(fields_.convention));
}

// The discount factors take no year fraction; a rate takes one from start to end.
bool ForwardCurve::may_refuse_queries() const {
  return calendar::dcf_may_need_options(fields_.convention);
}

Result<void> ForwardCurve::check_discount_factor(Date, std::string_view) const { return {}; }

Result<void> ForwardCurve::check_rate(Date, Date end, std::string_view who) const {
  return calendar::check_dcf_without_options(fields_.convention, end, who);
}

}  // namespace korb::curves
