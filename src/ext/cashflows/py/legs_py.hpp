// SPDX-License-Identifier: MIT
#pragma once

// The five leg classes of the submodule `cashflows`.

#include <nanobind/nanobind.h>

#include "cashflows/legs.hpp"

namespace korb::cashflows::py {

/// The objects behind the leg classes: one native leg each, never changed.
struct PyFixedLeg {
  FixedLeg value;
};
struct PyFloatLeg {
  FloatLeg value;
};
struct PyZeroFixedLeg {
  ZeroFixedLeg value;
};
struct PyZeroFloatLeg {
  ZeroFloatLeg value;
};
struct PyCustomLeg {
  CustomLeg value;
};

/// Adds the five leg classes to the submodule `cashflows`, in order.
void add_leg_classes(nanobind::handle module);

}  // namespace korb::cashflows::py
