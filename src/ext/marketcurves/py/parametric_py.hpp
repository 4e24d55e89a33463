// SPDX-License-Identifier: MIT
#pragma once

// The Python classes of the parametric curves: NelsonSiegel, NelsonSiegelSvensson, SmithWilson.

#include <nanobind/nanobind.h>

#include "marketcurves/nelson_siegel.hpp"
#include "marketcurves/smith_wilson.hpp"

namespace korb::curves::py {

/// The object behind the Python class NelsonSiegel.
struct PyNelsonSiegel {
  NelsonSiegel curve;
  const NelsonSiegel& native() const { return curve; }
};

/// The object behind the Python class NelsonSiegelSvensson.
struct PyNelsonSiegelSvensson {
  NelsonSiegelSvensson curve;
  const NelsonSiegelSvensson& native() const { return curve; }
};

/// The object behind the Python class SmithWilson.
struct PySmithWilson {
  SmithWilson curve;
  const SmithWilson& native() const { return curve; }
};

/// Adds the classes NelsonSiegel and NelsonSiegelSvensson to the submodule, in this order.
void register_nelson_siegel(nanobind::handle module);
/// Adds the class SmithWilson to the submodule.
void register_smith_wilson(nanobind::handle module);

}  // namespace korb::curves::py
