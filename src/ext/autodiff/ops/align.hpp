// SPDX-License-Identifier: MIT
#pragma once

// Alignment of two dual operands before a position-by-position combination, and the scaling
// or negation of an array.

#include <cmath>
#include <utility>
#include <vector>

#include "autodiff/dual.hpp"

namespace korb::autodiff::detail {

/// Brings two values of one kind onto one common set: the larger one's when one set holds the
/// other, else the union of both.
template <class D>
std::pair<D, D> union_pair(const D& a, const D& b, VarsRelation rel) {
  switch (rel) {
    case VarsRelation::Superset:
      return {a, to_new_vars(b, a.vars)};
    case VarsRelation::Subset:
      return {to_new_vars(a, b.vars), b};
    case VarsRelation::SameObject:
    case VarsRelation::Equal:
    case VarsRelation::Different:
      break;
  }
  VarsPtr u = union_vars(*a.vars, *b.vars);
  return {to_new_vars(a, u), to_new_vars(b, u)};
}

/// Applies `kernel(a, b)` (which builds a result on a's set) after aligning the operands.
template <class D, class Kernel>
D combine(const D& a, const D& b, Kernel kernel) {
  const VarsRelation rel = vars_cmp(a.vars, b.vars);
  if (rel == VarsRelation::SameObject || rel == VarsRelation::Equal) return kernel(a, b);
  auto [a2, b2] = to_union_vars(a, b, rel);
  return kernel(a2, b2);
}

/// Applies `kernel(a, b)` (which updates a in place) after aligning the operands.
template <class D, class Kernel>
D combine_into(D&& a, const D& b, Kernel kernel) {
  const VarsRelation rel = vars_cmp(a.vars, b.vars);
  if (rel == VarsRelation::SameObject || rel == VarsRelation::Equal) {
    kernel(a, b);
    return std::move(a);
  }
  auto [a2, b2] = to_union_vars(a, b, rel);
  kernel(a2, b2);
  return std::move(a2);
}

/// Returns p x factor, a term of a power rule: a factor (n, (n - 1) x n, or a derivative of
/// base or exponent) times a power of the base or its slope. A zero factor gives 0 also where p
/// is infinite (a zero base), since the term is then absent from the derivative.
inline double power_factor(double p, double factor) {
  return factor == 0.0 && std::isinf(p) ? 0.0 : p * factor;
}

/// Returns v with every entry times k by `power_factor`, in a new array: a zero entry (a
/// variable the base does not depend on) stays 0 where k is infinite.
inline std::vector<double> power_scaled(const std::vector<double>& v, double k) {
  std::vector<double> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = power_factor(k, v[i]);
  return out;
}

/// Returns f x ln x, the derivative of f = x^y to the exponent y: 0 where f is 0 (the limit of
/// x^y ln x at x = 0 for y > 0, and a power too small to have a slope).
inline double exponent_slope(double f, double x) { return f == 0.0 ? 0.0 : f * std::log(x); }

/// Returns v with every entry times k, in a new array.
inline std::vector<double> scaled(const std::vector<double>& v, double k) {
  std::vector<double> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] * k;
  return out;
}

/// Returns v with the sign of every entry flipped (0.0 becomes -0.0), in a new array.
inline std::vector<double> negated(const std::vector<double>& v) {
  std::vector<double> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = -v[i];
  return out;
}

}  // namespace korb::autodiff::detail
