// SPDX-License-Identifier: MIT
#include "instruments/py/register.hpp"

#include "instruments/credit/py/callable_bond_py.hpp"
#include "instruments/credit/py/cds_py.hpp"
#include "instruments/credit/py/credit_py.hpp"
#include "instruments/fx/py/fx_py.hpp"
#include "instruments/rates/py/rates_py.hpp"

namespace korb::instruments::py {

// Registers the rates classes, then the FX classes, then four groups of credit classes (the
// general ones, CDS, asset swap, callable bond), all on the same module handle.
void register_module(nanobind::handle module) {
  rates::py::register_classes(module);
  fx::py::register_classes(module);
  credit::py::register_classes(module);
  credit::py::register_cds(module);
  credit::py::register_asset_swap(module);
  credit::py::register_callable_bond(module);
}

}  // namespace korb::instruments::py
