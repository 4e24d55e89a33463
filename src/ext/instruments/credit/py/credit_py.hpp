// SPDX-License-Identifier: MIT
#pragma once

#include <nanobind/nanobind.h>

#include "instruments/credit/asset_swap.hpp"
#include "instruments/credit/bond.hpp"

namespace korb::instruments::credit::py {

/// The Python class PyBondInstrument: one bond, changed only by `set_fixings` and
/// `set_eval_date`.
struct PyBondInstrument {
  BondInstrument bond;
};

/// The Python class PyAssetSwap: one asset swap with its own copy of the bond.
struct PyAssetSwap {
  AssetSwapInstrument asw;
};

/// Returns a copy of the bond of a PyBondInstrument argument; anything else raises TypeError
/// naming the argument, and a bond that a changing call holds RuntimeError.
BondInstrument read_bond(nanobind::handle h, const char* name);

/// Adds the class PyAssetSwap to the `instruments` submodule.
void register_asset_swap(nanobind::handle module);

/// Adds the credit classes to the `instruments` submodule, in order.
void register_classes(nanobind::handle module);

}  // namespace korb::instruments::credit::py
