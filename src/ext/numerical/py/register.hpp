// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::numerical::py {

/// Fills the submodule `numerical` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::numerical::py
