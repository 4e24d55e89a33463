// SPDX-License-Identifier: MIT
#include "autodiff/number.hpp"

#include <cmath>
#include <string>

#include "core/internal_error.hpp"

namespace korb::autodiff {

using detail::Op;
namespace {

// Gives the operator sign for the mixed-type error text; the trailing "?" covers a value outside
// the four enumerators.
const char* symbol(Op op) {
  switch (op) {
    case Op::Add:
      return "+";
    case Op::Sub:
      return "-";
    case Op::Mul:
      return "*";
    case Op::Div:
      return "/";
  }
  return "?";
}

// Names the operands in their actual order, e.g. "Cannot mix dual types: Dual2 / Dual" for
// mixed(Op::Div, false); being noreturn, its callers need no return after it.
[[noreturn]] void mixed(Op op, bool dual_on_left) {
  internal_error(std::string("Cannot mix dual types: ") + (dual_on_left ? "Dual " : "Dual2 ") +
                 symbol(op) + (dual_on_left ? " Dual2" : " Dual"));
}

// Dual op float, computed as the dual rule with a zero gradient for the float, without
// building the constant: the operations and their order are those of the full rule.
Dual dual_float(Op op, Dual a, double k) {
  const double ra = a.real;
  switch (op) {
    case Op::Add:
      // Adding 0.0 turns a -0.0 gradient entry into +0.0, exactly as adding a zero gradient would.
      for (double& g : a.dual) g = g + 0.0;
      a.real = ra + k;
      break;
    case Op::Sub:
      for (double& g : a.dual) g = g - 0.0;
      a.real = ra - k;
      break;
    case Op::Mul:
      // The 0.0 * ra term keeps the full product rule, so an infinite or NaN real part still makes
      // the gradient NaN.
      for (double& g : a.dual) g = g * k + 0.0 * ra;
      a.real = ra * k;
      break;
    case Op::Div: {
      // Quotient rule (g k - 0 ra) / k², applied through the reciprocal of k²; e.g. ra = 6, k = 2,
      // g = 1 gives f = 0.25, gradient 0.5, real 3.
      const double f = 1.0 / (k * k);
      for (double& g : a.dual) g = (g * k - 0.0 * ra) * f;
      a.real = ra / k;
      break;
    }
  }
  return a;
}

// float op Dual, as dual_float with the constant on the left.
Dual float_dual(Op op, double k, Dual b) {
  const double rb = b.real;
  switch (op) {
    case Op::Add:
      for (double& g : b.dual) g = 0.0 + g;
      b.real = k + rb;
      break;
    case Op::Sub:
      // 0.0 - g negates the gradient, leaving a 0.0 entry as +0.0.
      for (double& g : b.dual) g = 0.0 - g;
      b.real = k - rb;
      break;
    case Op::Mul:
      for (double& g : b.dual) g = 0.0 * rb + g * k;
      b.real = k * rb;
      break;
    case Op::Div: {
      // d(k/b) = -k b' / b²; e.g. k = 1, rb = 2, g = 1 gives f = 0.25, gradient -0.25, real 0.5.
      const double f = 1.0 / (rb * rb);
      for (double& g : b.dual) g = (0.0 * rb - g * k) * f;
      b.real = k / rb;
      break;
    }
  }
  return b;
}

}  // namespace

namespace detail {

// Dispatches on the variant index (0 float, 1 Dual, 2 Dual2). Float with Dual goes through the
// float helpers, float with Dual2 becomes a zero-derivative Dual2 on the other operand's set, like
// kinds go to apply_op, and Dual with Dual2 in either order ends in mixed.
Number binary(Op op, const Number& a, const Number& b) {
  switch (a.index()) {
    case 0: {
      const double x = *std::get_if<0>(&a);
      switch (b.index()) {
        case 0:
          return apply_op(op, x, *std::get_if<0>(&b));
        case 1:
          return float_dual(op, x, *std::get_if<1>(&b));
        default: {
          const Dual2& y = *std::get_if<2>(&b);
          return apply_op(op, Dual2::new_from(y.vars, x), y);
        }
      }
    }
    case 1: {
      const Dual& x = *std::get_if<1>(&a);
      switch (b.index()) {
        case 0:
          return dual_float(op, x, *std::get_if<0>(&b));
        case 1:
          return apply_op(op, x, *std::get_if<1>(&b));
        default:
          mixed(op, true);
      }
    }
    default: {
      const Dual2& x = *std::get_if<2>(&a);
      switch (b.index()) {
        case 0:
          return apply_op(op, x, Dual2::new_from(x.vars, *std::get_if<0>(&b)));
        case 1:
          mixed(op, false);
        default:
          return apply_op(op, x, *std::get_if<2>(&b));
      }
    }
  }
}

// Only a Dual on the left, or a float left with a Dual right, takes over an operand's storage;
// every other pairing falls through to the const overload.
Number binary(Op op, Number&& a, Number&& b) {
  if (a.index() == 1) {
    Dual& x = *std::get_if<1>(&a);
    switch (b.index()) {
      case 0:
        // dual_float takes its Dual by value, so moving hands it x's gradient to overwrite.
        return dual_float(op, std::move(x), *std::get_if<0>(&b));
      case 1:
        return apply_op(op, std::move(x), *std::get_if<1>(&b));
      default:
        mixed(op, true);
    }
  }
  if (a.index() == 0 && b.index() == 1)
    return float_dual(op, *std::get_if<0>(&a), std::move(*std::get_if<1>(&b)));
  return binary(op, static_cast<const Number&>(a), static_cast<const Number&>(b));
}

// Number op float, consuming the Number.
Number with_float(Op op, Number&& a, double k) {
  switch (a.index()) {
    case 0:
      return apply_op(op, *std::get_if<0>(&a), k);
    case 1:
      return dual_float(op, std::move(*std::get_if<1>(&a)), k);
    default: {
      const Dual2& x = *std::get_if<2>(&a);
      // A Dual2 has no float helper, so k becomes a constant Dual2 on x's own set.
      return apply_op(op, x, Dual2::new_from(x.vars, k));
    }
  }
}

}  // namespace detail

Number operator-(const Number& a) {
  switch (a.index()) {
    case 0:
      return -*std::get_if<0>(&a);
    case 1:
      return -*std::get_if<1>(&a);
    default:
      return -*std::get_if<2>(&a);
  }
}

// Moving lets an rvalue negation reuse the arrays; the Dual2 one flips its entries in place.
Number operator-(Number&& a) {
  switch (a.index()) {
    case 0:
      return -*std::get_if<0>(&a);
    case 1:
      return -std::move(*std::get_if<1>(&a));
    default:
      return -std::move(*std::get_if<2>(&a));
  }
}

namespace {

// An empty array counts as finite.
bool all_finite(const std::vector<double>& xs) {
  for (double x : xs)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

bool is_finite(const Number& x) {
  if (const double* f = std::get_if<double>(&x)) return std::isfinite(*f);
  if (const Dual* d = std::get_if<Dual>(&x)) return std::isfinite(d->real) && all_finite(d->dual);
  const Dual2& d = std::get<Dual2>(x);
  // A Dual2 is finite only if its real part, gradient and stored second-order entries all are.
  return std::isfinite(d.real) && all_finite(d.dual) && all_finite(d.dual2);
}

Number exp(const Number& a) {
  return std::visit(
      [](const auto& x) -> Number {
        using std::exp;
        return exp(x);
      },
      a);
}

Number log(const Number& a) {
  return std::visit(
      [](const auto& x) -> Number {
        using std::log;
        return log(x);
      },
      a);
}

Number norm_cdf(const Number& a) {
  // No std function is brought in: each alternative, the double too, resolves to a norm_cdf
  // overload by its type.
  return std::visit([](const auto& x) -> Number { return norm_cdf(x); }, a);
}

}  // namespace korb::autodiff
