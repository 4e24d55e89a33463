// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "instruments/credit/callable_bond.hpp"

namespace korb::instruments::credit::py {

/// The Python class PyCallableBond: a copy of a bond with its call and put schedules, never
/// changed after construction.
struct PyCallableBond {
  CallableBondInstrument callable;
};

/// Adds the class PyCallableBond to the `instruments` submodule.
void register_callable_bond(nanobind::handle module);

}  // namespace korb::instruments::credit::py
