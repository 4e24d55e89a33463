// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/monotone_cubic.hpp"

#include <cmath>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/hermite.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

// A secant slope whose real part is smaller in magnitude than this counts as flat. Both tangents
// of that segment are zeroed, and the limiting pass skips the segment, so alpha and beta are never
// divided by a near-zero slope.
constexpr double kFlat = 1e-30;

// This is true only for strictly opposite signs. A zero slope on either side gives false, so that
// node keeps the mean tangent unless the flat-segment pass zeroes it.
bool opposite_signs(double a, double b) { return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0); }

// Reads the alternatives of values and tangents that match V; value() has already checked that
// their kind matches the nodes. Before the first node, index_left gives 0, so the first segment's
// cubic is extended backwards with a negative offset from x[0].
template <class V>
Number value_from_tables(const MonotoneCubicInterpolator& m, const Nodes& nodes, DayPoint d) {
  const auto& x = m.x;
  const auto& y = std::get<std::vector<V>>(m.values);
  const auto& tangents = std::get<std::vector<V>>(m.tangents);
  const std::size_t n = x.size();
  if (n < 2 || y.size() != n || tangents.size() != n) {
    internal_error("Need at least 2 nodes for monotone cubic");
  }
  // From the last node day on, the curve is flat at the last node's value.
  if (d.from(x[n - 1]) >= 0.0) return nodes.get_value_at_index(nodes.size() - 1);
  const std::size_t i = index_left(x, d.day());
  return hermite_eval(y[i], tangents[i], y[i + 1], tangents[i + 1], d.from(x[i]), x[i + 1] - x[i]);
}

}  // namespace

// Example of the limit: a secant of 1 with tangents 3 and 3 gives r2 = 18 and tau = 3/sqrt(18) ≈
// 0.707, so both tangents become ≈ 2.12 and r2 drops to 9.
template <class V>
std::vector<V> compute_monotone_tangents(std::span<const double> x, std::span<const V> y) {
  const std::size_t n = y.size();
  if (n < 2) internal_error("Need at least 2 nodes for monotone cubic");
  if (x.size() != n) internal_error("monotone cubic day numbers and values differ in length");
  std::vector<V> d;
  d.reserve(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    // Dividing by the width makes each d[k] a slope per day; the days must be strictly increasing.
    d.push_back(detail::scale(y[k + 1] - y[k], 1.0 / (x[k + 1] - x[k])));
  }
  std::vector<V> m;
  m.reserve(n);
  // The end tangents are the end secants, not means.
  m.push_back(d[0]);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // Where the data turn, a mean tangent would overshoot the extreme node.
    if (opposite_signs(detail::real_of(d[k - 1]), detail::real_of(d[k]))) {
      m.push_back(detail::zero_on(y[k]));
    } else {
      m.push_back(detail::scale(d[k - 1] + d[k], 0.5));
    }
  }
  m.push_back(d[n - 2]);
  // This runs after the means, so it overrides a mean at a shared node. For y = 1, 1, 2 (secants 0
  // and 1), node 1's mean of 0.5 is reset to 0.
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (std::abs(detail::real_of(d[k])) < kFlat) {
      m[k] = detail::zero_on(y[k]);
      m[k + 1] = detail::zero_on(y[k + 1]);
    }
  }
  // A node shared by two segments can be scaled twice, once by each segment, with the right
  // segment acting last.
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double dk = detail::real_of(d[k]);
    if (std::abs(dk) < kFlat) continue;
    const double alpha = detail::real_of(m[k]) / dk;
    const double beta = detail::real_of(m[k + 1]) / dk;
    const double r2 = alpha * alpha + beta * beta;
    if (r2 > 9.0) {
      const double tau = 3.0 / std::sqrt(r2);
      if constexpr (std::is_same_v<V, double>) {
        m[k] = d[k] * (alpha * tau);
        m[k + 1] = d[k] * (beta * tau);
      } else {
        // The factor depends on the values as well: tau = 3 / sqrt(r2) carries the derivatives
        // of r2 = alpha^2 + beta^2 (to second order), with its real part unchanged.
        const V a = detail::with_real(m[k] / d[k], alpha);
        const V b = detail::with_real(m[k + 1] / d[k], beta);
        const V delta = detail::shift(a * a + b * b, -r2);  // real part exactly 0
        // This is the second-order Taylor expansion of 3/sqrt(r2 + delta) about r2: tau (1 -
        // delta/(2 r2) + 3 delta²/(8 r2²)).
        const V tau_v = detail::shift(detail::scale(delta, -tau / (2.0 * r2)) +
                                          detail::scale(delta * delta, 3.0 * tau / (8.0 * r2 * r2)),
                                      tau);
        m[k] = d[k] * (a * tau_v);
        m[k + 1] = d[k] * (b * tau_v);
      }
    }
  }
  return m;
}

template std::vector<double> compute_monotone_tangents<double>(std::span<const double>,
                                                               std::span<const double>);
template std::vector<Dual> compute_monotone_tangents<Dual>(std::span<const double>,
                                                           std::span<const Dual>);
template std::vector<Dual2> compute_monotone_tangents<Dual2>(std::span<const double>,
                                                             std::span<const Dual2>);

// The tangents are built from the same alternative of values, so their kind always matches the
// values.
MonotoneCubicInterpolator MonotoneCubicInterpolator::build(const Nodes& nodes) {
  MonotoneCubicInterpolator m;
  m.x = nodes.day_numbers();
  m.values = nodes.values();
  m.tangents = std::visit(
      [&](const auto& v) -> ValueColumn {
        using V = typename std::decay_t<decltype(v)>::value_type;
        return compute_monotone_tangents<V>(m.x, v);
      },
      nodes.values());
  return m;
}

Number MonotoneCubicInterpolator::value(const Nodes& nodes, DayPoint d) const {
  // Tables of another length or kind are rebuilt for this one call and then dropped. Tables of
  // equal shape are trusted to match the nodes.
  if (x.size() != nodes.size() || values.index() != nodes.kind() ||
      tangents.index() != nodes.kind()) {
    return build(nodes).value(nodes, d);
  }
  return std::visit(
      [&](const auto& v) -> Number {
        using V = typename std::decay_t<decltype(v)>::value_type;
        return value_from_tables<V>(*this, nodes, d);
      },
      values);
}

}  // namespace korb::curves
