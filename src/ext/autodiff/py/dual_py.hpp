// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::autodiff::py {

/// Adds the classes Dual and Dual2 to the submodule `autodiff`.
void register_module(nanobind::handle module);

}  // namespace korb::autodiff::py
