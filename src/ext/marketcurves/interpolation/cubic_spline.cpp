// SPDX-License-Identifier: MIT
#include "marketcurves/interpolation/cubic_spline.hpp"

#include "autodiff/linalg.hpp"
#include "core/internal_error.hpp"
#include "marketcurves/interpolation/scalar_ops.hpp"
#include "marketcurves/interpolation/simple.hpp"

namespace korb::curves {

namespace {

// Picks the band solver for the value kind: the float solver for double, the dual solver for Dual,
// and the second-order dual solver for every other kind, which here is Dual2.
template <class V>
std::vector<V> solve(autodiff::BandMatrix m, const std::vector<V>& r) {
  if constexpr (std::is_same_v<V, double>) {
    return autodiff::dsolve_band_f64(std::move(m), r);
  } else if constexpr (std::is_same_v<V, Dual>) {
    return autodiff::fdsolve_band(std::move(m), r);
  } else {
    return autodiff::fdsolve2_band(std::move(m), r);
  }
}

template <class V>
CubicPieces<V> natural_pieces(const std::vector<double>& x, std::vector<V> y) {
  const std::size_t n = x.size();
  std::vector<double> h(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) h[i] = x[i + 1] - x[i];
  // A zero of the same kind as the values, so that the zero end terms match the kind of the solved
  // ones.
  const V z = detail::scale(y[0], 0.0);
  CubicPieces<V> p;
  // Two nodes give the straight line through them: c and d are zero and b is the single secant.
  if (n == 2) {
    p.a = {y[0]};
    p.b = {detail::divide(y[1] - y[0], h[0])};
    p.c = {z};
    p.d = {z};
    return p;
  }
  // Second-derivative halves c[1..n-2]; c[0] = c[n-1] = 0 (natural ends).
  const std::size_t m = n - 2;
  // A tridiagonal system, solved in time and memory linear in the node count.
  autodiff::BandMatrix a(m, 1, 1);
  std::vector<V> r;
  r.reserve(m);
  for (std::size_t row = 0; row < m; ++row) {
    // Row r is inner node r + 1: diagonal 2(h[r] + h[r+1]), neighbours h[r] and h[r+1], right side
    // 3 times the change in secant; for example, nodes y = 0, 1, 0 at unit spacing give 4 c1 = -6,
    // so c1 = -1.5.
    a.at(row, row) = 2.0 * (h[row] + h[row + 1]);
    if (row >= 1) a.at(row, row - 1) = h[row];
    if (row + 1 < m) a.at(row, row + 1) = h[row + 1];
    r.push_back(detail::scale(detail::divide(y[row + 2] - y[row + 1], h[row + 1]) -
                                  detail::divide(y[row + 1] - y[row], h[row]),
                              3.0));
  }
  std::vector<V> inner = solve(std::move(a), r);
  std::vector<V> c;
  c.reserve(n);
  c.push_back(z);
  // Natural ends: c is 0 at the first and last nodes around the solved inner values.
  for (V& v : inner) c.push_back(std::move(v));
  c.push_back(z);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    p.a.push_back(y[i]);
    // b = secant - h (c[i+1] + 2 c[i]) / 3 and d = (c[i+1] - c[i]) / (3h); with the example, b0 =
    // 1.5 and d0 = -0.5, so segment 0 reaches 1.5 - 0.5 = 1 at u = 1.
    p.b.push_back(detail::divide(y[i + 1] - y[i], h[i]) -
                  detail::scale(c[i + 1] + detail::scale(c[i], 2.0), h[i] / 3.0));
    p.c.push_back(c[i]);
    p.d.push_back(detail::divide(c[i + 1] - c[i], h[i] * 3.0));
  }
  return p;
}

}  // namespace

CubicSplineCoeffs CubicSplineCoeffs::build(const Nodes& nodes, bool log) {
  if (nodes.size() < 2) internal_error("CubicSplineCoeffs requires at least 2 nodes");
  CubicSplineCoeffs s;
  s.x = nodes.day_numbers();
  std::visit(
      [&](const auto& values) {
        using V = typename std::decay_t<decltype(values)>::value_type;
        std::vector<V> y(values);
        // The spline is fitted to ln of each value; eval_as with exp_of set maps it back.
        if (log) {
          for (V& v : y) v = detail::ln(v);
        }
        s.pieces = natural_pieces<V>(s.x, std::move(y));
      },
      nodes.values());
  return s;
}

std::array<double, 3> CubicSplineCoeffs::real_terms(std::size_t i) const {
  return std::visit(
      [&](const auto& p) -> std::array<double, 3> {
        // A segment index past the tables is the internal error, not an out-of-range read.
        if (i >= p.b.size() || i >= p.c.size() || i >= p.d.size())
          internal_error("cubic spline segment past its table");
        return {detail::real_of(p.b[i]), detail::real_of(p.c[i]), detail::real_of(p.d[i])};
      },
      pieces);
}

template <class V>
V CubicSplineCoeffs::eval_as(DayPoint t, bool exp_of) const {
  // std::get throws if the pieces were built for a value kind other than V.
  const auto& p = std::get<CubicPieces<V>>(pieces);
  // A default-made table has an empty x, so an unbuilt table fails here.
  if (x.size() < 2 || p.a.size() + 1 != x.size() || p.b.size() != p.a.size() ||
      p.c.size() != p.a.size() || p.d.size() != p.a.size()) {
    internal_error("CubicSplineCoeffs has not been built");
  }
  const std::size_t i = index_left(x, t.day());
  // The offset from the node is taken through the anchor and offset of t, not through day(), which
  // keeps the offset's precision.
  const double u = t.from(x[i]);
  // Horner form of a + u(b + u(c + u d)).
  V v = detail::scale(detail::scale(detail::scale(p.d[i], u) + p.c[i], u) + p.b[i], u) + p.a[i];
  return exp_of ? detail::ex(v) : v;
}

template double CubicSplineCoeffs::eval_as<double>(DayPoint, bool) const;
template Dual CubicSplineCoeffs::eval_as<Dual>(DayPoint, bool) const;
template Dual2 CubicSplineCoeffs::eval_as<Dual2>(DayPoint, bool) const;

Number CubicSplineCoeffs::eval(double t) const {
  return std::visit(
      [&](const auto& p) -> Number {
        using V = typename std::decay_t<decltype(p.a)>::value_type;
        // A plain day number becomes a point with a zero offset.
        return eval_as<V>(DayPoint{t}, false);
      },
      pieces);
}

}  // namespace korb::curves
