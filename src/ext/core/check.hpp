// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>

#include "core/result.hpp"

namespace korb {

/// A stored type whose values obey rules beyond each field's own declares its one check beside
/// itself, found by argument-dependent lookup as a document codec finds its record:
///   Result<void> check(const FixedLeg& leg);
/// Its Python constructor, its document reader and every method that builds a new value of it
/// call that function, so that a rule of the value has one home.
template <class T>
concept Checked = requires(const T& v) {
  { check(v) } -> std::same_as<Result<void>>;
};

/// Runs the check of `T` when it declares one; succeeds otherwise.
template <class T>
Result<void> check_value(const T& v) {
  if constexpr (Checked<T>) {
    return check(v);
  } else {
    return {};
  }
}

}  // namespace korb
