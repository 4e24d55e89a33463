// SPDX-License-Identifier: MIT
#include <cmath>

#include "autodiff/dual.hpp"
#include "autodiff/ops/align.hpp"
#include "core/internal_error.hpp"

namespace korb::autodiff {

using detail::combine;
using detail::combine_into;
using detail::scaled;

Result<Dual> Dual::try_new(const std::vector<std::string>& names, std::vector<double> dual,
                           double real) {
  VarsPtr vars = VarSet::from_names(names);
  if (dual.empty()) {
    dual.assign(vars->size(), 1.0);
  } else if (dual.size() != vars->size()) {
    return unexpected(kLengthMismatch);
  }
  return Dual{std::move(vars), std::move(dual), real};
}

Dual Dual::variable(std::string name, double real) {
  return Dual{VarSet::from_distinct({std::move(name)}), {1.0}, real};
}

Dual Dual::constant(VarsPtr vars, double real) {
  const std::size_t n = vars->size();
  return Dual{std::move(vars), std::vector<double>(n, 0.0), real};
}

// Each name in target takes x's derivative for that name when x has it and 0 otherwise, and names
// only in x are dropped. Example: x on [a, b] with dual [2, 5] and a target of [b, c] gives [5,
// 0]; the value is kept.
Dual to_new_vars(const Dual& x, const VarsPtr& target) {
  const VarSet& t = *target;
  const VarSet& s = *x.vars;
  std::vector<double> g(t.size(), 0.0);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::size_t p = s.find(t.name(i));
    if (p != VarSet::npos) g[i] = x.dual[p];
  }
  return Dual{target, std::move(g), x.real};
}

std::pair<Dual, Dual> to_union_vars(const Dual& a, const Dual& b, VarsRelation rel) {
  return detail::union_pair(a, b, rel);
}

// Row-major: entry i * v.size() + j holds u[i] * v[j]. Example: u = [1, 2] and v = [3, 4, 5] give
// [3, 4, 5, 6, 8, 10].
std::vector<double> outer(const std::vector<double>& u, const std::vector<double>& v) {
  std::vector<double> out;
  out.reserve(u.size() * v.size());
  for (double ui : u)
    for (double vj : v) out.push_back(ui * vj);
  if (out.size() != u.size() * v.size()) internal_error("Reshape of outer product failed");
  return out;
}

namespace {

// Builds a gradient of a's length from f(i).
template <class F>
Dual build(const Dual& a, double real, F f) {
  // The result shares a's variable set, so the lambda must index within a.dual's length.
  const std::size_t n = a.dual.size();
  std::vector<double> g(n);
  for (std::size_t i = 0; i < n; ++i) g[i] = f(i);
  return Dual{a.vars, std::move(g), real};
}

// Both gradients must have the same length, and a's must match its variable count; any mismatch is
// an internal error, not a user error.
void check_lengths(const Dual& a, const Dual& b) {
  if (a.dual.size() != b.dual.size() || a.dual.size() != a.vars->size())
    internal_error("dual gradient does not match its variable set");
}

}  // namespace

Dual operator+(const Dual& a, const Dual& b) {
  return combine(a, b, [](const Dual& x, const Dual& y) {
    check_lengths(x, y);
    return build(x, x.real + y.real, [&](std::size_t i) { return x.dual[i] + y.dual[i]; });
  });
}

Dual operator-(const Dual& a, const Dual& b) {
  return combine(a, b, [](const Dual& x, const Dual& y) {
    check_lengths(x, y);
    return build(x, x.real - y.real, [&](std::size_t i) { return x.dual[i] - y.dual[i]; });
  });
}

// Product rule. Example: x = 3 with dual [1, 0] and y = 2 with dual [0, 1] give value 6 and dual
// [2, 3].
Dual operator*(const Dual& a, const Dual& b) {
  return combine(a, b, [](const Dual& x, const Dual& y) {
    check_lengths(x, y);
    const double ra = x.real, rb = y.real;
    return build(x, ra * rb, [&](std::size_t i) { return x.dual[i] * rb + y.dual[i] * ra; });
  });
}

// Quotient rule, with 1 / rb² formed once. Example: ra = 6 with dual [1, 0] and rb = 2 with dual
// [0, 1] give f = 0.25, value 3 and dual [0.5, -1.5].
Dual operator/(const Dual& a, const Dual& b) {
  return combine(a, b, [](const Dual& x, const Dual& y) {
    check_lengths(x, y);
    const double ra = x.real, rb = y.real;
    const double f = 1.0 / (rb * rb);
    return build(x, ra / rb, [&](std::size_t i) { return (x.dual[i] * rb - y.dual[i] * ra) * f; });
  });
}

// These overloads reuse a's gradient buffer and write the result in place instead of allocating a
// new one.
Dual operator+(Dual&& a, const Dual& b) {
  return combine_into(std::move(a), b, [](Dual& x, const Dual& y) {
    check_lengths(x, y);
    for (std::size_t i = 0; i < x.dual.size(); ++i) x.dual[i] += y.dual[i];
    x.real = x.real + y.real;
  });
}

Dual operator-(Dual&& a, const Dual& b) {
  return combine_into(std::move(a), b, [](Dual& x, const Dual& y) {
    check_lengths(x, y);
    for (std::size_t i = 0; i < x.dual.size(); ++i) x.dual[i] -= y.dual[i];
    x.real = x.real - y.real;
  });
}

Dual operator*(Dual&& a, const Dual& b) {
  return combine_into(std::move(a), b, [](Dual& x, const Dual& y) {
    check_lengths(x, y);
    // Both values are read before the loop because x.real is overwritten only after it; updating
    // it first would feed the new value into every derivative.
    const double ra = x.real, rb = y.real;
    for (std::size_t i = 0; i < x.dual.size(); ++i) x.dual[i] = x.dual[i] * rb + y.dual[i] * ra;
    x.real = ra * rb;
  });
}

Dual operator/(Dual&& a, const Dual& b) {
  return combine_into(std::move(a), b, [](Dual& x, const Dual& y) {
    check_lengths(x, y);
    const double ra = x.real, rb = y.real;
    const double f = 1.0 / (rb * rb);
    for (std::size_t i = 0; i < x.dual.size(); ++i)
      x.dual[i] = (x.dual[i] * rb - y.dual[i] * ra) * f;
    x.real = ra / rb;
  });
}

Dual operator*(Dual&& a, double k) {
  for (double& g : a.dual) g *= k;
  a.real = k * a.real;
  return std::move(a);
}

// The derivative of k - a is -a' for each variable.
Dual operator-(double k, const Dual& a) {
  return build(a, k - a.real, [&](std::size_t i) { return -a.dual[i]; });
}

Dual operator-(Dual&& a) {
  for (double& g : a.dual) g = -g;
  a.real = -a.real;
  return std::move(a);
}

Dual operator-(const Dual& a) {
  return build(a, -a.real, [&](std::size_t i) { return -a.dual[i]; });
}

Dual add(const Dual& a, double k) { return Dual{a.vars, a.dual, k + a.real}; }

Dual sub(const Dual& a, double k) { return Dual{a.vars, a.dual, a.real - k}; }

Dual mul(const Dual& a, double k) { return Dual{a.vars, scaled(a.dual, k), k * a.real}; }

Dual div(const Dual& a, double k) { return Dual{a.vars, scaled(a.dual, 1.0 / k), a.real / k}; }

// d(k/a) = -k a' / a², with r = 1/a. Example: k = 2 and a = 4 with dual [1] give value 0.5 and
// dual [-0.125].
Dual div(double k, const Dual& a) {
  const double r = 1.0 / a.real;
  return Dual{a.vars, scaled(a.dual, (-k) * (r * r)), k * r};
}

// p1 is real^(n-1), handed with n to the helpers that form the gradient; the value is real^n.
Dual power(const Dual& a, double n) {
  const double p1 = std::pow(a.real, n - 1.0);
  return Dual{a.vars, detail::power_scaled(a.dual, detail::power_factor(p1, n)),
              std::pow(a.real, n)};
}

Dual power(const Dual& a, const Dual& b) {
  return combine(a, b, [](const Dual& x, const Dual& y) {
    check_lengths(x, y);
    // Starts from the power with y treated as a constant, then adds y's own derivatives through
    // the slope.
    Dual out = power(x, y.real);
    // d(x^y)/dy = x^y ln x.
    const double slope = detail::exponent_slope(out.real, x.real);
    for (std::size_t i = 0; i < out.dual.size(); ++i) {
      // Zero entries are skipped: with a non-finite slope, 0 * slope would be NaN and would spoil
      // an entry that the exponent does not touch.
      if (y.dual[i] != 0.0) out.dual[i] += y.dual[i] * slope;
    }
    return out;
  });
}

// Φ(x) = ½ erfc(-x/√2); for example x = 0 gives 0.5.
double norm_cdf(double x) { return 0.5 * std::erfc((0.0 - x) / std::sqrt(2.0)); }

double norm_pdf(double x) { return std::exp((x * x) * -0.5) * 0.3989422804014327; }

// The value is computed once and serves as both the result and the factor on every derivative.
Dual exp(const Dual& a) {
  const double e = std::exp(a.real);
  return build(a, e, [&](std::size_t i) { return a.dual[i] * e; });
}

// d(log a) = a' / a, with the reciprocal taken once.
Dual log(const Dual& a) {
  const double q = 1.0 / a.real;
  return build(a, std::log(a.real), [&](std::size_t i) { return a.dual[i] * q; });
}

// The derivative of the standard normal CDF is its density at the value, scaling each entry.
Dual norm_cdf(const Dual& a) {
  const double phi = norm_pdf(a.real);
  return build(a, norm_cdf(a.real), [&](std::size_t i) { return a.dual[i] * phi; });
}

}  // namespace korb::autodiff
