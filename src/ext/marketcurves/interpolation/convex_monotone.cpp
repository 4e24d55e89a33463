// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/convex_monotone.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

constexpr double kDegenerate = 1e-15;

// The smaller of two values; a NaN in either gives a NaN, which fails every test.
double min_nan(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::nan("");
  return b < a ? b : a;
}

// The forward at position u of an interval with mean fd and quadratic parts g0 and g1.
double forward_at(double fd, double g0, double g1, double u) {
  return fd + g0 * ((1.0 - 4.0 * u) + 3.0 * (u * u)) + g1 * (3.0 * (u * u) - 2.0 * u);
}

// Whether the forward of an interval stays non-negative: its ends (and, in the first test,
// its mean) and its stationary point when that lies inside. Tested scales clamp the
// stationary point into [0, 1] and take the middle of a linear forward.
bool non_negative(double fd, double g0, double g1, bool scaled) {
  double m = scaled ? min_nan(fd + g0, fd + g1) : min_nan(min_nan(fd + g0, fd), fd + g1);
  const double q = (g0 + g1) * 6.0;
  if (std::abs(q) < kDegenerate) {
    // A linear forward: its ends decide.
    if (scaled) m = min_nan(m, forward_at(fd, g0, g1, 0.5));
    return m >= 0.0;
  }
  double u = (g1 + g1 + 4.0 * g0) / q;
  if (scaled) u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
  if (0.0 <= u && u <= 1.0) m = min_nan(m, forward_at(fd, g0, g1, u));
  return m >= 0.0;
}

// The forward of interval k: -ln(y[k + 1] / y[k]) per day.
template <class V>
V interval_forward(std::span<const double> x, std::span<const V> y, std::size_t k) {
  return detail::scale(detail::ln(detail::quotient(y[k + 1], y[k])), -1.0 / (x[k + 1] - x[k]));
}

// The forward at a node between intervals of lengths left and right, each interval's forward
// weighted by the other's length.
template <class V>
V node_forward(const V& f_left, const V& f_right, double left, double right) {
  return detail::divide(detail::scale(f_right, left) + detail::scale(f_left, right), left + right);
}

// The average forward f of interval i and its quadratic parts g0 = F[i] - f and g1 = F[i + 1] - f
// (0 at the first and the last node, whose forward is the interval's): only the forwards of
// intervals i - 1, i and i + 1 enter.
template <class V>
struct Parts {
  V f, g0, g1;
};

template <class V>
Parts<V> interval_parts(std::span<const double> x, std::span<const V> y, std::size_t i) {
  const std::size_t n = x.size();
  V f = interval_forward(x, y, i);
  const double h = x[i + 1] - x[i];
  V g0 = i == 0 ? f - f : node_forward(interval_forward(x, y, i - 1), f, x[i] - x[i - 1], h) - f;
  V g1 = i + 2 == n ? f - f
                    : node_forward(f, interval_forward(x, y, i + 1), h, x[i + 2] - x[i + 1]) - f;
  return {std::move(f), std::move(g0), std::move(g1)};
}

// The position in [0, 1] where the quadratic part g0 A(u) + g1 B(u) is smallest: an end, or
// its stationary point. Scaling g0 and g1 does not move it.
double lowest_position(double g0, double g1) {
  double best = g0 <= g1 ? 0.0 : 1.0;
  double low = g0 <= g1 ? g0 : g1;
  const double q = (g0 + g1) * 6.0;
  if (std::abs(q) >= kDegenerate) {
    const double u = (g1 + g1 + 4.0 * g0) / q;
    if (0.0 <= u && u <= 1.0 && forward_at(0.0, g0, g1, u) < low) best = u;
  }
  return best;
}

}  // namespace

double convex_monotone_scale(double fd, double g0, double g1) {
  if (non_negative(fd, g0, g1, false)) return 1.0;
  double lo = 0.0, hi = 1.0;
  for (int step = 0; step < 50; ++step) {
    const double mid = (lo + hi) * 0.5;
    if (non_negative(fd, mid * g0, mid * g1, true)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::string convex_monotone_too_few_nodes() {
  return "ConvexMonotoneInterpolator requires at least " + std::to_string(kConvexMonotoneMinNodes) +
         " nodes";
}

template <class V>
V convex_monotone_value(std::span<const double> x, std::span<const V> y, DayPoint t) {
  const std::size_t n = x.size();
  if (n < kConvexMonotoneMinNodes) internal_error(convex_monotone_too_few_nodes());
  if (y.size() != n) internal_error("convex monotone day numbers and values differ in length");
  if (t.from(x[n - 1]) >= 0.0) return y[n - 1];
  if (t.from(x[0]) <= 0.0) return y[0];
  const std::size_t i = index_left(x, t.day());
  auto [f, g0, g1] = interval_parts(x, y, i);
  const double h = x[i + 1] - x[i];
  const double lambda =
      convex_monotone_scale(detail::real_of(f), detail::real_of(g0), detail::real_of(g1));
  if (lambda == 0.0) {
    g0 = detail::scale(g0, 0.0);
    g1 = detail::scale(g1, 0.0);
  } else if (lambda != 1.0) {
    if constexpr (std::is_same_v<V, double>) {
      g0 = g0 * lambda;
      g1 = g1 * lambda;
    } else {
      // The scale is where the lowest forward f + lambda (g0 A(u) + g1 B(u)) reaches 0, so it
      // moves with the values: lambda = -f / (g0 A(u) + g1 B(u)) at the lowest position u.
      // Its real part stays the bisection's.
      const double u = lowest_position(detail::real_of(g0), detail::real_of(g1));
      V lowest;
      if (u == 0.0 || u == 1.0) {
        lowest = u == 0.0 ? g0 : g1;
      } else {
        // The stationary point moves with g0 and g1, which enters second derivatives.
        const V uv = (g1 + g1 + detail::scale(g0, 4.0)) / detail::scale(g0 + g1, 6.0);
        const V u2 = uv * uv;
        lowest = g0 * detail::shift(detail::scale(uv, -4.0) + detail::scale(u2, 3.0), 1.0) +
                 g1 * (detail::scale(u2, 3.0) - detail::scale(uv, 2.0));
      }
      const V lambda_v = detail::with_real(detail::scale(f, -1.0) / lowest, lambda);
      g0 = g0 * lambda_v;
      g1 = g1 * lambda_v;
    }
  }
  const double s = t.from(x[i]) / h;
  const double s2 = s * s;
  const double s3 = s2 * s;
  V integral =
      (detail::scale(f, s) + detail::scale(g0, (s - (s2 + s2)) + s3)) + detail::scale(g1, s3 - s2);
  return y[i] * detail::ex(detail::scale(integral, -h));
}

template <class V>
ConvexMonotonePiece convex_monotone_piece(std::span<const double> x, std::span<const V> y,
                                          std::size_t i) {
  if (x.size() < kConvexMonotoneMinNodes || y.size() != x.size() || i + 1 >= x.size())
    internal_error("convex monotone interval past its nodes");
  // The real parts of nodes i - 1 to i + 2, where they exist: a dual curve's real parts are
  // those of the float curve of these values.
  const std::size_t first = i == 0 ? 0 : i - 1;
  const std::size_t count = std::min(i + 3, x.size()) - first;
  double reals[4];
  for (std::size_t k = 0; k < count; ++k) reals[k] = detail::real_of(y[first + k]);
  auto [f, g0, g1] = interval_parts<double>(x.subspan(first, count),
                                            std::span<const double>(reals, count), i - first);
  const double lambda = convex_monotone_scale(f, g0, g1);
  if (lambda != 1.0) {
    g0 = g0 * lambda;
    g1 = g1 * lambda;
  }
  return {f, g0, g1};
}

template ConvexMonotonePiece convex_monotone_piece<double>(std::span<const double>,
                                                           std::span<const double>, std::size_t);
template ConvexMonotonePiece convex_monotone_piece<Dual>(std::span<const double>,
                                                         std::span<const Dual>, std::size_t);
template ConvexMonotonePiece convex_monotone_piece<Dual2>(std::span<const double>,
                                                          std::span<const Dual2>, std::size_t);

template double convex_monotone_value<double>(std::span<const double>, std::span<const double>,
                                              DayPoint);
template Dual convex_monotone_value<Dual>(std::span<const double>, std::span<const Dual>, DayPoint);
template Dual2 convex_monotone_value<Dual2>(std::span<const double>, std::span<const Dual2>,
                                            DayPoint);

}  // namespace korb::curves
