// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::calendar::py {

/// Fills the submodule `calendar` with its classes and functions, in order.
void register_module(nanobind::handle module);

}  // namespace korb::calendar::py
