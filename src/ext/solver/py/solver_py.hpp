// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "solver/solver.hpp"

namespace korb::solver::py {

/// The Python class PySolver: one solver, changed only by `iterate`.
struct PySolver {
  Solver solver;
};

/// The Python class PySolverResult: the outcome of one `iterate` call.
struct PySolverResult {
  SolverResult result;
};

/// Adds the classes PySolver and PySolverResult to the submodule `solver`, in this order.
void register_solver_classes(nanobind::handle module);

}  // namespace korb::solver::py
