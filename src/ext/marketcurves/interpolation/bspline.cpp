// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/bspline.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "autodiff/linalg.hpp"
#include "core/internal_error.hpp"

namespace korb::curves {

namespace {

// The recursion of both basis evaluations; org_k 0 tests the right-end rule at each level's
// own order. The point is read through its distances to the knots (x - t[i] is x.from(t[i])).
double basis(std::size_t i, std::size_t k, std::span<const double> t, std::size_t org_k,
             DayPoint x) {
  const std::size_t len = t.size();
  if (k == 0 || i + k >= len) internal_error("B-spline basis index past the knot sequence");
  if (x.from(t[i]) < 0.0) return 0.0;
  if (x.from(t[i + k]) > 0.0) return 0.0;
  const std::size_t end_k = org_k == 0 ? k : org_k;
  if (x.from(t[len - 1]) == 0.0 && i + end_k + 1 >= len) return 1.0;
  if (k == 1) return (x.from(t[i]) >= 0.0 && x.from(t[i + 1]) < 0.0) ? 1.0 : 0.0;
  double v = 0.0;
  if (t[i] != t[i + k - 1]) {
    v = v + basis(i, k - 1, t, org_k, x) * (x.from(t[i]) / (t[i + k - 1] - t[i]));
  }
  if (t[i + 1] != t[i + k]) {
    v = v + basis(i + 1, k - 1, t, org_k, x) * (x.to(t[i + k]) / (t[i + k] - t[i + 1]));
  }
  return v;
}

template <class V>
std::vector<V> solve_coefficients(const autodiff::BandLU& a, const std::vector<V>& rhs) {
  if constexpr (std::is_same_v<V, double>) {
    return autodiff::dsolve_band_f64(a, rhs);
  } else if constexpr (std::is_same_v<V, Dual>) {
    return autodiff::fdsolve_band(a, rhs);
  } else {
    return autodiff::fdsolve2_band(a, rhs);
  }
}

// The basis functions that can be non-zero at x: those with t[i] <= x <= t[i + k], as [lo, hi).
std::pair<std::size_t, std::size_t> support_at(std::span<const double> t, std::size_t k,
                                               std::size_t nb, double x) {
  const auto first_ge =
      static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), x) - t.begin());
  const auto first_gt =
      static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), x) - t.begin());
  const std::size_t lo = first_ge >= k ? first_ge - k : 0;
  const std::size_t hi = std::min(first_gt, nb);
  return {lo, std::max(lo, hi)};
}

}  // namespace

std::size_t spline_order(std::size_t n, SplineEndpoint endpoint) {
  switch (endpoint) {
    case SplineEndpoint::NotAKnot:
      return std::clamp<std::size_t>(n, 2, 4);
    case SplineEndpoint::Natural:
      break;
  }
  return 4;
}

std::vector<double> auto_knot_sequence(std::span<const double> x, SplineEndpoint endpoint) {
  const std::size_t n = x.size();
  if (n < 2) internal_error("a spline needs at least 2 abscissae, got " + std::to_string(n));
  for (std::size_t i = 1; i < n; ++i) {
    if (!(x[i - 1] < x[i])) internal_error("spline abscissae must ascend strictly");
  }
  const std::size_t k = spline_order(n, endpoint);
  // Not-a-knot leaves out the knots at x[1] and x[n - 2]: the first two and the last two
  // intervals are each one cubic piece (on 2 or 3 abscissae the whole span is one piece).
  const std::size_t skip = endpoint == SplineEndpoint::NotAKnot ? 2 : 1;
  std::vector<double> t(k, x[0]);
  t.reserve(n + 2 * k);
  for (std::size_t i = skip; i + skip < n; ++i) t.push_back(x[i]);
  t.insert(t.end(), k, x[n - 1]);
  return t;
}

std::vector<double> knot_sequence_of_dates(std::span<const Date> dates, std::size_t k) {
  const std::size_t n = dates.size();
  if (n < k) {
    internal_error("Need at least k=" + std::to_string(k) + " dates for order-" +
                   std::to_string(k) + " spline, got " + std::to_string(n));
  }
  if (k < 2) internal_error("spline order must be at least 2");
  if (n == 0) return {};
  for (std::size_t i = 1; i < n; ++i) {
    if (dates[i] < dates[i - 1]) internal_error("spline knot dates must be in ascending order");
  }
  auto day = [&](std::size_t i) { return static_cast<double>(dates[i].ordinal()); };
  std::vector<double> t(k, day(0));
  t.reserve(n + k);
  const std::size_t interior = n - k;
  if (k == 2) {
    for (std::size_t i = 1; i + 1 < n; ++i) t.push_back(day(i));
  } else if (interior > 0) {
    const std::size_t c = interior - 1 == 0 ? 1 : interior - 1;
    for (std::size_t m = 0; m < interior; ++m) t.push_back(day(1 + m * (n - 3) / c));
  }
  t.insert(t.end(), k, day(n - 1));
  return t;
}

double bsplev_single_f64(std::size_t i, std::size_t k, std::span<const double> t, double x) {
  return basis(i, k, t, 0, DayPoint{x});
}

double bsplev_single_f64_with_org_k(std::size_t i, std::size_t k, std::span<const double> t,
                                    std::size_t org_k, double x) {
  return basis(i, k, t, org_k == 0 ? k : org_k, DayPoint{x});
}

double bspldnev_single_f64(std::size_t i, std::size_t k, std::span<const double> t, std::size_t m,
                           double x, std::size_t org_k) {
  if (m >= k) return 0.0;
  if (m != 1 && m != 2) internal_error("B-spline derivatives are of order 1 or 2");
  if (i + k >= t.size()) internal_error("B-spline basis index past the knot sequence");
  const std::size_t o = org_k == 0 ? k : org_k;
  const double a = t[i + k - 1] - t[i];
  const double b = t[i + k] - t[i + 1];
  auto lower = [&](std::size_t j) {
    return m == 1 ? bsplev_single_f64_with_org_k(j, k - 1, t, o, x)
                  : bspldnev_single_f64(j, k - 1, t, 1, x, o);
  };
  const double p = a == 0.0 ? 0.0 : lower(i) / a;
  const double q = b == 0.0 ? 0.0 : lower(i + 1) / b;
  const double w = p - q;
  return static_cast<double>(k - 1) * w;
}

namespace {

// One condition of the collocation system: the value of the spline at x equals y[value], or
// its second derivative there, times `scale`, equals 0.
struct Condition {
  double x;
  bool second;
  std::size_t value;   ///< position of the y value matched; unused for a second derivative
  double scale = 1.0;  ///< factor of a second derivative's row
};

// The conditions of the system, one per basis function, in row order (see `PPSpline::build`).
std::vector<Condition> conditions_of(std::size_t nb, std::span<const double> x,
                                     SplineEndpoint endpoint) {
  const std::size_t n = x.size();
  std::vector<Condition> rows;
  rows.reserve(nb);
  if (nb == n + 2 && endpoint == SplineEndpoint::Natural && n >= 2) {
    // A second derivative at an end scales as 1 / h^2, h the end interval: times h^2, its row
    // is of the size of the value rows, so that the condition estimate measures the system and
    // not the unit of the day.
    const double first = x[1] - x[0];
    const double last = x[n - 1] - x[n - 2];
    rows.push_back({x[0], true, 0, first * first});
    for (std::size_t j = 0; j < n; ++j) rows.push_back({x[j], false, j});
    rows.push_back({x[n - 1], true, 0, last * last});
    return rows;
  }
  if (nb != n) internal_error("Number of nodes must match number of basis functions");
  for (std::size_t j = 0; j < n; ++j) {
    const bool second = endpoint == SplineEndpoint::Natural && (j == 0 || j == n - 1);
    rows.push_back({x[j], second, j});
  }
  return rows;
}

}  // namespace

PPSpline PPSpline::build(std::size_t k, std::vector<double> t, std::span<const double> x,
                         const ValueColumn& y, SplineEndpoint endpoint) {
  if (t.size() < k + 2) internal_error("A spline needs at least 2 basis functions");
  const std::size_t nb = t.size() - k;
  if (x.empty()) internal_error("Number of nodes must match number of basis functions");
  const std::vector<Condition> conditions = conditions_of(nb, x, endpoint);
  PPSpline spline{k, std::move(t), std::vector<double>{}, endpoint, 0.0};
  const std::span<const double> knots = spline.t;
  // Every other basis function is exactly 0 at a node (its value and its derivatives), so
  // the collocation matrix is banded: only the supports are evaluated, and the solve runs on
  // the band.
  std::vector<std::pair<std::size_t, std::size_t>> rows(nb);
  std::size_t lower = 0, upper = 0;
  for (std::size_t j = 0; j < nb; ++j) {
    rows[j] = support_at(knots, k, nb, conditions[j].x);
    const auto [lo, hi] = rows[j];
    if (lo < hi) {
      if (lo < j) lower = std::max(lower, j - lo);
      if (hi - 1 > j) upper = std::max(upper, hi - 1 - j);
    }
  }
  autodiff::BandMatrix a(nb, lower, upper);
  for (std::size_t j = 0; j < nb; ++j) {
    const Condition& c = conditions[j];
    for (std::size_t i = rows[j].first; i < rows[j].second; ++i) {
      a.at(j, i) = c.second ? bspldnev_single_f64(i, k, knots, 2, c.x) * c.scale
                            : bsplev_single_f64(i, k, knots, c.x);
    }
  }
  const autodiff::BandLU factors(std::move(a));
  spline.condition = factors.condition_estimate();
  spline.coefficients = std::visit(
      [&](const auto& values) -> ValueColumn {
        using V = typename std::decay_t<decltype(values)>::value_type;
        if (values.size() != x.size()) {
          internal_error("Number of y-values must match number of basis functions");
        }
        // A second derivative is matched to 0, a constant on the set of the second value.
        const V zero = detail::zero_on(values[1]);
        std::vector<V> rhs;
        rhs.reserve(nb);
        for (const Condition& c : conditions) rhs.push_back(c.second ? zero : values[c.value]);
        return solve_coefficients(factors, rhs);
      },
      y);
  return spline;
}

template <class V>
V PPSpline::eval_as(DayPoint x) const {
  const auto& c = std::get<std::vector<V>>(coefficients);
  const std::size_t nb = basis_count();
  if (nb == 0 || c.size() != nb) internal_error("spline coefficients do not match its knots");
  // Only basis functions with t[i] <= x <= t[i + k] are non-zero; the others are skipped
  // unevaluated, which changes no term of the sum.
  const auto [lo, hi] = support_at(t, k, nb, x.day());
  bool started = false;
  V sum{};
  for (std::size_t i = lo; i < hi; ++i) {
    const double b = basis(i, k, t, 0, x);
    if (b != 0.0) {  // a NaN counts as not 0
      if (started) {
        sum = sum + detail::scale(c[i], b);
      } else {
        sum = detail::scale(c[i], b);
        started = true;
      }
    }
  }
  return started ? sum : detail::zero_on(c[0]);
}

template double PPSpline::eval_as<double>(DayPoint) const;
template Dual PPSpline::eval_as<Dual>(DayPoint) const;
template Dual2 PPSpline::eval_as<Dual2>(DayPoint) const;

Number PPSpline::eval(double x) const {
  return std::visit(
      [&](const auto& c) -> Number {
        using V = typename std::decay_t<decltype(c)>::value_type;
        return eval_as<V>(DayPoint{x});
      },
      coefficients);
}

}  // namespace korb::curves
