// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::cashflows::py {

/// Fills the submodule `cashflows` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::cashflows::py
