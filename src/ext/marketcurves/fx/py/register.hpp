// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::fx::py {

/// Fills the submodule `fx` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::fx::py
