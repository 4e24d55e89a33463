// SPDX-License-Identifier: MIT
#pragma once

// Arithmetic shared by the interpolation kernels, written once for float, Dual and Dual2 values.
// Real parts follow the order of the matching Number operation; derivatives follow the chain rule.

#include <cmath>
#include <variant>
#include <vector>

#include "autodiff/number.hpp"
#include "core/internal_error.hpp"

namespace korb::curves {

/// A list of values of one kind, as node sets and the interpolation tables hold them.
using ValueColumn = std::variant<std::vector<double>, std::vector<Dual>, std::vector<Dual2>>;

namespace detail {

inline double real_of(double v) { return v; }
inline double real_of(const Dual& v) { return v.real; }
inline double real_of(const Dual2& v) { return v.real; }

inline double scale(const double& v, double k) { return v * k; }
inline Dual scale(const Dual& v, double k) { return Dual(v) * k; }
inline Dual2 scale(const Dual2& v, double k) { return v * k; }

inline double divide(double v, double k) { return v / k; }
inline Dual divide(Dual v, double k) {
  v.real = v.real / k;
  for (double& g : v.dual) g = g / k;
  return v;
}
inline Dual2 divide(Dual2 v, double k) {
  v.real = v.real / k;
  for (double& g : v.dual) g = g / k;
  for (double& h : v.dual2) h = h / k;
  return v;
}

/// Returns a / b with the real part a.real / b.real, the float quotient (a Dual2 quotient
/// multiplies by the reciprocal).
inline double quotient(double a, double b) { return a / b; }
inline Dual quotient(const Dual& a, const Dual& b) { return a / b; }
inline Dual2 quotient(const Dual2& a, const Dual2& b) {
  Dual2 q = a / b;
  q.real = a.real / b.real;
  return q;
}

inline double ln(double v) { return std::log(v); }
inline Dual ln(const Dual& v) { return autodiff::log(v); }
inline Dual2 ln(const Dual2& v) { return autodiff::log(v); }

inline double ex(double v) { return std::exp(v); }
inline Dual ex(const Dual& v) { return autodiff::exp(v); }
inline Dual2 ex(const Dual2& v) { return autodiff::exp(v); }

/// Returns v + k (a constant shift: derivatives unchanged).
inline double shift(double v, double k) { return v + k; }
template <class D>
D shift(D v, double k) {
  v.real = v.real + k;
  return v;
}

/// Returns v with its real part replaced by `r` (derivatives unchanged).
inline double with_real(double, double r) { return r; }
template <class D>
D with_real(D v, double r) {
  v.real = r;
  return v;
}

/// Returns g(v) for a function g whose value, first and second derivative at the real part of v
/// are g0, g1 and g2: the chain rule on v's derivatives.
inline double chain(double, double g0, double, double) { return g0; }
inline Dual chain(Dual v, double g0, double g1, double) {
  v.real = g0;
  for (double& d : v.dual) d = d * g1;
  return v;
}
inline Dual2 chain(Dual2 v, double g0, double g1, double g2) {
  // dual2 holds half of each second derivative: g1 h/2 + g2 (grad grad^T)/2.
  const std::size_t n = v.dual.size();
  if (v.dual2.size() != n * n) internal_error("dual gradient does not match its variable set");
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      v.dual2[i * n + j] = v.dual2[i * n + j] * g1 + (v.dual[i] * v.dual[j]) * (g2 * 0.5);
  }
  v.real = g0;
  for (double& d : v.dual) d = d * g1;
  return v;
}

/// Returns 0 of v's kind, on v's variable set with zero derivatives.
inline double zero_on(double) { return 0.0; }
inline Dual zero_on(const Dual& v) { return Dual::constant(v.vars, 0.0); }
inline Dual2 zero_on(const Dual2& v) { return Dual2::new_from(v.vars, 0.0); }

}  // namespace detail
}  // namespace korb::curves
