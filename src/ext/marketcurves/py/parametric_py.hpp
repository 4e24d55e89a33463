// SPDX-License-Identifier: MIT
#pragma once

// The Python classes of the parametric curves: NelsonSiegel, NelsonSiegelSvensson, SmithWilson,
// and the curve fitted to bond prices on one of them.

#include <nanobind/nanobind.h>

namespace korb::curves::py {

/// Adds the classes NelsonSiegel and NelsonSiegelSvensson to the submodule, in this order.
void register_nelson_siegel(nanobind::handle module);
/// Adds the class SmithWilson to the submodule.
void register_smith_wilson(nanobind::handle module);
/// Adds the class FittedBondCurve to the submodule.
void register_fitted_bond_curve(nanobind::handle module);

}  // namespace korb::curves::py
