// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::curves::py {

/// Fills the submodule `curves` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::curves::py
