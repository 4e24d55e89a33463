// SPDX-License-Identifier: MIT
#include "marketcurves/forward_curve.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/internal_error.hpp"
#include "marketcurves/forward_quadrature.hpp"
#include "marketcurves/interpolation/convex_monotone.hpp"
#include "marketcurves/interpolation/scheme.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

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

// The arithmetic of the integral is written once for the three kinds of node value V: on
// float nodes it runs in floats, on Dual and Dual2 nodes in Numbers (R) that carry the
// derivatives. A Number operation gives the real part that the float operation gives, so a
// curve integrates to one real part whatever the kind of its nodes.
template <class V>
using Integral = std::conditional_t<std::is_same_v<V, double>, double, Number>;

// The forward of the curve at day number p, for the schemes integrated by quadrature: the end
// values outside the nodes; inside, linear in the node values for linear_zero_rate (which reads
// discount factors, which a forward curve's values are not), else the scheme itself at the real
// day number p.
template <class V>
Integral<V> forward_at(const Interpolator& scheme, Method method, const Nodes& nodes,
                       std::span<const V> v, DayPoint p) {
  using R = Integral<V>;
  const std::vector<double>& x = nodes.day_numbers();
  const std::size_t n = x.size();
  if (p.from(x[0]) <= 0.0) return R(v[0]);
  if (p.from(x[n - 1]) >= 0.0) return R(v[n - 1]);
  if (method == Method::Interpolator) {
    Number value = interpolated_value_at(scheme, nodes, p);
    if constexpr (std::is_same_v<V, double>) {
      return autodiff::real(value);
    } else {
      return value;
    }
  }
  const std::size_t i = index_left(x, p.day());
  const double t = p.from(x[i]) / (x[i + 1] - x[i]);
  return (1 - t) * R(v[i]) + t * R(v[i + 1]);
}

// Five-point Gauss-Legendre quadrature of the forward over the days from anchor + a to
// anchor + b: exact where the forward is a polynomial of degree up to 9 there. The points are
// offsets from the whole day `anchor`, as precise as the offsets are.
template <class V>
Integral<V> gauss_legendre(const Interpolator& scheme, Method method, const Nodes& nodes,
                           std::span<const V> v, double anchor, double a, double b) {
  const double mid = (a + b) / 2;
  const double half = (b - a) / 2;
  Integral<V> sum = 0.0;
  for (int k = 0; k < 5; ++k) {
    const DayPoint p{anchor, mid + kGaussPoints[k] * half};
    sum = std::move(sum) + kGaussWeights[k] * forward_at<V>(scheme, method, nodes, v, p);
  }
  return half * std::move(sum);
}

// The exponent's cubic on [a, b] (inside one piece) for the schemes whose forward is the
// exponential of a cubic there: log_cubic, convex_monotone and a spline on logarithms; none for
// the others, whose forward is a polynomial of degree 3 at most.
template <class V>
std::optional<ExponentCubic> exponent_cubic(const Interpolator& scheme, const Nodes& nodes,
                                            std::span<const V> v, double a, double b) {
  const std::vector<double>& x = nodes.day_numbers();
  if (const auto* cubic = std::get_if<LogCubic>(&scheme)) {
    const std::size_t i = index_left(x, (a + b) / 2);
    const auto [e1, e2, e3] = cubic->table.real_terms(i);
    return ExponentCubic{x[i], e1, e2, e3};
  }
  if (std::holds_alternative<ConvexMonotone>(scheme)) {
    // The forward is y[i] exp(-h (f s + g0 (s - 2s^2 + s^3) + g1 (s^3 - s^2))), s = u / h.
    const std::size_t i = index_left(x, (a + b) / 2);
    const auto [f, g0, g1] = convex_monotone_piece(std::span<const double>(x), v, i);
    const double h = x[i + 1] - x[i];
    return ExponentCubic{x[i], -(f + g0), (2 * g0 + g1) / h, -(g0 + g1) / (h * h)};
  }
  if (const auto* spline = std::get_if<Spline>(&scheme); spline && spline->log) {
    return cubic_through([&](double p) { return autodiff::real(spline->spline.eval(p)); }, a, b);
  }
  return std::nullopt;
}

// The integral of the forward over the day numbers [a, b] within one node interval: in closed
// form for the linear, flat and log-linear schemes, else by quadrature on each piece of the
// scheme, on as many panels as keep it exact to within rounding where the forward is the
// exponential of a cubic.
// `one_panel` says that one panel serves any part of this node interval (`one_panel_serves`).
template <class V>
Integral<V> integrate_interval(const Interpolator& scheme, const Nodes& nodes, std::span<const V> v,
                               double a, double b, bool one_panel = false) {
  using R = Integral<V>;
  if (std::abs(b - a) < 1e-15) return R(0.0);
  const std::vector<double>& x = nodes.day_numbers();
  const double mid = (a + b) / 2;
  const Method method = method_of(scheme);
  switch (method) {
    case Method::Linear: {
      // The line through the interval's nodes, at both ends: exact for the linear forward.
      const std::size_t i = index_left(x, mid);
      const double span = x[i + 1] - x[i];
      const double ta = (a - x[i]) / span;
      const double tb = (b - x[i]) / span;
      R fa = (1 - ta) * R(v[i]) + ta * R(v[i + 1]);
      R fb = (1 - tb) * R(v[i]) + tb * R(v[i + 1]);
      return (b - a) * (std::move(fa) + std::move(fb)) / 2;
    }
    case Method::FlatForward:
      return (b - a) * R(v[index_left(x, mid)]);
    case Method::FlatBackward: {
      const std::size_t i = index_left(x, mid);
      return (b - a) * R(v[std::min(i + 1, x.size() - 1)]);
    }
    case Method::LogLinear: {
      const std::size_t i = index_left(x, mid);
      return R(log_linear_integral(v[i], v[i + 1], x[i], x[i + 1], a, b));
    }
    case Method::LinearInValues:
    case Method::Interpolator:
      break;
  }
  // Each piece from one whole day to another, in equal panels whose points are offsets from the
  // piece's first day.
  std::optional<R> sum;
  auto piece = [&](double from, double to) {
    auto panel = [&](double lo, double hi) {
      R part = gauss_legendre<V>(scheme, method, nodes, v, from, lo, hi);
      sum = sum ? std::move(*sum) + std::move(part) : std::move(part);
    };
    const std::optional<ExponentCubic> e =
        one_panel ? std::nullopt : exponent_cubic<V>(scheme, nodes, v, from, to);
    if (e) {
      for_each_panel(*e, from, 0.0, to - from, panel);
    } else {
      panel(0.0, to - from);
    }
  };
  // A spline is one polynomial from knot to knot (its knots ascend), so the quadrature runs over
  // each piece between the distinct knots strictly inside (a, b); the other schemes' pieces end
  // at node dates.
  double from = a;
  if (const Spline* spline = std::get_if<Spline>(&scheme)) {
    for (double k : spline->spline.t) {
      if (!(k > from && k < b)) continue;
      piece(from, k);
      from = k;
    }
  }
  piece(from, b);
  return std::move(*sum);
}

// Whether one panel integrates any part of node interval i within rounding (as the panels it is
// cut in would): always where the forward is a polynomial on each piece; for a spline on
// logarithms, whose pieces end at knots, the cut is left to each query.
template <class V>
bool one_panel_serves(const Interpolator& scheme, const Nodes& nodes, std::span<const V> v,
                      std::size_t i) {
  if (const Spline* spline = std::get_if<Spline>(&scheme); spline && spline->log) return false;
  const std::vector<double>& x = nodes.day_numbers();
  const std::optional<ExponentCubic> e = exponent_cubic<V>(scheme, nodes, v, x[i], x[i + 1]);
  return !e || every_part_within_rounding(*e, x[i], x[i + 1]);
}

// The integrals from the first node date to each node date, summed interval by interval.
template <class V>
std::vector<Integral<V>> cumulative(const Interpolator& scheme, const Nodes& nodes,
                                    std::span<const V> v, const std::vector<bool>& one_panel) {
  const std::vector<double>& x = nodes.day_numbers();
  std::vector<Integral<V>> out(nodes.size(), Integral<V>(0.0));
  for (std::size_t i = 1; i < out.size(); ++i) {
    out[i] = out[i - 1] + integrate_interval<V>(scheme, nodes, v, x[i - 1], x[i], one_panel[i - 1]);
  }
  return out;
}

// The integral from the first node date to day number g, after it, from the integrals at the
// nodes; the last forward extends flat after the last node.
template <class V>
Integral<V> integral_to(const Interpolator& scheme, const Nodes& nodes, std::span<const V> v,
                        const std::vector<Integral<V>>& integrals,
                        const std::vector<bool>& one_panel, double g) {
  using R = Integral<V>;
  const std::vector<double>& x = nodes.day_numbers();
  const std::size_t n = x.size();
  if (integrals.size() != n) internal_error("forward curve integrals do not match its nodes");
  // On the last node date the integral there, which a flat extension of no days leaves as it is.
  if (g == x[n - 1]) return integrals[n - 1];
  if (g > x[n - 1]) return integrals[n - 1] + (g - x[n - 1]) * R(v[n - 1]);
  const std::size_t lo = index_left(x, g);
  return integrals[lo] +
         integrate_interval<V>(scheme, nodes, v, x[lo], g, lo < one_panel.size() && one_panel[lo]);
}

// The integrals evaluate the scheme inside every interval between nodes: fields whose scheme
// cannot be evaluated on their nodes (convex monotone on two) make no curve.
Result<NodeCurveFields> integrable(NodeCurveFields fields) {
  const std::size_t n = fields.nodes.size();
  if (std::holds_alternative<ConvexMonotone>(fields.interpolator) && n >= 2 &&
      n < kConvexMonotoneMinNodes) {
    return unexpected(
        too_few_nodes(InterpolationScheme::ConvexMonotone, kConvexMonotoneMinNodes, n));
  }
  return fields;
}

}  // namespace

ForwardCurve::ForwardCurve(NodeCurveFields fields) : NodeCurve(std::move(fields)) {
  rebuild_integrals();
}

Result<ForwardCurve> ForwardCurve::build(Nodes nodes, NodeCurveSetup setup) {
  nodes.sort_keys();
  if (Result<void> values = check_forward_values(setup.interpolation, nodes); !values)
    return unexpected(values.error());
  Result<NodeCurveFields> f = fields_of(std::move(nodes), std::move(setup), false);
  if (f) f = integrable(std::move(*f));
  if (!f) return unexpected(f.error());
  return ForwardCurve(std::move(*f));
}

Result<ForwardCurve> ForwardCurve::from_fields(NodeCurveFields fields) {
  if (Result<void> values = check_forward_values(fields.interpolator, fields.nodes); !values)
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

Result<void> ForwardCurve::check_node_values() const {
  return check_forward_values(fields_.interpolator, fields_.nodes);
}

ForwardCurve ForwardCurve::with_values(Nodes::Values values) const {
  ForwardCurve out = *this;
  out.set_values(std::move(values));
  return out;
}

void ForwardCurve::rebuild_integrals() {
  std::visit(
      [this](const auto& v) {
        using V = typename std::decay_t<decltype(v)>::value_type;
        const std::span<const V> values(v);
        one_panel_.assign(v.size() > 1 ? v.size() - 1 : 0, false);
        for (std::size_t i = 0; i < one_panel_.size(); ++i)
          one_panel_[i] = one_panel_serves<V>(fields_.interpolator, fields_.nodes, values, i);
        auto integrals = cumulative<V>(fields_.interpolator, fields_.nodes, values, one_panel_);
        if constexpr (std::is_same_v<V, double>) {
          integrals_ = std::move(integrals);
          number_integrals_.clear();
        } else {
          // The float integrals of dual nodes are the real parts of theirs.
          integrals_.clear();
          integrals_.reserve(integrals.size());
          for (const Number& i : integrals) integrals_.push_back(autodiff::real(i));
          number_integrals_ = std::move(integrals);
        }
      },
      fields_.nodes.values());
}

double ForwardCurve::integrate_interval_f64(std::span<const double> x, std::span<const double> v,
                                            double a, double b) const {
  if (x.size() != fields_.nodes.size() || v.size() != x.size())
    internal_error("forward curve interval integral of other nodes");
  // The schemes that read the curve's own nodes take the real parts of their values.
  return integrate_interval<double>(fields_.interpolator, fields_.nodes, v, a, b);
}

Number ForwardCurve::discount_factor(Date date) const {
  const std::size_t n = fields_.nodes.size();
  const double g = static_cast<double>(date.ordinal());
  const std::vector<double>& x = fields_.nodes.day_numbers();
  if (n == 0 || x[0] >= g) return 1.0;
  return std::visit(
      [&](const auto& v) -> Number {
        using V = typename std::decay_t<decltype(v)>::value_type;
        if constexpr (std::is_same_v<V, double>) {
          return std::exp(-integral_to<V>(fields_.interpolator, fields_.nodes,
                                          std::span<const V>(v), integrals_, one_panel_, g));
        } else {
          return exp(-integral_to<V>(fields_.interpolator, fields_.nodes, std::span<const V>(v),
                                     number_integrals_, one_panel_, g));
        }
      },
      fields_.nodes.values());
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
