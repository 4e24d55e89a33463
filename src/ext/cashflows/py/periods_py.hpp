// SPDX-License-Identifier: MIT
#pragma once

// The six period classes of the submodule `cashflows`.

#include <nanobind/nanobind.h>

#include <optional>

#include "cashflows/period.hpp"

namespace korb::cashflows::py {

/// The objects behind the period classes: one native period each, never changed.
struct PyFixedPeriod {
  FixedPeriod value;
};
struct PyFloatPeriod {
  FloatPeriod value;
};
struct PyIborPeriod {
  IborPeriod value;
};
struct PyZeroFixedPeriod {
  ZeroFixedPeriod value;
};
struct PyZeroFloatPeriod {
  ZeroFloatPeriod value;
};
struct PyCashflowPeriod {
  CashflowPeriod value;
};

/// Returns a copy of the period of an object of one of the six period classes (tested in the
/// order FixedPeriod, FloatPeriod, IborPeriod, ZeroFixedPeriod, ZeroFloatPeriod,
/// CashflowPeriod), or nothing for any other object.
std::optional<Period> read_period(nanobind::handle h);

/// Adds the six period classes to the submodule `cashflows`, in order.
void add_period_classes(nanobind::handle module);

}  // namespace korb::cashflows::py
