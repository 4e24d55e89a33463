// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::solver::py {

/// Fills the submodule `solver` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::solver::py
