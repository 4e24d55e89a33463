// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "autodiff/dual.hpp"

namespace korb::autodiff::py {

/// Returns the native value of a Dual object, or nullptr when `h` is not a Dual; a Dual made by
/// `__new__` alone raises TypeError (here and for Dual2).
const Dual* as_dual(nanobind::handle h);
/// Returns the native value of a Dual2 object, or nullptr when `h` is not a Dual2.
const Dual2* as_dual2(nanobind::handle h);

/// Adds the classes Dual and Dual2 to the submodule `autodiff`.
void register_module(nanobind::handle module);

}  // namespace korb::autodiff::py
