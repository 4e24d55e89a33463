// SPDX-License-Identifier: MIT
#include <cmath>

#include "autodiff/dual.hpp"
#include "autodiff/ops/align.hpp"
#include "core/internal_error.hpp"

namespace korb::autodiff {

using detail::combine;
using detail::negated;
using detail::scaled;

// An empty dual becomes 1.0 for each variable and an empty dual2 n·n zeros; lengths are checked
// against the set's size, not the name count. E.g. names {"x","y"} with both arrays empty give
// dual {1, 1} and four zero second-order entries.
Result<Dual2> Dual2::try_new(const std::vector<std::string>& names, std::vector<double> dual,
                             std::vector<double> dual2, double real) {
  VarsPtr vars = VarSet::from_names(names);
  const std::size_t n = vars->size();
  if (dual.empty()) {
    dual.assign(n, 1.0);
  } else if (dual.size() != n) {
    return unexpected(kLengthMismatch);
  }
  if (dual2.empty()) {
    dual2.assign(n * n, 0.0);
  } else if (dual2.size() != n * n) {
    return unexpected(kDual2LengthMismatch);
  }
  return Dual2{std::move(vars), std::move(dual), std::move(dual2), real};
}

Dual2 Dual2::variable(std::string name, double real) {
  // A single variable: unit gradient and a 1×1 zero second-order block.
  return Dual2{VarSet::from_distinct({std::move(name)}), {1.0}, {0.0}, real};
}

Dual2 Dual2::new_from(VarsPtr vars, double real) {
  const std::size_t n = vars->size();
  // A constant on the given set, sharing its pointer, as binary and with_float use for floats.
  return Dual2{std::move(vars), std::vector<double>(n, 0.0), std::vector<double>(n * n, 0.0), real};
}

// Maps entries by name: pos[i] is where target's i-th name sits in x's set, or npos, which leaves
// a zero gradient entry, row and column; names of x absent from target are dropped. E.g. source
// {x, y}, target {y, z, x}: pos = {1, npos, 0}, g = {dual[1], 0, dual[0]}, and h[0·3+2] =
// dual2[1·2+0].
Dual2 to_new_vars(const Dual2& x, const VarsPtr& target) {
  const VarSet& t = *target;
  const VarSet& s = *x.vars;
  const std::size_t m = t.size();
  const std::size_t n = s.size();
  std::vector<std::size_t> pos(m);
  std::vector<double> g(m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    pos[i] = s.find(t.name(i));
    if (pos[i] != VarSet::npos) g[i] = x.dual[pos[i]];
  }
  std::vector<double> h(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    if (pos[i] == VarSet::npos) continue;
    for (std::size_t j = 0; j < m; ++j) {
      if (pos[j] != VarSet::npos) h[i * m + j] = x.dual2[pos[i] * n + pos[j]];
    }
  }
  return Dual2{target, std::move(g), std::move(h), x.real};
}

std::pair<Dual2, Dual2> to_union_vars(const Dual2& a, const Dual2& b, VarsRelation rel) {
  return detail::union_pair(a, b, rel);
}

namespace {

// The invariant every kernel relies on: n gradient entries and n·n row-major second-order entries
// for a set of n variables.
void check_lengths(const Dual2& a) {
  const std::size_t n = a.vars->size();
  if (a.dual.size() != n || a.dual2.size() != n * n)
    internal_error("dual gradient does not match its variable set");
}

void check_lengths(const Dual2& a, const Dual2& b) {
  check_lengths(a);
  check_lengths(b);
  // After alignment both operands must have one size, since the kernels index both arrays with the
  // same positions.
  if (a.dual.size() != b.dual.size())
    internal_error("dual gradient does not match its variable set");
}

// Builds a Dual2 on a's set with gradient fg(i) and second-order terms fh(i, j).
template <class FG, class FH>
Dual2 build(const Dual2& a, double real, FG fg, FH fh) {
  check_lengths(a);
  const std::size_t n = a.dual.size();
  std::vector<double> g(n);
  for (std::size_t i = 0; i < n; ++i) g[i] = fg(i);
  std::vector<double> h(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) h[i * n + j] = fh(i, j);
  // The result shares a's set pointer, and fh fills both triangles of the n·n block.
  return Dual2{a.vars, std::move(g), std::move(h), real};
}

}  // namespace

Dual2 operator+(const Dual2& a, const Dual2& b) {
  return combine(a, b, [](const Dual2& x, const Dual2& y) {
    check_lengths(x, y);
    const std::size_t n = x.size();
    return build(
        x, x.real + y.real, [&](std::size_t i) { return x.dual[i] + y.dual[i]; },
        [&](std::size_t i, std::size_t j) { return x.dual2[i * n + j] + y.dual2[i * n + j]; });
  });
}

Dual2 operator-(const Dual2& a, const Dual2& b) {
  return combine(a, b, [](const Dual2& x, const Dual2& y) {
    check_lengths(x, y);
    const std::size_t n = x.size();
    return build(
        x, x.real - y.real, [&](std::size_t i) { return x.dual[i] - y.dual[i]; },
        [&](std::size_t i, std::size_t j) { return x.dual2[i * n + j] - y.dual2[i * n + j]; });
  });
}

Dual2 operator*(const Dual2& a, const Dual2& b) {
  return combine(a, b, [](const Dual2& x, const Dual2& y) {
    check_lengths(x, y);
    const std::size_t n = x.size();
    const double ra = x.real, rb = y.real;
    const auto& ga = x.dual;
    const auto& gb = y.dual;
    return build(
        x, ra * rb, [&](std::size_t i) { return ga[i] * rb + gb[i] * ra; },
        [&](std::size_t i, std::size_t j) {
          const double hh = x.dual2[i * n + j] * rb + y.dual2[i * n + j] * ra;
          // dual2 holds half of each second derivative, so the cross term is halved; e.g. x at 3
          // times itself gives real 9, gradient 6 and dual2 1, half of the true 2.
          return hh + (ga[i] * gb[j] + ga[j] * gb[i]) * 0.5;
        });
  });
}

// For k/a, f' = -k/a² and half f'' = k/a³, hence fg = -k q², fo = k q³ and fh = k q². E.g. k = 1,
// a = variable at 2: real 0.5, gradient -0.25, dual2 0.125.
Dual2 operator/(double k, const Dual2& a) {
  const double q = 1.0 / a.real;
  const double qq = q * q;
  const double fg = (-k) * qq;
  const double fo = (q * qq) * k;
  const double fh = qq * k;
  const std::size_t n = a.size();
  return build(
      a, k * q, [&](std::size_t i) { return a.dual[i] * fg; },
      [&](std::size_t i, std::size_t j) {
        return (a.dual[i] * a.dual[j]) * fo - a.dual2[i * n + j] * fh;
      });
}

// Division runs as a times the reciprocal of b, reusing both rules above.
Dual2 operator/(const Dual2& a, const Dual2& b) { return a * (1.0 / b); }

Dual2 operator*(const Dual2& a, double k) {
  check_lengths(a);
  return Dual2{a.vars, scaled(a.dual, k), scaled(a.dual2, k), k * a.real};
}

// Works in place on the moved value, with no length check, unlike the const overload.
Dual2 operator*(Dual2&& a, double k) {
  for (double& g : a.dual) g *= k;
  for (double& h : a.dual2) h *= k;
  a.real = k * a.real;
  return std::move(a);
}

Dual2 operator-(double k, const Dual2& a) {
  check_lengths(a);
  return Dual2{a.vars, negated(a.dual), negated(a.dual2), k - a.real};
}

Dual2 operator-(Dual2&& a) {
  for (double& g : a.dual) g = -g;
  for (double& h : a.dual2) h = -h;
  a.real = -a.real;
  return std::move(a);
}

Dual2 operator-(const Dual2& a) { return -Dual2(a); }

// A shift by k leaves every derivative unchanged, so only the real part moves.
Dual2 add(const Dual2& a, double k) { return Dual2{a.vars, a.dual, a.dual2, k + a.real}; }

Dual2 sub(const Dual2& a, double k) { return Dual2{a.vars, a.dual, a.dual2, a.real - k}; }

Dual2 mul(const Dual2& a, double k) { return a * k; }

Dual2 div(const Dual2& a, double k) { return a * (1.0 / k); }

Dual2 div(double k, const Dual2& a) { return k / a; }

// For u^n, f' = n u^(n-1) and half f'' = n(n-1)/2 u^(n-2); power_factor drops a term with a zero
// factor even where the power is infinite, e.g. n = 1 at u = 0 gives k2 = 0 though pow(0, -1) is
// infinite. E.g. u = variable at 3, n = 2: k1 = 6, k2 = 1, giving real 9, gradient 6, dual2 1.
Dual2 power(const Dual2& a, double n) {
  const double p1 = std::pow(a.real, n - 1.0);
  const double p2 = std::pow(a.real, n - 2.0);
  const double k1 = detail::power_factor(p1, n);
  const double k2 = detail::power_factor(p2, (n - 1.0) * n) * 0.5;
  const std::size_t m = a.size();
  return build(
      a, std::pow(a.real, n), [&](std::size_t i) { return detail::power_factor(k1, a.dual[i]); },
      [&](std::size_t i, std::size_t j) {
        return detail::power_factor(k1, a.dual2[i * m + j]) +
               detail::power_factor(k2, a.dual[i] * a.dual[j]);
      });
}

Dual2 power(const Dual2& a, const Dual2& b) {
  return combine(a, b, [](const Dual2& x, const Dual2& y) {
    check_lengths(x, y);
    const double n = y.real;
    // Raising x to the constant y.real covers every term from x alone; the loop adds only the
    // terms carrying y's derivatives.
    Dual2 out = power(x, n);
    // With f = x^y: f_y = f ln x, f_yy = f ln^2 x and f_xy = x^(y-1) (1 + y ln x); dual2 holds
    // half of each second derivative.
    const double fy = detail::exponent_slope(out.real, x.real);
    const double fyy = detail::exponent_slope(fy, x.real);
    const double p1 = std::pow(x.real, n - 1.0);
    const double fxy = p1 == 0.0 ? 0.0 : p1 * (1.0 + n * std::log(x.real));
    const std::size_t m = out.size();
    const auto& gx = x.dual;
    const auto& gy = y.dual;
    for (std::size_t i = 0; i < m; ++i) {
      // Skipping zero derivatives of y keeps a non-finite fy, fxy or fyy from reaching variables y
      // does not depend on.
      if (gy[i] != 0.0) out.dual[i] += gy[i] * fy;
      for (std::size_t j = 0; j < m; ++j) {
        const std::size_t ij = i * m + j;
        if (gy[i] == 0.0 && gy[j] == 0.0 && y.dual2[ij] == 0.0) continue;
        // A zero factor leaves its term out also where its slope is infinite (a zero base).
        out.dual2[ij] += detail::power_factor(fy, y.dual2[ij]) +
                         (detail::power_factor(fxy, gx[i] * gy[j] + gy[i] * gx[j]) +
                          detail::power_factor(fyy, gy[i] * gy[j])) *
                             0.5;
      }
    }
    return out;
  });
}

// Writes the full Hessian, twice the stored halves, row-major into out, which needs room for n·n
// doubles.
void write_hessian(const Dual2& a, double* out) {
  for (std::size_t i = 0; i < a.dual2.size(); ++i) out[i] = a.dual2[i] * 2.0;
}

Dual2 exp(const Dual2& a) {
  const double e = std::exp(a.real);
  const std::size_t n = a.size();
  return build(
      a, e, [&](std::size_t i) { return a.dual[i] * e; },
      [&](std::size_t i, std::size_t j) {
        // Half of (e^u)'' is e (h + u_i u_j / 2), with h already halved.
        return (a.dual2[i * n + j] + (a.dual[i] * a.dual[j]) * 0.5) * e;
      });
}

Dual2 log(const Dual2& a) {
  const double q = 1.0 / a.real;
  // Half of (ln u)'' = -1/u² gives the factor q²/2 on gradient products.
  const double fo = (q * q) * 0.5;
  const std::size_t n = a.size();
  return build(
      a, std::log(a.real), [&](std::size_t i) { return a.dual[i] * q; },
      [&](std::size_t i, std::size_t j) {
        return a.dual2[i * n + j] * q - (a.dual[i] * a.dual[j]) * fo;
      });
}

Dual2 norm_cdf(const Dual2& a) {
  const double phi = norm_pdf(a.real);
  // The second derivative of the normal CDF is -u φ(u), halved here for the gradient-product term.
  const double fo = (phi * (-a.real)) * 0.5;
  const std::size_t n = a.size();
  return build(
      a, norm_cdf(a.real), [&](std::size_t i) { return a.dual[i] * phi; },
      [&](std::size_t i, std::size_t j) {
        return a.dual2[i * n + j] * phi + (a.dual[i] * a.dual[j]) * fo;
      });
}

}  // namespace korb::autodiff
