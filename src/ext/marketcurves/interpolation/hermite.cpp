// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/hermite.hpp"

#include "core/internal_error.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

// The same message serves the tangent list and the point evaluation.
constexpr const char* kTooFew = "Hermite interpolation requires at least 2 nodes";

template <class V>
V secant(std::span<const double> x, std::span<const V> y, std::size_t k) {
  // The slope per day of interval k; it needs k + 1 < size.
  return detail::scale(y[k + 1] - y[k], 1.0 / (x[k + 1] - x[k]));
}

}  // namespace

template <class V>
std::vector<V> compute_tangents(std::span<const double> x, std::span<const V> y) {
  const std::size_t n = y.size();
  if (n < 2) internal_error(kTooFew);
  if (x.size() != n) internal_error("Hermite day numbers and values differ in length");
  std::vector<V> s;
  s.reserve(n - 1);
  // For example, x = 0, 1, 3 and y = 0, 2, 2 give secants 2 and 0, and the tangents are then 2, 1
  // and 0.
  for (std::size_t k = 0; k + 1 < n; ++k) s.push_back(secant(x, y, k));
  std::vector<V> m;
  m.reserve(n);
  m.push_back(s[0]);
  for (std::size_t k = 1; k + 1 < n; ++k) m.push_back(detail::scale(s[k - 1] + s[k], 0.5));
  m.push_back(s[n - 2]);
  return m;
}

template <class V>
V hermite_value(std::span<const double> x, std::span<const V> y, DayPoint d) {
  const std::size_t n = y.size();
  if (n < 2) internal_error(kTooFew);
  if (x.size() != n) internal_error("Hermite day numbers and values differ in length");
  // On or after the last node the last value is returned, so index_left never reaches an interval
  // past the end.
  if (d.from(x[n - 1]) >= 0.0) return y[n - 1];
  const std::size_t i = index_left(x, d.day());
  // Each tangent depends on its two neighbouring secants only: the same values as the full
  // tangent list, without building it.
  const V s = secant(x, y, i);
  // At the first and last intervals the end tangent is the interval's own secant, as in
  // compute_tangents.
  const V m0 = i == 0 ? s : detail::scale(secant(x, y, i - 1) + s, 0.5);
  const V m1 = i + 2 == n ? s : detail::scale(s + secant(x, y, i + 1), 0.5);
  // The day distance from the node comes from the point's offset, keeping its precision between
  // whole days.
  return hermite_eval(y[i], m0, y[i + 1], m1, d.from(x[i]), x[i + 1] - x[i]);
}

#define KORB_HERMITE(V)                                                                     \
  template std::vector<V> compute_tangents<V>(std::span<const double>, std::span<const V>); \
  template V hermite_value<V>(std::span<const double>, std::span<const V>, DayPoint);
KORB_HERMITE(double)
KORB_HERMITE(Dual)
KORB_HERMITE(Dual2)
#undef KORB_HERMITE

HermiteInterpolator HermiteInterpolator::build(const Nodes& nodes) {
  HermiteInterpolator h;
  h.x = nodes.day_numbers();
  h.values = nodes.values();
  h.tangents = std::visit(
      [&](const auto& v) -> ValueColumn {
        using V = typename std::decay_t<decltype(v)>::value_type;
        // The tangents are of the same kind as the node values and are stored in the same column
        // type.
        return compute_tangents<V>(h.x, v);
      },
      nodes.values());
  return h;
}

}  // namespace korb::curves
