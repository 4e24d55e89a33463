// SPDX-License-Identifier: MIT
#include "solver/py/register.hpp"

namespace korb::solver::py {

void register_module(nanobind::handle) {}

}  // namespace korb::solver::py
