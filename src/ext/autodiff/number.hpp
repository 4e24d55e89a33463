// SPDX-License-Identifier: MIT
#pragma once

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

// A float meeting a dual is a constant (zero gradient) on that dual's very set, and the
// full dual rule is applied; a Dual meeting a Dual2 is an internal error.
Number operator+(const Number& a, const Number& b);
Number operator-(const Number& a, const Number& b);
Number operator*(const Number& a, const Number& b);
Number operator/(const Number& a, const Number& b);
Number operator+(Number&& a, Number&& b);
Number operator-(Number&& a, Number&& b);
Number operator*(Number&& a, Number&& b);
Number operator/(Number&& a, Number&& b);

Number operator+(Number a, double k);
Number operator-(Number a, double k);
Number operator*(Number a, double k);
Number operator/(Number a, double k);
Number operator+(double k, Number a);
Number operator*(double k, Number a);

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
