// SPDX-License-Identifier: MIT
#pragma once

// Fused chain rules for the hot paths of the curves and the overnight walk: each computes in one
// pass over the gradient what a short chain of dual operations computes, for operands that share
// one variable set.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "autodiff/dual.hpp"
#include "autodiff/number.hpp"
#include "core/internal_error.hpp"

namespace korb::autodiff {

/// Returns e = exp((ln hi - ln lo) w + ln lo) of two Duals on one set object with full
/// gradients, its value `e` (the caller's float formula); the gradient in one pass with the
/// operations, in their order, of the Dual log, difference, scale, sum and exp.
Dual log_linear_dual(const Dual& lo, const Dual& hi, double w, double e);

/// Returns k (ln a - ln b) of two Duals on one variable set with gradients of one length, its
/// value `value` (the caller's k (ln a - ln b) of the real parts); nothing is checked.
Dual log_ratio_rate(const Dual& a, const Dual& b, double k, double value);

/// Returns k (ln a - ln b) of two Dual2s; in one pass when both are on one set, else by the
/// Dual2 operations.
Dual2 log_ratio_rate(const Dual2& a, const Dual2& b, double k);

/// The sum of the gradients of first-order values, each weighted by a float: a dense sum on the
/// first variable set met, and Number arithmetic for values on other sets.
class GradientSum {
 public:
  /// Adds k times the gradient of `r`; returns false for a second-order value.
  bool add(const Number& r, double k);
  /// Returns true while no value had a gradient.
  bool empty() const { return !sum_.vars; }
  /// Returns `value` as a float when no value had a gradient, else as a Dual whose gradient is
  /// `scale` times the sum.
  Number result(double value, double scale) &&;

 private:
  Dual sum_;
};

/// The first and second derivatives of a sum of functions f(r) of step values r: each step
/// adds f'(r) grad r and f'(r) hess r, and, once its value's gradient is known,
/// f''(r) grad r grad r^T. A step's value is one input or a weighted mean of a few. The terms
/// are kept on one variable set; an input on another set moves them onto the union of the two
/// (by name, as Number arithmetic does).
class SecondOrderSum {
 public:
  /// Adds k times the derivatives of `c` to the sum, and a times its gradient to the current
  /// step's value.
  void add(const Dual2& c, double k, double a);
  /// Ends the current step: adds k2 grad r grad r^T, k2 the step's f''(r).
  void end_step(double k2);
  /// Returns true while nothing was added.
  bool empty() const { return !sum_.vars; }
  /// Returns the Dual2 of value `value` whose derivatives are those of `scale` x g(sum): g the
  /// identity when `exponential` is false, else exp (the second-order terms then gain
  /// grad sum grad sum^T).
  Dual2 result(double value, double scale, bool exponential) &&;

 private:
  // Moves the terms onto the set `u`, a superset of the current one.
  void move_to(const VarsPtr& u);

  Dual2 sum_;
  std::vector<double> step_;
};

// The kernels are inline: they run inside the loops of their callers.

inline Dual log_linear_dual(const Dual& lo, const Dual& hi, double w, double e) {
  const double ql = 1.0 / lo.real, qh = 1.0 / hi.real;
  const std::size_t n = lo.dual.size();
  std::vector<double> g(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double gl = lo.dual[i] * ql;
    g[i] = ((hi.dual[i] * qh - gl) * w + gl) * e;
  }
  return Dual{lo.vars, std::move(g), e};
}

inline Dual log_ratio_rate(const Dual& a, const Dual& b, double k, double value) {
  // d ln y = dy / y.
  const double qa = k / a.real, qb = k / b.real;
  std::vector<double> g(a.dual.size());
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = qa * a.dual[i] - qb * b.dual[i];
  return Dual{a.vars, std::move(g), value};
}

inline Dual2 log_ratio_rate(const Dual2& a, const Dual2& b, double k) {
  const std::size_t n = a.dual.size();
  const bool same_set = a.vars == b.vars || vars_cmp(a.vars, b.vars) == VarsRelation::Equal;
  if (!same_set || b.dual.size() != n || a.dual2.size() != n * n || b.dual2.size() != n * n)
    return (log(a) - log(b)) * k;
  // d ln y = dy / y and d2 ln y = d2y / y - dy dy^T / y^2; dual2 holds half of each second
  // derivative.
  const double qa = k / a.real, qb = k / b.real;
  const double ha = 0.5 * qa / a.real, hb = 0.5 * qb / b.real;
  Dual2 out{a.vars, std::vector<double>(n), std::vector<double>(n * n),
            (std::log(a.real) - std::log(b.real)) * k};
  for (std::size_t i = 0; i < n; ++i) {
    out.dual[i] = qa * a.dual[i] - qb * b.dual[i];
    const double ga = ha * a.dual[i], gb = hb * b.dual[i];
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t ij = i * n + j;
      out.dual2[ij] = (qa * a.dual2[ij] - ga * a.dual[j]) - (qb * b.dual2[ij] - gb * b.dual[j]);
    }
  }
  return out;
}

inline bool GradientSum::add(const Number& r, double k) {
  if (std::holds_alternative<double>(r)) return true;
  const Dual* d = std::get_if<Dual>(&r);
  if (d == nullptr) return false;
  if (!sum_.vars) {
    sum_ = Dual{d->vars, std::vector<double>(d->dual.size()), 0.0};
    for (std::size_t i = 0; i < d->dual.size(); ++i) sum_.dual[i] = k * d->dual[i];
    return true;
  }
  const bool same_set = d->vars == sum_.vars || vars_cmp(d->vars, sum_.vars) == VarsRelation::Equal;
  if (same_set && d->dual.size() == sum_.dual.size()) {
    for (std::size_t i = 0; i < d->dual.size(); ++i) sum_.dual[i] += k * d->dual[i];
    return true;
  }
  Number merged = Number(std::move(sum_)) + Dual{d->vars, d->dual, 0.0} * k;
  sum_ = std::get<Dual>(std::move(merged));
  return true;
}

inline Number GradientSum::result(double value, double scale) && {
  if (!sum_.vars) return value;
  for (double& g : sum_.dual) g *= scale;
  sum_.real = value;
  return std::move(sum_);
}

inline void SecondOrderSum::add(const Dual2& c, double k, double a) {
  if (!sum_.vars) {
    sum_ = Dual2::new_from(c.vars, 0.0);
    step_.assign(c.dual.size(), 0.0);
  }
  const Dual2* x = &c;
  Dual2 aligned;
  if (c.vars != sum_.vars) {
    const VarsRelation rel = vars_cmp(c.vars, sum_.vars);
    if (rel == VarsRelation::Subset) {
      aligned = to_new_vars(c, sum_.vars);
      x = &aligned;
    } else if (rel != VarsRelation::Equal) {
      const VarsPtr u = rel == VarsRelation::Superset ? c.vars : union_vars(*sum_.vars, *c.vars);
      move_to(u);
      if (u != c.vars) {
        aligned = to_new_vars(c, u);
        x = &aligned;
      }
    }
  }
  const std::size_t n = sum_.dual.size();
  if (x->dual.size() != n || x->dual2.size() != n * n || step_.size() != n)
    internal_error("dual gradient does not match its variable set");
  for (std::size_t i = 0; i < n; ++i) {
    sum_.dual[i] += k * x->dual[i];
    step_[i] += a * x->dual[i];
  }
  for (std::size_t i = 0; i < n * n; ++i) sum_.dual2[i] += k * x->dual2[i];
}

inline void SecondOrderSum::end_step(double k2) {
  const std::size_t n = step_.size();
  if (k2 != 0.0) {
    // dual2 holds half of each second derivative.
    const double h = 0.5 * k2;
    for (std::size_t i = 0; i < n; ++i) {
      const double gi = h * step_[i];
      double* row = sum_.dual2.data() + i * n;
      for (std::size_t j = 0; j < n; ++j) row[j] += gi * step_[j];
    }
  }
  std::fill(step_.begin(), step_.end(), 0.0);
}

inline Dual2 SecondOrderSum::result(double value, double scale, bool exponential) && {
  const std::size_t n = sum_.dual.size();
  if (exponential) {
    for (std::size_t i = 0; i < n; ++i) {
      const double gi = 0.5 * sum_.dual[i];
      double* row = sum_.dual2.data() + i * n;
      for (std::size_t j = 0; j < n; ++j) row[j] += gi * sum_.dual[j];
    }
  }
  for (double& g : sum_.dual) g *= scale;
  for (double& h : sum_.dual2) h *= scale;
  sum_.real = value;
  return std::move(sum_);
}

inline void SecondOrderSum::move_to(const VarsPtr& u) {
  Dual step{sum_.vars, std::move(step_), 0.0};
  sum_ = to_new_vars(sum_, u);
  step_ = to_new_vars(step, u).dual;
}

}  // namespace korb::autodiff
