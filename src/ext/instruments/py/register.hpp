// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::instruments::py {

/// Fills the submodule `instruments` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::instruments::py
