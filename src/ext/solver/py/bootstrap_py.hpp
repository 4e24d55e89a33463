// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

namespace korb::solver::py {

/// Adds the function `bootstrap` to the submodule `solver`.
void register_bootstrap(nanobind::handle module);

}  // namespace korb::solver::py
