// SPDX-License-Identifier: MIT
#pragma once

// Fused chain rules for the hot paths of the curves and the overnight walk: each computes in one
// pass over the gradient what a short chain of dual operations computes, for operands that share
// one variable set.

#include <cstddef>
#include <vector>

#include "autodiff/dual.hpp"
#include "autodiff/number.hpp"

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

}  // namespace korb::autodiff
