// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "autodiff/vars.hpp"
#include "core/result.hpp"

namespace korb::autodiff {

/// A first-order dual number: a value and its gradient over a shared variable set.
struct Dual {
  VarsPtr vars;
  std::vector<double> dual;  ///< One first derivative per variable, in set order.
  double real = 0.0;

  /// Builds a dual on new set from `names`; an empty `dual` seeds every variable with 1.0.
  static Result<Dual> try_new(const std::vector<std::string>& names, std::vector<double> dual,
                              double real);
  /// Returns the single variable `name` with value `real` and derivative 1.
  static Dual variable(std::string name, double real);
  /// Returns a constant (zero gradient) on the very set `vars`.
  static Dual constant(VarsPtr vars, double real);

  std::size_t size() const { return dual.size(); }
};

/// A second-order dual number; `dual2` holds half of each second derivative, row-major n x n.
struct Dual2 {
  VarsPtr vars;
  std::vector<double> dual;
  std::vector<double> dual2;
  double real = 0.0;

  /// Builds a Dual2 on a new set; gradient as for Dual::try_new, `dual2` empty means zeros.
  static Result<Dual2> try_new(const std::vector<std::string>& names, std::vector<double> dual,
                               std::vector<double> dual2, double real);
  /// Returns the single variable `name` with value `real`, derivative 1 and no curvature.
  static Dual2 variable(std::string name, double real);
  /// Returns a constant on the very set `vars`.
  static Dual2 new_from(VarsPtr vars, double real);

  std::size_t size() const { return dual.size(); }
  double h(std::size_t i, std::size_t j) const { return dual2[i * dual.size() + j]; }
};

inline constexpr const char* kLengthMismatch = "`vars` and `dual` must have the same length.";
inline constexpr const char* kDual2LengthMismatch =
    "`vars` and `dual2` must have compatible lengths.";

/// Returns the relation of the variable sets of two duals.
inline VarsRelation vars_cmp(const Dual& a, const Dual& b) { return vars_cmp(a.vars, b.vars); }
inline VarsRelation vars_cmp(const Dual2& a, const Dual2& b) { return vars_cmp(a.vars, b.vars); }

/// Moves a value onto `target`: derivatives by name, zero for names the value lacks.
Dual to_new_vars(const Dual& x, const VarsPtr& target);
Dual2 to_new_vars(const Dual2& x, const VarsPtr& target);

/// Brings two values of one kind onto one common set (see VarsRelation).
std::pair<Dual, Dual> to_union_vars(const Dual& a, const Dual& b, VarsRelation rel);
std::pair<Dual2, Dual2> to_union_vars(const Dual2& a, const Dual2& b, VarsRelation rel);

/// Returns the n x m outer product u v^T, row-major.
std::vector<double> outer(const std::vector<double>& u, const std::vector<double>& v);

// Arithmetic between two duals of one kind; operands on different sets are aligned first.
Dual operator+(const Dual& a, const Dual& b);
Dual operator-(const Dual& a, const Dual& b);
Dual operator*(const Dual& a, const Dual& b);
Dual operator/(const Dual& a, const Dual& b);
Dual operator+(Dual&& a, const Dual& b);
Dual operator-(Dual&& a, const Dual& b);
Dual operator*(Dual&& a, const Dual& b);
Dual operator/(Dual&& a, const Dual& b);
/// Scales value and gradient by k, in the operand's buffers.
Dual operator*(Dual&& a, double k);
/// Returns k - a.
Dual operator-(double k, const Dual& a);
Dual operator-(Dual&& a);
Dual operator-(const Dual& a);

Dual2 operator+(const Dual2& a, const Dual2& b);
Dual2 operator-(const Dual2& a, const Dual2& b);
Dual2 operator*(const Dual2& a, const Dual2& b);
Dual2 operator/(const Dual2& a, const Dual2& b);
Dual2 operator*(const Dual2& a, double k);
Dual2 operator*(Dual2&& a, double k);
/// Returns k - a.
Dual2 operator-(double k, const Dual2& a);
/// Returns k / a.
Dual2 operator/(double k, const Dual2& a);
Dual2 operator-(Dual2&& a);
Dual2 operator-(const Dual2& a);

// A dual meeting a float operand directly: the float never becomes a dual, the result shares
// the dual's variable set and each array is copied or scaled once. These are the rules of the
// Python operators. `Number` (number.hpp) instead promotes the float to a constant dual and
// applies the two-dual rule above, whose results can differ in the last bit and in the sign of
// a zero derivative (its rules are in number.cpp).

/// a + k: value k + ra, derivatives copied.
Dual add(const Dual& a, double k);
/// a - k: value ra - k, derivatives copied.
Dual sub(const Dual& a, double k);
/// a x k: value k x ra, gradient ga x k (the rule of the consuming a x k).
Dual mul(const Dual& a, double k);
/// a / k: value ra / k, gradient ga x (1 / k).
Dual div(const Dual& a, double k);
/// k / a, with r = 1 / ra: value k x r, gradient ga x ((-k) x (r x r)).
Dual div(double k, const Dual& a);
/// a^n: value pow(ra, n), gradient ga x (pow(ra, n - 1) x n); pow as is, but n = 0 gives a
/// zero factor, and a zero entry of ga a zero entry, also where pow(ra, n - 1) is infinite
/// (ra = 0).
Dual power(const Dual& a, double n);
/// a^b of two duals: the power a^n at n = rb (value and a's term as above) plus b's term
/// gb x (pow(ra, rb) x ln ra), which is zero wherever gb is, and wherever the power is 0.
Dual power(const Dual& a, const Dual& b);

/// a + k: value k + ra, derivatives copied.
Dual2 add(const Dual2& a, double k);
/// a - k: value ra - k, derivatives copied.
Dual2 sub(const Dual2& a, double k);
/// a x k: the scaling a x k.
Dual2 mul(const Dual2& a, double k);
/// a / k: the scaling a x (1 / k), so the value is (1 / k) x ra.
Dual2 div(const Dual2& a, double k);
/// k / a: the reciprocal rule k / a above.
Dual2 div(double k, const Dual2& a);
/// a^n, with p1 = pow(ra, n - 1) and p2 = pow(ra, n - 2): value pow(ra, n), gradient
/// ga x (p1 x n), second-order terms Ha x (p1 x n) + O(ga, ga) x ((((n - 1) x n) x p2) x 0.5);
/// a zero factor n or (n - 1) x n, or a zero entry of ga, Ha or O(ga, ga), gives a zero term also
/// where its power is infinite (ra = 0).
Dual2 power(const Dual2& a, double n);
/// a^b of two Dual2s: the power a^n at n = rb plus the terms of b, with f = pow(ra, rb) and
/// L = ln ra: gb x (f L) in the gradient; Hb x (f L) + (O(ga, gb) + O(gb, ga)) x (p1 (1 + rb L)
/// / 2) + O(gb, gb) x (f L L / 2) in the second-order terms, each entry that b's derivatives do
/// not reach left as a^n gives it; f L and f L L are 0 where f is (0^rb, rb > 0), and a term
/// whose factor (an entry of gb, Hb, O(ga, gb) + O(gb, ga) or O(gb, gb)) is zero is zero also
/// where its slope is infinite (a zero base).
Dual2 power(const Dual2& a, const Dual2& b);

/// Writes the full second derivatives of `a` (twice the stored terms), row-major n x n, into
/// `out`, which holds at least n x n entries.
void write_hessian(const Dual2& a, double* out);

Dual exp(const Dual& a);
Dual log(const Dual& a);
Dual norm_cdf(const Dual& a);
Dual2 exp(const Dual2& a);
Dual2 log(const Dual2& a);
Dual2 norm_cdf(const Dual2& a);

/// The standard normal distribution function 0.5 erfc(-x / sqrt 2).
double norm_cdf(double x);
/// The standard normal density.
double norm_pdf(double x);

}  // namespace korb::autodiff
