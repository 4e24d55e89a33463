// SPDX-License-Identifier: MIT
#include "solver/py/register.hpp"

#include "solver/py/solver_py.hpp"

namespace korb::solver::py {

void register_module(nanobind::handle module) { register_solver_classes(module); }

}  // namespace korb::solver::py
