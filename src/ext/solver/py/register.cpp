// SPDX-License-Identifier: MIT
#include "solver/py/register.hpp"

#include "solver/py/bootstrap_py.hpp"
#include "solver/py/solver_py.hpp"

namespace korb::solver::py {

// Fills the solver submodule: its two classes first, then the bootstrap function.
void register_module(nanobind::handle module) {
  register_solver_classes(module);
  register_bootstrap(module);
}

}  // namespace korb::solver::py
