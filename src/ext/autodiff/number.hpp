// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "autodiff/dual.hpp"

namespace korb::autodiff {

/// The value of every price, rate and risk figure: a float, a Dual or a Dual2.
using Number = std::variant<double, Dual, Dual2>;

/// Returns the real part of a Number.
inline double real(const Number& x) {
  switch (x.index()) {
    case 0:
      return *std::get_if<0>(&x);
    case 1:
      return std::get_if<1>(&x)->real;
    default:
      return std::get_if<2>(&x)->real;
  }
}

/// Returns true when the real part and every derivative of a Number are finite.
bool is_finite(const Number& x);

namespace detail {
enum class Op { Add, Sub, Mul, Div };
Number binary(Op op, const Number& a, const Number& b);
Number binary(Op op, Number&& a, Number&& b);
Number with_float(Op op, Number&& a, double k);

/// Returns `a op b` for operands of one kind; an rvalue left operand lends its buffer.
template <class A, class B>
std::remove_cvref_t<A> apply_op(Op op, A&& a, const B& b) {
  switch (op) {
    case Op::Add:
      return std::forward<A>(a) + b;
    case Op::Sub:
      return std::forward<A>(a) - b;
    case Op::Mul:
      return std::forward<A>(a) * b;
    case Op::Div:
      return std::forward<A>(a) / b;
  }
  return std::forward<A>(a);
}

// Float operands take the inline path and run at plain double speed.
inline Number binary_fast(Op op, const Number& a, const Number& b) {
  if (a.index() == 0 && b.index() == 0)
    return apply_op(op, *std::get_if<0>(&a), *std::get_if<0>(&b));
  return binary(op, a, b);
}
inline Number binary_fast(Op op, Number&& a, Number&& b) {
  if (a.index() == 0 && b.index() == 0)
    return apply_op(op, *std::get_if<0>(&a), *std::get_if<0>(&b));
  return binary(op, std::move(a), std::move(b));
}
inline Number with_float_fast(Op op, Number&& a, double k) {
  if (a.index() == 0) return apply_op(op, *std::get_if<0>(&a), k);
  return with_float(op, std::move(a), k);
}
}  // namespace detail

// A float meeting a dual is a constant (zero gradient) on that dual's very set, and the
// full dual rule is applied; a Dual meeting a Dual2 is an internal error.
inline Number operator+(const Number& a, const Number& b) {
  return detail::binary_fast(detail::Op::Add, a, b);
}
inline Number operator-(const Number& a, const Number& b) {
  return detail::binary_fast(detail::Op::Sub, a, b);
}
inline Number operator*(const Number& a, const Number& b) {
  return detail::binary_fast(detail::Op::Mul, a, b);
}
inline Number operator/(const Number& a, const Number& b) {
  return detail::binary_fast(detail::Op::Div, a, b);
}
inline Number operator+(Number&& a, Number&& b) {
  return detail::binary_fast(detail::Op::Add, std::move(a), std::move(b));
}
inline Number operator-(Number&& a, Number&& b) {
  return detail::binary_fast(detail::Op::Sub, std::move(a), std::move(b));
}
inline Number operator*(Number&& a, Number&& b) {
  return detail::binary_fast(detail::Op::Mul, std::move(a), std::move(b));
}
inline Number operator/(Number&& a, Number&& b) {
  return detail::binary_fast(detail::Op::Div, std::move(a), std::move(b));
}

inline Number operator+(Number a, double k) {
  return detail::with_float_fast(detail::Op::Add, std::move(a), k);
}
inline Number operator-(Number a, double k) {
  return detail::with_float_fast(detail::Op::Sub, std::move(a), k);
}
inline Number operator*(Number a, double k) {
  return detail::with_float_fast(detail::Op::Mul, std::move(a), k);
}
inline Number operator/(Number a, double k) {
  return detail::with_float_fast(detail::Op::Div, std::move(a), k);
}
inline Number operator+(double k, Number a) {
  return detail::binary_fast(detail::Op::Add, Number(k), std::move(a));
}
inline Number operator*(double k, Number a) {
  return detail::binary_fast(detail::Op::Mul, Number(k), std::move(a));
}

Number operator-(const Number& a);
Number operator-(Number&& a);

Number exp(const Number& a);
Number log(const Number& a);
Number norm_cdf(const Number& a);

}  // namespace korb::autodiff

namespace korb {
using autodiff::Dual;
using autodiff::Dual2;
using autodiff::Number;
}  // namespace korb
