// SPDX-License-Identifier: MIT
// Helpers of the native tests of every area: the internal error a call throws, and the
// derivative a Dual carries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "autodiff/number.hpp"
#include "core/internal_error.hpp"

namespace korb::test {

/// Returns the message of the internal error `f` throws, or "" when it throws none.
template <class F>
std::string internal_message(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const InternalError& e) {
    return e.message();
  }
  return "";
}

/// Expects `f` to throw the internal error with exactly `message`.
template <class F>
void expect_internal_error(F&& f, std::string_view message) {
  EXPECT_EQ(internal_message(std::forward<F>(f)), message) << "expected the internal error";
}

/// Returns the derivative of a Dual Number to `name` (0 when it lacks the variable); any other
/// kind of Number fails the test.
inline double d_of(const Number& x, const std::string& name) {
  const auto* v = std::get_if<Dual>(&x);
  if (v == nullptr) {
    ADD_FAILURE() << "not a Dual";
    return 0.0;
  }
  const std::size_t i = v->vars->find(name);
  return i == autodiff::VarSet::npos ? 0.0 : v->dual[i];
}

}  // namespace korb::test
