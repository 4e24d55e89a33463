// SPDX-License-Identifier: MIT
#pragma once

// Readers of the arguments of the curve transforms.

#include <nanobind/nanobind.h>

#include <cstdint>
#include <limits>

#include "pybind/convert.hpp"

namespace korb::curves::py {

/// Reads a shift in basis points as a float.
inline double read_bp(nanobind::handle h) { return korb::py::read_float(h, "bp"); }

/// Reads a whole number of calendar days in the signed 64-bit range.
inline int64_t read_days(nanobind::handle h) {
  return korb::py::read_int(h, "days", std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max());
}

}  // namespace korb::curves::py
